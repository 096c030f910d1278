/*
 * Tests the find and replace window over real editor tabs. Tests open a tab with known text, set a
 * selection or caret, show the window in one of its modes, fill its boxes and press its buttons,
 * and then read text, selection and histories back. Questions to the user go to a scripted asker:
 * the answer is queued before the click that raises the question, and the recorded question is
 * compared afterwards. Selections are written as offsets from the start of the text, the anchor
 * first and the caret second, so a backward match has the larger number in front. Histories and
 * check boxes keep their state while a window object lives, so tests build their own.
 */
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "shell/ui/scaling.h"
#include "support/ui/scriptedasker.h"
#include "tools/ui/findform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

namespace {

using Indices = std::pair<qsizetype, qsizetype>;

// A main window with its editor tabs and the find window over them.
struct Window
{
    // Declared first, so it is in place before the widgets are built and is still there while they
    // are destroyed.
    ScriptedAsker asker;
    QWidget main;
    // Owned by `main` as its child. `tabs` is declared later and is therefore gone before `main`
    // deletes these pages.
    QTabWidget *pages = new QTabWidget(&main);
    TProject project;
    NullParserLink parser;
    EditorTabs tabs{pages, project, parser};
    // A child of `main` and also a member, so it must be declared after it: the form is destroyed
    // first and leaves its parent, which would otherwise try to delete a member.
    TFindForm form{tabs, &main};

    Window()
    {
        main.resize(700, 500);
        // The pages are in no layout, so they are sized by hand to fill the window.
        pages->resize(700, 500);
        main.show();
    }
    // A new tab with the text, the caret at its start.
    EditControl &open(const QString &text)
    {
        // The new tab becomes the active one, which is how the next line gets at its editor.
        tabs.NewSourceExecute();
        EditControl &edit = *tabs.ActiveEditor()->Edit;
        edit.SetText(text);
        return edit;
    }
    // Follows whichever tab is active now, whereas the reference returned by open() stays with its
    // own tab.
    EditControl &edit() const { return *tabs.ActiveEditor()->Edit; }
    QString selected() const { return edit().SelText(); }
    // Types the pattern into the search box and presses Enter there.
    void search(const QString &pattern)
    {
        // Empties the box first, since the typed keys would otherwise be added to the text that
        // opening the window has put there.
        form.FindBox->setEditText(QString());
        QTest::keyClicks(form.FindBox->lineEdit(), pattern);
        QTest::keyClick(form.FindBox->lineEdit(), Qt::Key_Return);
    }
    // The entries from top to bottom, which is from newest to oldest.
    QStringList history(const QComboBox *box) const
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
};

// Builds the message expected after a successful replacement. Pattern and replacement go in
// unchanged, so a caller has to pass them already escaped for HTML. The separator is \n\r, in that
// order.
QString occurrences(const QString &head, const QString &verb, const QString &pattern,
                    const QString &replacement)
{
    return head + "\n\r<FONT color=\"clMaroon\"><b>" + pattern + "</b></FONT>\n\r" + verb +
           "\n\r<FONT color=\"clGreen\"><b>" + replacement + "</b></FONT>";
}

} // namespace

// The bodies follow below in the same order. A slot ending in _data supplies the rows for the test
// of the same name.
class TstFindForm : public QObject
{
    Q_OBJECT

private slots:
    void bothLayoutsFollowTheirRules();
    void initialSearchText_data();
    void initialSearchText();
    void findWrapsAndFindAgainRepeats();
    void directionChangesBetweenFindNextPresses();
    void replaceTakesAnySelection();
    void replaceAll_data();
    void replaceAll();
    void replacementHistoryKeepsLetterCase();
    void replaceInSelectionRestoresTheOffsets();
    void failedSearchesChangeNothing_data();
    void failedSearchesChangeNothing();
    void patternMenuFillsTheRememberedSelection_data();
    void patternMenuFillsTheRememberedSelection();
    void escapeEmptiesTheBoxAndKeepsTheHistory();
    void closedTargetGivesWayToTheActiveEditor();
};

