#include "editor/ui/editcontrol.h"

#include "editor/ui/avrlexer.h"
#include "editor/ui/caretoverlay.h"
#include "editor/ui/characterindex.h"
#include "editor/ui/columnselection.h"
#include "editor/ui/editbehaviour.h"
#include "shell/ui/pictureicons.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <limits>

namespace Quilor {

namespace {

// Marker and indicator numbers. Markers 0 to 9 are kept for the ten bookmarks.
constexpr int kLineColorMarker = 24;
constexpr int kLineTextIndicator = 8;
constexpr int kBracketFillIndicator = 12;
constexpr int kBracketFrameIndicator = 13;
// Bookmark pictures fill the 14-pixel symbol margin but for a pixel at each side.
constexpr int kBookmarkPicture = 12;

} // namespace

EditControl::EditControl(QWidget *parent)
    : QWidget(parent), m_sci(new QsciScintilla(this)), m_behaviour(new EditBehaviour(m_sci)),
      m_caret(new CaretOverlay(m_sci)), m_columnSelection(new ColumnSelection(m_sci))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sci);
    setFocusProxy(m_sci);

    m_sci->setUtf8(true);
    m_sci->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_sci->setLineWidth(1);

    // The bookmark margin first, then the line numbers.
    m_sci->setMarginType(kSymbolMargin, QsciScintilla::SymbolMargin);
    m_sci->setMarginWidth(kSymbolMargin, 14);
    m_sci->setMarginType(kLineNumberMargin, QsciScintilla::NumberMargin);
    m_sci->setMarginLineNumbers(kLineNumberMargin, true);

    // Visible blanks and tabs show on any background, whatever the colour of their token.
    m_sci->setWhitespaceForegroundColor(QColor(128, 128, 128));
    m_sci->markerDefine(QsciScintilla::Background, kLineColorMarker);
    m_sci->indicatorDefine(QsciScintilla::TextColorIndicator, kLineTextIndicator);

    m_bookmarkHandles.fill(-1);
    m_bookmarkColumns.fill(1);
    for (int n = 0; n < BookmarkCount; ++n)
        m_sci->markerDefine(BookmarkIcon(n).pixmap(kBookmarkPicture).toImage(), n);
    // The symbol margin shows the bookmarks and nothing else; the numbers show no symbols.
    m_sci->setMarginMarkerMask(kSymbolMargin, (1 << BookmarkCount) - 1);
    m_sci->setMarginMarkerMask(kLineNumberMargin, 0);
    setUpDebugMargin();

    // A blue frame around a light lavender fill, both opaque and under the text, so that they
    // look the same on any background. The box's frame takes the fill's colour: two boxes.
    for (int indicator : {kBracketFillIndicator, kBracketFrameIndicator}) {
        m_sci->indicatorDefine(QsciScintilla::StraightBoxIndicator, indicator);
        m_sci->setIndicatorDrawUnder(true, indicator);
    }
    m_sci->setIndicatorForegroundColor(QColor(221, 221, 255, 255), kBracketFillIndicator);
    m_sci->setIndicatorOutlineColor(QColor(0, 0, 0, 0), kBracketFillIndicator);
    m_sci->setIndicatorForegroundColor(QColor(0, 0, 255, 0), kBracketFrameIndicator);
    m_sci->setIndicatorOutlineColor(QColor(0, 0, 255, 255), kBracketFrameIndicator);

    // After the behaviour's filter, so that this one sees every key first.
    m_sci->installEventFilter(this);
    connect(m_behaviour, &EditBehaviour::filesDropped, this, &EditControl::filesDropped);
    connect(this, &EditControl::statusChanged, m_caret, &CaretOverlay::refresh);
    m_sci->viewport()->installEventFilter(this);
    m_sci->viewport()->setMouseTracking(true);
    connect(m_sci, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (m_bracketStyle && (updated & (QsciScintillaBase::SC_UPDATE_CONTENT |
                                          QsciScintillaBase::SC_UPDATE_SELECTION)))
            markBrackets();
    });
    connect(m_sci, &QsciScintilla::textChanged, this, &EditControl::textChanged);
    connect(m_sci, &QsciScintilla::modificationChanged, this,
            [this] { emit modifiedChanged(Modified()); });
    connect(m_sci, &QsciScintilla::linesChanged, this, &EditControl::sizeLineNumbers);
    connect(m_sci, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated &
            (QsciScintillaBase::SC_UPDATE_CONTENT | QsciScintillaBase::SC_UPDATE_SELECTION))
            emit statusChanged();
    });
    ApplyOptions(EditorOptions{});
}

