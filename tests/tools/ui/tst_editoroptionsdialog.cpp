/*
 * Drives the editor options dialog with mouse and key events and checks both what it shows and
 * what it hands back. A shared fixture owns the attribute lists, options and line colours, loads
 * the dialog from them and shows it; the tests then click tree items or words in the sample
 * editors and read the outcome from the dialog and the samples. Click positions come either from
 * the tree's own geometry or from a picture of what it painted. Menus, choosers and attribute
 * dialogs are waited for before they are used. The last two tests go beyond the dialog: one runs
 * the blocking call that wraps it, the other sends the chosen settings through a file and loads
 * them again.
 */
#include "editor/ui/avrlexer.h"
#include "editor/ui/editcontrol.h"
#include "shell/settings.h"
#include "shell/ui/scaling.h"
#include "tools/ui/colorchooser.h"
#include "tools/ui/editoroptionsdialog.h"
#include "tools/ui/gutterattributeeditor.h"
#include "tools/ui/highlightattributeeditor.h"
#include "tools/ui/optionstree.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFontComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

using namespace Quilor;

namespace {

// Must be one of the chooser's palette colours, because indexOfColour() turns it into a swatch
// number.
const int kRed = ColorValue(255, 0, 0);

// The first run of painted columns in an item's row, from the left: its box or swatch,
// measured in the pixels the tree shows, not in the geometry the tree computes.
QRect paintedBox(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // In the middle, so that a click on the item does not scroll it.
    tree->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    // Grabbed after the scroll, so that the picture and the row rectangle below describe the same
    // scroll position. Image pixels are used as viewport coordinates from here on, which takes a
    // device pixel ratio of 1.
    const QImage image = tree->viewport()->grab().toImage();
    const QRect row = tree->visualItemRect(item);
    // Column 0 at the row's middle height stands for the empty background, so nothing of the item
    // may be painted there.
    const QRgb background = image.pixel(0, row.center().y());
    // One differing pixel anywhere in the row's height marks the column as painted. The inside of
    // an empty check box therefore still counts, through its top and bottom edges, and the run
    // does not break off after the left edge.
    const auto painted = [&](int x) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            if (image.pixel(x, y) != background)
                return true;
        }
        return false;
    };
    // Skips the empty indentation up to the first painted column.
    int left = 0;
    while (left < image.width() && !painted(left))
        ++left;
    // Extends the run until the next column is empty; the gap between box and caption ends it.
    // With columns 20 to 35 painted and 36 empty, left is 20 and right is 35.
    int right = left;
    while (right + 1 < image.width() && painted(right + 1))
        ++right;
    // QVERIFY cannot be used in a function that returns a value, so a row without any painting
    // ends the whole run.
    if (left >= image.width())
        qFatal("nothing painted in the row of %s", qPrintable(item->text(0)));
    // The columns are measured but the height is the full row's, so center() lies at the row's
    // middle height and topLeft() at the item's upper edge.
    return QRect(QPoint(left, row.top()), QPoint(right, row.bottom()));
}

// The main window's side: its attribute lists, options and line colours, and the dialog loaded
// from them and shown.
struct Fixture
{
    // The three lists have to come before `highlighters`, which stores their addresses. Those
    // addresses also mean that a copied Fixture would still point into the one it was copied from.
    HighlightAttributes c{HighlightLanguage::AvrC};
    HighlightAttributes assembler{HighlightLanguage::AvrAsm};
    HighlightAttributes marker{HighlightLanguage::Marker};
    HighlighterSettings highlighters{&c, &assembler, &marker, true};
    EditorOptions options;
    EditorLineColors lineColors;
    // Declared last and so destroyed first, while the lists and options it was loaded from still
    // exist.
    TEditSetForm form;

    explicit Fixture(const EditorOptions &o = {})
    {
        options = o;
        form.Load(options, highlighters, lineColors);
        form.show();
        // A QVERIFY here would leave just the constructor and let the test go on with a dialog
        // that is not on screen; qFatal stops the program.
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("dialog not shown");
    }
    OptionsTree *tree() const { return form.Tree(); }
    // `at` is in viewport coordinates, measured for the present scroll position. It stays right as
    // long as the item is already fully in view, since scrollToItem() then moves nothing.
    void click(QTreeWidgetItem *item, QPoint at) const
    {
        tree()->scrollToItem(item);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, at);
    }
    void clickBox(QTreeWidgetItem *item) const { click(item, paintedBox(tree(), item).center()); }
    // Scrolls before asking for the rectangle, because visualItemRect() depends on the scroll
    // position. The point 20 pixels right of the row's centre keeps away from the box or swatch at
    // the left.
    void clickCaption(QTreeWidgetItem *item) const
    {
        tree()->scrollToItem(item);
        click(item, tree()->visualItemRect(item).center() + QPoint(20, 0));
    }
    // The tree's check items are numbered by int, because items such as InlineAsmCheck are reached
    // the same way without being an EditorOption.
    QTreeWidgetItem *check(EditorOption option) const { return tree()->CheckItem(int(option)); }
};

