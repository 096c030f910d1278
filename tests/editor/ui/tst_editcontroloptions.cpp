/*
 * Checks that the settings in EditorOptions really change how EditControl behaves. The helper
 * Editor shows a control, applies the options, sets the text and places the caret; the tests then
 * send real key, drop or scroll events, or ask the Scintilla widget inside for its state. Expected
 * results are mostly whole texts, caret positions or Scintilla values, often listed as rows in a
 * _data slot. Several tests apply options a second time to a live control, since old settings must
 * give way to new ones.
 */
#include "editor/ui/avrlexer.h"
#include "editor/ui/caretoverlay.h"
#include "editor/ui/editcontrol.h"

#include <Qsci/qsciscintilla.h>

#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>

using namespace Quilor;

// QTest::addColumn and QFETCH carry values as QVariant, which needs these types registered. The
// macro has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(Quilor::EditorOptions)
Q_DECLARE_METATYPE(Quilor::TextPosition)
Q_DECLARE_METATYPE(Quilor::CaretShape)

namespace {

using Sci = QsciScintillaBase;

// Replaces the whole set of switches, so only({}) turns every one of them off. Other fields, such
// as the tab width and the fonts, keep the defaults of EditorOptions; rows that depend on a width
// set it themselves.
EditorOptions only(std::initializer_list<EditorOption> on)
{
    EditorOptions o;
    o.options = EditorOptionSet(on);
    return o;
}

// Relies on the enumerators running without a gap from 0 to EditorOptionCount - 1.
EditorOptions all()
{
    EditorOptions o;
    for (int i = 0; i < EditorOptionCount; ++i)
        o.options.set(EditorOption(i), true);
    return o;
}

// A shown control with the options and the text, the caret where `caret` says.
struct Editor
{
    EditControl edit;
    // Belongs to edit and is looked up through it, so it has to be declared after edit.
    QsciScintilla *sci = qobject_cast<QsciScintilla *>(edit.TextArea());