EditControl::~EditControl()
{
    // The control sends events while it is taken down (focus, hiding); the helpers must not
    // ask it anything by then.
    m_sci->removeEventFilter(this);
    m_sci->viewport()->removeEventFilter(this);
    // Deleted by hand while m_sci is still whole; m_sci is a child widget and goes later, in the
    // base class destructor.
    delete m_columnSelection;
    delete m_caret;
    delete m_behaviour;
}

int EditControl::LineCount() const
{
    return m_sci->lines();
}

int EditControl::TextLineCount() const
{
    const int lines = m_sci->lines();
    return lines > 1 && m_sci->lineLength(lines - 1) == 0 ? lines - 1 : lines;
}

// QsciScintilla's text calls stop at the first NUL byte; these read and write the bytes whole.
QString EditControl::textRange(int start, int end) const
{
    if (end <= start)
        return {};
    // The pointer leads into Scintilla's own buffer and holds only until the next change or call
    // that moves it, so the bytes are decoded at once.
    const auto *bytes = reinterpret_cast<const char *>(
        m_sci->SendScintilla(QsciScintilla::SCI_GETRANGEPOINTER, start, end - start));
    return QString::fromUtf8(bytes, end - start);
}

void EditControl::replaceAllText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const bool wasReadOnly = m_sci->isReadOnly();
    m_sci->setReadOnly(false);
    m_sci->SendScintilla(QsciScintilla::SCI_CLEARALL);
    m_sci->SendScintilla(QsciScintilla::SCI_APPENDTEXT, bytes.size(), bytes.constData());
    m_sci->setReadOnly(wasReadOnly);
    m_sci->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    // The control's first count of characters deep in a large text (for the input method and a
    // screen reader, at the first caret move there) makes its line index, a quarter of a first
    // jump to the end of a large file; made once the new text has been shown, it is ready before
    // the user moves.
    connect(
        m_sci, &QsciScintillaBase::SCN_PAINTED, this,
        [this] { QTimer::singleShot(0, m_sci, [sci = m_sci] { MakeCharacterIndex(sci); }); },
        Qt::SingleShotConnection);
}

QString EditControl::Line(int line) const
{
    // A line outside the text gives an empty string, the same answer as for an empty line. The
    // text comes without its line break, because SCI_GETLINEENDPOSITION stops before it.
    if (line < 1 || line > m_sci->lines())
        return {};
    return textRange(int(m_sci->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1)),
                     int(m_sci->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line - 1)));
}

QString EditControl::Text() const
{
    return textRange(0, m_sci->length());
}

QByteArray EditControl::Utf8Text() const
{
    const long length = m_sci->length();
    const auto *text = reinterpret_cast<const char *>(
        m_sci->SendScintilla(QsciScintilla::SCI_GETRANGEPOINTER, 0, length));
    return QByteArray(text, length);
}

qint64 EditControl::Utf8Length() const
{
    return m_sci->length();
}

void EditControl::SetText(const QString &text)
{
    replaceAllText(text);
}

void EditControl::ClearAll()
{
    m_sci->clear();
}

