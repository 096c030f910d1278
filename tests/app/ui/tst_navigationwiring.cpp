/*
 * Exercises jumping between definitions, declarations, headers and usages in the real main window,
 * along with Quick Open, comment toggling and key editing. The Blink fixture prepares a project
 * copy, clean settings and a small header cache, then builds the window. A test calls load() first
 * and show() next, triggers an action or sends a key, and compares where() with the expected
 * place. Nearly all checks rest on exact lines and columns of the blink example, so a change to
 * those sources has to be followed here.
 */
#include "app/ui/mainactions.h"
#include "app/workbench.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/messagegrid.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editingaids.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"
#include "insight/headerscan.h"
#include "insight/parserengine.h"
#include "insight/ui/navigationcommands.h"
#include "insight/ui/quickopenwindow.h"
#include "insight/ui/symbolchooser.h"
#include "project/ui/projectcommands.h"
#include "shell/apppaths.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"
#include "tools/projectsearch.h"
#include "tools/ui/keystrokeeditor.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

namespace {

// The blink example opened in the real main window with the program's parser. blink.h and
// uart.h both define TWIN, so that a lookup has two places to offer.
struct Blink
{
    // Members are destroyed from the last to the first: the window goes before the engine it
    // points to and the asker, and the folder is removed at the end.
    QTemporaryDir dir;
    QString folder;
    ScriptedAsker asker;
    ParserEngine engine;
    // Held by pointer because the window may be built only after the files, settings and cache are
    // in place, which is the work of the constructor.
    std::unique_ptr<Workbench> wb;

    Blink()
    {
        // A cleaned path, so that it compares equal to the paths the editors report.
        folder = QDir::cleanPath(dir.filePath(QStringLiteral("blink")));
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
        for (const char *header : {"blink.h", "drivers/uart.h"}) {
            const QString path = folder + u'/' + QLatin1StringView(header);
            Test::writeBytes(path, Test::readBytes(path) + "\n#define TWIN 2\n");
        }
        QDir().mkpath(SettingsFolder());
        QFile::remove(SettingsFilePath());
        // A header cache of one library header: with it, no header scan is offered.
        QDir().mkpath(CacheFolder());
        TCppTokenizer tokenizer;
        TCppParser parser;
        parser.Tokenizer = &tokenizer;
        // This header also makes _delay_ms known, which the jump into the library needs.
        parser.QueueFile(QStringLiteral("/usr/lib/avr/include/util/delay.h"), false);
        parser.ParseQueue();
        parser.SaveCacheFile(QDir(CacheFolder()).filePath(HeaderCacheFileName()));
        wb = std::make_unique<Workbench>(QStringList{}, &engine);
        wb->Window().show();
    }
    TMainActions &actions() const { return Test::Probe(*wb).Actions(); }
    EditorTabs &editors() const { return Test::Probe(*wb).Editors(); }
    NavigationCommands &navigation() const { return Test::Probe(*wb).Navigation(); }
    QString path(const char *name) const { return folder + u'/' + QLatin1StringView(name); }
    // False if the window does not appear or the project does not load. The project is not tried
    // in the first case.
    bool load() const
    {
        return QTest::qWaitForWindowExposed(&wb->Window()) &&
               Test::Probe(*wb).Commands().LoadProjectFile(path("blink.qlr"));
    }
    // Puts the file in front with the caret at {column, line}, and returns null if it cannot be
    // shown. The actions are refreshed at the end because whether they are enabled depends on the
    // state just set up.
    TEditor *show(const char *name, TextPosition caret) const
    {
        if (!editors().ShowFile(path(name)))
            return nullptr;
        TEditor *editor = editors().ActiveEditor();
        editor->Edit->SetCaretXY(caret);
        wb->UpdateActions();
        return editor;
    }
    // "file:line:column" of the caret in the editor in front, the file relative to blink.
    QString where() const
    {
        const TEditor *active = editors().ActiveEditor();
        if (!active)
            return QStringLiteral("none");
        const TextPosition caret = active->Edit->CaretXY();
        return QDir(folder).relativeFilePath(active->FullPath) + u':' +
               QString::number(caret.line) + u':' + QString::number(caret.column);
    }
};

} // namespace