// A scroll area gets its mouse and context menu events through its viewport, so that is where they
// have to be sent. The cast is unchecked and relies on TextArea() being a scroll area.
QWidget *viewportOf(EditControl *sample)
{
    return static_cast<QAbstractScrollArea *>(sample->TextArea())->viewport();
}

// Sends the context menu event itself, with no mouse press before it. sendEvent() returns after
// the event has been handled, so callers can look at the result straight away.
void rightClick(EditControl *sample, QPoint inTextArea)
{
    QWidget *viewport = viewportOf(sample);
    // The point arrives relative to the whole text area and is converted, as the event's local
    // position has to be relative to the viewport.
    const QPoint at = viewport->mapFrom(sample->TextArea(), inTextArea);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
}

// A right click on the middle of the second character of `word` in `line`.
void rightClickWord(EditControl *sample, int line, const QString &word)
{
    // Columns count from 1 and indexOf() from 0. A word that is not in the line gives -1, hence
    // column 0, which the next check catches.
    const int column = int(sample->Line(line).indexOf(word)) + 1;
    // On failure this leaves the helper without a click, but the calling test runs on to its next
    // check.
    QVERIFY(column > 0);
    // For a word at index 4, `column` is 5 and the click goes to column 6, one pixel in and half a
    // line down, so that it hits the word and not the boundary before it.
    rightClick(sample,
               sample->PositionToPixel({column + 1, line}) + QPoint(1, sample->LineHeight() / 2));
}

// `index` counts in the order of ColorChooser::Palette(). If the chooser does not appear in time,
// the macro returns before the click.
void chooseSwatch(ColorChooser *chooser, int index)
{
    QTRY_VERIFY(chooser->isVisible());
    chooser->Swatch(index)->click();
}

