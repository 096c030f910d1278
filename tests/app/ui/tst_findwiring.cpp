/*
 * Runs the search commands in a real main window with simulated keys and clicks, then reads the
 * effect back from the caret, the status bar and the message grid. One test works on a single new
 * source without a project, the other on a copy of the blink example, where the search reports its
 * end by a signal. Both build their own Workbench and reach its parts through Test::Probe. The
 * ScriptedAsker is declared ahead of the Workbench, so it outlives it, and it holds the questions
 * asked and the answers to give.
 */
#include "app/ui/mainactions.h"
#include "app/workbench.h"
#include "builder/ui/bottompanelcontroller.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/messagegrid.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/ui/projectcommands.h"
#include "shell/apppaths.h"
#include "shell/ui/colors.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"
#include "tools/projectsearch.h"
#include "tools/ui/findform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

namespace {

// Gives the results as text such as "F|20|main.c|uart_putc('!');". The first and the last grid row
// are left out, so with 6 rows the loop reads rows 1 to 4, and a grid of two rows or fewer gives
// an empty list.
QStringList gridRows(const MessageGrid &grid)
{
    QStringList rows;
    for (int row = 1; row < grid.RowCount() - 1; ++row) {
        const BuildMessage m = grid.Message(row);
        rows << m.KindText() + u'|' + m.LineText() + u'|' + m.File + u'|' + m.Message;
    }
    return rows;
}

} // namespace

// The search commands on the real main window, with its editors, project and message grid.
class TestFindWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Options left by an earlier run could change how a search behaves, so the settings file
        // goes before the first window is built.
        QDir().mkpath(SettingsFolder());
        QFile::remove(SettingsFilePath());
    }
    void actionsOpenTheWindowFromTheEditor();
    void projectFilesSearchFillsTheGrid();
};

void TestFindWiring::actionsOpenTheWindowFromTheEditor()
{
    Test::ScriptedAsker asker;
    Workbench wb;
    TMainForm &form = wb.Window();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Test::Probe(wb).Actions().NewSource->trigger();
    EditControl &edit = *Test::Probe(wb).Editors().ActiveEditor()->Edit;
    edit.SetText(QStringLiteral("int PORTB;\n"));
    wb.UpdateActions();
    TFindForm &find = Test::Probe(wb).FindForm();

    // The keys reach the window's actions while the editor has the focus.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // The Find window may have taken the focus in the step before, so the main window is made
        // active again and the key is sent once the text area really has the focus.
        form.activateWindow();
        edit.TakeFocus();
        QTRY_VERIFY(edit.TextArea()->hasFocus());
        QTest::keyClick(edit.TextArea(), key, modifiers);
    };
    press(Qt::Key_F3, {}); // no history yet: the Find window opens
    QVERIFY(find.isVisible() && !find.ReplaceMode());
    find.hide();
    // In "int PORTB;" the indices 4 to 9 cover PORTB, the end not included. Ctrl+F then has to put
    // that word in the search box.
    edit.SetSelectionIndices(4, 9);
    press(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(find.isVisible() && !find.ReplaceMode());
    QCOMPARE(find.FindBox->currentText(), QStringLiteral("PORTB"));
    // Alt+F is the Find button's, not the main window's File menu.
    QTRY_VERIFY(find.isActiveWindow());
    QTest::keyClick(find.FindBox->lineEdit(), Qt::Key_F, Qt::AltModifier);
    QVERIFY(!find.isVisible());
    QVERIFY(!form.findChild<QMenu *>("FileMnu")->isVisible());
    QCOMPARE(edit.SelectionIndices(), (std::pair<qsizetype, qsizetype>(4, 9)));
    // A search that goes round the end says so in the status bar.
    press(Qt::Key_F3, {});
    // PORTB stands in the text once. The search starts behind index 9, meets the end, goes on from
    // the top and selects the same 4 to 9 again, so the status text is what shows that it ran.
    QCOMPARE(edit.SelectionIndices(), (std::pair<qsizetype, qsizetype>(4, 9)));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("StatusPanel0"))->text(),
             QStringLiteral("Search wrapped to the top"));
    Test::Probe(wb).Actions().Replace->trigger();
    QVERIFY(find.isVisible() && find.ReplaceMode());
    find.hide();
    // Without a project there is nothing to search in.
    QVERIFY(!Test::Probe(wb).Actions().FindInFiles->isEnabled());
    // The wrapped search above must not have raised a message box either.
    QVERIFY(asker.questions.isEmpty());
}