// The navigation commands on the real main window: keys, menus, Ctrl+click, the chooser and
// Quick Open.
class TestNavigationWiring : public QObject
{
    Q_OBJECT

private slots:
    void definitionBackAndForward();
    void ctrlClickAndTheContextMenu();
    void severalPlacesOfferTheChooser();
    void switchHeaderSource();
    void quickOpen_data();
    void quickOpen();
    void toggleCommentIsOneUndoStep();
    void findUsagesTakesTheEditorsKey();
    void keysAreEditable();
};

void TestNavigationWiring::definitionBackAndForward()
{
    Blink blink;
    QVERIFY(blink.load());
    QVERIFY(blink.show("main.c", {7, 23})); // in "uart_puts("blink\r\n");"
    // Opening the file through show() is not a jump, so there is nothing to go back to yet.
    QVERIFY(!blink.actions().NavigateBack->isEnabled());
    blink.actions().GoToDefinition->trigger();
    // Column 6 is the start of the name itself, behind "void ".
    QCOMPARE(blink.where(), QStringLiteral("drivers/uart.c:22:6"));
    QVERIFY(blink.editors().ActiveEditor()->Edit->SpecialLineColors(22));
    // This starts from the definition just reached, so the way back now has two places:
    // main.c:23:7, then drivers/uart.c:22:6.
    blink.actions().GoToDeclaration->trigger();
    QCOMPARE(blink.where(), QStringLiteral("drivers/uart.h:8:6"));

    QVERIFY(blink.actions().NavigateBack->isEnabled());
    blink.actions().NavigateBack->trigger();
    QCOMPARE(blink.where(), QStringLiteral("drivers/uart.c:22:6"));
    blink.actions().NavigateBack->trigger();
    QCOMPARE(blink.where(), QStringLiteral("main.c:23:7"));
    // The history is used up at the place where the first jump began.
    QVERIFY(!blink.actions().NavigateBack->isEnabled());
    blink.actions().NavigateForward->trigger();
    QCOMPARE(blink.where(), QStringLiteral("drivers/uart.c:22:6"));

    // A macro goes to its #define; a name found nowhere says so and stays.
    QVERIFY(blink.show("main.c", {22, 9})); // LED_BIT in "LED_DDR |= (1 << LED_BIT);"
    blink.actions().GoToDefinition->trigger();
    QCOMPARE(blink.where(), QStringLiteral("blink.h:9:9"));
    QVERIFY(blink.show("main.c", {9, 19})); // uint16_t: its header is not parsed
    blink.actions().GoToDefinition->trigger();
    QCOMPARE(blink.where(), QStringLiteral("main.c:19:9"));

    // The library's function opens its header read-only.
    QVERIFY(blink.show("main.c", {12, 29})); // "_delay_ms(BLINK_PERIOD_MS);"
    blink.actions().GoToDefinition->trigger();
    const TEditor *library = blink.editors().ActiveEditor();
    QCOMPARE(library->FullPath, QStringLiteral("/usr/lib/avr/include/util/delay.h"));
    // The file belongs to the installed library and not to the project.
    QVERIFY(library->Edit->ReadOnly());
    QVERIFY(library->Edit->Line(library->Edit->CaretXY().line).contains(u"_delay_ms"));
}

