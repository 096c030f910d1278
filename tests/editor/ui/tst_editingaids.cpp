/*
 * Drives the editing aids through a real, shown window: mouse clicks, key presses and action
 * triggers go in, and the editors' text, bookmarks, menus, painted pixels, focus and status text
 * are compared. Each test builds its own Window, opens files through it and gets back the active
 * editor, so no editor or action state passes from one test to the next; the clipboard is shared
 * by the application. The small helpers turn one-based text positions into viewport points and
 * pixel counts. Pictures have to be taken through settledImage, since marks change only while the
 * control paints.
 */
#include "editor/highlightattributes.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editingaids.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "shell/colorvalue.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"
#include "tools/editoroptions.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Quilor;

namespace {

// The main window's part the aids work in: a line edit elsewhere, the editor pages and the
// actions (with their window shortcuts).
struct Window
{
    // Members are destroyed in reverse order, so the frame, which owns the line edit and the tab
    // widget, has to stay first: the tabs and the aids refer to these and must go before them.
    QWidget frame;
    QLineEdit *elsewhere = new QLineEdit(&frame);
    QTabWidget *pages = new QTabWidget(&frame);
    TProject project;
    NullParserLink parser;
    EditorTabs tabs{pages, project, parser};
    QAction undo, redo, copy, cut, paste, del, selectAll, columnMode, specialChars, closeFile;
    // The actions are handed over by position, so this list has to keep the order the aids expect.
    // They are declared above because the aids are built with their addresses.
    EditingAids aids{tabs,
                     {&undo, &redo, &copy, &cut, &paste, &del, &selectAll, &columnMode,
                      &specialChars, &closeFile},
                     &frame};
    QTemporaryDir dir;