// Goes through the window's three modes on one object and checks positions relative to
// neighbouring widgets, so that font and style may change the sizes without breaking the test.
void TstFindForm::bothLayoutsFollowTheirRules()
{
    Window w;
    w.open(QStringLiteral("text"));
    TFindForm &f = w.form;
    // Distances are given unscaled and converted for the form's screen; the widget sizes are taken
    // as they are.
    const auto px = [&](int pixels) {
        return Scaled(pixels, &f);
    };
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the first one
    // beyond it: x 4 and width 10 give 13, and the edge is 14. bottom() below works alike.
    const auto right = [](const QWidget *widget) {
        return widget->geometry().right() + 1;
    };
    const auto bottom = [](const QWidget *widget) {
        return widget->geometry().bottom() + 1;
    };
    // `over` is the lowest visible input box, FindBox when finding and ReplaceBox when replacing.
    // The check boxes hang below it and the button column stands to its right.
    const auto checkColumns = [&](const QWidget *over) {
        QCOMPARE(f.WholeWordChk->x(), px(4));
        QCOMPARE(f.WholeWordChk->y(), bottom(over) + px(3));
        QCOMPARE(f.MatchCaseChk->y(), bottom(f.WholeWordChk) + px(1));
        QCOMPARE(f.RegExpChk->y(), bottom(f.MatchCaseChk) + px(1));
        QCOMPARE(f.ForwardRad->y(), f.WholeWordChk->y());
        QCOMPARE(f.ForwardRad->x(), right(f.RegExpChk) + px(8));
        QCOMPARE(f.BackwardRad->y(), bottom(f.ForwardRad) + px(2));
        QCOMPARE(f.RegExpBtn->x(), right(over) + px(2));
        QCOMPARE(f.NextBtn->x(), right(f.RegExpBtn) + px(2));
        QCOMPARE(f.CancelBtn->x(), f.RegExpBtn->x());
        QVERIFY(f.RegExpBtn->x() > right(f.BackwardRad));
        QCOMPARE(f.width(), right(f.NextBtn) + px(4));
    };

    f.ShowFind();
    QVERIFY(f.isVisible() && !f.ReplaceMode());
    QCOMPARE(f.windowTitle(), QStringLiteral("Find"));
    QCOMPARE(f.NextBtn->text(), QStringLiteral("&Find"));
    QCOMPARE(f.NextBtn->width(), px(55));
    QVERIFY(f.Label1->isHidden() && f.ReplaceBox->isHidden() && f.ReplaceAllBtn->isHidden());
    checkColumns(f.FindBox);
    QCOMPARE(f.CancelBtn->y(), bottom(f.NextBtn) + px(3));
    QCOMPARE(right(f.CancelBtn), right(f.NextBtn));
    QCOMPARE(f.height(), bottom(f.RegExpChk) + px(4));
    // The focus arrives through the event loop, hence the waiting form of the check.
    QTRY_VERIFY(f.FindBox->hasFocus());
    // The regular-expression box switches "Match whole word" and "?" against each other.
    QVERIFY(f.WholeWordChk->isEnabled() && !f.RegExpBtn->isEnabled());
    f.RegExpChk->click();
    QVERIFY(!f.WholeWordChk->isEnabled() && f.RegExpBtn->isEnabled());
    // The second click puts the box back, because its state would carry over into the modes tested
    // next.
    f.RegExpChk->click();

    // While the window is open the actions do nothing.
    f.ShowReplace();
    QVERIFY(!f.ReplaceMode());
    // The window has to be hidden before the mode can change, as the step above has just shown.
    f.hide();

    f.ShowReplace();
    QVERIFY(f.ReplaceMode());
    QCOMPARE(f.NextBtn->text(), QStringLiteral("Find Next"));
    QCOMPARE(f.ReplaceBox->x(), right(f.Label2) + px(1));
    QCOMPARE(f.FindBox->x(), f.ReplaceBox->x());
    QCOMPARE(f.ReplaceBox->y(), bottom(f.FindBox) + px(3));
    QCOMPARE(f.Label2->geometry().center().y(), f.ReplaceBox->geometry().center().y());
    QCOMPARE(f.Label1->geometry().center().y(), f.FindBox->geometry().center().y());
    checkColumns(f.ReplaceBox);
    QCOMPARE(right(f.NextBtn), right(f.ReplaceInSelectionBtn));
    // `top` runs down the column: after a button that ends at 80 the next one is expected at 83 on
    // an unscaled screen, and all of them are as wide as the Replace in Selection button.
    int top = bottom(f.NextBtn) + px(3);
    for (QPushButton *button :
         {f.ReplaceBtn, f.ReplaceAllBtn, f.ReplaceInSelectionBtn, f.CancelBtn}) {
        QCOMPARE(button->geometry().topLeft(), QPoint(f.RegExpBtn->x(), top));
        QCOMPARE(button->width(), f.ReplaceInSelectionBtn->width());
        top = bottom(button) + px(3);
    }
    QCOMPARE(f.height(), bottom(f.CancelBtn) + px(4));
    QCOMPARE(f.windowTitle(), QStringLiteral("Replace"));
    f.hide();

    // Find in Project Files: its progress where the direction buttons would be, no band under
    // the check boxes.
    f.ShowFind();
    // Taken in plain Find mode, as the file search has to keep the same width although a label
    // stands in place of the direction buttons.
    const int findWidth = f.width();
    f.hide();
    f.ShowFindInFiles();
    QCOMPARE(f.windowTitle(), QStringLiteral("Find in Project Files"));
    QVERIFY(f.ForwardRad->isHidden() && f.BackwardRad->isHidden());
    QVERIFY(f.ProgressLabel->isVisible());
    QCOMPARE(f.ProgressLabel->pos(), QPoint(right(f.RegExpChk) + px(8), f.WholeWordChk->y()));
    // The progress text must not run into the button column.
    QVERIFY(right(f.ProgressLabel) <= f.RegExpBtn->x());
    QCOMPARE(f.width(), findWidth);
    QCOMPARE(f.height(), bottom(f.RegExpChk) + px(4));
}