// A colour that is missing from the palette gives the palette's size, which is one past the last
// swatch, so callers must pass a palette colour.
int indexOfColour(int colour)
{
    const auto &palette = ColorChooser::Palette();
    return int(std::find(palette.begin(), palette.end(), colour) - palette.begin());
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the one it is named after. Tests share no state: they build their own dialog and lists.
class TstEditSetForm : public QObject
{
    Q_OBJECT

private slots:
    // A name kept in otherOptions must survive a click that toggles nothing, and must be gone
    // after the first real toggle, when the option set is made anew from the check items.
    void checkItemsAreTheWholeOptionSet()
    {
        EditorOptions o;
        o.otherOptions = {QStringLiteral("RightMouseMovesCursor")};
        Fixture f(o);
        // The steps below rest on these two starting values: AutoIndent is on and TabsToSpaces is
        // off.
        QVERIFY(f.tree()->IsChecked(int(EditorOption::AutoIndent)));
        QVERIFY(!f.tree()->IsChecked(int(EditorOption::TabsToSpaces)));

        f.clickCaption(f.check(EditorOption::TabsToSpaces)); // not on the box
        QVERIFY(!f.form.Options().has(EditorOption::TabsToSpaces));
        QCOMPARE(f.form.Options().otherOptions, o.otherOptions);

        f.clickBox(f.check(EditorOption::TabsToSpaces));
        const EditorOptions now = f.form.Options();
        QVERIFY(now.has(EditorOption::TabsToSpaces));
        QVERIFY(now.has(EditorOption::AutoIndent));
        QVERIFY(now.otherOptions.isEmpty());
        // Whole option sets are compared, so a sample that took over the new flag but missed
        // another option would fail as well.
        QCOMPARE(f.form.CSample()->Options(), now);
        QCOMPARE(f.form.AsmSample()->Options(), now);
        // Asks the Scintilla widget itself, because the comparisons above would also pass if the
        // sample merely stored the options without applying them.
        QVERIFY(
            !qobject_cast<QsciScintilla *>(f.form.CSample()->TextArea())->indentationsUseTabs());

        // Fetches the highlighter on each call, so the check also holds if the sample is given a
        // new lexer when the mode changes.
        const auto mode = [&] {
            return qobject_cast<AvrLexer *>(f.form.CSample()->Highlighter())->mode();
        };
        QCOMPARE(mode(), AvrLexer::Mode::CWithAssembler);
        // This item lies outside EditorOption: its state is read through HighlightInlineAsm() and
        // shows in the C sample as a change of lexer mode.
        f.clickBox(f.tree()->CheckItem(OptionsTree::InlineAsmCheck));
        QVERIFY(!f.form.HighlightInlineAsm());
        QCOMPARE(mode(), AvrLexer::Mode::C);

        // Space toggles the current check item, like a click on its box.
        f.tree()->setCurrentItem(f.check(EditorOption::TabsToSpaces));
        // The option was switched on by the click above, so the first Space turns it off and the
        // second turns it on again.
        f.tree()->setFocus();
        QTest::keyClick(f.tree(), Qt::Key_Space);
        QVERIFY(!f.form.Options().has(EditorOption::TabsToSpaces));
        QCOMPARE(f.form.CSample()->Options(), f.form.Options());
        QTest::keyClick(f.tree(), Qt::Key_Space);
        QVERIFY(f.form.Options().has(EditorOption::TabsToSpaces));
    }

    // Loads the dialog a second time with a known error line colour, finds where the tree paints
    // that colour, and expects the chooser to open over that very spot.
    void colourChooserOpensOverThePaintedSwatch()
    {
        Fixture f;
        EditorLineColors red;
        red.errorLine = kRed;
        f.form.Load(f.options, f.highlighters, red);
        QTreeWidgetItem *error = f.tree()->ColorItemOf(ColorItem::ErrorLine);
        // Measured before the click. paintedBox() has already scrolled the item to the middle, so
        // the caption click leaves the swatch where it was found.
        const QRect swatch = paintedBox(f.tree(), error);
        QCOMPARE(QColor(f.tree()->viewport()->grab().toImage().pixel(swatch.center())),
                 QColor(Qt::red));
        f.clickCaption(error);
        ColorChooser *chooser = f.form.Chooser();
        QTRY_VERIFY(chooser->isVisible());
        // 18 pixels left of the caption, where the item's own 16-pixel swatch is drawn, and
        // 1 pixel above the item.
        const QPoint swatchAt = f.tree()->viewport()->mapToGlobal(swatch.topLeft());
        // The horizontal position may be off by three scaled pixels, because the first painted
        // column need not be the edge from which the dialog reckons. The vertical position is
        // exact.
        QVERIFY2(
            std::abs(chooser->x() - swatchAt.x()) <= Scaled(3, f.tree()),
            qPrintable(
                QStringLiteral("chooser at %1, swatch at %2").arg(chooser->x()).arg(swatchAt.x())));
        // swatchAt.y() is the upper edge of the row, so a row starting at 300 on the screen puts
        // the chooser at 299.
        QCOMPARE(chooser->y(), swatchAt.y() - 1);
        chooser->hide();
    }

    // The rows hold names instead of widgets, as the widgets do not exist until the test function
    // builds its fixture.
    void escapeClosesFromAnyControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("options tree") << "tree";
        QTest::newRow("C sample") << "C sample";
        QTest::newRow("assembler sample") << "assembler sample";
        QTest::newRow("font name") << "font name";
        QTest::newRow("tab size") << "tab size";
    }

    void escapeClosesFromAnyControl()
    {
        QFETCH(QString, control);
        Fixture f;
        // The assembler sample is on the second page, and a widget on a hidden page cannot take
        // the focus.
        if (control == u"assembler sample")
            f.form.SamplePages()->setCurrentIndex(1);
        // A name that matches none of the comparisons ends up at the tab size box, so a new row
        // needs a branch of its own here.
        QWidget *widget = control == u"tree"               ? f.tree()
                          : control == u"C sample"         ? f.form.CSample()->TextArea()
                          : control == u"assembler sample" ? f.form.AsmSample()->TextArea()
                          : control == u"font name"
                              ? static_cast<QWidget *>(f.tree()->FontName()->lineEdit())
                              : f.tree()->TabSize();
        QVERIFY(widget);
        widget->setFocus();
        QTRY_VERIFY(widget->hasFocus());
        // The key goes to the widget that really has the focus. hasFocus() also answers true for a
        // widget whose focus proxy holds it, so the two can differ.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!f.form.isVisible());
        // Being hidden is not enough: the result has to say that the dialog was cancelled.
        QCOMPARE(f.form.result(), int(QDialog::Rejected));
    }

    // Sends the help event directly, which avoids waiting for the mouse to rest on the item.
    void itemToolTipsStayFiveSeconds()
    {
        Fixture f;
        QTreeWidgetItem *item = f.check(EditorOption::AutoIndent);
        f.tree()->scrollToItem(item, QAbstractItemView::PositionAtCenter);
        const QPoint at = f.tree()->visualItemRect(item).center();
        QHelpEvent help(QEvent::ToolTip, at, f.tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(f.tree()->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        // Started once the tip is seen, so the measured time can come out a little short of the
        // full five seconds; the lower limit of 4500 ms allows for that.
        QElapsedTimer shown;
        shown.start();
        QCOMPARE(QToolTip::text(),
                 QStringLiteral("A new line takes the indentation of the line before"));
        // The default wait of the macro is too close to the tip's own time, so the limit is raised
        // to 8 seconds, which also bounds how late the tip may vanish.
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 8000);
        QVERIFY2(shown.elapsed() >= 4500, qPrintable(QString::number(shown.elapsed())));
    }

    // `box` is an object name and the sign of `steps` gives the direction. Three steps down from
    // font size 4 would reach 1 but stop at 3, and three up from 72 would reach 75 but stop at 73.
    // Tab size is held between 1 and 16 in the same way, whereas the line distance rows arrive at
    // -5 and 40 without being stopped.
    void numbersStopAtTheirBounds_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("expected");
        QTest::newRow("font size down") << "FontSize" << 4 << -3 << 3;
        QTest::newRow("font size up") << "FontSize" << 72 << 3 << 73;
        QTest::newRow("tab size down") << "TabSize" << 2 << -3 << 1;
        QTest::newRow("tab size up") << "TabSize" << 15 << 3 << 16;
        QTest::newRow("line distance below zero") << "LineDistance" << 0 << -5 << -5;
        QTest::newRow("line distance far up") << "LineDistance" << 0 << 40 << 40;
    }

    void numbersStopAtTheirBounds()
    {
        QFETCH(QString, box);
        QFETCH(int, start);
        QFETCH(int, steps);
        QFETCH(int, expected);
        Fixture f;
        // Found by object name, so renaming the spin boxes in the tree breaks the data rows.
        auto *spin = f.tree()->findChild<QSpinBox *>(box);
        QVERIFY(spin);
        spin->setValue(start);
        // Goes in single steps, like presses on the arrows, so the box is also stepped again after
        // it has reached its bound.
        for (int i = 0; i < std::abs(steps); ++i)
            spin->stepBy(steps < 0 ? -1 : 1);
        QCOMPARE(spin->value(), expected);
        const EditorOptions o = f.form.Options();
        // Maps the box's name to the option it feeds, to show that the bounded value is what gets
        // stored, not just what is displayed.
        const int stored = box == u"FontSize"  ? o.font.size
                           : box == u"TabSize" ? o.tabWidth
                                               : o.extraLineSpacing;
        QCOMPARE(stored, expected);
        QCOMPARE(f.form.AsmSample()->Options(), o);
    }

    void fontNameReachesBothSamples()
    {
        Fixture f;
        QFontComboBox *names = f.tree()->FontName();
        // With a single installed font there would be no other entry to change to.
        QVERIFY(names->count() > 1);
        // Picks an index that differs from the current one, since a combo box reports no change
        // when the same index is set again.
        const int other = names->currentIndex() == 0 ? 1 : 0;
        names->setCurrentIndex(other);
        const QString family = names->currentFont().family();
        QCOMPARE(f.form.Options().font.name, family);
        const auto *lexer = qobject_cast<AvrLexer *>(f.form.AsmSample()->Highlighter());
        // The lexer holds the font after ResolveEditorFont(), which may differ from the chosen
        // name, so the expected family is passed through the same function.
        QCOMPARE(lexer->baseFont().family(), ResolveEditorFont({family, 0}).family());

        // A font the list does not hold: no entry selected, the name kept.
        EditorOptions unknown;
        unknown.font.name = QStringLiteral("No Such Font Here");
        f.form.Load(unknown, f.highlighters, f.lineColors);
        QCOMPARE(names->currentIndex(), -1);
        QCOMPARE(f.form.Options().font.name, unknown.font.name);
    }

    // `page` is 0 for the C sample and 1 for the assembler sample, and lines count from 1. The
    // rows depend on the wording of the sample texts and have to follow any change there.
    void rightClickOpensTheWordsAttribute_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("title"); // empty: nothing opens
        QTest::newRow("C identifier") << 0 << 9 << "Decimal"
                                      << "Identifier";
        QTest::newRow("C keyword") << 0 << 9 << "char"
                                   << "\"C\" Keyword";
        QTest::newRow("register") << 1 << 8 << "ZL"
                                  << "AVR Processor Register";
        // An instruction inside the C sample: the token's kind decides the title, not the language
        // of the page.
        QTest::newRow("inline instruction") << 0 << 22 << "push"
                                            << "AVR Instruction";
        // The word of this row is never looked up, because the empty title makes the test click at
        // column 1 instead.
        QTest::newRow("blank") << 1 << 8 << "  p"
                               << "";
    }

    void rightClickOpensTheWordsAttribute()
    {
        QFETCH(int, page);
        QFETCH(int, line);
        QFETCH(QString, word);
        QFETCH(QString, title);
        Fixture f;
        f.form.SamplePages()->setCurrentIndex(page);
        EditControl *sample = page == 0 ? f.form.CSample() : f.form.AsmSample();
        if (title.isEmpty()) {
            // The first blank of the line.
            rightClick(sample,
                       sample->PositionToPixel({1, line}) + QPoint(2, sample->LineHeight() / 2));
            QVERIFY(!f.form.AttributeDialog()->isVisible());
            QVERIFY(!f.form.GutterDialog()->isVisible());
            return;
        }
        rightClickWord(sample, line, word);
        THlAtr *dialog = f.form.AttributeDialog();
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->Title()->text(), title);
        // Beside the word: its left edge just right of the word's start.
        const int column = int(sample->Line(line).indexOf(word)) + 1;
        const QPoint wordAt =
            sample->TextArea()->mapToGlobal(sample->PositionToPixel({column, line}));
        // A word that starts at 200 on the screen puts the dialog's left edge at 204, which leaves
        // the beginning of the word in sight.
        QCOMPARE(dialog->x(), wordAt.x() + 4);
        dialog->reject();
    }

    // Goes through the attribute dialog three times on one fixture: a look that both languages
    // share, a look that belongs to C alone, and a cancelled change. The same dialog object is
    // reused, so each round waits for it to show again.
    void attributeChangesGoWhereTheTokenKindSays()
    {
        Fixture f;
        EditControl *cSample = f.form.CSample();
        THlAtr *dialog = f.form.AttributeDialog();

        // A comment's colour, chosen in the C sample, colours assembler comments as well.
        rightClickWord(cSample, 9, QStringLiteral("Line"));
        QTRY_VERIFY(dialog->isVisible());
        dialog->ForegroundButton()->click();
        chooseSwatch(dialog->Chooser(), indexOfColour(kRed));
        dialog->OkButton()->click();
        QCOMPARE(f.form.Attributes(HighlightLanguage::AvrC).at(AvrCAttr::Comment).foreground, kRed);
        QCOMPARE(f.form.Attributes(HighlightLanguage::AvrAsm).at(AsmAttr::Comment).foreground,
                 kRed);
        // The lexer numbers its C styles from CStyleBase on, in the order of the attributes.
        // Reading the colour there proves that the sample was restyled, not just that the list
        // changed.
        const auto *lexer = qobject_cast<AvrLexer *>(cSample->Highlighter());
        QCOMPARE(lexer->color(AvrLexer::CStyleBase + AvrCAttr::Comment), QColor(Qt::red));

        // A C keyword's look stays with C keywords.
        const HighlightAttribute instruction =
            f.form.Attributes(HighlightLanguage::AvrAsm).at(AsmAttr::Key);
        rightClickWord(cSample, 9, QStringLiteral("char"));
        QTRY_VERIFY(dialog->isVisible());
        dialog->Italic()->setChecked(true);
        dialog->ForegroundButton()->click();
        dialog->Chooser()->NoneEntry()->click(); // "Automatic"
        dialog->OkButton()->click();
        const HighlightAttribute key = f.form.Attributes(HighlightLanguage::AvrC).at(AvrCAttr::Key);
        QVERIFY(key.italic);
        // An empty foreground is how the automatic colour is stored.
        QVERIFY(!key.foreground);
        // Compared with the copy taken before the change, so the check needs no knowledge of the
        // default look.
        QVERIFY(
            f.form.Attributes(HighlightLanguage::AvrAsm).at(AsmAttr::Key).sameLook(instruction));

        // Cancel changes nothing.
        rightClickWord(cSample, 9, QStringLiteral("Decimal"));
        QTRY_VERIFY(dialog->isVisible());
        dialog->Bold()->setChecked(true);
        dialog->CancelButton()->click();
        QVERIFY(!f.form.Attributes(HighlightLanguage::AvrC).at(AvrCAttr::Identifier).bold);
        // Nothing reached the main window's lists yet.
        QVERIFY(!f.c.at(AvrCAttr::Comment).foreground.has_value() ||
                *f.c.at(AvrCAttr::Comment).foreground != kRed);
    }

    // One chooser serves all the colour items in turn, so its extra entries and its checked swatch
    // have to be set anew for the item that opens it.
    void colourItems()
    {
        Fixture f;
        const auto &palette = ColorChooser::Palette();
        // Fixed points of the palette order. Swatches are picked by number in these tests, and the
        // first colour being 0 is relied on in okTakesEverythingAndCancelNothing().
        QCOMPARE(palette.front(), 0);
        QCOMPARE(palette[1], ColorValue(0x99, 0x33, 0x00));
        QCOMPARE(palette.back(), ColorValue(255, 255, 255));
        ColorChooser *chooser = f.form.Chooser();

        // Only the active line may be transparent.
        f.clickCaption(f.tree()->ColorItemOf(ColorItem::ActiveLine));
        QTRY_VERIFY(chooser->isVisible());
        QVERIFY(chooser->NoneEntry()->isVisible());
        QCOMPARE(chooser->NoneEntry()->text(), QStringLiteral("Transparent"));
        QCOMPARE(chooser->MoreEntry()->text(), QStringLiteral("More Colors..."));
        chooser->Swatch(indexOfColour(kRed))->click();
        QCOMPARE(f.form.Options().activeLineColor, std::optional(kRed));
        f.clickCaption(f.tree()->ColorItemOf(ColorItem::ActiveLine));
        QTRY_VERIFY(chooser->isVisible());
        // Reopening the chooser must mark the colour chosen a moment ago.
        QVERIFY(chooser->Swatch(indexOfColour(kRed))->isChecked());
        chooser->NoneEntry()->click();
        // Transparent is stored as an empty optional, which keeps it apart from black, whose value
        // is 0.
        QVERIFY(!f.form.Options().activeLineColor);

        f.clickCaption(f.tree()->ColorItemOf(ColorItem::ErrorLine));
        QTRY_VERIFY(chooser->isVisible());
        QVERIFY(!chooser->NoneEntry()->isVisible());
        chooseSwatch(chooser, 20);
        QCOMPARE(f.form.LineColors().errorLine, palette[20]);
        // After a choice the current item is the one captioned Colors, no longer the colour item
        // that was clicked.
        QCOMPARE(f.tree()->currentItem(), f.tree()->ItemByCaption(QStringLiteral("Colors")));

        // The background is both languages' white-space background.
        f.clickCaption(f.tree()->ColorItemOf(ColorItem::Background));
        chooseSwatch(chooser, 34);
        QCOMPARE(f.form.Attributes(HighlightLanguage::AvrC).at(AvrCAttr::Space).background,
                 palette[34]);
        QCOMPARE(f.form.Attributes(HighlightLanguage::AvrAsm).at(AsmAttr::Space).background,
                 palette[34]);

        // The spectrum chooser takes any colour.
        f.clickCaption(f.tree()->ColorItemOf(ColorItem::SelectedBackground));
        QTRY_VERIFY(chooser->isVisible());
        chooser->MoreEntry()->click();
        // Waits until the chooser hands out its colour dialog, which is then filled in and
        // accepted directly in place of mouse clicks.
        QTRY_VERIFY(chooser->Spectrum());
        chooser->Spectrum()->setCurrentColor(QColor(1, 2, 3));
        chooser->Spectrum()->accept();
        QCOMPARE(f.form.Options().selectedBackground, ColorValue(1, 2, 3));
        QCOMPARE(f.form.CSample()->Options().selectedBackground, ColorValue(1, 2, 3));
    }

    // CaretItem(true) is the item for the overwrite caret; the checks at the end make sure that
    // the insert caret keeps its shape.
    void caretMenu()
    {
        Fixture f;
        f.clickCaption(f.tree()->CaretItem(true));
        QMenu *menu = f.form.CaretMenu();
        QTRY_VERIFY(menu->isVisible());
        QStringList names;
        for (QAction *a : menu->actions())
            names << a->text();
        QCOMPARE(names,
                 (QStringList{QStringLiteral("Vertical Line"), QStringLiteral("Block"),
                              QStringLiteral("Horizontal Line"), QStringLiteral("Half Block")}));
        // The default action marks the shape in force, here Block for the overwrite caret.
        QCOMPARE(menu->defaultAction()->text(), QStringLiteral("Block"));
        // Index 3 is Half Block in the order checked above. trigger() runs the action without
        // closing the menu, so it is hidden by hand afterwards.
        menu->actions().at(3)->trigger();
        menu->hide();
        QCOMPARE(f.form.Options().overwriteCaret, CaretShape::HalfBlock);
        QCOMPARE(f.form.Options().insertCaret, CaretShape::VerticalLine);
        QCOMPARE(f.form.CSample()->Options().overwriteCaret, CaretShape::HalfBlock);
    }

    void gutterDialogFromTheSamplesGutter()
    {
        Fixture f;
        f.form.SamplePages()->setCurrentIndex(1);
        EditControl *sample = f.form.AsmSample();
        // Three pixels from the left edge is inside the gutter, where a right click leads to the
        // gutter dialog and not to a word's attribute.
        rightClick(sample, QPoint(3, 30));
        TGutAtr *dialog = f.form.GutterDialog();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(!f.form.AttributeDialog()->isVisible());
        // The position is relative to the sample: with a gutter 40 pixels wide the dialog opens at
        // (56, 64).
        QCOMPARE(dialog->pos(), sample->mapToGlobal(QPoint(sample->GutterWidth() + 16, 64)));
        QVERIFY(dialog->ShowLineNumbers()->isChecked());
        dialog->LeadingZeros()->setChecked(true);
        dialog->Digits()->stepBy(5);
        // Five steps leading to 6 also show that the digit count starts at 1.
        QCOMPARE(dialog->Digits()->value(), 6);
        dialog->OkButton()->click();
        QVERIFY(f.form.Options().gutter.leadingZeros);
        QCOMPARE(f.form.Options().gutter.digitCount, 6);
        QCOMPARE(f.form.CSample()->Options().gutter, f.form.Options().gutter);
    }

    // Makes the same changes twice through the blocking call, first cancelled and then accepted,
    // on one set of lists and options.
    void okTakesEverythingAndCancelNothing()
    {
        QWidget window;
        HighlightAttributes c(HighlightLanguage::AvrC);
        HighlightAttributes assembler(HighlightLanguage::AvrAsm);
        HighlightAttributes marker(HighlightLanguage::Marker);
        HighlighterSettings highlighters{&c, &assembler, &marker, true};
        EditorOptions options;
        // The key bindings are set here and not touched by any step in the dialog; they have to
        // come back unharmed when OK writes the options.
        options.keyBindings = {{2300, 'J', 0}};
        EditorLineColors lineColors;
        const EditorOptions before = options;

        // RunEditorOptionsDialog() does not return until the dialog is closed, so the clicks are
        // queued beforehand and run from the dialog's own event loop. `ok` is captured by value
        // because the lambda runs after change() has returned.
        const auto change = [&](bool ok) {
            QTimer::singleShot(0, &window, [&window, ok] {
                auto *form = window.findChild<TEditSetForm *>();
                QVERIFY(form && form->isVisible());
                form->Tree()->TabSize()->setValue(3);
                OptionsTree *tree = form->Tree();
                QTreeWidgetItem *spaces = tree->CheckItem(int(EditorOption::TabsToSpaces));
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                  paintedBox(tree, spaces).center());
                QTreeWidgetItem *error = tree->ColorItemOf(ColorItem::ErrorLine);
                tree->scrollToItem(error);
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                  tree->visualItemRect(error).center());
                // Swatch 0 is the palette's first colour, value 0, which is what the error line is
                // compared with at the end.
                chooseSwatch(form->Chooser(), 0);
                rightClickWord(form->CSample(), 9, QStringLiteral("Line"));
                QTRY_VERIFY(form->AttributeDialog()->isVisible());
                form->AttributeDialog()->Bold()->setChecked(true);
                form->AttributeDialog()->OkButton()->click();
                // The two buttons are found by object name, which must stay OK and Cancel.
                form->findChild<QPushButton *>(ok ? QStringLiteral("OK") : QStringLiteral("Cancel"))
                    ->click();
            });
        };

        change(false);
        QVERIFY(!RunEditorOptionsDialog(&window, options, highlighters, lineColors));
        QCOMPARE(options, before);
        QCOMPARE(lineColors, EditorLineColors{});
        QVERIFY(!c.at(AvrCAttr::Comment).bold);

        change(true);
        QVERIFY(RunEditorOptionsDialog(&window, options, highlighters, lineColors));
        QCOMPARE(options.tabWidth, 3);
        // The queued clicks toggle this box, so it ends up on only if the cancelled run left no
        // trace and the dialog was loaded afresh for the second one.
        QVERIFY(options.has(EditorOption::TabsToSpaces));
        QCOMPARE(options.keyBindings, before.keyBindings);
        QCOMPARE(lineColors.errorLine, 0);
        QVERIFY(c.at(AvrCAttr::Comment).bold);
        // The bold comment was set in the C sample and has to reach the assembler list too.
        QVERIFY(assembler.at(AsmAttr::Comment).bold);
        // One dialog, made once and used again.
        QCOMPARE(window.findChildren<TEditSetForm *>().size(), 1);
    }

    // Follows the settings all the way round: dialog, settings object, file, settings object, and
    // then a new dialog and a separate editor.
    void settingsFromTheDialogSurviveARestart()
    {
        const int ctrlJ = QKeyCombination(Qt::ControlModifier, Qt::Key_J).toCombined();
        QString family;
        // Lives outside the block below, so the first dialog and its lists are destroyed before
        // anything is read back and cannot lend their state to the second.
        Settings written;
        {
            Fixture f;
            QFontComboBox *names = f.tree()->FontName();
            names->setCurrentIndex(names->currentIndex() == 0 ? 1 : 0);
            family = names->currentFont().family();
            f.tree()->TabSize()->setValue(3);
            f.clickBox(f.check(EditorOption::TabsToSpaces));
            f.clickCaption(f.tree()->ColorItemOf(ColorItem::ErrorLine));
            chooseSwatch(f.form.Chooser(), 5);
            rightClickWord(f.form.CSample(), 9, QStringLiteral("Line"));
            QTRY_VERIFY(f.form.AttributeDialog()->isVisible());
            f.form.AttributeDialog()->Strikeout()->setChecked(true);
            f.form.AttributeDialog()->OkButton()->click();
            // Writes the dialog's attributes into the lists that f.highlighters points to, f.c and
            // f.assembler. It has to come before the toSettings() calls below, which would
            // otherwise save the untouched lists.
            f.form.StoreHighlighters(f.highlighters);
            EditorOptions options = f.form.Options();
            // Added by hand, since the test makes no key binding in the dialog; the editor at the
            // end proves that it was saved.
            options.keyBindings = {{2300, ctrlJ, 0}};
            written.EditOptions = EditorOptionsElement(options);
            written.ErrorLineColor = f.form.LineColors().errorLine;
            written.AvrC = f.c.toSettings(QStringLiteral("AvrC"));
            written.AvrAsm = f.assembler.toSettings(QStringLiteral("AvrAsm"));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quilor.xml"));
        QVERIFY(WriteSettingsFile(path, written));

        const Settings read = ReadSettingsFile(path);
        const EditorOptions options = ReadEditorOptions(read.EditOptions);
        Fixture f(options);
        // The fixture has already loaded its dialog from default lists. They are filled here, and
        // the dialog is then loaded again to pick them up together with the line colours.
        f.c.loadSettings(read.AvrC);
        f.assembler.loadSettings(read.AvrAsm);
        f.form.Load(options, f.highlighters,
                    {read.JumpToLineColor, read.ErrorLineColor, read.WarningLineColor});
        QCOMPARE(f.tree()->FontName()->currentFont().family(), family);
        QCOMPARE(f.tree()->TabSize()->value(), 3);
        QVERIFY(f.tree()->IsChecked(int(EditorOption::TabsToSpaces)));
        QCOMPARE(f.form.LineColors().errorLine, ColorChooser::Palette()[5]);
        QVERIFY(f.form.Attributes(HighlightLanguage::AvrC).at(AvrCAttr::Comment).strikeOut);
        QVERIFY(f.form.Attributes(HighlightLanguage::AvrAsm).at(AsmAttr::Comment).strikeOut);

        // An editor set up from the options read back.
        EditControl edit;
        edit.ApplyOptions(options);
        edit.SetText(QStringLiteral("a\nb"));
        edit.show();
        QTest::keyClick(edit.TextArea(), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(edit.CaretXY().line, 2);
        QTest::keyClick(edit.TextArea(), Qt::Key_Tab);
        // With a tab size of 3 and tabs turned into spaces, Tab at the start of "b" inserts three
        // spaces.
        QCOMPARE(edit.Line(2), QStringLiteral("   b"));
    }
};

// The test class is declared in a source file, so the moc output has to be included here, after
// its declaration.
QTEST_MAIN(TstEditSetForm)
#include "tst_editoroptionsdialog.moc"