    Window()
    {
        // Connected before a test can open a file, so the signal for the very first editor already
        // reaches the aids. An editor opened before this would not be attached by it.
        QObject::connect(&tabs, &EditorTabs::editorOpened, &aids, &EditingAids::Attach);
        QObject::connect(&tabs, &EditorTabs::optionsChanged, &aids, &EditingAids::ShowOptions);
        // Checkable, so that trigger() flips the checked state as a click in a menu would; the
        // tests read that state back.
        columnMode.setCheckable(true);
        specialChars.setCheckable(true);
        selectAll.setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
        // A shortcut works only when its action belongs to a widget of the active window, and this
        // puts Select All on the frame. Without it Ctrl+A would reach the editor as an ordinary
        // key press.
        frame.addAction(&selectAll);
        auto *layout = new QVBoxLayout(&frame);
        layout->addWidget(elsewhere);
        layout->addWidget(pages);
        frame.resize(700, 500);
        frame.show();
        // Keyboard focus and window shortcuts need an active window, so the constructor waits
        // until the platform reports it.
        QApplication::setActiveWindow(&frame);
        QVERIFY(QTest::qWaitForWindowActive(&frame));
    }
    // Opens a file of that name and text as the active editor.
    TEditor *open(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        Test::writeBytes(path, text);
        tabs.OpenFileByPath(path);
        TEditor *editor = tabs.ActiveEditor();
        // Null when the file did not become the active editor, which is why callers check the
        // result before using it. The comparison needs FullPath in the same form as
        // QTemporaryDir::filePath gives.
        return editor && editor->FullPath == path ? editor : nullptr;
    }
};

QsciScintilla *sciOf(const TEditor *editor)
{
    // Gives direct access to Scintilla for state that is read or set below the edit control. Its
    // own positions count lines and columns from zero, while TextPosition counts from one and puts
    // the column first.
    return qobject_cast<QsciScintilla *>(editor->Edit->TextArea());
}

QWidget *viewportOf(const TEditor *editor)
{
    // The control is a scroll area, which gets its mouse events on the viewport, so simulated
    // clicks and moves have to be sent there and not to the text area.
    return sciOf(editor)->viewport();
}

// A point in the viewport on `line`, `x` pixels from the viewport's left edge.
QPoint pointOn(const TEditor *editor, int line, int x)
{
    // PositionToPixel answers in text area coordinates, hence the mapping into the viewport. Only
    // the height is taken from it; half a line is added so that the point falls in the middle of
    // the row and not on its border.
    const QPoint cell = editor->Edit->PositionToPixel({1, line});
    const int y = viewportOf(editor)->mapFrom(editor->Edit->TextArea(), cell).y();
    return QPoint(x, y + editor->Edit->LineHeight() / 2);
}

QByteArray numberedLines(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    return text;
}

BookmarkLines linesOf(std::initializer_list<std::pair<int, int>> marks)
{
    // The index is the bookmark's number and the value its line, with zero for a bookmark that is
    // not set. The pairs {2, 4} and {5, 4} put 4 into slots 2 and 5, so one line may carry several
    // bookmarks.
    BookmarkLines lines{};
    for (const auto &[number, line] : marks)
        lines[size_t(number)] = line;
    return lines;
}

QStringList visibleTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        // Hidden actions are skipped because a menu may keep entries it does not show at present.
        // Texts are taken raw, so an ampersand meant to be seen is still doubled here.
        if (action->isVisible())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

// Pixels of the colour inside the cell of the character at `position`.
int pixelsOf(const QImage &image, const TEditor *editor, TextPosition position, QRgb colour)
{
    // The cell reaches from this column up to the start of the next one, which is not counted.
    // Positions in the widget are used directly as image pixels, so the picture must have one
    // pixel per widget unit.
    const QPoint topLeft = editor->Edit->PositionToPixel(position);
    const QPoint next = editor->Edit->PositionToPixel({position.column + 1, position.line});
    int count = 0;
    for (int y = topLeft.y(); y < topLeft.y() + editor->Edit->LineHeight(); ++y) {
        for (int x = topLeft.x(); x < next.x(); ++x)
            count += image.pixel(x, y) == colour;
    }
    return count;
}

// The control updates its marks when it paints after a caret move: the first picture settles
// them, the second shows them.
QImage settledImage(const TEditor *editor)
{
    editor->Edit->TextArea()->grab();
    QCoreApplication::processEvents();
    return editor->Edit->TextArea()->grab().toImage();
}

const QRgb kFrame = qRgb(0, 0, 255);
const QRgb kFill = qRgb(221, 221, 255);

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test of the same name. The two names have to be changed together.
class TstEditingAids : public QObject
{
    Q_OBJECT

private slots:
    void gutterClick_data();
    void gutterClick();
    void gutterMenu();
    void editorMenu();
    void bookmarkKeys();
    void bracketMarks_data();
    void bracketMarks();
    void selectAllLeavesColumnModeInEveryEditor();
    void editCommandsActOnTheActiveEditor();
    void specialCharactersInEveryEditor();
    void focusFollowsTheMouse_data();
    void focusFollowsTheMouse();
    void caretReadOut_data();
    void caretReadOut();
};

void TstEditingAids::gutterClick_data()
{
    QTest::addColumn<BookmarkLines>("preset");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("fromGutterEdge"); // pixels left of the gutter's right edge
    QTest::addColumn<BookmarkLines>("afterFirst");
    QTest::addColumn<BookmarkLines>("afterSecond");

    QTest::newRow("a line with 2 and 5: 2 first, then 5")
        << linesOf({{2, 4}, {5, 4}, {0, 1}}) << 4 << 12 << linesOf({{5, 4}, {0, 1}})
        << linesOf({{0, 1}});
    QTest::newRow("set with the lowest free number, then cleared")
        << linesOf({{0, 1}, {2, 2}}) << 6 << 12 << linesOf({{0, 1}, {1, 6}, {2, 2}})
        << linesOf({{0, 1}, {2, 2}});
    BookmarkLines full{};
    for (int n = 0; n < BookmarkCount; ++n)
        full[size_t(n)] = n + 1;
    QTest::newRow("all ten used elsewhere: nothing") << full << 15 << 12 << full << full;
    // Same line and text as a working click would have, but 4 pixels from the gutter's right edge
    // instead of 12: that strip does not react.
    QTest::newRow("next to the text: nothing")
        << linesOf({}) << 6 << 4 << linesOf({}) << linesOf({});
}

void TstEditingAids::gutterClick()
{
    QFETCH(BookmarkLines, preset);
    QFETCH(int, line);
    QFETCH(int, fromGutterEdge);
    QFETCH(BookmarkLines, afterFirst);
    QFETCH(BookmarkLines, afterSecond);

    Window w;
    TEditor *editor = w.open(QStringLiteral("notes.txt"), numberedLines(30));
    QVERIFY(editor);
    for (int n = 0; n < BookmarkCount; ++n) {
        // Zero means unset and is not a line, so such a slot must not be passed on as a position.
        if (preset[size_t(n)])
            editor->Edit->SetBookmark(n, {1, preset[size_t(n)]});
    }
    // The distance is measured back from the gutter's right edge, so the rows hold for whatever
    // width the gutter has.
    const QPoint at = pointOn(editor, line, editor->Edit->GutterWidth() - fromGutterEdge);
    QTest::mouseClick(viewportOf(editor), Qt::LeftButton, {}, at);
    QCOMPARE(editor->Edit->BookmarkedLines(), afterFirst);
    QTest::mouseClick(viewportOf(editor), Qt::LeftButton, {}, at);
    QCOMPARE(editor->Edit->BookmarkedLines(), afterSecond);
}

void TstEditingAids::gutterMenu()
{
    Window w;
    QByteArray text = numberedLines(30);
    text.replace("line 3\n", "    int counter_value = compute(alpha, bet);   \n");
    text.replace("line 9\n", "\n");
    text.replace("line 20\n", "a & b\n");
    TEditor *editor = w.open(QStringLiteral("main.c"), text);
    QVERIFY(editor);
    editor->Edit->SetBookmark(1, {1, 3});
    editor->Edit->SetBookmark(4, {1, 9});
    editor->Edit->SetBookmark(7, {1, 20});
    QSignalSpy refresh(&w.aids, &EditingAids::updateActionsRequested);

    QMenu *menu = w.aids.GutterPopupMenu();
    QTest::mouseClick(viewportOf(editor), Qt::RightButton, {}, pointOn(editor, 5, 2));
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(refresh.count(), 1);
    QCOMPARE(visibleTexts(menu),
             QStringList({QStringLiteral("int counter_value = compute(alph ... "), QString(),
                          QStringLiteral("a && b"), QStringLiteral("-"),
                          QStringLiteral("Remove All Bookmarks")}));
    menu->hide();

    // The entry goes where its bookmark was when the menu was built.
    editor->Edit->SetCaretXY({1, 1});
    QTest::keyClick(editor->Edit->TextArea(), Qt::Key_Return);
    QTest::keyClick(editor->Edit->TextArea(), Qt::Key_Return);
    QCOMPARE(editor->Edit->Bookmark(7)->line, 22);
    // Found by object name, which ends in the bookmark's number; renaming these actions would make
    // the lookup return null.
    menu->findChild<QAction *>(QStringLiteral("BookMnu7"))->trigger();
    QCOMPARE(editor->Edit->CaretXY(), (TextPosition{1, 20}));

    menu->findChild<QAction *>(QStringLiteral("RemoveBookmarksMnu"))->trigger();
    QCOMPARE(editor->Edit->BookmarkedLines(), BookmarkLines{});
    // The menu has to be opened again, because its entries are made for each showing and would
    // otherwise still be the earlier ones.
    QTest::mouseClick(viewportOf(editor), Qt::RightButton, {}, pointOn(editor, 5, 2));
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(visibleTexts(menu), QStringList{QStringLiteral("No Bookmarks")});
    menu->hide();
}

void TstEditingAids::editorMenu()
{
    Window w;
    TEditor *editor = w.open(QStringLiteral("main.c"), numberedLines(5));
    QVERIFY(editor);
    QSignalSpy refresh(&w.aids, &EditingAids::updateActionsRequested);
    QMenu *menu = w.aids.EditorPopupMenu();
    // Ten pixels right of where the text starts, so this is a click in the text and must open the
    // editor's menu and not the gutter's.
    QTest::mouseClick(viewportOf(editor), Qt::RightButton, {},
                      pointOn(editor, 2, editor->Edit->TextLeft() + 10));
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!w.aids.GutterPopupMenu()->isVisible());
    QCOMPARE(refresh.count(), 1);
    // A null pointer stands for a separator. The special characters action is given to the aids
    // too, but has no place in this menu.
    const QList<QAction *> expected = {&w.undo,  nullptr,       &w.copy, &w.cut,
                                       &w.paste, &w.del,        nullptr, &w.selectAll,
                                       nullptr,  &w.columnMode, nullptr, &w.closeFile};
    QList<QAction *> actions;
    for (QAction *action : menu->actions())
        actions << (action->isSeparator() ? nullptr : action);
    // Taken out so that the list above compares without it; its place right after Undo is checked
    // separately below.
    actions.removeAt(1); // Redo sits beside Undo
    QCOMPARE(actions, expected);
    QCOMPARE(menu->actions().at(1), &w.redo);
    menu->hide();
}

