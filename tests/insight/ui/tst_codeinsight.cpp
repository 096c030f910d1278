/*
 * Drives an editor with real key and mouse events and checks what the parameter hint box and the
 * completion list make of them. Each test builds its own Window, and those that type first write
 * lib.h into a temporary folder, let the parser read it and open use.c as the active editor. From
 * there keys go to the text area, and the results are read back from the box's HTML, the list's
 * matches, the editor's hint state or its text. The parse has to come before the typing, since the
 * names to be hinted or listed stand in lib.h and not in the edited file.
 */
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"
#include "insight/ui/codehintbox.h"
#include "insight/ui/codeinsight.h"
#include "insight/ui/completionpopup.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "shell/ui/scaling.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QListView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

namespace {

// The completion rows expect the names in this order, so a declaration added or moved here changes
// them too. The name add is also the start of addup, which shows whether a lookup takes the whole
// name, and tick has no parameters at all.
const char kFixture[] = "int add(int a, int b);\n"
                        "int sub(int x, int y);\n"
                        "void tick();\n"
                        "long addup(long n);\n";

// Builds the blue part of a hint up to and including the opening bracket: head("int add") reads
// "int add ( " once rendered. The rows put the parameters after it and close with kTail.
QString head(const char *text)
{
    return QStringLiteral("<FONT color=\"clBlue\">") + QLatin1StringView(text) +
           QStringLiteral(" ( </FONT>");
}
const QString kTail = QStringLiteral("<FONT color=\"clBlue\"> )</FONT>");

// A page control with its editors, the parser fed from the fixture, and the hints and list over
// them, as the main window holds them.
struct Window
{
    // Members are built in this order and destroyed in reverse, and later ones take earlier ones
    // in their initialisers: pages needs frame, tabs needs pages, project and link, and insight
    // needs pages and frame. Moving a member above one it uses would hand it something not yet
    // built.
    Test::ScriptedAsker asker;
    QTemporaryDir dir;
    QWidget frame;
    // Owned by frame through Qt's parent link, so it is not deleted here. As frame stands above
    // tabs and insight, the pages outlive both of them.
    QTabWidget *pages = new QTabWidget(&frame);
    TProject project;
    NullParserLink link;
    EditorTabs tabs{pages, project, link};
    TCppTokenizer tokenizer;
    TCppParser parser;
    CodeInsight insight{pages, &frame};

