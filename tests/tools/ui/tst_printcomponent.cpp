/*
 * Drives printing, print preview, printer setup and page setup the way a user would, then checks
 * the settings, the printer state and the text of the PDFs produced. Each test builds its own
 * Window, and those that produce a PDF name it through printTo() first. Since a dialog blocks its
 * caller, whenModal() has to queue the answer before the call that opens the dialog.
 * headerPageNumbers() reads back the header set up in the Window constructor, so that wording and
 * the parser must change together.
 */
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "support/pdftext.h"
#include "support/testsupport.h"
#include "tools/ui/pagesetupdialog.h"
#include "tools/ui/printcomponent.h"
#include "tools/ui/printpreviewdialog.h"
#include "tools/ui/sourceprinter.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Quilor;
using namespace Quilor::Test;

namespace {

// The macro must expand to a string literal, since it is joined to the rest of the path at compile
// time. The path also serves as the expected title and as the source of the proposed PDF folder.
const QString kBlink = QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink/main.c");

// A page control with its editor operations and the printing, as the main window holds them.
struct Window
{
    // The member order matters. EditorTabs receives the pages, project and parser, so these come
    // first. Destruction runs in reverse, so the child widget `pages` goes before `frame`, which
    // would otherwise try to delete a member.
    QWidget frame;
    QTabWidget pages{&frame};
    TProject project;
    NullParserLink parser;
    EditorTabs tabs{&pages, project, parser};
    PrintComponent printing{&frame};

    Window()
    {
        // Gives a first header line such as "Page 2 of 7" and puts the title on the second, so the
        // path stays out of the line that headerPageNumbers() parses.
        HeaderFooterItem page;
        page.Text = QStringLiteral("Page $PAGENUM$ of $PAGECOUNT$");
        page.Alignment = ItemAlignment::Right;
        HeaderFooterItem title;
        title.Text = QStringLiteral("$TITLE$");
        title.LineNumber = 2;
        printing.Settings.Header.Items = {page, title};
    }
    TEditor *open(const QString &path)
    {
        tabs.OpenFileByPath(path);
        return tabs.ActiveEditor();
    }
    // The printer keeps both values, so a second print in the same Window needs another call, or
    // it goes to the first file again.
    void printTo(const QString &pdf)
    {
        printing.Printer().setOutputFormat(QPrinter::PdfFormat);
        printing.Printer().setOutputFileName(pdf);
    }
};

// Runs `answer` on the next modal window once it is up.
template <typename Dialog> void whenModal(std::function<void(Dialog &)> answer)
{
    // The zero timer fires only once an event loop runs, which is the dialog's own loop inside the
    // blocking call. Answers may therefore capture locals of the test by reference. A missing
    // dialog or one of another type aborts the run, because nobody would close it and the test
    // would hang.
    QTimer::singleShot(0, [answer] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
            answer(*dialog);
        else
            qFatal("no modal %s", Dialog::staticMetaObject.className());
    });
}

// Returns the page number from each page's header, or an empty list as soon as one page lacks the
// header or states another total. For "Page 2 of 7" followed by a line break and the title, the
// words are "Page", "2", "of" and "7" with the title's start attached; section() cuts that off at
// the line break.
QList<int> headerPageNumbers(const QStringList &pages, int count)
{
    QList<int> numbers;
    for (const QString &page : pages) {
        const int at = page.indexOf(QStringLiteral("Page "));
        const QStringList words = page.mid(at).split(u' ');
        if (at < 0 || words.size() < 4 || words[3].section(u'\n', 0, 0).toInt() != count)
            return {};
        numbers << words[1].toInt();
    }
    return numbers;
}

} // namespace

class TestPrintComponent : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_long; // a 300-line file