void TstFindForm::initialSearchText_data()
{
    QTest::addColumn<int>("selectionEnd"); // index into "PORTB = 1;\nDDRB = 2;\n"
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("regExp");

    // Offsets 0 to 5 cover PORTB. The first line has ten characters and a line break, so offset 15
    // in the next row is the end of DDRB on the second line and the selection spans two lines.
    QTest::newRow("one-line selection, regular expressions off") << 5 << "PORTB" << false;
    QTest::newRow("two-line selection: the newest history entry") << 15 << "DDRB" << true;
    QTest::newRow("no selection: the newest history entry") << 0 << "DDRB" << true;
}

// Fills the history with two searches, switches regular expressions on, and then looks at what the
// selection does to both when the window opens again.
void TstFindForm::initialSearchText()
{
    QFETCH(int, selectionEnd);
    QFETCH(QString, box);
    QFETCH(bool, regExp);

    Window w;
    EditControl &edit = w.open(QStringLiteral("PORTB = 1;\nDDRB = 2;\n"));
    w.form.ShowFind();
    w.search(QStringLiteral("PORTB"));
    w.form.ShowFind();
    w.search(QStringLiteral("DDRB"));
    // A hit closes the window in Find mode, which is why ShowFind() is called before each search.
    QVERIFY(!w.form.isVisible());
    QCOMPARE(w.history(w.form.FindBox), QStringList({"DDRB", "PORTB"}));
    w.form.RegExpChk->setChecked(true);

    // Set after the two searches, because their hits have moved the selection.
    edit.SetSelectionIndices(0, selectionEnd);
    w.form.ShowFind();
    QCOMPARE(w.form.FindBox->currentText(), box);
    QCOMPARE(w.form.RegExpChk->isChecked(), regExp);
    QVERIFY(w.asker.questions.isEmpty());
}