bool EditControl::LoadFromFile(const QString &path, QString *error, LoadKind kind)
{
    std::optional<DecodedText> decoded = ReadTextFile(path, error);
    if (!decoded)
        return false;
    SetFormat(decoded->format);
    if (kind == LoadKind::Fresh) {
        replaceAllText(decoded->text);
    } else {
        const QByteArray bytes = decoded->text.toUtf8();
        const bool wasReadOnly = m_sci->isReadOnly();
        m_sci->setReadOnly(false);
        m_sci->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
        m_sci->SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, 0UL, long(m_sci->length()));
        m_sci->SendScintilla(QsciScintilla::SCI_REPLACETARGET, bytes.size(), bytes.constData());
        m_sci->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
        m_sci->setReadOnly(wasReadOnly);
    }
    m_fileIndent = DetectIndentStyle(decoded->text);
    applyIndentation();
    SetModified(false);
    return true;
}

void EditControl::SetFormat(const TextFormat &format)
{
    m_format = format;
    m_sci->setEolMode(m_format.crlf ? QsciScintilla::EolWindows : QsciScintilla::EolUnix);
}

bool EditControl::SaveToFile(const QString &path, QString *error)
{
    // Runs before Text() is taken, so its changes reach the file as well as the control. Nothing
    // here clears the modified flag; that is left to the caller.
    if (m_options.has(EditorOption::TrimTrailingSpaces))
        trimTrailingSpaces();
    return WriteTextFile(path, Text(), m_format, error);
}

// Columns count characters, not bytes, and out-of-range lines and columns are clamped. Take a line
// "aéb" starting at byte 10: column 3 lies two characters in, one of 1 byte and one of 2, so the
// result is 13.
int EditControl::bytePosition(TextPosition position) const
{
    const int line = std::clamp(position.line, 1, m_sci->lines()) - 1;
    const long start = m_sci->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
    const long end = m_sci->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line);
    const long pos = m_sci->SendScintilla(QsciScintilla::SCI_POSITIONRELATIVE, start,
                                          std::max(0, position.column - 1));
    // Past the end of the line (or of the text) the caret stops at the line end.
    if (pos == 0 && position.column > 1)
        return int(end);
    return int(std::min(pos, end));
}

// The inverse of bytePosition: with the line "aéb" at byte 10, byte 13 has two characters before
// it and gives column 3. The result lists the column first, then the line.
TextPosition EditControl::positionOfByte(int bytePos) const
{
    const long line = m_sci->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, bytePos);
    const long start = m_sci->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
    const long column = m_sci->SendScintilla(QsciScintilla::SCI_COUNTCHARACTERS, start, bytePos);
    return {int(column) + 1, int(line) + 1};
}

TextPosition EditControl::CaretXY() const
{
    return positionOfByte(int(m_sci->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS)));
}

void EditControl::SetCaretXY(TextPosition position)
{
    m_sci->SendScintilla(QsciScintilla::SCI_GOTOPOS, bytePosition(position));
    // Up and Down keep the column they were told, not the one before the jump.
    m_sci->SendScintilla(QsciScintilla::SCI_CHOOSECARETX);
}

int EditControl::TopLine() const
{
    return m_sci->firstVisibleLine() + 1;
}

void EditControl::SetTopLine(int line)
{
    m_sci->setFirstVisibleLine(std::max(0, line - 1));
}

void EditControl::GotoLineAndCenter(int line)
{
    SetCaretXY({1, line});
    m_sci->SendScintilla(QsciScintilla::SCI_VERTICALCENTRECARET);
}

int EditControl::PositionToOffset(TextPosition position) const
{
    const int line = std::clamp(position.line, 1, m_sci->lines());
    int offset = 0;
    for (int l = 0; l < line - 1; ++l) {
        const long start = m_sci->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, l);
        const long end = m_sci->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, l);
        offset += int(m_sci->SendScintilla(QsciScintilla::SCI_COUNTCHARACTERS, start, end)) + 2;
    }
    // Going to the byte position and back clamps the column to the line's end.
    return offset + positionOfByte(bytePosition({position.column, line})).column - 1;
}