    // The caret comes last because its position refers to the text just set.
    Editor(const EditorOptions &options, const QString &text, TextPosition caret = {1, 1})
    {
        edit.resize(500, 300);
        edit.show();
        edit.ApplyOptions(options);
        edit.SetText(text);
        edit.SetCaretXY(caret);
    }
    // Returns long, so results are compared with literals such as 0L and 1L: QCOMPARE wants the
    // same type on both sides.
    long send(unsigned message, unsigned long w = 0, long l = 0)
    {
        return long(sci->SendScintilla(message, w, l));
    }
    // The line counts from 0 here, unlike in TextPosition. The first call passes a null buffer and
    // yields only the length in bytes; the second fills an array of just that size.
    QString marginText(int line)
    {
        QByteArray text(int(send(Sci::SCI_MARGINGETTEXT, line)), '\0');
        sci->SendScintilla(Sci::SCI_MARGINGETTEXT, line, static_cast<void *>(text.data()));
        return QString::fromUtf8(text);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(edit.TextArea(), key, modifiers);
    }
    // "\t" Tab, "\b" Backspace, "\n" Return; any other character is typed.
    void type(const QString &keys)
    {
        for (QChar c : keys) {
            if (c == u'\t')
                key(Qt::Key_Tab);
            else if (c == u'\b')
                key(Qt::Key_Backspace);
            else if (c == u'\n')
                key(Qt::Key_Return);
            else
                QTest::keyClicks(edit.TextArea(), QString(c));
        }
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies rows to the
// slot without that ending, which then runs once for each row.
class TstEditControlOptions : public QObject
{
    Q_OBJECT

private slots:
    // Reads each setting with the switches off and on, so a value that merely matches the
    // control's default cannot pass for a working switch.
    void switchesReachTheControl()
    {
        Editor off(only({}), QString());
        Editor on(all(), QString());
        QCOMPARE(off.sci->whitespaceVisibility(), QsciScintilla::WsInvisible);
        QCOMPARE(on.sci->whitespaceVisibility(), QsciScintilla::WsVisible);
        QCOMPARE(on.sci->eolVisibility(), true);
        QCOMPARE(off.sci->eolVisibility(), false);
        QCOMPARE(on.sci->backspaceUnindents(), true);
        QCOMPARE(off.sci->backspaceUnindents(), false);
        // Two settings run the other way round: with everything on, tabs are not used for
        // indentation, and scrolling does not stop at the last line, so both read false or 0.
        QCOMPARE(on.sci->indentationsUseTabs(), false);
        QCOMPARE(off.sci->indentationsUseTabs(), true);
        QCOMPARE(on.send(Sci::SCI_GETENDATLASTLINE), 0L);
        QCOMPARE(off.send(Sci::SCI_GETENDATLASTLINE), 1L);
        QVERIFY(on.send(Sci::SCI_GETVIRTUALSPACEOPTIONS) & Sci::SCVS_USERACCESSIBLE);
        QVERIFY(!(off.send(Sci::SCI_GETVIRTUALSPACEOPTIONS) & Sci::SCVS_USERACCESSIBLE));
    }

    // Carets are {column, line} from 1, so a caret behind n characters has column n + 1. In the
    // first row "  int x;" has 8 characters and the caret stands at 9.
    void typingFollowsTheOptions_data()
    {
        QTest::addColumn<EditorOptions>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextPosition>("caret");
        QTest::addColumn<QString>("typed"); // "\t" Tab, "\b" Backspace, "\n" Return
        QTest::addColumn<QString>("expected");

        QTest::newRow("auto indent")
            << only({EditorOption::AutoIndent}) << "  int x;" << TextPosition{9, 1} << "\ny"
            << "  int x;\n  y";
        QTest::newRow("no auto indent") << only({}) << "  int x;" << TextPosition{9, 1} << "\ny"
                                        << "  int x;\ny";
        // The new line takes over the blanks character by character: eight spaces, a tab and two
        // spaces, not an equal width made up of other blanks.
        QTest::newRow("auto indent keeps the blanks as they are")
            << only({EditorOption::AutoIndent}) << "        \t  x;" << TextPosition{14, 1} << "\ny"
            << "        \t  x;\n        \t  y";
        QTest::newRow("auto indent from a line of blanks")
            << only({EditorOption::AutoIndent}) << "   " << TextPosition{4, 1} << "\ny"
            << "   \n   y";
        // The new line gets the old indentation and one step more: two spaces copied, then a tab.
        QTest::newRow("brace indents one tab")
            << only({EditorOption::AutoIndent}) << "  if (x) {" << TextPosition{11, 1} << "\ny"
            << "  if (x) {\n  \ty";
        // The blank behind the brace must not hide it. Two spaces are copied and one step of four
        // is added, so y stands behind six.
        EditorOptions braceSpaces = only({EditorOption::AutoIndent, EditorOption::TabsToSpaces});
        braceSpaces.tabWidth = 4;
        QTest::newRow("brace indents one step of spaces")
            << braceSpaces << "  if (x) { " << TextPosition{12, 1} << "\ny"
            << "  if (x) { \n      y";
        QTest::newRow("no brace indent without auto indent")
            << only({}) << "  if (x) {" << TextPosition{11, 1} << "\ny"
            << "  if (x) {\ny";
        // Column 10 lies between b and the semicolon. The rest of the line moves down and is
        // indented like the line it came from.
        QTest::newRow("line break in the middle")
            << only({EditorOption::AutoIndent}) << "    a = b;" << TextPosition{10, 1} << "\n"
            << "    a = b\n    ;";
        EditorOptions spaces = only({EditorOption::TabsToSpaces});
        spaces.tabWidth = 3;
        QTest::newRow("tabs to spaces") << spaces << "x" << TextPosition{1, 1} << "\t"
                                        << "   x";
        QTest::newRow("tab character") << only({}) << "x" << TextPosition{1, 1} << "\t"
                                       << "\tx";
        // Backspace removes a whole step: from eight spaces with a width of 4, four remain. The
        // next row lacks SmartTabDelete and loses a single space, leaving seven.
        EditorOptions unindent = only({EditorOption::SmartTabDelete, EditorOption::TabsToSpaces});
        unindent.tabWidth = 4;
        QTest::newRow("smart tab delete") << unindent << "        x" << TextPosition{9, 1} << "\b"
                                          << "    x";
        EditorOptions plainDelete = only({EditorOption::TabsToSpaces});
        plainDelete.tabWidth = 4;
        QTest::newRow("plain backspace") << plainDelete << "        x" << TextPosition{9, 1} << "\b"
                                         << "       x";
        // The word value starts at column 8 of the line above, so Tab at column 1 fills in seven
        // spaces instead of inserting a tab character.
        QTest::newRow("smart tab to the next word above")
            << only({EditorOption::SmartTabs}) << "int    value;\n"
            << TextPosition{1, 2} << "\t"
            << "int    value;\n       ";
        // From column 3, behind ab, five spaces lead to column 8, where value starts above.
        QTest::newRow("smart tab from inside a blank run")
            << only({EditorOption::SmartTabs}) << "int    value;\nab" << TextPosition{3, 2} << "\t"
            << "int    value;\nab     ";
        // The line above has two characters and nothing beyond column 5 to align with, so Tab
        // falls back to an ordinary tab character.
        QTest::newRow("smart tab past the line above")
            << only({EditorOption::SmartTabs}) << "ab\nabcd" << TextPosition{5, 2} << "\t"
            << "ab\nabcd\t";
        QTest::newRow("smart tab looks past a short line")
            << only({EditorOption::SmartTabs}) << "x = 1;\n\n"
            << TextPosition{1, 3} << "\t"
            << "x = 1;\n\n  ";
    }

    void typingFollowsTheOptions()
    {
        QFETCH(EditorOptions, options);
        QFETCH(QString, text);
        QFETCH(TextPosition, caret);
        QFETCH(QString, typed);
        QFETCH(QString, expected);

        Editor e(options, text, caret);
        // Fixes the line end that Return inserts, as the expected texts are written with a bare \n
        // and the default mode depends on the platform. It has to be set before typing.
        e.sci->setEolMode(QsciScintilla::EolUnix);
        e.type(typed);
        QCOMPARE(e.edit.Text(), expected);
    }

    // Each row with an indented file pairs it with options that say the opposite: tabs with a file
    // of spaces, or spaces of width 3 with a file of tabs. The result thus shows which side won.
    void indentationFollowsTheFile_data()
    {
        QTest::addColumn<EditorOptions>("options");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<TextPosition>("caret");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line"); // the caret's line afterwards

        const EditorOptions tabs = only({EditorOption::AutoIndent});
        EditorOptions spaces = only({EditorOption::AutoIndent, EditorOption::TabsToSpaces});
        spaces.tabWidth = 3;
        const QByteArray twoSpaces = "void f()\n{\n  if (x) {\n    g();\n  }\n}\n";
        const QByteArray tabbed = "void f()\n{\n\tif (x) {\n\t\tg();\n\t}\n}\n";
        // The caret is at the end of the line with the brace, which is indented by two. One step
        // of this file is two spaces, so h() stands behind four, though the options ask for tabs.
        QTest::newRow("brace in a file of spaces")
            << tabs << twoSpaces << TextPosition{11, 3} << "\nh();"
            << "    h();";
        QTest::newRow("Tab in a file of spaces") << tabs << twoSpaces << TextPosition{9, 1} << "\t;"
                                                 << "void f()  ;";
        QTest::newRow("Tab in the indentation of a file of spaces")
            << tabs << twoSpaces << TextPosition{1, 4} << "\t"
            << "      g();";
        QTest::newRow("brace in a file of tabs")
            << spaces << tabbed << TextPosition{10, 3} << "\nh();"
            << "\t\th();";
        QTest::newRow("Tab in a file of tabs") << spaces << tabbed << TextPosition{1, 1} << "\t"
                                               << "\tvoid f()";
        // Without an indented line there is nothing to learn from, so the options decide. Typing
        // the brace and Return gives one step: a tab, or three spaces.
        const QByteArray flat = "int x;\nint y;\n";
        QTest::newRow("no indented line: the options' tabs")
            << tabs << flat << TextPosition{7, 1} << "{\n"
            << "\t";
        QTest::newRow("no indented line: the options' spaces")
            << spaces << flat << TextPosition{7, 1} << "{\n"
            << "   ";
    }

    // A file's own indentation wins over the options', also after the options are applied again
    // (as the options dialog does to every open editor).
    void indentationFollowsTheFile()
    {
        QFETCH(EditorOptions, options);
        QFETCH(QByteArray, file);
        QFETCH(TextPosition, caret);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.c"));
        QFile out(path);
        // The bytes are written directly, and the file is closed before loading so that nothing is
        // left in a buffer.
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
        out.close();
        Editor e(options, QString());
        QVERIFY(e.edit.LoadFromFile(path));
        // Comes after loading on purpose: applying options again must not undo what was learned
        // from the file.
        e.edit.ApplyOptions(options);
        e.edit.SetCaretXY(caret);
        e.type(typed);
        QCOMPARE(e.edit.Line(e.edit.CaretXY().line), line);
    }

    // The block covers both lines up to the end of two, but not the last line break. Typing over
    // it therefore leaves "\t\n". Unindenting takes the tab from the first line and leaves the
    // second, which has none, as it is.
    void tabOnABlock_data()
    {
        QTest::addColumn<bool>("tabIndent");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("indents") << true << Qt::KeyboardModifiers() << "\t\tone\n\ttwo\n";
        QTest::newRow("unindents")
            << true << Qt::KeyboardModifiers(Qt::ShiftModifier) << "one\ntwo\n";
        QTest::newRow("types over the block") << false << Qt::KeyboardModifiers() << "\t\n";
        QTest::newRow("leaves it on Shift+Tab")
            << false << Qt::KeyboardModifiers(Qt::ShiftModifier) << "\tone\ntwo\n";
    }

    void tabOnABlock()
    {
        QFETCH(bool, tabIndent);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, expected);
        Editor e(only(tabIndent ? std::initializer_list{EditorOption::TabIndent}
                                : std::initializer_list<EditorOption>{}),
                 "\tone\ntwo\n");
        // QScintilla counts lines and columns from 0 here: from the start of the first line to
        // behind the third character of the second.
        e.sci->setSelection(0, 0, 1, 3);
        e.key(Qt::Key_Tab, modifiers);
        QCOMPARE(e.edit.Text(), expected);
    }

    // Three keys typed in a row are one undo step with GroupUndo and three without it. A single
    // Undo therefore leaves either nothing or "ab".
    void groupUndoTakesBackTheTypingAtOnce()
    {
        Editor grouped(only({EditorOption::GroupUndo}), QString());
        QTest::keyClicks(grouped.edit.TextArea(), QStringLiteral("abc"));
        grouped.edit.Undo();
        QCOMPARE(grouped.edit.Text(), QString());

        Editor single(only({}), QString());
        QTest::keyClicks(single.edit.TextArea(), QStringLiteral("abc"));
        single.edit.Undo();
        QCOMPARE(single.edit.Text(), QStringLiteral("ab"));
        single.edit.Redo();
        QCOMPARE(single.edit.Text(), QStringLiteral("abc"));
    }

    // The text is four blanks and a word, with the caret at its end, column 9. The enhanced key
    // stops at column 5, the plain one at column 1, and with Shift the plain key selects all eight
    // characters.
    void homeKey_data()
    {
        QTest::addColumn<bool>("enhanced");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("selected");
        QTest::newRow("first non-blank") << true << Qt::KeyboardModifiers() << 5 << "";
        QTest::newRow("line start") << false << Qt::KeyboardModifiers() << 1 << "";
        QTest::newRow("extends to the line start")
            << false << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1 << "    text";
    }

    void homeKey()
    {
        QFETCH(bool, enhanced);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, column);
        QFETCH(QString, selected);
        Editor e(enhanced ? only({EditorOption::EnhanceHomeKey}) : only({}), "    text", {9, 1});
        e.key(Qt::Key_Home, modifiers);
        // The extra parentheses are needed: without them the preprocessor would take the comma
        // inside the braces as a separator between macro arguments.
        QCOMPARE(e.edit.CaretXY(), (TextPosition{column, 1}));
        QCOMPARE(e.edit.SelText(), selected);
    }