private slots:
    void initTestCase()
    {
        // Each line carries its own number, so the text of a PDF shows which source lines were
        // printed.
        QStringList lines;
        for (int i = 1; i <= 300; ++i)
            lines << QStringLiteral("int line_%1 = %1;").arg(i);
        m_long = m_dir.filePath(QStringLiteral("long.c"));
        writeBytes(m_long, lines.join(u'\n').toUtf8());
    }

    void blinkThroughThePrintDialog()
    {
        Window w;
        TEditor *editor = w.open(kBlink);
        QVERIFY(editor);
        const QString pdf = m_dir.filePath(QStringLiteral("blink.pdf"));
        w.printTo(pdf);
        // Filled in while the dialog is open and compared after Print() returns, when the dialog
        // has been answered.
        int minPage = 0, maxPage = 0;
        bool range = false, selection = false;
        whenModal<QPrintDialog>([&](QPrintDialog &dialog) {
            minPage = dialog.minPage();
            maxPage = dialog.maxPage();
            range = dialog.testOption(QAbstractPrintDialog::PrintPageRange);
            selection = dialog.testOption(QAbstractPrintDialog::PrintSelection);
            dialog.accept();
        });
        QVERIFY(w.printing.Print(editor));
        QCOMPARE(minPage, 1);
        QCOMPARE(maxPage, 1000);
        QVERIFY(range && selection);

        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const QString printed = simplified(pages[0]);
        QVERIFY(printed.contains(QStringLiteral("Page 1 of 1")));
        QVERIFY(printed.contains(kBlink));
        // Print() itself has put the file's path into the settings; the test never sets a title.
        QCOMPARE(w.printing.Settings.Title, kBlink);
        for (const QString &line : QString::fromUtf8(readBytes(kBlink)).split(u'\n'))
            QVERIFY2(printed.contains(simplified(line)), qPrintable(line));
    }

    void printDialogProposesAPdfNamedAfterTheFile_data()
    {
        QTest::addColumn<bool>("project");
        QTest::newRow("in the project folder") << true;
        QTest::newRow("without a project, beside the file") << false;
    }

    void printDialogProposesAPdfNamedAfterTheFile()
    {
        QFETCH(bool, project);
        Window w;
        TEditor *editor = w.open(kBlink);
        QVERIFY(editor);
        // An empty folder stands for having no project, and the proposal then falls back to the
        // folder of the edited file.
        const QString folder = project ? m_dir.path() : QString();
        QString proposed;
        whenModal<QPrintDialog>([&](QPrintDialog &dialog) {
            // The field is found by its object name inside Qt's dialog. If it is not there,
            // `proposed` stays empty and the comparison below fails after the dialog has closed.
            if (auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
                proposed = file->text();
            dialog.reject();
        });
        QVERIFY(!w.printing.Print(editor, folder));
        QCOMPARE(proposed, QDir(project ? m_dir.path() : QFileInfo(kBlink).absolutePath())
                               .filePath(QStringLiteral("main.pdf")));

        // A file the user chose is proposed again.
        const QString chosen = m_dir.filePath(QStringLiteral("chosen.pdf"));
        // The file name already set on the printer wins over the proposal, although the same
        // folder is passed again.
        w.printTo(chosen);
        whenModal<QPrintDialog>([&](QPrintDialog &dialog) {
            proposed = dialog.findChild<QLineEdit *>(QStringLiteral("filename"))->text();
            dialog.reject();
        });
        QVERIFY(!w.printing.Print(editor, folder));
        QCOMPARE(proposed, chosen);
    }

    void rangesAndCopiesOfThePrintDialog_data()
    {
        // Holds the object name of the radio button to check in Qt's print dialog. In the next two
        // columns 0 means that no page limits are entered.
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::newRow("everything") << "printAll" << 0 << 0 << 1;
        QTest::newRow("pages 2 to 3") << "printRange" << 2 << 3 << 1;
        QTest::newRow("selection") << "printSelection" << 0 << 0 << 1;
        QTest::newRow("two copies") << "printAll" << 0 << 0 << 2;
    }
    void rangesAndCopiesOfThePrintDialog()
    {
        QFETCH(QString, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        Window w;
        TEditor *editor = w.open(m_long);
        QVERIFY(editor);
        // Lines 100 to 102, whole.
        qobject_cast<QsciScintilla *>(editor->Edit->TextArea())->setSelection(99, 0, 102, 0);

        const QString all = m_dir.filePath(QStringLiteral("all.pdf"));
        w.printTo(all);
        whenModal<QPrintDialog>([](QPrintDialog &dialog) { dialog.accept(); });
        QVERIFY(w.printing.Print(editor));
        const int count = int(pdfPages(all).size());
        // The count is measured because it depends on the page layout. With more than three pages,
        // the range 2 to 3 leaves out pages at both ends.
        QVERIFY(count > 3);

        const QString pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
        w.printTo(pdf);
        whenModal<QPrintDialog>([&](QPrintDialog &dialog) {
            dialog.findChild<QRadioButton *>(range)->setChecked(true);
            if (from) {
                dialog.findChild<QSpinBox *>(QStringLiteral("from"))->setValue(from);
                dialog.findChild<QSpinBox *>(QStringLiteral("to"))->setValue(to);
            }
            dialog.findChild<QSpinBox *>(QStringLiteral("copies"))->setValue(copies);
            dialog.accept();
        });
        QVERIFY(w.printing.Print(editor));
        // The number of copies chosen in the dialog is carried back into the settings.
        QCOMPARE(w.printing.Settings.Copies, copies);

        const QStringList pages = pdfPages(pdf);
        QList<int> expected;
        if (range == u"printSelection") {
            // A selection is numbered as a document of its own, "Page 1 of 1", not with the page
            // count of the whole file.
            QCOMPARE(headerPageNumbers(pages, 1), QList<int>{1});
            const QString text = pages.join(u'\n');
            for (int line = 99; line <= 103; ++line)
                QCOMPARE(text.contains(QStringLiteral("line_%1 ").arg(line)),
                         line >= 100 && line <= 102);
            return;
        }
        // Copies appear in the PDF one whole set after the other. With a count of 5, two copies
        // give 1 to 5 and again 1 to 5, while the range 2 to 3 gives 2, 3, each still headed "of
        // 5".
        for (int copy = 0; copy < copies; ++copy) {
            for (int page = from ? from : 1; page <= (to ? to : count); ++page)
                expected << page;
        }
        QCOMPARE(headerPageNumbers(pages, count), expected);
    }

    void cancelledPrintWritesNothing()
    {
        Window w;
        TEditor *editor = w.open(kBlink);
        const QString pdf = m_dir.filePath(QStringLiteral("cancelled.pdf"));
        // The output is set beforehand, so anything printed despite the cancel would show up at
        // this path.
        w.printTo(pdf);
        whenModal<QPrintDialog>([](QPrintDialog &dialog) { dialog.reject(); });
        QVERIFY(!w.printing.Print(editor));
        QVERIFY(!QFile::exists(pdf));
    }

    void withoutAnEditorNothingHappens()
    {
        Window w;
        // A dialog would block here: the test ends only when none is shown.
        QVERIFY(!w.printing.Print(nullptr));
        w.printing.PrintPreview(nullptr);
    }

    void previewShowsThePagesOfTheEditor()
    {
        Window w;
        TEditor *editor = w.open(m_long);
        QVERIFY(editor);
        int pages = 0;
        bool maximised = false;
        QString title;
        whenModal<TTestPrintPreviewDlg>([&](TTestPrintPreviewDlg &preview) {
            pages = preview.PageCount();
            maximised = preview.isMaximized();
            // Read while the preview is still open, which shows that the title is set before the
            // pages are laid out for the user.
            title = w.printing.Settings.Title;
            preview.CloseCmd->trigger();
        });
        w.printing.PrintPreview(editor);
        QVERIFY(pages > 3);
        QVERIFY(maximised);
        QCOMPARE(title, m_long);
    }

    void printerSetupWorksOnThePrinter()
    {
        Window w;
        w.printing.Printer().setPageOrientation(QPageLayout::Portrait);
        whenModal<QPageSetupDialog>([](QPageSetupDialog &dialog) {
            QCOMPARE(dialog.printer()->pageLayout().orientation(), QPageLayout::Portrait);
            // click() emits clicked() as a user's click does; setChecked() would not.
            dialog.findChild<QRadioButton *>(QStringLiteral("landscape"))->click();
            dialog.accept();
        });
        w.printing.PrinterSetup();
        QCOMPARE(w.printing.Printer().pageLayout().orientation(), QPageLayout::Landscape);
    }

    void pageSetupStoresAfterOkOnly_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void pageSetupStoresAfterOkOnly()
    {
        QFETCH(bool, ok);
        Window w;
        // Starts in inches so that choosing "mm" below is a real change of unit.
        w.printing.Settings.Margins.Unit = MarginUnit::Inches;
        whenModal<TPageSetupDlg>([ok](TPageSetupDlg &dialog) {
            // The order is the point of the test: the left margin is typed before the unit change,
            // the right one after it.
            dialog.EditLeft->setText(QStringLiteral("2"));
            dialog.CBUnits->setCurrentText(QStringLiteral("mm"));
            dialog.EditRight->setText(QStringLiteral("20"));
            if (ok)
                dialog.accept();
            else
                dialog.reject();
        });
        QCOMPARE(w.printing.PageSetup(), ok);
        const PrintMargins &m = w.printing.Settings.Margins;
        // The unit change, and the distances typed before it, stay even after Cancel.
        QCOMPARE(m.Unit, MarginUnit::Millimeters);
        // The 2 inches typed become 2 × 25.4 = 50.8 mm. The right margin typed afterwards is
        // stored only by OK; after Cancel it remains 15.24 mm, which is 0.6 inch.
        QCOMPARE(m.Left, 50.8);
        QCOMPARE(m.Right, ok ? 20.0 : 15.24);
    }
};

QTEST_MAIN(TestPrintComponent)
#include "tst_printcomponent.moc"