TextPosition EditControl::OffsetToPosition(int offset) const
{
    const int lines = m_sci->lines();
    for (int l = 0; l < lines; ++l) {
        const long start = m_sci->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, l);
        const long end = m_sci->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, l);
        const int length =
            int(m_sci->SendScintilla(QsciScintilla::SCI_COUNTCHARACTERS, start, end));
        // The last line takes whatever is left, and an offset past the end of the text stops at
        // that line's end.
        if (offset <= length || l == lines - 1)
            return {std::min(offset, length) + 1, l + 1};
        offset -= length + 2;
        if (offset < 0) // inside a line break: the end of that line
            return {length + 1, l + 1};
    }
    return {1, 1};
}

QPoint EditControl::PositionToPixel(TextPosition position) const
{
    const int pos = bytePosition(position);
    const QPoint inViewport(
        int(m_sci->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, pos)),
        int(m_sci->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos)));
    // Scintilla answers in viewport coordinates; the mapping adds what lies between the control's
    // corner and its viewport, such as the frame. PositionAtPixel maps the other way.
    return m_sci->viewport()->mapTo(m_sci, inViewport);
}

int EditControl::LineHeight() const
{
    return int(m_sci->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0));
}

std::optional<TextPosition> EditControl::PositionAtPixel(QPoint pixel) const
{
    const QPoint at = m_sci->viewport()->mapFrom(m_sci, pixel);
    // The CLOSE variant gives -1 for a point away from any character, where the plain one would
    // pick the nearest.
    const long pos =
        m_sci->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINTCLOSE, at.x(), long(at.y()));
    if (pos < 0)
        return std::nullopt;
    return positionOfByte(int(pos));
}

int EditControl::GutterWidth() const
{
    int width = 0;
    for (int margin : {kSymbolMargin, kLineNumberMargin})
        width += m_sci->marginWidth(margin);
    return width;
}

QString EditControl::WordAt(TextPosition position) const
{
    // The 1 passed to both calls limits the search to word characters. Where no word touches the
    // position, start and end are equal and textRange returns an empty string.
    const int pos = bytePosition(position);
    return textRange(int(m_sci->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, pos, 1L)),
                     int(m_sci->SendScintilla(QsciScintilla::SCI_WORDENDPOSITION, pos, 1L)));
}

TextPosition EditControl::WordStart(TextPosition position) const
{
    return positionOfByte(int(
        m_sci->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, bytePosition(position), 1L)));
}

TextPosition EditControl::MatchingBracket(TextPosition position) const
{
    const int pos = bytePosition(position);
    if (pos >= m_sci->length())
        return {0, 0};
    // Brackets match only within one style, and text typed a moment ago may not be styled yet.
    styleTo(m_sci->length());
    const long partner = m_sci->SendScintilla(QsciScintilla::SCI_BRACEMATCH, pos, 0L);
    if (partner < 0)
        return {0, 0};
    return positionOfByte(int(partner));
}

bool EditControl::InCommentOrLiteral(TextPosition position) const
{
    if (!qobject_cast<AvrLexer *>(m_sci->lexer()))
        return false;
    const long pos = bytePosition(position);
    if (pos >= m_sci->length())
        return false;
    return AvrLexer::IsCommentOrLiteral(styleAt(pos));
}

void EditControl::styleTo(long bytePos) const
{
    // From where the styling stopped: asking from 0 would have the highlighter style the whole
    // text again, and each request repaints the view.
    const long styled = m_sci->SendScintilla(QsciScintilla::SCI_GETENDSTYLED);
    if (styled < bytePos)
        m_sci->SendScintilla(QsciScintilla::SCI_COLOURISE, styled, bytePos);
}

int EditControl::styleAt(long bytePos) const
{
    // Text typed a moment ago may not be styled yet.
    styleTo(bytePos + 1);
    return int(m_sci->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, bytePos));
}

int EditControl::LineState(int line) const
{
    if (line < 1 || line > m_sci->lines())
        return 0;
    // The highlighter keeps the states of the lines it has styled; style up to the line first.
    styleTo(m_sci->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line - 1));
    return int(m_sci->SendScintilla(QsciScintilla::SCI_GETLINESTATE, line - 1));
}