    // With a screen of 20 lines the steps would be 20, 19, 10 and again 10, since half a page
    // takes precedence when both options are on.
    void pageKeys_data()
    {
        QTest::addColumn<EditorOptions>("options");
        QTest::addColumn<int>("linesLess"); // than a screen; -1 for half of it
        QTest::newRow("a whole page") << only({}) << 0;
        QTest::newRow("one line less") << only({EditorOption::ScrollByOneLess}) << 1;
        QTest::newRow("half a page") << only({EditorOption::HalfPageScroll}) << -1;
        QTest::newRow("half wins")
            << only({EditorOption::HalfPageScroll, EditorOption::ScrollByOneLess}) << -1;
    }

    void pageKeys()
    {
        QFETCH(EditorOptions, options);
        QFETCH(int, linesLess);
        // The 300 lines leave room for two full pages down, so the end of the text does not
        // shorten a step.
        Editor e(options, QStringLiteral("line\n").repeated(300), {1, 1});
        const int screen = int(e.send(Sci::SCI_LINESONSCREEN));
        // On a very small screen the cases would fall together: with 2 lines, half a page and one
        // line less are both 1. From 5 lines on they differ, as 2, 4 and 5.
        QVERIFY(screen > 4);
        const int step = linesLess < 0 ? screen / 2 : screen - linesLess;
        e.key(Qt::Key_PageDown);
        QCOMPARE(e.edit.CaretXY().line, 1 + step);
        QCOMPARE(e.edit.TopLine(), 1 + step);
        e.key(Qt::Key_PageDown, Qt::ShiftModifier);
        QCOMPARE(e.edit.CaretXY().line, 1 + 2 * step);
        QCOMPARE(e.edit.SelText().count(u'\n'), step);
        e.key(Qt::Key_PageUp);
        QCOMPARE(e.edit.CaretXY().line, 1 + step);
    }