void TstEditingAids::bookmarkKeys()
{
    Window w;
    TEditor *editor = w.open(QStringLiteral("main.c"), numberedLines(40));
    QVERIFY(editor);
    QWidget *area = editor->Edit->TextArea();
    area->setFocus();
    editor->Edit->SetCaretXY({4, 12});
    QTest::keyClick(area, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(editor->Edit->Bookmark(3), (TextPosition{4, 12}));
    editor->Edit->SetCaretXY({1, 30});
    QTest::keyClick(area, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(editor->Edit->CaretXY(), (TextPosition{4, 12}));
    // Nothing was typed by the keys, and the same keys on the bookmark's line clear it.
    QCOMPARE(editor->Edit->Text().toLatin1(), numberedLines(40));
    QTest::keyClick(area, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!editor->Edit->Bookmark(3));
}

void TstEditingAids::bracketMarks_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<TextPosition>("caret");
    QTest::addColumn<QList<TextPosition>>("marks");
    QTest::addColumn<bool>("tinted"); // the text's background is not white

    // "int main(void)" and "    return (1); /* (x) */"
    QTest::newRow("before ( in main.c")
        << "main.c" << TextPosition{9, 1} << QList<TextPosition>{{9, 1}, {14, 1}} << false;
    QTest::newRow("before ( on a tinted background")
        << "main.c" << TextPosition{9, 1} << QList<TextPosition>{{9, 1}, {14, 1}} << true;
    // The caret is at the closing brace, yet the expected marks list the opening one first: they
    // come in text order, not starting from the caret.
    QTest::newRow("before } in a header")
        << "main.h" << TextPosition{1, 4} << QList<TextPosition>{{1, 2}, {1, 4}} << false;
    QTest::newRow("a bracket in a comment")
        << "main.c" << TextPosition{20, 3} << QList<TextPosition>{} << false;
    QTest::newRow("not before a bracket")
        << "main.c" << TextPosition{8, 1} << QList<TextPosition>{} << false;
    // Text and caret are those of the first row; only the file's ending differs, so it is the kind
    // of file that decides here.
    QTest::newRow("assembler file")
        << "main.s" << TextPosition{9, 1} << QList<TextPosition>{} << false;
    QTest::newRow("plain file") << "main.txt" << TextPosition{9, 1} << QList<TextPosition>{}
                                << false;
}

void TstEditingAids::bracketMarks()
{
    QFETCH(QString, fileName);
    QFETCH(TextPosition, caret);
    QFETCH(QList<TextPosition>, marks);
    QFETCH(bool, tinted);

    Window w;
    HighlightAttributes &looks = *w.tabs.Highlighters().avrC;
    const HighlightAttribute space = looks.at(AvrCAttr::Space);
    // Puts the look back even when a failed check leaves the test early. Declared after the
    // window, so it runs while the highlighter it refers to still exists.
    const auto restore = qScopeGuard([&] { looks.setAttribute(AvrCAttr::Space, space); });
    if (tinted) {
        HighlightAttribute yellow = space;
        yellow.background = ColorValue(255, 255, 200);
        looks.setAttribute(AvrCAttr::Space, yellow);
    }
    TEditor *editor = w.open(fileName, "int main(void)\n{\n    return (1); /* (x) */\n}\n");
    QVERIFY(editor);
    editor->Edit->SetCaretXY(caret);
    // The caret, drawn while the text has the focus, would cover a frame's left edge.
    editor->Edit->TextArea()->clearFocus();
    const QImage image = settledImage(editor);
    // Read after the picture was taken, since painting is what brings the marks up to date with
    // the new caret.
    QCOMPARE(editor->Edit->BracketMarks(), marks);
    // With no marks expected there is no cell to look at, so the whole picture is searched and one
    // pixel of the fill colour anywhere fails the row.
    if (marks.isEmpty()) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(image.pixel(x, y) != kFill,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
        return;
    }
    // Each bracket of the pair is framed in blue on the light fill; its neighbours are not.
    for (const TextPosition &mark : std::as_const(marks)) {
        // One line height of blue pixels is what a single upright side of a frame, one pixel wide
        // and as tall as the cell, would give.
        QVERIFY2(pixelsOf(image, editor, mark, kFrame) >= editor->Edit->LineHeight(),
                 qPrintable(QString::number(mark.column)));
        QVERIFY(pixelsOf(image, editor, mark, kFill) > 0);
    }
    // The "n" of "int" lies away from the brackets, so fill found here would mean that more than
    // the pair is painted.
    QCOMPARE(pixelsOf(image, editor, {2, 1}, kFill), 0);

    // Moving away paints the brackets over with the ordinary background.
    editor->Edit->SetCaretXY({2, 1});
    const QImage after = settledImage(editor);
    for (const TextPosition &mark : std::as_const(marks))
        QCOMPARE(pixelsOf(after, editor, mark, kFill), 0);
}

void TstEditingAids::selectAllLeavesColumnModeInEveryEditor()
{
    Window w;
    EditorOptions options;
    // Set to give the last check something to find: switching column mode on and off must leave
    // this option's effect in place.
    options.options.set(EditorOption::ScrollPastEol, true);
    w.tabs.SetEditorOptions(options);
    TEditor *first = w.open(QStringLiteral("a.c"), "int a;\n");
    TEditor *second = w.open(QStringLiteral("b.c"), "int b;\nint c;\n");
    QVERIFY(first && second);
    // Switched on between two openings, so the loop covers both the editors that were open already
    // and one that takes over the mode when it is opened.
    w.columnMode.trigger();
    TEditor *later = w.open(QStringLiteral("c.c"), "int d;\n");
    QVERIFY(later);
    for (TEditor *editor : {first, second, later})
        QVERIFY(editor->Edit->ColumnMode());

    // A drag in column mode selects a rectangle.
    QWidget *viewport = viewportOf(later);
    const QPoint from = pointOn(later, 1, later->Edit->TextLeft() + 2);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(20, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(20, 0));
    QVERIFY(sciOf(later)->SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));
    QVERIFY(later->Edit->HasSelection());
    w.copy.trigger();
    QVERIFY(!QApplication::clipboard()->text().isEmpty());
    // A rectangular copy may end in a line break that was not in the selection, hence the
    // trimming. What is left has to be the start of "int d;".
    QVERIFY(later->Edit->Text().startsWith(QApplication::clipboard()->text().trimmed()));

    // Ctrl+A in the editor is the window's Select All.
    w.tabs.SetActive(second);
    second->Edit->TextArea()->setFocus();
    QTest::keyClick(second->Edit->TextArea(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!w.columnMode.isChecked());
    for (TEditor *editor : {first, second, later})
        QVERIFY(!editor->Edit->ColumnMode());
    QCOMPARE(second->Edit->SelText(), QStringLiteral("int b;\nint c;\n"));
    QVERIFY(!first->Edit->HasSelection());
    // Column mode leaves the caret's own freedom past the line end as the options set it.
    QVERIFY(sciOf(first)->SendScintilla(QsciScintillaBase::SCI_GETVIRTUALSPACEOPTIONS) &
            QsciScintillaBase::SCVS_USERACCESSIBLE);
}

void TstEditingAids::editCommandsActOnTheActiveEditor()
{
    Window w;
    TEditor *other = w.open(QStringLiteral("a.c"), "int a;\n");
    TEditor *active = w.open(QStringLiteral("b.c"), "int b;\n");
    QVERIFY(other && active);
    QsciScintilla *sci = sciOf(active);
    // Scintilla counts from zero, so this selects the single character "b" in "int b;".
    sci->setSelection(0, 4, 0, 5);
    w.cut.trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("b"));
    QCOMPARE(active->Edit->Text(), QStringLiteral("int ;\n"));
    sci->setCursorPosition(0, 0);
    w.paste.trigger();
    QCOMPARE(active->Edit->Text(), QStringLiteral("bint ;\n"));
    w.del.trigger(); // no selection: nothing
    QCOMPARE(active->Edit->Text(), QStringLiteral("bint ;\n"));
    sci->setSelection(0, 0, 0, 1);
    w.del.trigger();
    QCOMPARE(active->Edit->Text(), QStringLiteral("int ;\n"));
    // The first undo brings back the deleted "b" and gives "bint ;", the second takes back the
    // paste and gives "int ;". The redo below repeats only the paste.
    w.undo.trigger();
    w.undo.trigger();
    QCOMPARE(active->Edit->Text(), QStringLiteral("int ;\n"));
    w.redo.trigger();
    QCOMPARE(active->Edit->Text(), QStringLiteral("bint ;\n"));
    QCOMPARE(other->Edit->Text(), QStringLiteral("int a;\n"));
    QVERIFY(!other->IsModified());
}

