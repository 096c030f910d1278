// EditControl: taking the editor options.

#include "editor/ui/avrlexer.h"
#include "editor/ui/caretoverlay.h"
#include "editor/ui/editbehaviour.h"
#include "editor/ui/editcommands.h"
#include "editor/ui/editcontrol.h"
#include "shell/ui/colors.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QFontMetrics>

namespace Quilor {

namespace {

// Lines taller than this gain nothing; the control computes with the sum of font and spacing.
constexpr int kMaxLineSpacing = 500;

using Sci = QsciScintillaBase;

} // namespace

// Starts from the system's fixed-width font and overrides only what the option sets, so family and
// size fall back separately: a name with size 0 gives that family at the system font's size.
QFont ResolveEditorFont(const EditorFont &font)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!font.name.isEmpty())
        f.setFamily(font.name);
    // A negative size falls back just as 0 does, since setPointSize() accepts only sizes above 0.
    if (font.size > 0)
        f.setPointSize(font.size);
    return f;
}

void EditControl::ApplyOptions(const EditorOptions &o)
{
    // Stored first because applyIndentation(), setUpGutter() and, through SetFont(),
    // applyLineSpacing() read m_options and not the parameter.
    m_options = o;
    const auto on = [&o](EditorOption option) {
        return o.has(option);
    };

    m_sci->setWhitespaceVisibility(on(EditorOption::ShowSpecialChars) ? QsciScintilla::WsVisible
                                                                      : QsciScintilla::WsInvisible);
    m_sci->setEolVisibility(on(EditorOption::ShowSpecialChars));
    // Negated because the message sets the opposite: with it on, scrolling stops when the last
    // line reaches the bottom of the view.
    m_sci->SendScintilla(Sci::SCI_SETENDATLASTLINE, !on(EditorOption::ScrollPastEof));
    // The flags are read, changed in one bit and written back, so the other virtual space settings
    // survive.
    long space = m_sci->SendScintilla(Sci::SCI_GETVIRTUALSPACEOPTIONS);
    space = on(EditorOption::ScrollPastEol) ? space | Sci::SCVS_USERACCESSIBLE
                                            : space & ~long(Sci::SCVS_USERACCESSIBLE);
    m_sci->SendScintilla(Sci::SCI_SETVIRTUALSPACEOPTIONS, space);
    m_sci->setBackspaceUnindents(on(EditorOption::SmartTabDelete));

    EditBehaviour::Switches switches;
    switches.autoIndent = on(EditorOption::AutoIndent);
    switches.groupUndo = on(EditorOption::GroupUndo);
    switches.enhanceHome = on(EditorOption::EnhanceHomeKey);
    switches.halfPageScroll = on(EditorOption::HalfPageScroll);
    switches.scrollByOneLess = on(EditorOption::ScrollByOneLess);
    switches.smartTabs = on(EditorOption::SmartTabs);
    switches.tabIndent = on(EditorOption::TabIndent);
    switches.dropFiles = on(EditorOption::DropFiles);
    switches.scrollHint = on(EditorOption::ShowScrollHint);
    m_behaviour->setSwitches(switches);

    SetActiveLineColor(o.activeLineColor ? std::optional(ColorFromValue(*o.activeLineColor))
                                         : std::nullopt);
    m_sci->setSelectionForegroundColor(ColorFromValue(o.selectedForeground));
    m_sci->setSelectionBackgroundColor(ColorFromValue(o.selectedBackground));
    m_caret->setShapes(o.insertCaret, o.overwriteCaret);
    m_sci->setTabWidth(o.tabWidth);
    applyIndentation();

    // The gutter comes before the text font: its font counts towards the line height that
    // SetFont() has applyLineSpacing() measure.
    setUpGutter();
    SetFont(ResolveEditorFont(o.font));
    BindKeys(*m_sci->standardCommands(), o.keyBindings);
}

void EditControl::applyIndentation()
{
    // A loaded file's own style wins, so new options leave that file's indentation alone.
    if (m_fileIndent) {
        m_sci->setIndentationsUseTabs(m_fileIndent->tabs);
        m_sci->setIndentationWidth(m_fileIndent->width);
        return;
    }
    // A width of 0 makes Scintilla use the tab width, which ApplyOptions() sets separately.
    m_sci->setIndentationsUseTabs(!m_options.has(EditorOption::TabsToSpaces));
    m_sci->setIndentationWidth(0); // indentation steps are tab stops
}

void EditControl::SetFont(const QFont &font)
{
    m_font = font;
    // QsciScintilla ignores this call while a lexer is attached, so the lexer gets the font on its
    // own. Both must come before the spacing, which depends on the resulting line height.
    m_sci->setFont(font);
    applyFontToHighlighter();
    applyLineSpacing();
}