    // End puts the caret behind ab, at column 3. The two Right keys then move into virtual space
    // instead of to the next line, and CaretXY still reports the last real column.
    void scrollPastLineEnd()
    {
        Editor e(only({EditorOption::ScrollPastEol}), "ab\n");
        e.key(Qt::Key_End);
        e.key(Qt::Key_Right);
        e.key(Qt::Key_Right);
        QCOMPARE(e.send(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0), 2L);
        QCOMPARE(e.edit.CaretXY(), (TextPosition{3, 1}));
    }

    // The text covers the special cases: a leading tab that must stay, a line of nothing but
    // blanks that becomes empty, and a last line without a line break that is trimmed too.
    void trailingSpacesLeaveOnSave_data()
    {
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("trimmed") << true << QByteArray("a\n\tb\n\nc");
        QTest::newRow("kept") << false << QByteArray("a  \n\tb\t \n   \nc ");
    }

    void trailingSpacesLeaveOnSave()
    {
        QFETCH(bool, trim);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.c"));
        Editor e(trim ? only({EditorOption::TrimTrailingSpaces}) : only({}), QString());
        QFile original(path);
        QVERIFY(original.open(QIODevice::WriteOnly));
        original.write("a  \n\tb\t \n   \nc ");
        original.close();
        QVERIFY(e.edit.LoadFromFile(path));
        // This is between the tab and b, ahead of anything that gets trimmed, so saving must leave
        // the caret where it is.
        e.edit.SetCaretXY({2, 2});
        QVERIFY(e.edit.SaveToFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);
        QCOMPARE(e.edit.CaretXY(), (TextPosition{2, 2}));
        // Trimming changes the text in the editor as well, not just the bytes written, so it has
        // to be undoable.
        if (trim) {
            e.edit.Undo(); // one step brings every blank back
            QCOMPARE(e.edit.Text(), QStringLiteral("a  \n\tb\t \n   \nc "));
        }
    }