// Pixels that are not the text's white background in the `width` pixels from a place on.
int markPixels(const TEditor *editor, TextPosition from, int width)
{
    // A new picture is taken on each call, so a change made just before is seen. Letters would
    // count as marks as well, so callers have to aim at places that hold only blanks or a line
    // end.
    const QImage image = settledImage(editor);
    const QPoint left = editor->Edit->PositionToPixel(from);
    int count = 0;
    for (int y = left.y(); y < left.y() + editor->Edit->LineHeight(); ++y) {
        for (int x = left.x() + 2; x < left.x() + width; ++x)
            count += image.pixel(x, y) != qRgb(255, 255, 255);
    }
    return count;
}

void TstEditingAids::specialCharactersInEveryEditor()
{
    Window w;
    TEditor *first = w.open(QStringLiteral("a.c"), "\tint a; \n");
    QVERIFY(first);
    first->Edit->SetCaretXY({1, 2});
    // The tab, the blank after the text, and the line end (its mark is two characters wide).
    const int charWidth =
        first->Edit->PositionToPixel({3, 1}).x() - first->Edit->PositionToPixel({2, 1}).x();
    const auto marks = [&] {
        // In "\tint a; " the tab is column 1, the letters and the semicolon reach column 7, the
        // blank is column 8 and the line end column 9.
        return QList<bool>{markPixels(first, {1, 1}, 2 * charWidth) > 0,
                           markPixels(first, {8, 1}, charWidth) > 0,
                           markPixels(first, {9, 1}, 2 * charWidth) > 0};
    };
    QCOMPARE(marks(), QList<bool>({false, false, false}));
    w.specialChars.trigger();
    QCOMPARE(marks(), QList<bool>({true, true, true}));
    TEditor *later = w.open(QStringLiteral("b.c"), "int b;\n");
    QVERIFY(later);
    for (TEditor *editor : {first, later}) {
        QCOMPARE(sciOf(editor)->whitespaceVisibility(), QsciScintilla::WsVisible);
        QVERIFY(sciOf(editor)->eolVisibility());
    }
    QVERIFY(w.tabs.Options().has(EditorOption::ShowSpecialChars));
    // The options set elsewhere (the options dialog) move the switch; the switch sets them back.
    EditorOptions options = w.tabs.Options();
    options.options.set(EditorOption::ShowSpecialChars, false);
    // Changed along with the switch to show further down that triggering the action alters only
    // its own option and does not bring back an older set of options.
    options.tabWidth = 3;
    w.tabs.SetEditorOptions(options);
    QVERIFY(!w.specialChars.isChecked());
    for (TEditor *editor : {first, later}) {
        QCOMPARE(sciOf(editor)->whitespaceVisibility(), QsciScintilla::WsInvisible);
        QVERIFY(!sciOf(editor)->eolVisibility());
    }
    w.specialChars.trigger();
    QCOMPARE(w.tabs.Options().tabWidth, 3);
    QVERIFY(sciOf(first)->eolVisibility());
}