bool EditControl::HasSelection() const
{
    return m_sci->hasSelectedText();
}

QString EditControl::SelText() const
{
    return m_sci->selectedText();
}

void EditControl::SelectAll()
{
    m_sci->selectAll(true);
}

void EditControl::Undo()
{
    m_sci->undo();
}

void EditControl::Redo()
{
    m_sci->redo();
}

bool EditControl::CanUndo() const
{
    return m_sci->isUndoAvailable();
}

bool EditControl::CanRedo() const
{
    return m_sci->isRedoAvailable();
}

void EditControl::Cut()
{
    m_sci->cut();
}

void EditControl::Copy()
{
    m_sci->copy();
}

void EditControl::Paste()
{
    m_sci->paste();
}

// Works on Scintilla's target range, so the selection is not needed for the edit. Both ends are
// turned into byte positions before the text changes. The caret lands behind the new text, by its
// size in bytes: a single "é" moves it by 2.
void EditControl::ReplaceRange(TextPosition from, TextPosition to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const int start = bytePosition(from);
    m_sci->SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, start, long(bytePosition(to)));
    m_sci->SendScintilla(QsciScintilla::SCI_REPLACETARGET, bytes.size(), bytes.constData());
    m_sci->SendScintilla(QsciScintilla::SCI_GOTOPOS, long(start + bytes.size()));
    m_sci->SendScintilla(QsciScintilla::SCI_CHOOSECARETX);
}

bool EditControl::Modified() const
{
    // A flag raised by SetModified(true) outlives an Undo back to the save point;
    // SetModified(false) takes it down.
    return m_modifiedSet || m_sci->isModified();
}

void EditControl::SetModified(bool modified)
{
    // Scintilla can only clear its flag (by moving its save point); a set flag is kept here.
    m_modifiedSet = modified;
    m_sci->setModified(modified);
}

bool EditControl::ReadOnly() const
{
    return m_sci->isReadOnly();
}

void EditControl::SetReadOnly(bool readOnly)
{
    m_sci->setReadOnly(readOnly);
}

bool EditControl::InsertMode() const
{
    return !m_sci->SendScintilla(QsciScintilla::SCI_GETOVERTYPE);
}

void EditControl::SetActiveLineColor(std::optional<QColor> color)
{
    // The colour is remembered even while a special line keeps the highlight off, so
    // updateCaretLine can bring it back later.
    m_activeLineColor = color;
    if (color)
        m_sci->setCaretLineBackgroundColor(*color);
    updateCaretLine();
}

void EditControl::updateCaretLine()
{
    // The caret-line colour would hide a special line's colour, and the caret sits on that line.
    m_sci->setCaretLineVisible(m_activeLineColor.has_value() && m_coloredLine == 0 &&
                               m_executionHandle < 0);
}

void EditControl::SetGutterLeftOffset(int pixels)
{
    m_sci->setMarginWidth(kSymbolMargin, pixels);
}

void EditControl::SetLineNumbersVisible(bool visible)
{
    m_options.gutter.showLineNumbers = visible;
    sizeLineNumbers();
}

// Takes ownership of `lexer`; null leaves plain text.
void EditControl::SetHighlighter(QsciLexer *lexer)
{
    QsciLexer *old = m_sci->lexer();
    // Setting the same highlighter again must stop here, or the delete below would destroy the one
    // in use.
    if (old == lexer)
        return;
    if (lexer)
        lexer->setParent(this);
    m_sci->setLexer(lexer);
    // Deleted only after the control has let go of it.
    delete old;
    // A highlighter brings its own styles, the gutter's among them.
    applyFontToHighlighter();
    setUpGutter();
}

QsciLexer *EditControl::Highlighter() const
{
    return m_sci->lexer();
}

void EditControl::SetLineColorsQuery(LineColorsQuery query)
{
    // Storing the query repaints nothing; RepaintLine has to be called for the lines it concerns.
    m_lineColorsQuery = std::move(query);
}