void TestNavigationWiring::ctrlClickAndTheContextMenu()
{
    Blink blink;
    QVERIFY(blink.load());
    TEditor *main = blink.show("main.c", {1, 1});
    QVERIFY(main);
    // Mouse events of a scroll area arrive at its viewport, so the clicks have to be sent there
    // and not to the area.
    auto *area = static_cast<QAbstractScrollArea *>(main->Edit->TextArea());
    QWidget *viewport = area->viewport();
    // The pixel of "uart_init(9600);", wherever the view has scrolled to.
    const auto onInit = [&] {
        // The position is converted from the area's coordinates to the viewport's. Three pixels to
        // the right and half a line down put the point inside the character and not on its edge.
        return viewport->mapFrom(area, main->Edit->PositionToPixel({7, 22})) +
               QPoint(3, main->Edit->LineHeight() / 2);
    };
    // A plain click only places the caret.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onInit());
    // Gives a jump that is wrongly started a moment to happen before the caret is compared.
    QTest::qWait(10);
    QCOMPARE(blink.where(), QStringLiteral("main.c:22:7"));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, onInit());
    // The jump may come after the click has returned, so the comparison is repeated until it holds
    // or times out.
    QTRY_COMPARE(blink.where(), QStringLiteral("drivers/uart.c:5:6"));

    // The context menu names the word at the caret (the mouse is elsewhere) and acts on it.
    TEditor *back = blink.show("main.c", {10, 23});
    QVERIFY(back);
    QMenu *menu = blink.wb->Window().findChild<QMenu *>(QStringLiteral("EditorPopupMenu"));
    QVERIFY(menu);
    // popup() returns at once, so the entries can be looked at while the menu is open; exec()
    // would block here.
    menu->popup(QPoint(0, 0));
    auto *entry = menu->findChild<QAction *>(QStringLiteral("GoToDefinitionOfWord"));
    QVERIFY(entry && entry->isVisible());
    QCOMPARE(entry->text(), QStringLiteral("Go to Definition of 'uart_puts'"));
    QCOMPARE(entry->shortcut(), QKeySequence(Qt::Key_F2));
    QVERIFY(menu->actions().contains(blink.actions().SwitchHeaderSource));
    QVERIFY(menu->actions().contains(blink.actions().ToggleComment));
    menu->close();
    // Closing the menu has left the caret on the word, so the entry still acts on uart_puts.
    entry->trigger();
    QCOMPARE(blink.where(), QStringLiteral("drivers/uart.c:22:6"));
}

void TestNavigationWiring::severalPlacesOfferTheChooser()
{
    Blink blink;
    QVERIFY(blink.load());
    TEditor *main = blink.show("main.c", {1, 1});
    main->Edit->SetText(main->Edit->Text() + QStringLiteral("int twin = TWIN;\n"));
    // The text ends with a line break, so the last line is empty and the new one is the line
    // before it. In "int twin = TWIN;" the name starts at column 12, and 13 is inside it.
    main->Edit->SetCaretXY({13, main->Edit->LineCount() - 1});
    blink.actions().GoToDefinition->trigger();
    SymbolChooser *chooser = blink.navigation().Chooser();
    QVERIFY(chooser && chooser->isVisible());
    QCOMPARE(chooser->windowTitle(), QStringLiteral("Go to Definition of 'TWIN'"));
    QTreeWidget *list = chooser->List();
    QCOMPARE(list->topLevelItemCount(), 2);
    QStringList rows;
    for (int i = 0; i < 2; ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        rows << row->text(0) + u'|' + row->text(1) + u'|' + row->text(2) + u'|' + row->text(3);
    }
    // Sorted, because the order in which the two places are offered is not what is tested.
    rows.sort();
    QCOMPARE(rows, QStringList({"TWIN|blink.h|15|#define TWIN 2",
                                "TWIN|drivers/uart.h|12|#define TWIN 2"}));
    QCOMPARE(blink.where(), QStringLiteral("main.c:32:13")); // nothing moved yet
    // The 1 is the column to search, the one with the file name.
    list->setCurrentItem(list->findItems(QStringLiteral("drivers/uart.h"), Qt::MatchExactly, 1)[0]);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(blink.where(), QStringLiteral("drivers/uart.h:12:9"));
    // The window may be deleted later than the key press, once the event loop has run.
    QTRY_VERIFY(!blink.navigation().Chooser());
    blink.actions().NavigateBack->trigger();
    // Choosing from the list counts as a jump like any other, and Back returns to the place the
    // question came from.
    QCOMPARE(blink.where(), QStringLiteral("main.c:32:13"));
}

