/*
 * Checks that one breakpoint list and the dots in the editors' debug margins stay in step,
 * whichever side changes first: a click or the caret toggle, a list filled before its file is
 * opened, edits that move lines, or a reload from disk. Each test builds its own Window, so no
 * breakpoints or tabs carry over, then acts on the editor or the list and compares LinesIn for the
 * path with BreakpointLines of the edit. The last test follows the execution line instead, as
 * ShowExecutionPoint moves it from one editor to another and clears it.
 */
#include "debugger/breakpointlist.h"
#include "debugger/ui/breakpointmargins.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "support/testsupport.h"

#include <Qsci/qsciscintilla.h>

#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;
using namespace Qt::StringLiterals;

namespace {

QByteArray numberedLines(int count)
{
    QByteArray text;
    for (int n = 1; n <= count; ++n)
        text += "line " + QByteArray::number(n) + "\n";
    return text;
}

// Members are built in declaration order and destroyed in reverse. The margins take the tabs and
// the list, and the tabs take the pages, the project and the parser, so each must stay below what
// it is built from.
struct Window
{
    QTemporaryDir dir;
    QTabWidget pages;
    TProject project;
    NullParserLink parser;
    EditorTabs tabs{&pages, project, parser};
    BreakpointList breakpoints;
    BreakpointMargins margins{tabs, breakpoints};

    Window()
    {
        // Files made by write() thus lie inside the project folder, which the execution point test
        // relies on to tell them from a library header.
        project.Folder = dir.path();
        // Shown at a fixed size because clickAt() works with pixel positions and the scroll check
        // with the lines in view.
        pages.resize(600, 300);
        pages.show();
    }
    QString write(const QString &name, const QByteArray &text) const
    {
        const QString path = dir.filePath(name);
        Test::writeBytes(path, text);
        return path;
    }
    // The file is written first because the tabs open it from disk. The result is what FindEditor
    // gives for that path, hence the null checks in the tests.
    TEditor *open(const QString &name, const QByteArray &text)
    {
        const QString path = write(name, text);
        tabs.OpenFileByPath(path);
        return tabs.FindEditor(path);
    }
};

QsciScintilla *sciOf(const TEditor *editor)
{
    return qobject_cast<QsciScintilla *>(editor->Edit->TextArea());
}

// Only the height comes from the text position, column 1 of the line; x is in viewport coordinates
// and picks the margin that is hit. Half a line height is added so that the click lands in the
// middle of the row and not on its edge.
void clickAt(const TEditor *editor, int line, int x)
{
    QWidget *viewport = sciOf(editor)->viewport();
    const QPoint cell = editor->Edit->PositionToPixel({1, line});
    const int y = viewport->mapFrom(editor->Edit->TextArea(), cell).y();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(x, y + editor->Edit->LineHeight() / 2));
}

// The middle of the debug margin, right of the bookmarks and line numbers.
int debugMarginX(const TEditor *editor)
{
    return editor->Edit->GutterWidth() + editor->Edit->DebugMarginWidth() / 2;
}

} // namespace

class TestBreakpointMargins : public QObject
{
    Q_OBJECT

private slots:
    void clickInTheDebugMarginToggles();
    void breakpointsSetBeforeOpeningShow();
    void dotsAndListFollowEdits();
    void reloadKeepsBreakpoints();
    void executionPointOpensMarksAndScrolls();
};

void TestBreakpointMargins::clickInTheDebugMarginToggles()
{
    Window w;
    TEditor *editor = w.open(u"main.c"_s, numberedLines(10));
    QVERIFY(editor);
    QVERIFY(editor->Edit->DebugMarginWidth() > 0);
    clickAt(editor, 4, debugMarginX(editor));
    QCOMPARE(w.breakpoints.LinesIn(editor->FullPath), QList<int>{4});
    QCOMPARE(editor->Edit->BreakpointLines(), QList<int>{4});
    // The bookmark margin keeps its own job.
    QSignalSpy gutter(editor->Edit, &EditControl::gutterClicked);
    clickAt(editor, 6, 2);
    QCOMPARE(gutter.size(), 1);
    QCOMPARE(w.breakpoints.LinesIn(editor->FullPath), QList<int>{4});
    clickAt(editor, 4, debugMarginX(editor));
    QVERIFY(w.breakpoints.Breakpoints().isEmpty());
    QVERIFY(editor->Edit->BreakpointLines().isEmpty());

    // F9 at the caret.
    editor->Edit->SetCaretXY({1, 7});
    w.margins.ToggleAtCaret();
    QCOMPARE(editor->Edit->BreakpointLines(), QList<int>{7});
    QCOMPARE(w.margins.CaretLine(), (SourceLine{editor->FullPath, 7}));
}