// Asks the query again about one line and brings its colours up to date. If the line had colours
// they are removed first, so a query that now answers nothing leaves it plain. The caret line
// comes last, since its visibility depends on the m_coloredLine settled here.
void EditControl::RepaintLine(int line)
{
    if (line < 1)
        return;
    if (m_coloredLine == line) {
        // Edits may have moved the marker off the line it was put on.
        m_sci->markerDeleteAll(kLineColorMarker);
        m_sci->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, kLineTextIndicator);
        m_sci->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0, m_sci->length());
        m_coloredLine = 0;
    }
    applyLineColors(line);
    updateCaretLine();
}

std::optional<LineColors> EditControl::SpecialLineColors(int line) const
{
    if (!m_lineColorsQuery)
        return std::nullopt;
    return m_lineColorsQuery(line);
}

void EditControl::applyLineColors(int line)
{
    if (!m_lineColorsQuery || line > m_sci->lines())
        return;
    const std::optional<LineColors> colors = m_lineColorsQuery(line);
    if (!colors)
        return;
    if (m_coloredLine != 0)
        RepaintLine(m_coloredLine);
    m_sci->setMarkerBackgroundColor(colors->background, kLineColorMarker);
    m_sci->markerAdd(line - 1, kLineColorMarker);
    m_sci->setIndicatorForegroundColor(colors->foreground, kLineTextIndicator);
    const long start = m_sci->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1);
    const long end = m_sci->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line - 1);
    // The fill works on the current indicator and takes a length, not an end. An empty line has
    // length 0 and shows just the marker's background.
    m_sci->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, kLineTextIndicator);
    m_sci->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, start, end - start);
    m_coloredLine = line;
}

// Text() holds the document's bytes decoded as UTF-8, so a code-unit count maps onto its bytes.
int EditControl::bytePositionOfIndex(qsizetype index) const
{
    if (index <= 0)
        return 0;
    // Indices count UTF-16 code units as QString does, unlike columns, which count characters. In
    // "é😀x" index 3 lies behind one unit and a surrogate pair, 2 + 4 bytes, so the position is 6.
    const long units = long(std::min<qsizetype>(index, std::numeric_limits<int>::max()));
    const long pos = m_sci->SendScintilla(QsciScintilla::SCI_POSITIONRELATIVECODEUNITS, 0, units);
    // Past the end Scintilla answers 0: the end is meant.
    return pos == 0 ? m_sci->length() : int(pos);
}

std::pair<qsizetype, qsizetype> EditControl::SelectionIndices() const
{
    const auto index = [this](long bytePos) {
        return qsizetype(m_sci->SendScintilla(QsciScintilla::SCI_COUNTCODEUNITS, 0, bytePos));
    };
    // Anchor first, caret second: a selection made backwards has the larger index in front.
    return {index(m_sci->SendScintilla(QsciScintilla::SCI_GETANCHOR)),
            index(m_sci->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS))};
}

void EditControl::SetSelectionIndices(qsizetype anchor, qsizetype caret)
{
    const int caretPos = bytePositionOfIndex(caret);
    const long caretLine = m_sci->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, caretPos);
    const long shownLine = m_sci->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE, caretLine);
    const long first = m_sci->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = m_sci->SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
    const bool offScreen = shownLine < first || shownLine >= first + onScreen;
    m_sci->SendScintilla(QsciScintilla::SCI_SETSEL, bytePositionOfIndex(anchor), caretPos);
    m_sci->SendScintilla(QsciScintilla::SCI_CHOOSECARETX);
    if (offScreen)
        m_sci->SendScintilla(QsciScintilla::SCI_VERTICALCENTRECARET);
}