    Window()
    {
        // Attach runs off this signal, so the connection must stand before open() is first called.
        QObject::connect(&tabs, &EditorTabs::editorOpened, &insight, &CodeInsight::Attach);
        // The parser holds a plain pointer to the tokenizer, which is declared before it and so
        // outlives it. It is set here, ahead of the first parse.
        parser.Tokenizer = &tokenizer;
        insight.SetParser(&parser);
        frame.resize(900, 600);
        pages->setGeometry(0, 0, 900, 600);
        frame.show();
        // The tests ask for visibility, focus and geometry, which mean something only once the
        // window is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
    }
    // Queues one file and works the queue off before returning, so that callers can type against
    // its declarations straight away.
    void parse(const QString &path)
    {
        parser.QueueFile(path, true);
        parser.ParseQueue();
    }
    // Writes the file into the temporary folder, opens it through the tabs as a user would, and
    // relies on the new page being the active one. InProject is set by hand, which lets a test
    // choose it without adding the file to the project. The caret ends in column 1 of the last
    // line, so the number of line feeds in the text decides where typing starts.
    TEditor *open(const QString &name, const QByteArray &text, bool inProject)
    {
        const QString path = dir.filePath(name);
        Test::writeBytes(path, text);
        tabs.OpenFileByPath(path);
        TEditor *editor = tabs.ActiveEditor();
        editor->InProject = inProject;
        editor->Edit->SetCaretXY({1, editor->Edit->LineCount()});
        editor->Edit->TakeFocus();
        return editor;
    }
    // Looked up anew at each call, so it follows the active editor. A file must have been opened
    // first.
    QWidget *text() const { return tabs.ActiveEditor()->Edit->TextArea(); }
    void type(const QString &keys) const
    {
        // One character at a time, with the pending events handled in between, so that the hints
        // and the list see each intermediate text as they would with a person typing, and not just
        // the final one.
        for (QChar c : keys) {
            QTest::keyClicks(text(), QString(c));
            QApplication::processEvents();
        }
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(text(), key, modifiers);
        QApplication::processEvents();
    }
    // Keys: ^ is Ctrl+Space, ~ Escape, \t Tab, \n Enter, \b Backspace, \v Down, \r Left, \a
    // Ctrl+A, \x7f Delete; any other character is typed.
    void press(const QString &keys) const
    {
        struct Special
        {
            char16_t c;
            Qt::Key key;
            Qt::KeyboardModifier modifier;
        };
        static constexpr Special kSpecial[] = {
            {u'^', Qt::Key_Space, Qt::ControlModifier}, {u'~', Qt::Key_Escape, Qt::NoModifier},
            {u'\t', Qt::Key_Tab, Qt::NoModifier},       {u'\n', Qt::Key_Return, Qt::NoModifier},
            {u'\b', Qt::Key_Backspace, Qt::NoModifier}, {u'\v', Qt::Key_Down, Qt::NoModifier},
            {u'\r', Qt::Key_Left, Qt::NoModifier},      {u'\a', Qt::Key_A, Qt::ControlModifier},
            {u'\x7f', Qt::Key_Delete, Qt::NoModifier},
        };
        for (QChar c : keys) {
            // A character found in the table becomes its key with its modifier, and one not found
            // is typed. So "ad^\t" types a and d, sends Ctrl+Space and then Tab.
            const auto special = std::find_if(std::begin(kSpecial), std::end(kSpecial),
                                              [c](const Special &s) { return s.c == c; });
            if (special != std::end(kSpecial))
                key(special->key, special->modifier);
            else
                type(QString(c));
        }
    }
    // What the box shows; empty while it is hidden.
    QString hint() const
    {
        // Visibility decides first, so a hidden box compares as empty whatever text it still
        // holds.
        return insight.HintBox().isVisible() ? insight.HintBox().HintHtml() : QString();
    }
    QStringList shownNames() const
    {
        QStringList names;
        // Matches() holds indexes into Entries(), so the names come out in the matcher's order,
        // each as the text that would be inserted.
        const CompletionMatcher &matcher = insight.Popup().Matcher();
        for (int index : matcher.Matches())
            names << matcher.Entries()[index].Insert;
        return names;
    }
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data supplies. Since
// each run builds a fresh Window, no hint, list or text carries over from one row to the next.
class TstCodeInsight : public QObject
{
    Q_OBJECT

private slots:
    void typingShowsHints_data();
    void typingShowsHints();
    void hintsFollowTheText_data();
    void hintsFollowTheText();
    void boxCastsItsShadow();
    void closingKeys_data();
    void closingKeys();
    void mousePressDropsTheShownLevel();
    void boxSitsBelowTheCaretLine();
    void completionKeys_data();
    void completionKeys();
    void listFitsTheEntriesLeft();
    void noListOutsideWritableProjectFiles_data();
    void noListOutsideWritableProjectFiles();
};

// The innermost open call that the parser knows is the one shown, with the parameter in bold that
// its commas have reached. An empty expected text means that the box is hidden.
void TstCodeInsight::typingShowsHints_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const QString add = head("int add");
    QTest::newRow("first parameter bold") << "add(" << add + "<b>int a</b>, int b" + kTail;
    QTest::newRow("comma moves the bold") << "add(1," << add + "int a, <b>int b</b>" + kTail;
    // Two commas lead to a third argument, and add has just two parameters. The box stays, but no
    // parameter is bold any more.
    QTest::newRow("comma past the last") << "add(1,2," << add + "int a, int b" + kTail;
    QTest::newRow("further commas") << "add(1,2,3,4," << add + "int a, int b" + kTail;
    QTest::newRow("nested call") << "add(1,sub(" << head("int sub") + "<b>int x</b>, int y" + kTail;
    // Closing sub brings back add with its own comma count. The comma in sub(2,3) must not count
    // for add, or no parameter would be bold here.
    QTest::newRow("inner call closed") << "add(1,sub(2,3)" << add + "int a, <b>int b</b>" + kTail;
    QTest::newRow("outer call closed") << "add(1,sub(2,3))" << QString();
    // Square brackets open no call level, so the comma after x[2] still belongs to add and moves
    // the bold on.
    QTest::newRow("brackets inside the call") << "add(x[2]," << add + "int a, <b>int b</b>" + kTail;
    // The name has to touch the bracket; with a blank between them no hint opens.
    QTest::newRow("blank before the bracket") << "add (" << QString();
    QTest::newRow("unknown name") << "adder(" << QString();
    QTest::newRow("longer known name") << "addup(" << head("long addup") + "<b>long n</b>" + kTail;
    // With no parameters the bold pair is still written, around nothing, so the expected text has
    // to contain it.
    QTest::newRow("empty parameter list") << "tick(" << head("void tick") + "<b></b>" + kTail;
}

void TstCodeInsight::typingShowsHints()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Window window;
    Test::writeBytes(window.dir.filePath(QStringLiteral("lib.h")), kFixture);
    // lib.h is parsed but not opened, so a hint can come only from the parser's statements and not
    // from the text of an editor.
    window.parse(window.dir.filePath(QStringLiteral("lib.h")));
    window.open(QStringLiteral("use.c"), "\n", true);
    window.type(typed);
    QCOMPARE(window.hint(), shown);
}

