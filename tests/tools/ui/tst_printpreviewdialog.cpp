/*
 * Shows the preview dialog on a generated text of several pages and operates it through its
 * commands, its keys and its zoom menu. Each test creates a Shown, which binds the text and
 * settings to the dialog before showing it and waits until the window is active, as the key tests
 * need focus. Results are read from the embedded QPrintPreviewWidget, the dialog's text panels
 * and, for printing, the PDF written by the shared printer.
 */
#include "editor/ui/editcontrol.h"
#include "support/pdftext.h"
#include "tools/ui/printpreviewdialog.h"
#include "tools/ui/sourceprinter.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quilor;

namespace {

// The preview of a text of several pages, shown and active.
struct Shown
{
    // The dialog is given the printer, the editor and the settings from outside, so it is declared
    // last: it is built after them and destroyed before them.
    EditControl edit;
    PrintSettings settings;
    SourcePrinter printer;
    TTestPrintPreviewDlg preview{printer};

    Shown()
    {
        QStringList lines;
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("line %1").arg(i);
        edit.SetText(lines.join(u'\n'));
        settings.Title = QStringLiteral("/p/long.c");
        preview.Bind(&edit, &settings);
        preview.show();
        QApplication::setActiveWindow(&preview);
        QVERIFY(QTest::qWaitForWindowActive(&preview));
    }
    int page() const { return preview.Preview->currentPage(); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to the widget with the focus, as real typing would, and to the dialog itself if
        // none has it.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &preview;
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
};

} // namespace

class TestPrintPreviewDlg : public QObject
{
    Q_OBJECT

private slots:
    void pagesAndThePagePanel()
    {
        Shown s;
        QCOMPARE(s.preview.windowTitle(), QStringLiteral("Print Preview"));
        const int pages = s.preview.PageCount();
        // With at least three pages, "next" from page 1 is not yet the last page, and "previous"
        // from the last page is not yet the first, so each step below has a distinct result.
        QVERIFY(pages >= 3);
        QCOMPARE(s.page(), 1);
        QCOMPARE(s.preview.PagePanel->text(), QStringLiteral(" Page: 1"));
        s.preview.NextCmd->trigger();
        QCOMPARE(s.page(), 2);
        QCOMPARE(s.preview.PagePanel->text(), QStringLiteral(" Page: 2"));
        s.preview.LastCmd->trigger();
        QCOMPARE(s.page(), pages);
        s.preview.PriorCmd->trigger();
        QCOMPARE(s.page(), pages - 1);
        s.preview.FirstCmd->trigger();
        QCOMPARE(s.page(), 1);
    }

    void keys()
    {
        Shown s;
        const int pages = s.preview.PageCount();
        s.key(Qt::Key_PageDown);
        QCOMPARE(s.page(), 2);
        s.key(Qt::Key_End);
        QCOMPARE(s.page(), pages);
        s.key(Qt::Key_PageUp);
        QCOMPARE(s.page(), pages - 1);
        s.key(Qt::Key_Home);
        QCOMPARE(s.page(), 1);
        s.key(Qt::Key_N, Qt::AltModifier);
        QCOMPARE(s.page(), 2);

        // Enlarges the page so that there is something to scroll. Starting from the middle leaves
        // room both ways, so neither arrow key is stopped at an end of the bar.
        s.preview.Preview->setZoomFactor(2.0);
        QScrollBar *bar = s.preview.Preview->findChild<QGraphicsView *>()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int middle = bar->value();
        s.key(Qt::Key_Down);
        QVERIFY(bar->value() > middle);
        s.key(Qt::Key_Up);
        // One step up must undo one step down exactly.
        QCOMPARE(bar->value(), middle);

        s.key(Qt::Key_Alt);
        QVERIFY(s.preview.ZoomMenu->isVisible());
        // The menu is closed first so that Escape is tested on the dialog, not on an open menu.
        s.preview.ZoomMenu->hide();

        s.key(Qt::Key_Escape);
        QVERIFY(!s.preview.isVisible());
    }

    void zoom()
    {
        Shown s;
        QStringList texts;
        for (QAction *action : s.preview.ZoomMenu->actions())
            texts << action->text();
        // The empty text takes up a position as well, so index 6 below is "200%" and index 1 is
        // "Page width".
        QCOMPARE(texts, (QStringList{"Whole page", "Page width", "", "25%", "50%", "100%", "200%",
                                     "400%"}));
        QCOMPARE(s.preview.Preview->zoomMode(), QPrintPreviewWidget::FitInView);
        s.preview.ZoomMenu->actions()[6]->trigger();
        QCOMPARE(s.preview.Preview->zoomMode(), QPrintPreviewWidget::CustomZoom);
        QCOMPARE(s.preview.Preview->zoomFactor(), 2.0);
        s.preview.ZoomMenu->actions()[1]->trigger();
        QCOMPARE(s.preview.Preview->zoomMode(), QPrintPreviewWidget::FitToWidth);
        // The zoom command returns to the whole page, here from the page width chosen just before.
        s.preview.ZoomCmd->trigger();
        QCOMPARE(s.preview.Preview->zoomMode(), QPrintPreviewWidget::FitInView);
    }

    void hints()
    {
        Shown s;
        const std::tuple<QAction *, const char *, const char *, QKeySequence> commands[] = {
            {s.preview.FirstCmd, "First", "Go to first page", QKeySequence("Alt+F")},
            {s.preview.PriorCmd, "Previous", "Go to previous page", QKeySequence("Alt+P")},
            {s.preview.NextCmd, "Next", "Go to next page", QKeySequence("Alt+N")},
            {s.preview.LastCmd, "Last", "Go to last page", QKeySequence("Alt+L")},
            {s.preview.ZoomCmd, "Zoom", "Zoom In/Out", QKeySequence("Alt+Z")},
            {s.preview.PrintCmd, "Print", "Print the document", QKeySequence("Ctrl+P")},
            {s.preview.CloseCmd, "Close", "Close Print Preview", QKeySequence("Alt+C")}};
        for (const auto &[action, tip, status, key] : commands) {
            QCOMPARE(action->toolTip(), QLatin1StringView(tip));
            QCOMPARE(action->statusTip(), QLatin1StringView(status));
            QCOMPARE(action->shortcut(), key);
        }
        // Qt sends such an event when the pointer is over an action. It is sent to the child
        // widget and travels up through the parents, so the dialog can show it in its panel, with
        // two spaces in front.
        QStatusTipEvent tip(QStringLiteral("Go to next page"));
        QApplication::sendEvent(s.preview.Preview, &tip);
        QCOMPARE(s.preview.HintPanel->text(), QStringLiteral("  Go to next page"));
    }

    void printPrintsEveryPage()
    {
        QTemporaryDir dir;
        Shown s;
        const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
        // The dialog prints on this same printer object, so the output can still be redirected
        // after the preview is shown.
        s.printer.setOutputFormat(QPrinter::PdfFormat);
        s.printer.setOutputFileName(pdf);
        s.preview.PrintCmd->trigger();
        // The file is read right after the trigger, so the command must finish printing before it
        // returns and must not wait for a dialog.
        QCOMPARE(Test::pdfPages(pdf).size(), s.preview.PageCount());
        QVERIFY(Test::pdfPages(pdf)[0].contains(QStringLiteral("/p/long.c")));
    }
};

QTEST_MAIN(TestPrintPreviewDlg)
#include "tst_printpreviewdialog.moc"