// Unlike ReplaceRange this does not place the caret; Scintilla carries it along with the text. The
// undo action makes the exchange a single step for Undo.
void EditControl::ReplaceIndexRange(qsizetype start, qsizetype end, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    m_sci->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
    m_sci->SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, bytePositionOfIndex(start),
                         bytePositionOfIndex(end));
    m_sci->SendScintilla(QsciScintilla::SCI_REPLACETARGET, bytes.size(), bytes.constData());
    m_sci->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
}

void EditControl::TakeFocus()
{
    m_sci->setFocus(Qt::OtherFocusReason);
}

// Takes the combination off whichever commands hold it, as main or alternate key. After that
// isWindowKey and isUntypedAltKey find it unbound and treat it as the window's.
void EditControl::ReleaseKey(int keyCombination)
{
    for (QsciCommand *command : m_sci->standardCommands()->commands()) {
        if (command->key() == keyCombination)
            command->setKey(0);
        if (command->alternateKey() == keyCombination)
            command->setAlternateKey(0);
    }
}

// True for a function key, or a combination with Ctrl, Alt or Meta, that no command of the control
// holds. Shift alone does not qualify, as it is part of typing.
bool EditControl::isWindowKey(const QKeyEvent &key) const
{
    // The keypad flag is no part of a binding and would make the lookup below miss.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool functionKey = key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F35;
    if (!functionKey && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const int combination = QKeyCombination(modifiers, Qt::Key(key.key())).toCombined();
    return !m_sci->standardCommands()->boundTo(combination);
}

bool EditControl::isUntypedAltKey(const QKeyEvent &key) const
{
    // Alt with a letter or a digit belongs to the window (a menu's mnemonic) or to nothing; the
    // control would type the character. Alt+Ctrl stays: some layouts type characters with it.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (!(modifiers & Qt::AltModifier) || (modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    // Keys that type nothing, such as the arrows, go on to the control even with Alt.
    if (key.text().isEmpty() || !key.text().front().isPrint())
        return false;
    const int combination = QKeyCombination(modifiers, Qt::Key(key.key())).toCombined();
    return !m_sci->standardCommands()->boundTo(combination);
}

QWidget *EditControl::TextArea() const
{
    return m_sci;
}

void EditControl::DeleteSelection()
{
    // With nothing selected SCI_CLEAR deletes the character after the caret.
    if (!m_sci->SendScintilla(QsciScintilla::SCI_GETSELECTIONEMPTY))
        m_sci->SendScintilla(QsciScintilla::SCI_CLEAR);
}

bool EditControl::ColumnMode() const
{
    return m_columnSelection->IsOn();
}

void EditControl::SetColumnMode(bool on)
{
    m_columnSelection->SetOn(on);
}

std::optional<TextPosition> EditControl::Bookmark(int number) const
{
    if (number < 0 || number >= BookmarkCount || m_bookmarkHandles[size_t(number)] < 0)
        return std::nullopt;
    // The marker's handle follows its line through edits, while the column stays as it was set. A
    // marker that no longer exists gives -1, and the bookmark counts as unset.
    const int line = m_sci->markerLine(m_bookmarkHandles[size_t(number)]);
    if (line < 0)
        return std::nullopt;
    return TextPosition{m_bookmarkColumns[size_t(number)], line + 1};
}

void EditControl::SetBookmark(int number, TextPosition position)
{
    if (number < 0 || number >= BookmarkCount)
        return;
    // The old marker goes first, so that a number does not stay on two lines.
    ClearBookmark(number);
    const int line = std::clamp(position.line, 1, m_sci->lines());
    m_bookmarkHandles[size_t(number)] = m_sci->markerAdd(line - 1, number);
    m_bookmarkColumns[size_t(number)] = std::max(1, position.column);
}

void EditControl::ClearBookmark(int number)
{
    if (number < 0 || number >= BookmarkCount || m_bookmarkHandles[size_t(number)] < 0)
        return;
    m_sci->markerDeleteHandle(m_bookmarkHandles[size_t(number)]);
    m_bookmarkHandles[size_t(number)] = -1;
}

BookmarkLines EditControl::BookmarkedLines() const
{
    BookmarkLines lines{};
    for (int n = 0; n < BookmarkCount; ++n) {
        if (const std::optional<TextPosition> mark = Bookmark(n))
            lines[size_t(n)] = mark->line;
    }
    return lines;
}

// `style` is the style number a bracket must have to be marked; without one, markBrackets just
// clears the marks.
void EditControl::SetBracketMarkStyle(std::optional<int> style)
{
    m_bracketStyle = style;
    markBrackets();
}

QList<TextPosition> EditControl::BracketMarks() const
{
    QList<TextPosition> marks;
    for (int pos : m_bracketMarks)
        marks << positionOfByte(pos);
    return marks;
}

void EditControl::markBrackets()
{
    // Edits move the marks with the text, so the whole text is cleared rather than the old spots.
    for (int indicator : {kBracketFillIndicator, kBracketFrameIndicator}) {
        m_sci->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, indicator);
        m_sci->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0, m_sci->length());
    }
    m_bracketMarks.clear();
    if (!m_bracketStyle)
        return;
    const long pos = m_sci->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    const char ch = char(m_sci->SendScintilla(QsciScintilla::SCI_GETCHARAT, pos));
    if (ch == 0 || !std::strchr("{}[]()", ch))
        return;
    // A bracket in a comment or a string is no bracket: its style says so.
    if (styleAt(pos) != *m_bracketStyle)
        return;
    m_bracketMarks << int(pos);
    const long partner = m_sci->SendScintilla(QsciScintilla::SCI_BRACEMATCH, pos, 0L);
    if (partner >= 0)
        m_bracketMarks << int(partner);
    std::sort(m_bracketMarks.begin(), m_bracketMarks.end());
    for (int indicator : {kBracketFillIndicator, kBracketFrameIndicator}) {
        m_sci->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, indicator);
        for (int mark : std::as_const(m_bracketMarks))
            m_sci->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, mark, 1);
    }
}