// Walks the three matches at offsets 0, 12 and 28, past the end and round again, watching the
// status text on the way.
void TstFindForm::findWrapsAndFindAgainRepeats()
{
    Window w;
    EditControl &edit = w.open(QStringLiteral("PORTB |= 1;\nPORTB &= 2;\nx = PORTB;\n"));
    TFindForm &f = w.form;

    // Find Next without a history opens the Find window.
    f.FindAgain();
    QVERIFY(f.isVisible() && !f.ReplaceMode());

    QSignalSpy status(&f, &TFindForm::statusMessage);
    // Returns "none" when no status was sent at all, so an empty string below means that a signal
    // arrived and cleared the text.
    const auto lastStatus = [&] {
        return status.isEmpty() ? QStringLiteral("none") : status.last().at(0).toString();
    };
    edit.SetSelectionIndices(11, 11); // at the end of the first line
    // Typed in lower case to show that letter case is ignored while the match case box is off.
    w.search(QStringLiteral("portb"));
    QVERIFY(!f.isVisible());
    QCOMPARE(edit.SelectionIndices(), Indices(12, 17));
    QCOMPARE(lastStatus(), QString());
    // Past the last match the search wraps round to the first, and says so.
    f.FindAgain();
    QCOMPARE(edit.SelectionIndices(), Indices(28, 33));
    f.FindAgain();
    QCOMPARE(edit.SelectionIndices(), Indices(0, 5));
    QCOMPARE(lastStatus(), QStringLiteral("Search wrapped to the top"));
    f.FindAgain();
    QCOMPARE(lastStatus(), QString());
    // The wrap left the first match selected and the search after it went to offset 12. These two
    // go to 28 and then round to 0, so the note is due again.
    f.FindAgain();
    f.FindAgain();
    QCOMPARE(lastStatus(), QStringLiteral("Search wrapped to the top"));
    f.ShowFind(); // the note goes with the next search
    QCOMPARE(lastStatus(), QString());
    f.hide();
    QVERIFY(!f.isVisible());
    QVERIFY(w.asker.questions.isEmpty());

    // Ctrl+N searches from anywhere in the window; match case finds nothing.
    f.ShowFind();
    QCOMPARE(f.FindBox->currentText(), QStringLiteral("PORTB")); // the selection
    f.FindBox->setEditText(QStringLiteral("portb"));
    f.MatchCaseChk->setChecked(true);
    // Keyboard shortcuts work in the active window, so the test waits for that before sending
    // Ctrl+N.
    QTRY_VERIFY(f.isActiveWindow());
    // Queued before the key press, since the message is raised and answered while the key is being
    // handled.
    w.asker.answers << MsgResult::Ok;
    // Sent to a check box on purpose: the shortcut must not depend on the search box having the
    // focus.
    QTest::keyClick(f.MatchCaseChk, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(w.asker.questions.size(), 1);
    QCOMPARE(w.asker.questions[0].text,
             QStringLiteral("Pattern: <FONT color=\"clRed\"><b>portb</b></FONT> not found."));
    QCOMPARE(w.asker.questions[0].msgKind, MsgKind::Information);
    // A failed search leaves the window open so that the pattern can be corrected.
    QVERIFY(f.isVisible());
}

// The matches lie at offsets 0, 3, 6 and 9, and the search starts from the caret at 6.
void TstFindForm::directionChangesBetweenFindNextPresses()
{
    Window w;
    EditControl &edit = w.open(QStringLiteral("X1 X2 X3 X4"));
    TFindForm &f = w.form;
    edit.SetSelectionIndices(6, 6);
    f.ShowReplace();
    f.FindBox->setEditText(QStringLiteral("X"));
    f.BackwardRad->click();
    f.NextBtn->click();
    // A backward match is selected from its end to its start, so the caret sits at 3, ready for
    // the next step back.
    QCOMPARE(edit.SelectionIndices(), Indices(4, 3));
    f.ForwardRad->click();
    f.NextBtn->click();
    // Searching forward again must go on to the match at 6 and not find the one at 3, already
    // selected, a second time.
    QCOMPARE(edit.SelectionIndices(), Indices(6, 7));
    QVERIFY(f.isVisible());

    // Backwards, the search goes round the start to the last match.
    QSignalSpy status(&f, &TFindForm::statusMessage);
    f.BackwardRad->click();
    f.NextBtn->click();
    f.NextBtn->click();
    f.NextBtn->click();
    // From the match at 6 the three presses go to 3, to 0, and then round to the last one at 9.
    QCOMPARE(edit.SelectionIndices(), Indices(10, 9));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Search wrapped to the bottom"));
}

// Replace puts the replacement in place of whatever is selected, here "hello", although it does
// not match the pattern, and then selects the next match.
void TstFindForm::replaceTakesAnySelection()
{
    Window w;
    EditControl &edit = w.open(QStringLiteral("hello PORTB PORTB"));
    TFindForm &f = w.form;
    edit.SetSelectionIndices(0, 5);
    f.ShowReplace();
    f.FindBox->setEditText(QStringLiteral("PORTB"));
    f.ReplaceBox->setEditText(QStringLiteral("Z"));
    f.ReplaceBtn->click();
    QCOMPARE(edit.Text(), QStringLiteral("Z PORTB PORTB"));
    // "hello" has shrunk to "Z", so the first PORTB now starts at offset 2.
    QCOMPARE(edit.SelectionIndices(), Indices(2, 7));
    f.ReplaceBtn->click();
    QCOMPARE(edit.Text(), QStringLiteral("Z Z PORTB"));
    QCOMPARE(edit.SelText(), QStringLiteral("PORTB"));
    QVERIFY(f.isVisible() && w.asker.questions.isEmpty());
}

// The message shows the replacement as HTML, so `<C>` is expected there as `&lt;C&gt;`, while the
// text receives the plain characters. One hit and several differ in both noun and verb.
void TstFindForm::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after");

    const QString three = QStringLiteral("PORTB = 1;\n  PORTB = 2;\nPORTB = 3;\n");
    QTest::newRow("three") << three
                           << occurrences("3 occurrences of the pattern:",
                                          "have been replaced with:", "PORTB", "&lt;C&gt;")
                           << QString(three).replace(QStringLiteral("PORTB"), "<C>");
    QTest::newRow("one") << QStringLiteral("x\n  PORTB = 2;\n")
                         << occurrences("1 occurrence of the pattern:", "has been replaced with:",
                                        "PORTB", "&lt;C&gt;")
                         << QStringLiteral("x\n  <C> = 2;\n");
    QTest::newRow("none") << QStringLiteral("x\n  y = 2;\n")
                          << QStringLiteral(
                                 "Pattern: <FONT color=\"clRed\"><b>PORTB</b></FONT> not found.")
                          << QStringLiteral("x\n  y = 2;\n");
}