void TstEditingAids::focusFollowsTheMouse_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("taken") << false;
    QTest::newRow("held by another window") << true;
}

void TstEditingAids::focusFollowsTheMouse()
{
    QFETCH(bool, held);
    Window w;
    // The aids ask this before they take the focus; a true answer leaves it where it is.
    w.aids.FocusHeld = [held] {
        return held;
    };
    TEditor *editor = w.open(QStringLiteral("main.c"), numberedLines(5));
    QVERIFY(editor);
    // The focus has to start outside the editor, or moving the mouse over the text could show no
    // change.
    w.elsewhere->setFocus();
    QTRY_VERIFY(w.elsewhere->hasFocus());
    QTest::mouseMove(viewportOf(editor), pointOn(editor, 2, editor->Edit->TextLeft() + 10));
    QTRY_COMPARE(editor->Edit->TextArea()->hasFocus(), !held);
    QCOMPARE(w.elsewhere->hasFocus(), held);
}

void TstEditingAids::caretReadOut_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line"); // the caret's, at column 2 where the line has one
    QTest::addColumn<QString>("panel");
    // A final line break does not begin a line that counts: "a\nb\nc\n" has 3 lines, just as it
    // has without the last break.
    QTest::newRow("line break after the last line")
        << QByteArray("a\nb\nc\n") << 1 << " Ln <b>1</b> of 3, Col <b>2</b>";
    QTest::newRow("no line break after the last line")
        << QByteArray("a\nb\nc") << 3 << " Ln <b>3</b> of 3, Col <b>2</b>";
    QTest::newRow("CR LF line ends")
        << QByteArray("a\r\nb\r\n") << 2 << " Ln <b>2</b> of 2, Col <b>2</b>";
    QTest::newRow("an empty last line of its own")
        << QByteArray("a\n\n") << 1 << " Ln <b>1</b> of 2, Col <b>2</b>";
    // The text alone counts as 2 lines, but the caret stands on a third, so the total grows to 3
    // and the line shown never exceeds it.
    QTest::newRow("caret after the last line break")
        << QByteArray("a\nb\n") << 3 << " Ln <b>3</b> of 3, Col <b>1</b>";
    QTest::newRow("empty file") << QByteArray() << 1 << " Ln <b>1</b> of 1, Col <b>1</b>";
}

void TstEditingAids::caretReadOut()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, panel);
    Window w;
    TEditor *editor = w.open(QStringLiteral("main.c"), text);
    QVERIFY(editor);
    QSignalSpy panels(&w.tabs, &EditorTabs::statusPanelChanged);
    // An empty line has no column 2, so the caret goes to column 1 there.
    editor->Edit->SetCaretXY({editor->Edit->Line(line).isEmpty() ? 1 : 2, line});
    editor->ShowStatus();
    QString shown;
    // Other panels report through the same signal and the caret's may do so more than once; the
    // last caret text counts. If none came, the string stays empty and matches no row.
    for (const QList<QVariant> &change : std::as_const(panels)) {
        if (change.at(0).value<StatusPanel>() == StatusPanel::Caret)
            shown = change.at(1).toString();
    }
    QCOMPARE(shown, panel);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TstEditingAids)
#include "tst_editingaids.moc"