void TstCodeInsight::hintsFollowTheText_data()
{
    QTest::addColumn<QString>("keys"); // as Window::press takes them
    QTest::addColumn<QString>("shown");
    // Here the name holds a complete hint with the second parameter bold, as the rows that use it
    // have typed "add(1," before anything else.
    const QString add = head("int add") + "int a, <b>int b</b>" + kTail;
    // put is a known function, so its hint opens and closes again. What is then left open is the
    // bracket after speed, a variable, which has no hint to go back to.
    QTest::newRow("call inside a variable's brackets") << "speed(put('a')" << QString();
    // The same text one level deeper: past speed's bracket, which has no hint, the next enclosing
    // call is add, and its hint returns with the second parameter still bold.
    QTest::newRow("the same inside a call") << "add(1,speed(put('a')" << add;
    // speed's bracket opened no hint, but its closing bracket must still be paired with it. Taken
    // for add's own, it would close the hint that is expected to stay.
    QTest::newRow("variable's bracket closed inside a call") << "add(1,speed(2)" << add;
    // Ctrl+A and Delete take away the whole text, and with it the call the box was showing.
    QTest::newRow("all text deleted") << "add(\a\x7f" << QString();
    // After "add(x" two steps left put the caret just before the bracket, so Delete leaves "addx",
    // which is no call.
    QTest::newRow("the call's bracket deleted") << "add(x\r\r\x7f" << QString();
    // The same steps turn "add(1,sub(x" into "add(1,subx". The inner call is gone while the outer
    // one still stands, so the box goes back to add.
    QTest::newRow("the inner call's bracket deleted") << "add(1,sub(x\r\r\x7f" << add;
    // Two steps left from the end of "add(" lie inside the name, so the x makes it "adxd(", a name
    // the parser does not know.
    QTest::newRow("text typed before the call") << "add(\r\rx" << QString();
    QTest::newRow("text typed inside the call") << "add(1,\rx" << add;
}

void TstCodeInsight::hintsFollowTheText()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    Window window;
    // Two more declarations than the other tests use: speed is a name the parser knows that is not
    // a function, and put is a call to nest inside its brackets.
    Test::writeBytes(window.dir.filePath(QStringLiteral("lib.h")),
                     QByteArray(kFixture) + "int speed;\nvoid put(char c);\n");
    window.parse(window.dir.filePath(QStringLiteral("lib.h")));
    window.open(QStringLiteral("use.c"), "\n", true);
    window.press(keys);
    // Compared separately, because hint() would also be empty for a box that is visible but has no
    // text.
    QCOMPARE(window.insight.HintBox().isVisible(), !shown.isEmpty());
    QCOMPARE(window.hint(), shown);
}

// The effect is in place as soon as CodeInsight exists, so no file is parsed or opened here.
void TstCodeInsight::boxCastsItsShadow()
{
    Window window;
    const auto *shadow =
        qobject_cast<QGraphicsDropShadowEffect *>(window.insight.HintBox().graphicsEffect());
    QVERIFY(shadow);
    // Scaled through the page control instead of a fixed pixel count, so that the expected offset
    // holds at other display scalings too.
    const qreal offset = Scaled(6, window.pages);
    QCOMPARE(shadow->offset(), QPointF(offset, offset));
}