void TestNavigationWiring::switchHeaderSource()
{
    Blink blink;
    QVERIFY(blink.load());
    QVERIFY(blink.show("drivers/uart.c", {1, 3}));
    blink.actions().SwitchHeaderSource->trigger();
    // The header has not been in front before, so its caret is at the start.
    QCOMPARE(blink.where(), QStringLiteral("drivers/uart.h:1:1"));
    blink.actions().SwitchHeaderSource->trigger();
    QCOMPARE(blink.where(), QStringLiteral("drivers/uart.c:3:1"));
    blink.actions().NavigateBack->trigger();
    // Switching is recorded in the history as well.
    QCOMPARE(blink.where(), QStringLiteral("drivers/uart.h:1:1"));
    // main.c has no header: it stays.
    QVERIFY(blink.show("main.c", {1, 2}));
    blink.actions().SwitchHeaderSource->trigger();
    QCOMPARE(blink.where(), QStringLiteral("main.c:2:1"));
}

// Each row has the text typed, the start of the first entry expected in the list and the place
// reached with Return. An empty second value means that the list is not checked, as for ":19",
// which names a line and no entry.
void TestNavigationWiring::quickOpen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<QString>("where");

    // The letters come from the starts of the words: "u" from "uart" and "puts" from the second
    // part.
    QTest::newRow("symbol by word starts") << "uputs"
                                           << "uart_puts"
                                           << "drivers/uart.c:22:6";
    QTest::newRow("file by name") << "uart.h"
                                  << "drivers/uart.h"
                                  << "drivers/uart.h:1:1";
    // The part behind the colon is the line, so 15 is taken off before the file is looked up.
    QTest::newRow("file at a line") << "uart.c:15"
                                    << "drivers/uart.c"
                                    << "drivers/uart.c:15:1";
    QTest::newRow("line of the file in front") << ":19"
                                               << ""
                                               << "main.c:19:1";
    QTest::newRow("macro") << "BLINK_P"
                           << "BLINK_PERIOD_MS"
                           << "blink.h:11:9";
}

void TestNavigationWiring::quickOpen()
{
    QFETCH(QString, typed);
    QFETCH(QString, firstRow);
    QFETCH(QString, where);
    Blink blink;
    QVERIFY(blink.load());
    QVERIFY(blink.show("main.c", {1, 1}));
    blink.actions().QuickOpen->trigger();
    QuickOpenWindow *quick = blink.navigation().QuickOpen();
    QVERIFY(quick && quick->isVisible());
    QTest::keyClicks(quick->Input(), typed);
    // currentItem() is null for an empty list. It is tested before use here and again in the
    // failure text.
    if (!firstRow.isEmpty())
        QVERIFY2(quick->List()->currentItem() &&
                     quick->List()->currentItem()->text().startsWith(firstRow),
                 qPrintable(quick->List()->currentItem() ? quick->List()->currentItem()->text()
                                                         : QStringLiteral("no row")));
    QTest::keyClick(quick->Input(), Qt::Key_Return);
    QCOMPARE(blink.where(), where);
    QTRY_VERIFY(!blink.navigation().QuickOpen());
    blink.actions().NavigateBack->trigger();
    // The jump has left one step in the history, whichever kind of entry was chosen.
    QCOMPARE(blink.where(), QStringLiteral("main.c:1:1"));
}

void TestNavigationWiring::toggleCommentIsOneUndoStep()
{
    Blink blink;
    QVERIFY(blink.load());
    TEditor *main = blink.show("main.c", {1, 22});
    const QString before = main->Edit->Text();
    const auto lineStart = [&](int line) {
        qsizetype start = 0;
        for (int n = 1; n < line; ++n)
            start = main->Edit->Text().indexOf(u'\n', start) + 1;
        return start;
    };
    main->Edit->SetSelectionIndices(lineStart(21), lineStart(24));
    blink.wb->UpdateActions();
    blink.actions().ToggleComment->trigger();
    // The marks go behind the indent, not to the start of the line.
    QCOMPARE(main->Edit->Line(21), QStringLiteral("    // led_init();"));
    QCOMPARE(main->Edit->Line(23), QStringLiteral("    // uart_puts(\"blink\\r\\n\");"));
    QCOMPARE(main->Edit->Line(24), QString());
    // The same lines stay selected: again takes the comments off.
    QCOMPARE(main->Edit->SelectionIndices(),
             (std::pair<qsizetype, qsizetype>(lineStart(21), lineStart(24))));
    blink.actions().ToggleComment->trigger();
    QCOMPARE(main->Edit->Text(), before);
    blink.actions().ToggleComment->trigger();
    // A single Undo has to take back the change of all three lines.
    main->Edit->Undo();
    QCOMPARE(main->Edit->Text(), before);
}