void EditControl::applyFontToHighlighter()
{
    QsciLexer *lexer = m_sci->lexer();
    // The cast gives null for a missing lexer as well as for one of another class, hence the
    // second test.
    if (auto *avr = qobject_cast<AvrLexer *>(lexer))
        avr->setBaseFont(m_font);
    else if (lexer)
        lexer->setFont(m_font);
}

void EditControl::applyLineSpacing()
{
    // The spacing is split above and below the text; a negative one may shrink a line to one
    // pixel, not further. The control's line is as tall as its tallest style (the gutter's
    // font counts), so that height is measured without spacing, not taken from the text font.
    m_sci->setExtraAscent(0);
    m_sci->setExtraDescent(0);
    const int fontHeight = LineHeight();
    // With a measured height of 16 the spacing may run from -15 to 500; at -15 one pixel of the
    // line is left.
    const int spacing = std::clamp(m_options.extraLineSpacing, 1 - fontHeight, kMaxLineSpacing);
    // The second part is the remainder, so the two always add up to the spacing: 5 becomes 2 above
    // and 3 below, -5 becomes -2 and -3.
    m_sci->setExtraAscent(spacing / 2);
    m_sci->setExtraDescent(spacing - spacing / 2);
}

void EditControl::setUpGutter()
{
    const GutterOptions &g = m_options.gutter;
    m_sci->setMarginsFont(ResolveEditorFont(g.font));
    m_sci->setMarginsBackgroundColor(ColorFromValue(g.color));
    // The control counts from 1 without leading zeros; other numbers are written as margin text.
    const bool written = g.leadingZeros || g.zeroStart;
    m_sci->setMarginType(kLineNumberMargin, written ? QsciScintilla::TextMarginRightJustified
                                                    : QsciScintilla::NumberMargin);
    if (!written)
        m_sci->clearMarginText();
    // Also writes the margin texts when the numbers are not drawn by the control itself.
    sizeLineNumbers();
}

void EditControl::sizeLineNumbers()
{
    const GutterOptions &g = m_options.gutter;
    const int lines = m_sci->lines();
    const int first = g.zeroStart ? 0 : 1;
    // The digit count is a minimum that the last line's number can exceed: 100 lines need three
    // digits counted from 1, but two counted from 0, where the last is 99.
    const int digits = std::max(g.digitCount, int(QString::number(lines - 1 + first).size()));
    // One digit more than the numbers need keeps them off the text.
    m_sci->setMarginWidth(kLineNumberMargin,
                          g.showLineNumbers ? QString(digits + 1, u'0') : QString());
    if (!g.showLineNumbers || !(g.leadingZeros || g.zeroStart))
        return;
    // Each line carries its own margin text, so the whole column is written anew; with four digits
    // and counting from 1, the first line reads "0001".
    for (int line = 0; line < lines; ++line) {
        QString number = QString::number(line + first);
        if (g.leadingZeros)
            number = number.rightJustified(digits, u'0');
        m_sci->setMarginText(line, number, Sci::STYLE_LINENUMBER);
    }
}

void EditControl::trimTrailingSpaces()
{
    if (m_sci->isReadOnly())
        return;
    const auto send = [this](unsigned message, unsigned long w = 0, long l = 0) {
        return long(m_sci->SendScintilla(message, w, l));
    };
    bool grouped = false;
    for (int line = m_sci->lines() - 1; line >= 0; --line) {
        const long start = send(Sci::SCI_POSITIONFROMLINE, line);
        // This position lies before the line break, so line ends are never trimmed.
        const long end = send(Sci::SCI_GETLINEENDPOSITION, line);
        long blanks = end;
        // Steps back bytewise, which suits UTF-8 because a space or tab byte is never part of a
        // longer character. For "ab \t" starting at 10, `end` is 14 and `blanks` stops at 12, so
        // 12 to 14 goes. A line of blanks alone becomes empty.
        while (blanks > start) {
            const char c = char(send(Sci::SCI_GETCHARAT, blanks - 1));
            if (c != ' ' && c != '\t')
                break;
            --blanks;
        }
        if (blanks == end)
            continue;
        // The group opens at the first line that has something to trim, so a text without trailing
        // blanks gets no undo step.
        if (!grouped) {
            send(Sci::SCI_BEGINUNDOACTION);
            grouped = true;
        }
        send(Sci::SCI_SETTARGETRANGE, blanks, end);
        // Called directly because `send` takes a number, not a pointer, as its last argument. The
        // length of 0 makes the replacement a deletion.
        m_sci->SendScintilla(Sci::SCI_REPLACETARGET, 0UL, "");
    }
    if (grouped)
        send(Sci::SCI_ENDUNDOACTION);
}

} // namespace Quilor