void TestBreakpointMargins::breakpointsSetBeforeOpeningShow()
{
    Window w;
    const QString path = w.write(u"uart.c"_s, numberedLines(20));
    w.breakpoints.Add(path, 3);
    w.breakpoints.Add(path, 15);
    w.breakpoints.Add(w.dir.filePath(u"other.c"_s), 5);
    w.tabs.OpenFileByPath(path);
    QCOMPARE(w.tabs.FindEditor(path)->Edit->BreakpointLines(), (QList<int>{3, 15}));
}

void TestBreakpointMargins::dotsAndListFollowEdits()
{
    Window w;
    TEditor *editor = w.open(u"main.c"_s, numberedLines(20));
    QVERIFY(editor);
    const QString file = editor->FullPath;
    w.breakpoints.Add(file, 5);
    w.breakpoints.Add(file, 9);
    editor->Edit->SetCaretXY({1, 1});
    // Return at the very start of the text pushes each line down by one, so 5 and 9 become 6 and
    // 10.
    QTest::keyClick(editor->Edit->TextArea(), Qt::Key_Return);
    QCOMPARE(w.breakpoints.LinesIn(file), (QList<int>{6, 10}));
    // Lines 6 to 9 deleted: both dots on one line, one breakpoint left.
    editor->Edit->ReplaceRange({1, 6}, {1, 10}, QString());
    // Four whole lines are gone, so the breakpoint on 10 moves to 10 - 4 = 6, where the other one
    // already sits.
    QCOMPARE(w.breakpoints.LinesIn(file), QList<int>{6});
    QCOMPARE(editor->Edit->BreakpointLines(), QList<int>{6});
}

void TestBreakpointMargins::reloadKeepsBreakpoints()
{
    Window w;
    TEditor *editor = w.open(u"main.c"_s, numberedLines(20));
    QVERIFY(editor);
    w.breakpoints.Add(editor->FullPath, 12);
    // The text changes on disk behind the editor's back. If the reload counted as deleting the old
    // text and inserting the new, the breakpoint would be moved as by an edit; it has to stay on
    // 12.
    Test::writeBytes(editor->FullPath, numberedLines(25));
    QVERIFY(editor->Reload());
    QCOMPARE(w.breakpoints.LinesIn(editor->FullPath), QList<int>{12});
    QCOMPARE(editor->Edit->BreakpointLines(), QList<int>{12});
}

void TestBreakpointMargins::executionPointOpensMarksAndScrolls()
{
    Window w;
    QTemporaryDir library; // stands for avr-libc, outside the project folder
    const QString header = library.filePath(u"delay.h"_s);
    Test::writeBytes(header, numberedLines(300));
    // The header is not open yet, so showing the point has to open it, make it the active editor
    // and scroll to it.
    w.margins.ShowExecutionPoint({header, 200});
    TEditor *editor = w.tabs.FindEditor(header);
    QVERIFY(editor);
    QCOMPARE(w.tabs.ActiveEditor(), editor);
    QVERIFY(editor->Edit->ReadOnly());
    QCOMPARE(editor->Edit->ExecutionLine(), 200);
    const int top = editor->Edit->TopLine();
    QVERIFY2(top <= 200 && 200 < top + 10, qPrintable(QString::number(top)));

    // A file of the project, already open, stays writable; the old mark goes.
    TEditor *source = w.open(u"main.c"_s, numberedLines(30));
    w.margins.ShowExecutionPoint({source->FullPath, 3});
    QVERIFY(!source->Edit->ReadOnly());
    QCOMPARE(source->Edit->ExecutionLine(), 3);
    // An execution line of 0 means that the editor has no mark.
    QCOMPARE(editor->Edit->ExecutionLine(), 0);

    w.margins.ShowExecutionPoint({}); // a stop without source
    QCOMPARE(source->Edit->ExecutionLine(), 0);
    // A path with no file behind it must not leave an editor in the tabs.
    w.margins.ShowExecutionPoint({w.dir.filePath(u"gone.c"_s), 4});
    QVERIFY(!w.tabs.FindEditor(w.dir.filePath(u"gone.c"_s)));
}

QTEST_MAIN(TestBreakpointMargins)
#include "tst_breakpointmargins.moc"