void TestFindWiring::projectFilesSearchFillsTheGrid()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("blink"));
    // The test edits the project in a temporary copy, so the example in the source tree stays as
    // it is.
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);

    Test::ScriptedAsker asker;
    Workbench wb;
    TMainForm &form = wb.Window();
    form.resize(1000, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(Test::Probe(wb).Commands().LoadProjectFile(folder + QStringLiteral("/blink.qlr")));
    EditorTabs &editors = Test::Probe(wb).Editors();
    TEditor *mainEditor = editors.FindEditor(folder + QStringLiteral("/main.c"));
    QVERIFY(mainEditor);
    // An edit that is not saved is searched in the tab.
    mainEditor->Edit->SetCaretXY({1, 20});
    QTest::keyClicks(mainEditor->Edit->TextArea(), QStringLiteral("uart_putc('!');"));
    QTest::keyClick(mainEditor->Edit->TextArea(), Qt::Key_Return);
    QVERIFY(mainEditor->IsModified());
    wb.UpdateActions();

    TFindForm &find = Test::Probe(wb).FindForm();
    QVERIFY(Test::Probe(wb).Actions().FindInFiles->isEnabled());
    form.activateWindow();
    mainEditor->Edit->TakeFocus();
    QTRY_VERIFY(mainEditor->Edit->TextArea()->hasFocus());
    QTest::keyClick(mainEditor->Edit->TextArea(), Qt::Key_F,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(find.isVisible() && find.ProjectMode());
    QVERIFY(find.ForwardRad->isHidden() && find.ReplaceBox->isHidden());

    // Both spies are connected before the click, so no signal of the run can be missed.
    QSignalSpy progress(&Test::Probe(wb).ProjectFinder(), &ProjectSearch::progress);
    QSignalSpy finished(&Test::Probe(wb).ProjectFinder(), &ProjectSearch::finished);
    find.FindBox->setEditText(QStringLiteral("uart_putc"));
    find.NextBtn->click();
    // Checked before the event loop turns again: the search is still running, and the button is
    // off so that a second one cannot be started over it.
    QVERIFY(find.ProjectSearchRunning() && !find.NextBtn->isEnabled());
    QVERIFY(finished.wait(10000));
    QCOMPARE(progress.last(), (QVariantList{4, 4}));
    QVERIFY(!find.isVisible());

    const MessageGrid &grid = Test::Probe(wb).Panel().Grid();
    QCOMPARE(gridRows(grid), QStringList({"F|20|main.c|uart_putc('!');",
                                          "F|15|drivers/uart.c|void uart_putc(char c)",
                                          "F|25|drivers/uart.c|uart_putc(*text++);",
                                          "F|7|drivers/uart.h|void uart_putc(char c);"}));
    QVERIFY(!grid.KindIcon(MessageKind::Found).isNull());
    QVERIFY(Test::Probe(wb).Panel().Controller().IsExpanded());
    QCOMPARE(Test::Probe(wb).Panel().Panel()->currentWidget(),
             form.findChild<QWidget *>("CompileSheet"));

    // A click opens the file (not open yet) at the line, in the jump colour.
    QTableView *table = grid.Table();
    QTest::mouseClick(
        table->viewport(), Qt::LeftButton, {},
        QPoint(table->columnViewportPosition(2) + 4, table->rowViewportPosition(2) + 8));
    TEditor *uart = editors.ActiveEditor();
    QVERIFY(uart && uart->FullPath == QDir::cleanPath(folder + QStringLiteral("/drivers/uart.c")));
    QCOMPARE(uart->Edit->CaretXY(), (TextPosition{9, 25})); // on "uart_putc", not before it
    const auto colours = uart->Edit->SpecialLineColors(25);
    QVERIFY(colours);
    QCOMPARE(colours->background, ColorFromValue(Test::Probe(wb).Config().JumpToLineColor));

    // A pattern that does not compile is reported and leaves the grid alone; Cancel during a run
    // stops the run, not the window.
    Test::Probe(wb).Actions().FindInFiles->trigger();
    find.RegExpChk->setChecked(true);
    // The open bracket is never closed, so this is no valid regular expression.
    find.FindBox->setEditText(QStringLiteral("uart_(putc"));
    asker.answers << MsgResult::Ok;
    find.NextBtn->click();
    // The click comes straight after the start, before the test waits for the end of the run, so
    // it must act on the search.
    find.CancelBtn->click();
    QVERIFY(find.isVisible());
    QVERIFY(finished.wait(10000));
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions[0].msgKind, MsgKind::Error);
    QVERIFY(asker.questions[0].text.contains(QLatin1StringView("<b>uart_(putc</b>")));
    // These are the four rows of the first search.
    QCOMPARE(gridRows(grid).size(), 4);
    QVERIFY(find.isVisible() && !find.ProjectSearchRunning());
    QCOMPARE(find.FindBox->currentText(), QStringLiteral("uart_(putc"));
}

QTEST_MAIN(TestFindWiring)
#include "tst_findwiring.moc"