void TestNavigationWiring::findUsagesTakesTheEditorsKey()
{
    Blink blink;
    QVERIFY(blink.load());
    TEditor *main = blink.show("main.c", {7, 23});
    blink.wb->Window().activateWindow();
    main->Edit->TakeFocus();
    QTRY_VERIFY(main->Edit->TextArea()->hasFocus());
    const QString before = main->Edit->Text();
    QSignalSpy finished(&Test::Probe(*blink.wb).ProjectFinder(), &ProjectSearch::finished);
    // The key was the editing control's upper case; the window's Find Usages has it now.
    const qsizetype word = before.indexOf(QStringLiteral("uart_puts(\"blink"));
    // "uart_puts" has 9 characters. With the word selected, an upper case command would change the
    // text, which the comparison after the search would show.
    main->Edit->SetSelectionIndices(word, word + 9);
    QTest::keyClick(main->Edit->TextArea(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(finished.wait(10000));
    QCOMPARE(main->Edit->Text(), before);
    const MessageGrid &grid = Test::Probe(*blink.wb).Panel().Grid();
    QStringList rows;
    for (int row = 1; row < grid.RowCount() - 1; ++row) {
        const BuildMessage m = grid.Message(row);
        rows << m.LineText() + u'|' + m.File;
    }
    // Besides the two calls in main.c, the definition and the declaration are reported too.
    QCOMPARE(rows,
             QStringList({"23|main.c", "28|main.c", "22|drivers/uart.c", "8|drivers/uart.h"}));
}

void TestNavigationWiring::keysAreEditable()
{
    Blink blink;
    QVERIFY(blink.load());
    TEditor *main = blink.show("main.c", {1, 17});
    // Modifiers and key in one number, the form in which AssignKey() and KeyBinding::key take
    // them.
    const int ctrlAltU =
        QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_U).toCombined();
    // The timer is set before the action is triggered and fires once the event loop turns with the
    // shortcut window open. The lambda can then find that window, change the key and accept it,
    // which lets the test go on.
    QTimer::singleShot(0, &blink.wb->Window(), [&] {
        auto *editor = blink.wb->Window().findChild<KeystrokeEditor *>();
        QVERIFY(editor);
        const QList<QTableWidgetItem *> rows =
            editor->Table()->findItems(QStringLiteral("Find Usages"), Qt::MatchExactly);
        // Exactly one row may match, since the next step takes the first one.
        QCOMPARE(rows.size(), 1);
        editor->Table()->setCurrentCell(rows[0]->row(), 0);
        QVERIFY(editor->AssignKey(false, ctrlAltU));
        editor->accept();
    });
    blink.actions().KeyboardShortcuts->trigger();
    QCOMPARE(blink.actions().FindUsages->shortcut(), QKeySequence(ctrlAltU));
    // The action has its new key already; this checks that the change is also kept in the editor
    // options.
    QVERIFY(std::any_of(blink.editors().Options().keyBindings.begin(),
                        blink.editors().Options().keyBindings.end(),
                        [&](const KeyBinding &b) { return b.key == ctrlAltU; }));

    // Ctrl+Shift+U is the editing control's upper case again.
    blink.wb->Window().activateWindow();
    main->Edit->TakeFocus();
    QTRY_VERIFY(main->Edit->TextArea()->hasFocus());
    // Selects the three letters of "int", which the old key has to turn into "INT".
    main->Edit->SetSelectionIndices(main->Edit->Text().indexOf(QStringLiteral("int main")),
                                    main->Edit->Text().indexOf(QStringLiteral("int main")) + 3);
    QTest::keyClick(main->Edit->TextArea(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(main->Edit->Line(17), QStringLiteral("INT main(void)"));
}

QTEST_MAIN(TestNavigationWiring)
#include "tst_navigationwiring.moc"