void TstFindForm::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, after);

    Window w;
    EditControl &edit = w.open(text);
    TFindForm &f = w.form;
    // The caret at the moment the window opens is the one that must come back later. The texts in
    // the data rows all have a second line that is long enough for column 3.
    edit.SetCaretXY({3, 2});
    f.ShowReplace();
    edit.SetCaretXY({1, 1}); // the caret moves on while the window is open
    f.FindBox->setEditText(QStringLiteral("PORTB"));
    f.ReplaceBox->setEditText(QStringLiteral("<C>"));
    w.asker.answers << MsgResult::Ok;
    f.ReplaceAllBtn->click();
    QCOMPARE(edit.Text(), after);
    QCOMPARE(w.asker.questions.size(), 1);
    QCOMPARE(w.asker.questions[0].text, message);
    QCOMPARE(w.asker.questions[0].msgKind, MsgKind::Information);
    // The replacement is remembered even when the pattern was not found.
    QCOMPARE(w.history(f.ReplaceBox), QStringList{"<C>"});
    const bool replaced = after != text;
    // The window closes after a replacement and stays open when there was nothing to replace.
    QCOMPARE(f.isVisible(), !replaced);
    if (replaced) {
        QCOMPARE(edit.CaretXY(), (TextPosition{3, 2}));
        // A single Undo has to bring back the whole text, however many places were replaced.
        edit.Undo();
        QCOMPARE(edit.Text(), text);
    }
}

// Replaces with x, X and x again. Unlike the search history, this list treats the two as different
// entries, and the repeated one moves up instead of being added twice.
void TstFindForm::replacementHistoryKeepsLetterCase()
{
    Window w;
    EditControl &edit = w.open(QStringLiteral("a b"));
    TFindForm &f = w.form;
    for (const char *replacement : {"x", "X", "x"}) {
        edit.SetText(QStringLiteral("a b"));
        // Needed in each round, because a successful Replace All has closed the window.
        f.ShowReplace();
        f.FindBox->setEditText(QStringLiteral("b"));
        f.ReplaceBox->setEditText(QString::fromLatin1(replacement));
        w.asker.answers << MsgResult::Ok;
        f.ReplaceAllBtn->click();
        QCOMPARE(edit.Text(), u"a " + QString::fromLatin1(replacement));
    }
    // "x" moved to the top; "X" is a replacement of its own.
    QCOMPARE(w.history(f.ReplaceBox), QStringList({"x", "X"}));
}