    // The file is never created, because only its path is passed on. With the option on, the text
    // must stay as it was: the drop is reported through the signal and not inserted as text.
    void droppedFilesAreHandedOn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dropped.c"));
        for (bool on : {true, false}) {
            Editor e(on ? only({EditorOption::DropFiles}) : only({}), QStringLiteral("text"));
            QSignalSpy dropped(&e.edit, &EditControl::filesDropped);
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(path)});
            // A drop reaches only the widget that took the drag when it entered.
            QDragEnterEvent enter(QPoint(60, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(e.sci->viewport(), &enter);
            QDropEvent drop(QPointF(60, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(e.sci->viewport(), &drop);
            QCOMPARE(dropped.size(), on ? 1 : 0);
            if (on) {
                QCOMPARE(dropped.first().first().toStringList(), QStringList{path});
                QCOMPARE(e.edit.Text(), QStringLiteral("text"));
            }
        }
    }

    void scrollHintShowsTheTopLine()
    {
        // The case without a hint runs first, before this test has shown one. Tooltips are shared
        // by the whole application, so a hint left over from the other case could be mistaken for
        // a new one.
        for (bool on : {false, true}) {
            Editor e(on ? only({EditorOption::ShowScrollHint}) : only({}),
                     QStringLiteral("x\n").repeated(200));
            QToolTip::hideText();
            QScrollBar *bar = e.sci->verticalScrollBar();
            bar->setSliderDown(true);
            bar->setValue(10);
            bar->setSliderDown(false);
            QCOMPARE(QToolTip::isVisible(), on);
            if (on)
                QCOMPARE(QToolTip::text(), QStringLiteral("Top Line: 11"));
        }
    }

    // Scintilla can draw a line and a block itself. For the other two shapes its own caret is made
    // invisible and CaretOverlay draws instead, which is why both expect CARETSTYLE_INVISIBLE.
    void caretShapesFollowTheMode_data()
    {
        QTest::addColumn<CaretShape>("insert");
        QTest::addColumn<CaretShape>("overwrite");
        QTest::addColumn<long>("insertStyle");
        QTest::addColumn<long>("overwriteStyle");
        QTest::newRow("line and block")
            << CaretShape::VerticalLine << CaretShape::Block << long(Sci::CARETSTYLE_LINE)
            << long(Sci::CARETSTYLE_BLOCK);
        QTest::newRow("drawn shapes")
            << CaretShape::HalfBlock << CaretShape::HorizontalLine
            << long(Sci::CARETSTYLE_INVISIBLE) << long(Sci::CARETSTYLE_INVISIBLE);
    }

    void caretShapesFollowTheMode()
    {
        QFETCH(CaretShape, insert);
        QFETCH(CaretShape, overwrite);
        QFETCH(long, insertStyle);
        QFETCH(long, overwriteStyle);
        EditorOptions o;
        o.insertCaret = insert;
        o.overwriteCaret = overwrite;
        Editor e(o, QStringLiteral("abc"));
        // The caret is tested on a focused control, and focus may arrive only after some events,
        // hence the wait below.
        QApplication::setActiveWindow(&e.edit);
        e.edit.TakeFocus();
        QTRY_VERIFY(e.sci->hasFocus());
        const auto *overlay = e.edit.findChild<CaretOverlay *>();
        const int height = e.edit.LineHeight();

        QCOMPARE(e.send(Sci::SCI_GETCARETSTYLE), insertStyle);
        if (insert == CaretShape::HalfBlock) {
            const QRect drawn = overlay->drawnCaret();
            // The half block takes the larger half of an odd height: of 15 pixels it gets 15 - 7 =
            // 8. The width check tells it from a thin line.
            QCOMPARE(drawn.height(), height - height / 2);
            QVERIFY(drawn.width() > 2);
        }
        // Insert switches to overwrite mode, and the second press further down switches back, so
        // both directions of the change are covered.
        e.key(Qt::Key_Insert);
        QTRY_COMPARE(e.send(Sci::SCI_GETCARETSTYLE), overwriteStyle);
        if (overwrite == CaretShape::HorizontalLine)
            QCOMPARE(overlay->drawnCaret().height(), 2);
        e.key(Qt::Key_Insert);
        QTRY_COMPARE(e.send(Sci::SCI_GETCARETSTYLE), insertStyle);
    }

    // The digit count is a minimum, not a limit: with 1 digit and 12 lines, the numbers are still
    // padded to two, giving 01 and 12. Without leading zeros the count adds no padding, so the
    // first number is a plain 0.
    void gutterNumbers_data()
    {
        QTest::addColumn<bool>("leadingZeros");
        QTest::addColumn<bool>("zeroStart");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("twelfth");
        QTest::newRow("leading zeros") << true << false << 3 << "001"
                                       << "012";
        QTest::newRow("zero start") << false << true << 3 << "0"
                                    << "11";
        QTest::newRow("both") << true << true << 2 << "00"
                              << "11";
        QTest::newRow("more lines than digits") << true << false << 1 << "01"
                                                << "12";
    }

    void gutterNumbers()
    {
        QFETCH(bool, leadingZeros);
        QFETCH(bool, zeroStart);
        QFETCH(int, digits);
        QFETCH(QString, first);
        QFETCH(QString, twelfth);
        EditorOptions o;
        o.gutter.leadingZeros = leadingZeros;
        o.gutter.zeroStart = zeroStart;
        o.gutter.digitCount = digits;
        // Eleven line breaks make twelve lines, the last one empty. Its index is 11, as marginText
        // counts from 0.
        Editor e(o, QStringLiteral("x\n").repeated(11));
        QCOMPARE(e.sci->marginType(1), QsciScintilla::TextMarginRightJustified);
        QCOMPARE(e.marginText(0), first);
        QCOMPARE(e.marginText(11), twelfth);
        const int width = e.sci->marginWidth(1);
        // Now there are 1001 lines, whose numbers outgrow the three digits that the widest row
        // asks for, so the margin has to widen by itself.
        e.edit.SetText(QStringLiteral("x\n").repeated(1000));
        QVERIFY(e.sci->marginWidth(1) > width);
        // Plain numbers go back to the control's own.
        e.edit.ApplyOptions(EditorOptions{});
        QCOMPARE(e.sci->marginType(1), QsciScintilla::NumberMargin);
        QCOMPARE(e.marginText(0), QString());
    }

    // A highlighter brings styles of its own, so the gutter's colour and size have to hold after
    // one is set. The sizes 17 and 15 differ so that the gutter's font cannot be confused with the
    // text's, which the lexer must take over.
    void gutterLookSurvivesANewHighlighter()
    {
        EditorOptions o;
        o.gutter.color = ColorValue(10, 20, 30);
        o.gutter.font = {QString(), 17};
        o.font = {QString(), 15};
        Editor e(o, QStringLiteral("int x;"));
        e.edit.SetHighlighter(new AvrLexer(AvrLexer::Mode::C, nullptr, nullptr, nullptr));
        QCOMPARE(e.send(Sci::SCI_STYLEGETBACK, Sci::STYLE_LINENUMBER), long(o.gutter.color));
        QCOMPARE(e.send(Sci::SCI_STYLEGETSIZE, Sci::STYLE_LINENUMBER), 17L);
        auto *lexer = qobject_cast<AvrLexer *>(e.edit.Highlighter());
        QCOMPARE(lexer->font(0).pointSize(), 15);
        QCOMPARE(e.send(Sci::SCI_STYLEGETSIZE, 0), 15L);
    }

    // The extra spacing is measured from the font's own height and does not add up over calls:
    // after +5, applying -3 gives plain - 3, not plain + 2. A value that would make the height
    // negative stops at one pixel.
    void lineSpacing()
    {
        Editor e(EditorOptions{}, QStringLiteral("x"));
        const int plain = e.edit.LineHeight();
        EditorOptions o;
        o.extraLineSpacing = 5;
        e.edit.ApplyOptions(o);
        QCOMPARE(e.edit.LineHeight(), plain + 5);
        o.extraLineSpacing = -3;
        e.edit.ApplyOptions(o);
        QCOMPARE(e.edit.LineHeight(), plain - 3);
        o.extraLineSpacing = -10000;
        e.edit.ApplyOptions(o);
        QCOMPARE(e.edit.LineHeight(), 1);
    }

    void keyBindingsReplaceTheDefaults()
    {
        const int ctrlJ = QKeyCombination(Qt::ControlModifier, Qt::Key_J).toCombined();
        EditorOptions o;
        o.keyBindings = {{Sci::SCI_LINEDOWN, ctrlJ, 0}};
        Editor e(o, QStringLiteral("a\nb\nc\nd"));
        e.key(Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(e.edit.CaretXY().line, 2);
        e.key(Qt::Key_Down); // no longer bound
        QCOMPARE(e.edit.CaretXY().line, 2);
        e.key(Qt::Key_Up); // keeps its default
        QCOMPARE(e.edit.CaretXY().line, 1);
        // Back to the defaults.
        e.edit.ApplyOptions(EditorOptions{});
        e.key(Qt::Key_Down);
        QCOMPARE(e.edit.CaretXY().line, 2);
        e.key(Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(e.edit.CaretXY().line, 2);
    }
};

// Creates the QApplication that the widgets need and runs the slots of the class.
QTEST_MAIN(TstEditControlOptions)
#include "tst_editcontroloptions.moc"
