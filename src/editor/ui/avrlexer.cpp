#include "avrlexer.h"

#include "shell/ui/colors.h"

#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>

#include <cstring>
#include <vector>

namespace Quilor {

namespace {

// A list created here has the lexer as its QObject parent and is deleted with it; a given list
// keeps the owner it has.
HighlightAttributes *OrOwn(HighlightAttributes *given, HighlightLanguage language, QObject *owner)
{
    return given ? given : new HighlightAttributes(language, owner);
}

} // namespace

AvrLexer::AvrLexer(Mode mode, HighlightAttributes *cAttributes, HighlightAttributes *asmAttributes,
                   HighlightAttributes *markerAttributes, QObject *parent)
    : QsciLexerCustom(parent), m_mode(mode), m_c(OrOwn(cAttributes, HighlightLanguage::AvrC, this)),
      m_asm(OrOwn(asmAttributes, HighlightLanguage::AvrAsm, this)),
      m_marker(OrOwn(markerAttributes, HighlightLanguage::Marker, this)),
      m_baseFont(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    // A change in any of the three lists refreshes all styles, including lists that the current
    // mode does not use.
    for (HighlightAttributes *a : {m_c.data(), m_asm.data(), m_marker.data()})
        connect(a, &HighlightAttributes::changed, this, &AvrLexer::refreshStyles);
    refreshStyles();
}

const char *AvrLexer::language() const
{
    return m_mode == Mode::Assembler ? "AVR Assembler" : "AVR C";
}

bool AvrLexer::IsCommentOrLiteral(int style)
{
    switch (style) {
    case CStyleBase + AvrCAttr::Comment:
    case CStyleBase + AvrCAttr::Directive:
    case CStyleBase + AvrCAttr::Invalid:
    case CStyleBase + AvrCAttr::Number:
    case CStyleBase + AvrCAttr::Hex:
    case CStyleBase + AvrCAttr::Octal:
    case CStyleBase + AvrCAttr::Float:
    case CStyleBase + AvrCAttr::Binary:
    case CStyleBase + AvrCAttr::String:
    case CStyleBase + AvrCAttr::Char:
    case AsmStyleBase + AsmAttr::Comment:
    case AsmStyleBase + AsmAttr::Number:
    case AsmStyleBase + AsmAttr::Hex:
    case AsmStyleBase + AsmAttr::Binary:
    case AsmStyleBase + AsmAttr::Octal:
    case AsmStyleBase + AsmAttr::Float:
    case AsmStyleBase + AsmAttr::String:
        return true;
    default:
        return false;
    }
}

// Each mode accepts only its own number ranges, and the base is subtracted to get the index into
// the list. The result is null for a number outside them, such as -1, and also once a shared list
// has been destroyed, because the QPointer members then read as null. Callers must test for it.
const HighlightAttribute *AvrLexer::attributeOf(int style) const
{
    const bool c = m_mode != Mode::Assembler;
    const bool assembler = m_mode != Mode::C;
    if (c && style >= CStyleBase && style < CStyleBase + AvrCAttr::Count && m_c)
        return &m_c->at(style - CStyleBase);
    if (assembler && style >= AsmStyleBase && style < AsmStyleBase + AsmAttr::Count && m_asm)
        return &m_asm->at(style - AsmStyleBase);
    if (m_mode == Mode::CWithAssembler && style == MarkerStyle && m_marker)
        return &m_marker->at(0);
    return nullptr;
}

QString AvrLexer::description(int style) const
{
    const HighlightAttribute *a = attributeOf(style);
    return a ? a->name : QString();
}

// The white-space attribute's background is the editor's background; an attribute without a
// colour of its own shows it.
QColor AvrLexer::paper(int style) const
{
    // In the mixed mode the C list supplies the common background, so assembler and marker text
    // without a background of its own blends with the C text.
    const HighlightAttributes *own = m_mode == Mode::Assembler ? m_asm.data() : m_c.data();
    const int space = m_mode == Mode::Assembler ? int(AsmAttr::Space) : int(AvrCAttr::Space);
    QColor background = Qt::white;
    if (own && own->at(space).background)
        background = ColorFromValue(*own->at(space).background);
    const HighlightAttribute *a = attributeOf(style);
    return a && a->background ? ColorFromValue(*a->background) : background;
}

QColor AvrLexer::color(int style) const
{
    const HighlightAttribute *a = attributeOf(style);
    return a && a->foreground ? ColorFromValue(*a->foreground) : QColor(Qt::black);
}

QFont AvrLexer::font(int style) const
{
    QFont f = m_baseFont;
    if (const HighlightAttribute *a = attributeOf(style)) {
        f.setBold(a->bold);
        f.setItalic(a->italic);
        f.setUnderline(a->underline);
        f.setStrikeOut(a->strikeOut);
    }
    return f;
}

const char *AvrLexer::wordCharacters() const
{
    // Scintilla classes non-ASCII characters of UTF-8 text by their Unicode category, which
    // makes the Latin-1 letters word characters and the multiplication and division signs not.
    return "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
}

void AvrLexer::setBaseFont(const QFont &font)
{
    m_baseFont = font;
    refreshStyles();
}

// Sets the defaults first, then announces each style through the QsciLexer signals, by which an
// attached editor picks up the new looks. Style -1 belongs to no attribute, so paper(-1) yields
// the plain background.
void AvrLexer::refreshStyles()
{
    setDefaultFont(m_baseFont);
    setDefaultPaper(paper(-1));
    setDefaultColor(Qt::black);
    for (int style = 0; style <= MarkerStyle; ++style) {
        if (!attributeOf(style))
            continue;
        emit colorChanged(color(style), style);
        emit paperChanged(paper(style), style);
        emit fontChanged(font(style), style);
    }
}

void AvrLexer::setEditor(QsciScintilla *editor)
{
    // This must come before the base call, after which editor() no longer returns the old control.
    // Otherwise edits in the old control would still move this lexer's positions.
    if (QsciScintilla *old = this->editor())
        disconnect(old, nullptr, this, nullptr);
    QsciLexerCustom::setEditor(editor);
    // Nothing in the new control was styled by this lexer, so no old style may be kept.
    m_validEnd = 0;
    m_pendingEdits = 0;
    if (editor) {
        // The edit tracking needs to see each edit before it happens as well as after.
        const auto mask = editor->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
        // The bits are added to the current mask, so events the control already reports keep
        // coming.
        editor->SendScintilla(
            QsciScintillaBase::SCI_SETMODEVENTMASK,
            mask | QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT |
                QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE);
        connect(editor, &QsciScintillaBase::SCN_MODIFIED, this, &AvrLexer::modified);
    }
}

// Scintilla reports an edit twice. The first report saves the state of the last line touched while
// it can still be read; the second finds that line's new number and shifts m_validEnd. Positions
// and lengths are in bytes.
void AvrLexer::modified(int position, int type, const char *, int length, int, int, int, int, int,
                        int)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    const auto send = [ed](unsigned msg, unsigned long w = 0, long l = 0) {
        return int(ed->SendScintilla(msg, w, l));
    };
    if (type & (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE)) {
        // The line on which the edit ends, as it stands before the edit: after the edit its end
        // is the end of the last edited line.
        const bool deleting = type & QsciScintillaBase::SC_MOD_BEFOREDELETE;
        const int oldLine =
            send(QsciScintillaBase::SCI_LINEFROMPOSITION, position + (deleting ? length : 0));
        const int lineCount = send(QsciScintillaBase::SCI_GETLINECOUNT);
        const int oldLineEnd = oldLine + 1 < lineCount
                                   ? send(QsciScintillaBase::SCI_POSITIONFROMLINE, oldLine + 1)
                                   : send(QsciScintillaBase::SCI_GETLENGTH);
        // Counted once per edit, in the first report only. With two or more edits pending, the
        // saved line and state describe just the latest, so styleText does not skip.
        ++m_pendingEdits;
        m_resumeLine = -1; // set when the edit is done
        m_resumeState = send(QsciScintillaBase::SCI_GETLINESTATE, oldLine);
        // The saved state counts only when the whole line, its line end included, lies in the
        // validly styled part.
        m_resumeValid = oldLineEnd <= m_validEnd;
        return;
    }
    if (type & QsciScintillaBase::SC_MOD_INSERTTEXT) {
        m_resumeLine = send(QsciScintillaBase::SCI_LINEFROMPOSITION, position + length);
        // With valid styles up to 100, inserting 3 bytes at 40 gives 103, while inserting at 100
        // leaves it at 100.
        if (m_validEnd > position)
            m_validEnd += length;
    } else if (type & QsciScintillaBase::SC_MOD_DELETETEXT) {
        m_resumeLine = send(QsciScintillaBase::SCI_LINEFROMPOSITION, position);
        // With valid styles up to 100, deleting 10 bytes at 40 gives 90. Deleting 10 at 95 cuts
        // across the border and gives 95, and a deletion starting at 100 or later changes nothing.
        if (m_validEnd >= position + length)
            m_validEnd -= length;
        else if (m_validEnd > position)
            m_validEnd = position;
    }
}