int EditControl::TextLeft() const
{
    return GutterWidth() + DebugMarginWidth() +
           int(m_sci->SendScintilla(QsciScintilla::SCI_GETMARGINLEFT));
}

int EditControl::lineAtY(int y) const
{
    const long visible = m_sci->firstVisibleLine() + y / std::max(1, LineHeight());
    const long line = m_sci->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE, visible);
    return line < m_sci->lines() ? int(line) + 1 : 0;
}

bool EditControl::filterMouse(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint position = mouse->position().toPoint();
        const Qt::MouseButton button = mouse->button();
        const QPointer<EditControl> alive(this);
        emit mousePressed(button, position, mouse->globalPosition().toPoint());
        if (!alive || button == Qt::RightButton)
            return true;
        if (button == Qt::LeftButton && position.x() < GutterWidth()) {
            if (const int line = lineAtY(position.y()))
                emit gutterClicked(line, position.x());
            return true;
        }
        if (button == Qt::LeftButton && position.x() < GutterWidth() + DebugMarginWidth()) {
            if (const int line = lineAtY(position.y()))
                emit debugMarginClicked(line);
            return true;
        }
        return false;
    }
    case QEvent::MouseMove:
        emit mouseMoved();
        return false;
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool EditControl::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride before it looks for a matching shortcut, so windowKeyComing goes
    // out ahead of the action the key sets off. The event is not consumed.
    if (watched == m_sci && event->type() == QEvent::ShortcutOverride &&
        isWindowKey(*static_cast<QKeyEvent *>(event)))
        emit windowKeyComing();
    if (watched == m_sci->viewport())
        return filterMouse(event);
    if (watched == m_sci && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        emit keyDown(key->key(), key->modifiers());
        if (isUntypedAltKey(*key)) {
            // Ignored and yet reported as handled: true keeps the control from typing the
            // character, and the ignored event travels on to the parent widgets.
            key->ignore();
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            // The mode flips inside Scintilla's own handling, after this filter.
            QMetaObject::invokeMethod(this, &EditControl::statusChanged, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Quilor