// A row gives the Qt key, the modifiers and the X11 key symbol. The symbol is 0 where the Qt key
// is enough, and the Qt key is 0 where only the symbol can tell the keys apart.
void TstCodeInsight::closingKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<quint32>("nativeKey");
    QTest::addColumn<bool>("closes");
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << 0u << true;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << 0u << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << 0u << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << 0u << true;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << 0u << true;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << 0u << true;
    QTest::newRow("Cancel") << int(Qt::Key_Cancel) << none << 0u << true;
    QTest::newRow("Ctrl+Pause") << int(Qt::Key_Pause) << ctrl << 0xff13u << true;
    // X11 turns Ctrl+Pause into its Break symbol, which Qt hands on as no key.
    QTest::newRow("Ctrl+Break from X11") << 0 << ctrl << 0xff6bu << true;
    // The same key and symbol as Ctrl+Pause but without the modifier: Pause alone must leave the
    // box open, so the modifier has to be looked at.
    QTest::newRow("Pause") << int(Qt::Key_Pause) << none << 0xff13u << false;
    // Also arrives with key 0 and Ctrl held. It shows that the symbol itself is compared, and that
    // an unknown key does not pass for Break.
    QTest::newRow("another unknown key") << 0 << ctrl << 0x1008ff2fu << false;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << 0u << false;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << 0u << false;
}

void TstCodeInsight::closingKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(quint32, nativeKey);
    QFETCH(bool, closes);
    Window window;
    Test::writeBytes(window.dir.filePath(QStringLiteral("lib.h")), kFixture);
    window.parse(window.dir.filePath(QStringLiteral("lib.h")));
    TEditor *editor = window.open(QStringLiteral("use.c"), "\n", true);
    window.type(QStringLiteral("add(sub("));
    // Opening sub has pushed add's level, so one level is shown and one is saved. The checks after
    // the key need both to tell closing everything from closing the inner call.
    QCOMPARE(editor->HintStack.size(), size_t(1));
    // Sent as it comes from the keyboard: Qt Test types no Cancel or Pause key.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, 0, nativeKey, 0);
    // sendEvent delivers before it returns, so the state can be checked at once.
    QApplication::sendEvent(window.text(), &press);
    QCOMPARE(window.hint().isEmpty(), closes);
    // A closing key must clear the saved levels as well as the shown one. With add left on the
    // stack, its hint could come back later in a place it no longer fits.
    QCOMPARE(!editor->HintList && editor->HintStack.empty(), closes);
}

// A mouse press differs from the closing keys: it clears the shown level, sub, and hides the box,
// but add's level stays on the stack.
void TstCodeInsight::mousePressDropsTheShownLevel()
{
    Window window;
    Test::writeBytes(window.dir.filePath(QStringLiteral("lib.h")), kFixture);
    window.parse(window.dir.filePath(QStringLiteral("lib.h")));
    TEditor *editor = window.open(QStringLiteral("use.c"), "\n", true);
    window.type(QStringLiteral("add(sub("));
    // The click goes to the viewport, the child widget in which a Qt scroll area receives its
    // mouse events. qt_scrollarea_viewport is the object name Qt gives it.
    QTest::mouseClick(
        editor->Edit->TextArea()->findChild<QWidget *>(QStringLiteral("qt_scrollarea_viewport")),
        Qt::LeftButton, {}, QPoint(200, 5));
    QCOMPARE(window.hint(), QString());
    QVERIFY(!editor->HintList);
    QCOMPARE(editor->HintStack.size(), size_t(1));
}

void TstCodeInsight::boxSitsBelowTheCaretLine()
{
    Window window;
    Test::writeBytes(window.dir.filePath(QStringLiteral("lib.h")), kFixture);
    window.parse(window.dir.filePath(QStringLiteral("lib.h")));
    // Blank lines come first, so the caret line is not the top one and a box placed at a fixed
    // height would not pass.
    TEditor *editor = window.open(QStringLiteral("use.c"), "\n\n\n", true);
    window.type(QStringLiteral("    add("));
    const EditControl &edit = *editor->Edit;
    // PositionToPixel answers in the text area's coordinates, so the point is mapped to the page
    // control before it is compared with the box.
    const QPoint caret = edit.TextArea()->mapTo(window.pages, edit.PositionToPixel(edit.CaretXY()));
    const QRect box = window.insight.HintBox().geometry();
    QVERIFY2(box.top() >= caret.y() + edit.LineHeight(), "the box covers the caret line");
    QVERIFY(box.top() < caret.y() + 2 * edit.LineHeight());
    QVERIFY(box.left() > caret.x());
    // If the box took the focus, the next keys would no longer reach the text.
    QVERIFY(!window.insight.HintBox().hasFocus());
    QVERIFY(edit.TextArea()->hasFocus());

    // The box follows the caret along the line.
    window.type(QStringLiteral("1, 2"));
    QVERIFY(window.insight.HintBox().geometry().left() > box.left());
}