int AvrLexer::scanLine(const char *text, int length, int state, char *styles)
{
    ++m_linesScanned;
    const auto fill = [styles](int start, int count, int style) {
        std::memset(styles + start, style, size_t(count));
    };
    switch (m_mode) {
    case Mode::C:
        for (m_cScanner.startLine(text, length, state); !m_cScanner.atEnd(); m_cScanner.next())
            fill(m_cScanner.tokenStart(), m_cScanner.tokenLength(),
                 CStyleBase + m_cScanner.attribute());
        return m_cScanner.rangeState();
    case Mode::Assembler:
        for (m_asmScanner.startLine(text, length, state); !m_asmScanner.atEnd();
             m_asmScanner.next())
            fill(m_asmScanner.tokenStart(), m_asmScanner.tokenLength(),
                 AsmStyleBase + m_asmScanner.attribute());
        return m_asmScanner.rangeState();
    case Mode::CWithAssembler:
        return m_scheme.scanLine(text, length, state, [&fill](const AsmInCScheme::Token &t) {
            fill(t.start, t.length,
                 t.part == AsmInCScheme::CPart     ? CStyleBase + t.attribute
                 : t.part == AsmInCScheme::AsmPart ? AsmStyleBase + t.attribute
                                                   : MarkerStyle);
        });
    }
    return state;
}