// The selection runs backwards from 14 to 2 and covers the first two matches; the two after it
// must stay as they are.
void TstFindForm::replaceInSelectionRestoresTheOffsets()
{
    Window w;
    EditControl &edit = w.open(QStringLiteral("a PORTB PORTB b PORTB PORTB"));
    TFindForm &f = w.form;
    edit.SetSelectionIndices(14, 2);
    f.ShowReplace();
    f.FindBox->setEditText(QStringLiteral("PORTB"));
    f.ReplaceBox->setEditText(QStringLiteral("X"));
    w.asker.answers << MsgResult::Ok;
    f.ReplaceInSelectionBtn->click();
    QCOMPARE(edit.Text(), QStringLiteral("a X X b PORTB PORTB"));
    // The offsets come back as numbers, direction included, although the text before 14 is now 8
    // characters shorter; the selection therefore covers other words than before.
    QCOMPARE(edit.SelectionIndices(), Indices(14, 2));
    QVERIFY(w.asker.questions[0].text.startsWith(u"2 occurrences of the pattern:"));
    QVERIFY(!f.isVisible());
}

void TstFindForm::failedSearchesChangeNothing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    // The pattern has six characters and the message counts from 1, so the missing parenthesis is
    // reported at character 7, just past the end.
    const QString invalid = QStringLiteral("The regular expression <b>PORT(B</b> is not valid:\r\n"
                                           "missing closing parenthesis (at character 7)");
    QTest::newRow("invalid, Find Next") << "PORT(B"
                                        << "NextBtn" << int(MsgKind::Error) << invalid;
    QTest::newRow("invalid, Replace") << "PORT(B"
                                      << "ReplaceBtn" << int(MsgKind::Error) << invalid;
    QTest::newRow("invalid, Replace All") << "PORT(B"
                                          << "ReplaceAllBtn" << int(MsgKind::Error) << invalid;
    QTest::newRow("invalid, Replace in Selection")
        << "PORT(B"
        << "ReplaceInSelectionBtn" << int(MsgKind::Error) << invalid;
    // A valid expression that matches nothing, so the message is information and not an error.
    QTest::newRow("not found, Replace in Selection")
        << "PORTC"
        << "ReplaceInSelectionBtn" << int(MsgKind::Information)
        << "Pattern: <FONT color=\"clRed\"><b>PORTC</b></FONT> not found.";
}

// Whichever button is pressed, a search that fails must leave text, undo list, selection and
// search box as they were.
void TstFindForm::failedSearchesChangeNothing()
{
    QFETCH(QString, pattern);
    QFETCH(QString, button);
    QFETCH(int, kind);
    QFETCH(QString, message);

    Window w;
    const QString text = QStringLiteral("PORTB = 1;\nPORTB = 2;\n");
    EditControl &edit = w.open(text);
    TFindForm &f = w.form;
    // Offsets 11 to 16 are the PORTB on the second line, as the first line takes ten characters
    // and a line break.
    edit.SetSelectionIndices(11, 16);
    f.ShowReplace();
    // Set after the window is open, as are the boxes below, because opening over a one-line
    // selection fills the search box and can switch regular expressions off.
    f.RegExpChk->setChecked(true);
    f.FindBox->setEditText(pattern);
    f.ReplaceBox->setEditText(QStringLiteral("Q"));
    w.asker.answers << MsgResult::Ok;
    // Pressed by object name, so the names in the data rows must match the buttons.
    f.findChild<QPushButton *>(button)->click();
    QCOMPARE(w.asker.questions.size(), 1);
    QCOMPARE(int(w.asker.questions[0].msgKind), kind);
    QCOMPARE(w.asker.questions[0].text, message);
    QCOMPARE(edit.Text(), text);
    // The text alone could look right after a change and its reversal; an empty undo list shows
    // that no edit was made.
    QVERIFY(!edit.CanUndo());
    QCOMPARE(edit.SelectionIndices(), Indices(11, 16));
    QVERIFY(f.isVisible());
    QCOMPARE(f.FindBox->currentText(), pattern);
}

void TstFindForm::patternMenuFillsTheRememberedSelection_data()
{
    QTest::addColumn<int>("lefts");   // Left presses after End
    QTest::addColumn<bool>("select"); // Shift+Left once more
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");

    // In "abc" one Left after End puts the cursor at 2. The brackets go in there, and the cursor
    // ends at 4, between ^ and the closing bracket, ready for typing.
    QTest::newRow("Character Not in Range between b and c")
        << 1 << false << "Character Not in Range"
        << "ab[^]c" << 4;
    // Here b is selected. It is replaced by the parentheses, not enclosed by them, and the cursor
    // ends between the two.
    QTest::newRow("Tagget Expression over b") << 1 << true << "Tagget Expression"
                                              << "a()c" << 2;
    QTest::newRow("Any Character at the end") << 0 << false << "Any Character"
                                              << "abc." << 4;
}

