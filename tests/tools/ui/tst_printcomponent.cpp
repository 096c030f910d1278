#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "support/pdftext.h"
#include "support/testsupport.h"
#include "tools/ui/printcomponent.h"
#include "tools/ui/sourceprinter.h"

#include <QApplication>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Quilor;
using namespace Quilor::Test;

namespace {

const QString kBlink = QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink/main.c");

// A page control with its editor operations, as the main window holds them.
struct Window
{
    QWidget frame;
    QTabWidget pages{&frame};
    TProject project;
    NullParserLink parser;
    EditorTabs tabs{&pages, project, parser};
    PrintComponent printing{&frame};
};

// Answers the next modal print dialog: lets `adjust` change it, records how it was set up, then
// presses OK.
struct DialogAnswer
{
    int minPage = -1;
    int maxPage = -1;
    bool rangeOffered = false;
    bool selectionOffered = false;
    bool seen = false;
};
void answerPrintDialog(DialogAnswer &answer, std::function<void(QPrintDialog &)> adjust = {})
{
    QTimer::singleShot(0, [&answer, adjust] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.seen = true;
        answer.minPage = dialog->minPage();
        answer.maxPage = dialog->maxPage();
        answer.rangeOffered = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
        answer.selectionOffered = dialog->testOption(QAbstractPrintDialog::PrintSelection);
        if (adjust)
            adjust(*dialog);
        dialog->accept();
    });
}

} // namespace

class TestPrintComponent : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void blinkThroughThePrintDialog()
    {
        Window w;
        w.tabs.OpenFileByPath(kBlink);
        TEditor *editor = w.tabs.EditorAt(-1);
        QVERIFY(editor);
        HeaderFooterItem page;
        page.Text = QStringLiteral("Page $PAGENUM$ of $PAGECOUNT$");
        page.Alignment = ItemAlignment::Right;
        HeaderFooterItem title;
        title.Text = QStringLiteral("$TITLE$");
        title.LineNumber = 2;
        w.printing.Settings.Header.Items = {page, title};

        const QString pdf = m_dir.filePath(QStringLiteral("blink.pdf"));
        w.printing.Printer().setOutputFormat(QPrinter::PdfFormat);
        w.printing.Printer().setOutputFileName(pdf);
        DialogAnswer answer;
        answerPrintDialog(answer);
        QVERIFY(w.printing.Print(editor));
        QVERIFY(answer.seen);
        QCOMPARE(answer.minPage, 1);
        QCOMPARE(answer.maxPage, 1000);
        QVERIFY(answer.rangeOffered && answer.selectionOffered);

        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        qDebug().noquote() << pages;
    }
};

QTEST_MAIN(TestPrintComponent)
#include "tst_printcomponent.moc"