void TstCodeInsight::completionKeys_data()
{
    QTest::addColumn<QString>("keys"); // as Window::press takes them
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("text");
    // In the order of the declarations in lib.h, not sorted by name.
    const QStringList all{"add", "sub", "tick", "addup"};
    QTest::newRow("everything listed") << "^" << true << all << "";
    QTest::newRow("word before the caret narrows")
        << "ad^" << true << QStringList{"add", "addup"} << "ad";
    // The list opens on "a", and the later keys narrow it without another Ctrl+Space: "addu"
    // leaves addup alone.
    QTest::newRow("typing narrows") << "a^ddu" << true << QStringList{"addup"} << "addu";
    QTest::newRow("Backspace widens") << "addu^\b" << true << QStringList{"add", "addup"} << "add";
    // Matching ignores letter case, and the typed text stays as it is until an entry is inserted.
    QTest::newRow("other letter case") << "ADD^" << true << QStringList{"add", "addup"} << "ADD";
    QTest::newRow("Escape closes") << "ad^~" << false << QStringList() << "ad";
    QTest::newRow("Tab inserts the first") << "ad^\t" << false << QStringList() << "add";
    // Down moves from add, which is current at first, to addup, and Enter inserts that.
    QTest::newRow("Enter inserts the current") << "ad^\v\n" << false << QStringList() << "addup";
    // The entry replaces the whole typed word. Adding just the missing letters would give "TIck".
    QTest::newRow("name replaces another case") << "TI^\n" << false << QStringList() << "tick";
    // A character that cannot belong to a name closes the list and is typed as it is; nothing is
    // inserted for the unfinished "ad".
    QTest::newRow("bracket ends the word") << "ad^(" << false << QStringList() << "ad(";
    QTest::newRow("blank ends the word") << "ad^ " << false << QStringList() << "ad ";
    QTest::newRow("no match") << "q^" << false << QStringList() << "q";
    // s is declared nowhere, and the list still offers all four names: what stands before the dot
    // does not narrow it.
    QTest::newRow("dot opens the list") << "s." << true << all << "s.";
    QTest::newRow("caret leaves the word") << "^ad+" << false << QStringList() << "ad+";

    // A dot opens the list only as a member access, and Enter takes an entry from that list
    // only once the user has chosen in it.
    QTest::newRow("dot after a call") << "f()." << true << all << "f().";
    QTest::newRow("dot after an index") << "a[1]." << true << all << "a[1].";
    QTest::newRow("dot after a name with digits") << "x1." << true << all << "x1.";
    QTest::newRow("Enter after a dot breaks the line") << "s.\n"
                                                       << false << QStringList() << "s.\n";
    // Down counts as a choice: it moves from add to sub, so Enter now inserts.
    QTest::newRow("Enter after moving in the list") << "s.\v\n"
                                                    << false << QStringList() << "s.sub";
    // Typing a letter counts as a choice as well, and t leaves only tick.
    QTest::newRow("Enter after narrowing the list") << "s.t\n"
                                                    << false << QStringList() << "s.tick";
    // Tab has no use of its own to protect here, so it takes the first entry without a prior
    // choice.
    QTest::newRow("Tab after a dot") << "s.\t" << false << QStringList() << "s.add";
    // Escape closes the list the dot has opened, and Ctrl+Space asks for a new one. As the user
    // asked for this one, Enter may take its first entry at once.
    QTest::newRow("Enter after Ctrl+Space") << "s.~^\n" << false << QStringList() << "s.add";
    // A full stop at the end of a comment must not open a list, or the Enter after it might insert
    // a name.
    QTest::newRow("dot in a line comment") << "// end of setup.\n"
                                           << false << QStringList() << "// end of setup.\n";
    QTest::newRow("dot in a block comment") << "/* a." << false << QStringList() << "/* a.";
    QTest::newRow("dot in a string") << "\"a." << false << QStringList() << "\"a.";
    QTest::newRow("dot in a character literal") << "'a." << false << QStringList() << "'a.";
    QTest::newRow("dot after a number") << "f = 3." << false << QStringList() << "f = 3.";
    // The word ends in a letter, so looking at the character before the dot is not enough. Its
    // leading digit marks it as a number, just as the leading letter of x1 marks a name.
    QTest::newRow("dot after a hex number") << "0x1F." << false << QStringList() << "0x1F.";
    QTest::newRow("dot after a blank") << "s ." << false << QStringList() << "s .";
    QTest::newRow("dot at the line start") << "." << false << QStringList() << ".";
}