// The styles of a range are collected and handed to Scintilla in a few large messages: each
// styling message is a modification that the control answers with a repaint request, which per
// token cost far more than the scan. Lines are found in the text itself for the same reason.
void AvrLexer::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    const auto send = [ed](unsigned msg, unsigned long w = 0, long l = 0) {
        return ed->SendScintilla(msg, w, l);
    };
    const int docLength = int(send(QsciScintillaBase::SCI_GETLENGTH));
    const int lineCount = int(send(QsciScintillaBase::SCI_GETLINECOUNT));
    end = qMin(end, docLength);
    int line = int(send(QsciScintillaBase::SCI_LINEFROMPOSITION, start));
    const int lastLine = int(send(QsciScintillaBase::SCI_LINEFROMPOSITION, qMax(start, end - 1)));
    // Line ends take the default style: the white-space background, and a dark foreground, so
    // that they show when line ends are made visible (the white-space foreground is white).
    const char eolStyle = char(QsciScintillaBase::STYLE_DEFAULT);
    const auto lineStart = [&](int l) {
        return l < lineCount ? int(send(QsciScintillaBase::SCI_POSITIONFROMLINE, l)) : docLength;
    };
    int state = line > 0 ? int(send(QsciScintillaBase::SCI_GETLINESTATE, line - 1)) : 0;
    int pos = lineStart(line);
    // The text of every line that may be styled; the pointer stays good until the next change of
    // the text, and styling does not change it.
    const int textFrom = pos;
    const int textTo = lineStart(lastLine + 1);
    const char *text =
        textTo > textFrom
            ? reinterpret_cast<const char *>(
                  send(QsciScintillaBase::SCI_GETRANGEPOINTER, textFrom, textTo - textFrom))
            : "";
    const char *const textEnd = text + (textTo - textFrom);
    // The styles of the lines from stylesFrom to pos, not handed over yet. A buffer that stays in
    // the cache serves a range of any size; a longer line makes it grow.
    constexpr size_t ChunkSize = 64 * 1024;
    std::vector<char> styles(qMin(size_t(textTo - textFrom), ChunkSize));
    int stylesFrom = pos;
    const auto handOver = [&] {
        if (pos > stylesFrom)
            send(QsciScintillaBase::SCI_SETSTYLINGEX, pos - stylesFrom, long(styles.data()));
        stylesFrom = pos;
    };
    startStyling(pos);
    bool skipAllowed = m_pendingEdits == 1 && m_resumeValid;
    for (; line < lineCount; ++line) {
        // Scintilla's line ends: LF, CR LF or a lone CR.
        const char *lineText = text + (pos - textFrom);
        const char *lineEnd = lineText;
        while (lineEnd < textEnd && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;
        const int length = int(lineEnd - lineText);
        int eolLength = 0;
        if (lineEnd < textEnd)
            eolLength = *lineEnd == '\r' && lineEnd + 1 < textEnd && lineEnd[1] == '\n' ? 2 : 1;
        const int next = pos + length + eolLength;
        if (size_t(next - stylesFrom) > styles.size()) {
            handOver();
            if (size_t(next - pos) > styles.size())
                styles.resize(size_t(next - pos));
        }
        char *lineStyles = styles.data() + (pos - stylesFrom);
        state = scanLine(lineText, length, state, lineStyles);
        std::memset(lineStyles + length, eolStyle, size_t(eolLength));
        // Scintilla compares, and reports a line state only when it changes.
        send(QsciScintillaBase::SCI_SETLINESTATE, line, state);
        pos = next;
        if (skipAllowed && line == m_resumeLine) {
            skipAllowed = false;
            const int resumeLine = int(send(QsciScintillaBase::SCI_LINEFROMPOSITION, m_validEnd));
            const bool atLineStart = m_validEnd == docLength || lineStart(resumeLine) == m_validEnd;
            if (state == m_resumeState && m_validEnd > next && atLineStart) {
                // The lines after the edit begin in the state they were styled in: their styles
                // stand up to where the valid styles end.
                handOver();
                pos = stylesFrom = m_validEnd;
                startStyling(pos);
                if (pos >= end || pos == docLength)
                    break;
                line = resumeLine - 1;
                state = int(send(QsciScintillaBase::SCI_GETLINESTATE, line));
                continue;
            }
        }
        if (line >= lastLine)
            break;
    }
    handOver();
    m_pendingEdits = 0;
    m_validEnd = pos;
}

} // namespace Quilor