// Places the cursor with real keys, opens the menu with a mouse click, and expects the entry to be
// inserted where the cursor or selection was before the click.
void TstFindForm::patternMenuFillsTheRememberedSelection()
{
    QFETCH(int, lefts);
    QFETCH(bool, select);
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(int, caret);

    Window w;
    w.open(QString());
    TFindForm &f = w.form;
    f.ShowFind();
    f.RegExpChk->setChecked(true);
    f.FindBox->setEditText(QStringLiteral("abc"));
    QLineEdit *line = f.FindBox->lineEdit();
    QTRY_VERIFY(line->hasFocus());
    QTest::keyClick(line, Qt::Key_End);
    for (int i = 0; i < lefts; ++i)
        QTest::keyClick(line, Qt::Key_Left);
    if (select)
        QTest::keyClick(line, Qt::Key_Left, Qt::ShiftModifier);

    QTest::mouseClick(f.RegExpBtn, Qt::LeftButton);
    QTRY_VERIFY(f.RexExpMenu->isVisible());
    // The menu opens one pixel to the right of the button, level with its top.
    QCOMPARE(f.RexExpMenu->pos(), f.RegExpBtn->mapToGlobal(QPoint(f.RegExpBtn->width() + 1, 0)));
    QAction *item = nullptr;
    for (QAction *action : f.RexExpMenu->actions()) {
        if (action->text() == entry)
            item = action;
    }
    QVERIFY(item);
    // actions() counts separators too, so adding one changes this number just as a new entry
    // would.
    QCOMPARE(f.RexExpMenu->actions().size(), 11);
    // trigger() runs the action but leaves the menu open, so it is hidden by hand on the next
    // line.
    item->trigger();
    f.RexExpMenu->hide();
    QCOMPARE(f.FindBox->currentText(), text);
    QCOMPARE(line->cursorPosition(), caret);
    QVERIFY(!line->hasSelectedText());
}

// Searches three times in Replace mode, where a hit leaves the window open, so it is hidden by
// hand in each round.
void TstFindForm::escapeEmptiesTheBoxAndKeepsTheHistory()
{
    Window w;
    w.open(QStringLiteral("PORTB DDRB portb"));
    TFindForm &f = w.form;
    for (const char *pattern : {"PORTB", "DDRB", "portb"}) {
        f.ShowReplace();
        w.search(QString::fromLatin1(pattern));
        f.hide();
    }
    // Newest first; an entry that differs in letter case only is moved to the top.
    QCOMPARE(w.history(f.FindBox), QStringList({"portb", "DDRB"}));
    f.ShowFind();
    QCOMPARE(f.FindBox->currentText(), QStringLiteral("portb"));
    QTest::keyClick(f.FindBox->lineEdit(), Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    // Escape empties the edit line alone; the list behind it keeps its entries, as the next check
    // shows.
    QCOMPARE(f.FindBox->currentText(), QString());
    QCOMPARE(w.history(f.FindBox), QStringList({"portb", "DDRB"}));
}

void TstFindForm::closedTargetGivesWayToTheActiveEditor()
{
    Window w;
    w.open(QStringLiteral("kept PORTB"));
    TEditor *first = w.tabs.ActiveEditor();
    w.open(QStringLiteral("closed PORTB"));
    TEditor *closing = w.tabs.ActiveEditor();
    TFindForm &f = w.form;
    f.ShowReplace();
    // The window takes the editor that is active when it opens as its target.
    QCOMPARE(f.Target(), closing);
    // The other tab is made active before the close is reported, so a replacement is at hand when
    // the target goes away.
    w.tabs.SetActive(first);
    w.tabs.EditorClosed(closing);
    // The target is cleared at once and not switched over; the active editor is taken up at the
    // next press of the button.
    QVERIFY(!f.Target());
    f.FindBox->setEditText(QStringLiteral("PORTB"));
    f.NextBtn->click();
    QCOMPARE(f.Target(), first);
    // In "kept PORTB" the match runs from 5 to 10, so the search really went to the remaining
    // editor.
    QCOMPARE(first->Edit->SelectionIndices(), Indices(5, 10));
}

QTEST_MAIN(TstFindForm)
#include "tst_findform.moc"