void TstCodeInsight::completionKeys()
{
    QFETCH(QString, keys);
    QFETCH(bool, open);
    QFETCH(QStringList, shown);
    QFETCH(QString, text);
    Window window;
    Test::writeBytes(window.dir.filePath(QStringLiteral("lib.h")), kFixture);
    window.parse(window.dir.filePath(QStringLiteral("lib.h")));
    // The file starts empty, unlike in the hint tests, so that the text at the end is exactly what
    // the keys have produced.
    TEditor *editor = window.open(QStringLiteral("use.c"), "", true);
    window.press(keys);
    QCOMPARE(window.insight.CompletionOpen(), open);
    // The names are compared only while the list is open; the closed rows leave that column empty
    // and it is not looked at.
    if (open) {
        QCOMPARE(window.shownNames(), shown);
        QVERIFY(window.insight.Popup().isVisible());
    }
    QCOMPARE(editor->Edit->Text(), text);
}

void TstCodeInsight::listFitsTheEntriesLeft()
{
    Window window;
    Test::writeBytes(window.dir.filePath(QStringLiteral("lib.h")), kFixture);
    window.parse(window.dir.filePath(QStringLiteral("lib.h")));
    window.open(QStringLiteral("use.c"), "", true);
    window.key(Qt::Key_Space, Qt::ControlModifier);
    const CompletionPopup &popup = window.insight.Popup();
    QVERIFY(popup.isVisible());
    const QListView *view = popup.View();
    // True when the rows fit without scrolling and without room for one more. For 4 rows of 18
    // pixels the height must lie from 72 to 89. The first row's height stands for the others.
    auto showsEveryEntry = [&] {
        const int rows = popup.ShownCount();
        return view->viewport()->height() >= rows * view->sizeHintForRow(0) &&
               view->viewport()->height() < (rows + 1) * view->sizeHintForRow(0);
    };
    QVERIFY(showsEveryEntry());
    const QRect before = popup.geometry();
    window.type(QStringLiteral("ad"));
    QCOMPARE(popup.ShownCount(), 2);
    QVERIFY(showsEveryEntry());
    // Narrowing from four entries to two may change only the height. A list that moved or changed
    // its width would jump under the user's eyes at each letter.
    QCOMPARE(popup.geometry().topLeft(), before.topLeft());
    QCOMPARE(popup.width(), before.width());
}

void TstCodeInsight::noListOutsideWritableProjectFiles_data()
{
    QTest::addColumn<bool>("inProject");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("open");
    QTest::newRow("project file") << true << false << true;
    QTest::newRow("other file") << false << false << false;
    QTest::newRow("read-only project file") << true << true << false;
}

void TstCodeInsight::noListOutsideWritableProjectFiles()
{
    QFETCH(bool, inProject);
    QFETCH(bool, readOnly);
    QFETCH(bool, open);
    Window window;
    Test::writeBytes(window.dir.filePath(QStringLiteral("lib.h")), kFixture);
    window.parse(window.dir.filePath(QStringLiteral("lib.h")));
    TEditor *editor = window.open(QStringLiteral("use.c"), "", inProject);
    // Set after open(), and before the key that asks for the list.
    editor->Edit->SetReadOnly(readOnly);
    window.key(Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(window.insight.CompletionOpen(), open);
    QCOMPARE(window.insight.Popup().isVisible(), open);
    // Hints do not depend on the project.
    if (!readOnly) {
        // In the project row the list is still open, so it is closed before the call is typed. A
        // read-only editor is left out, as it would not take the text.
        window.key(Qt::Key_Escape);
        window.type(QStringLiteral("sub("));
        QVERIFY(!window.hint().isEmpty());
    }
}

// Widgets need a QApplication, which this main creates. The moc file is included below because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstCodeInsight)
#include "tst_codeinsight.moc"
