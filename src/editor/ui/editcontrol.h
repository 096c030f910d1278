#pragma once

#include "editor/bookmarks.h"
#include "editor/indentstyle.h"
#include "editor/textfile.h"
#include "tools/editoroptions.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QKeyEvent;
class QsciScintilla;
class QsciLexer;

namespace Quilor {

class CaretOverlay;
class ColumnSelection;
class EditBehaviour;

// The font an editor option names: the system's fixed-width font for an empty name, that font's
// size for a size of 0.
QFont ResolveEditorFont(const EditorFont &font);

// A place in the text: column and line, both counted from 1.
struct TextPosition
{
    int column = 1;
    int line = 1;
    friend bool operator==(const TextPosition &, const TextPosition &) = default;
};

// The colours a line is painted in when it is special.
struct LineColors
{
    QColor foreground;
    QColor background;
};

// The text-editing control of an editor tab and of the build log. Everything else talks to the
// text through this class, in its terms: positions are (column, line) from 1, and an offset
// counts characters over the whole text with each line break counted as two.
class EditControl : public QWidget
{
    Q_OBJECT

public:
    explicit EditControl(QWidget *parent = nullptr);
    ~EditControl() override;

    // Takes every editor option: font, switches, colours, caret shapes, tab width, line spacing,
    // gutter and key bindings. A new control starts with the options' defaults. The key bindings
    // are set whole, so keys the window keeps must be released again afterwards.
    void ApplyOptions(const EditorOptions &options);
    const EditorOptions &Options() const { return m_options; }

    // Text
    int LineCount() const;
    // The lines as a file counts them: the empty line after a final line break is none (at least
    // one, though, for an empty text).
    int TextLineCount() const;
    QString Line(int line) const; // without its line end; "" past the end
    QString Text() const;
    // The text as the control holds it, in UTF-8: one copy, without the conversion Text() makes.
    QByteArray Utf8Text() const;
    qint64 Utf8Length() const;
    void SetText(const QString &text);
    void ClearAll();
    // Replaces the text with the file's; the file's encoding and line ends are kept for saving.
    // A fresh load starts a new undo history; a reload is one undo step, so that Undo brings the
    // text from before it back.
    enum class LoadKind
    {
        Fresh,
        Reload
    };
    bool LoadFromFile(const QString &path, QString *error = nullptr,
                      LoadKind kind = LoadKind::Fresh);
    // The indentation of the file last loaded, as its first indented lines show it; none for a
    // file without indented lines and for text not loaded from a file. While set, Tab and the
    // indentation after a "{" follow it instead of the options' tab settings.
    const std::optional<IndentStyle> &FileIndentStyle() const { return m_fileIndent; }
    // Writes the text in the encoding and line ends it was loaded with, atomically; with the
    // option "Trim Trailing Spaces" the blanks at line ends leave the text first (one undo step).
    bool SaveToFile(const QString &path, QString *error = nullptr);
    const TextFormat &Format() const { return m_format; }
    // The encoding and line ends the next save writes (a text recovered in the spelling it had).
    void SetFormat(const TextFormat &format);

    // Caret and view
    TextPosition CaretXY() const;
    void SetCaretXY(TextPosition position);
    int TopLine() const;
    void SetTopLine(int line);
    // Caret to column 1 of the line, selection dropped, the line in the middle of the view.
    void GotoLineAndCenter(int line);

    // Positions
    int PositionToOffset(TextPosition position) const;
    TextPosition OffsetToPosition(int offset) const;
    // The top left corner of the position's character cell, in TextArea() coordinates.
    QPoint PositionToPixel(TextPosition position) const;
    int LineHeight() const;
    // The character under a pixel of TextArea(); none where there is no text.
    std::optional<TextPosition> PositionAtPixel(QPoint pixel) const;
    // The width of the gutter (bookmark and line-number margins) in pixels.
    int GutterWidth() const;
    // The run of word characters (as the highlighter defines them) around the position, on its
    // line; empty between two non-word characters.
    QString WordAt(TextPosition position) const;
    // Where the word characters just before the position begin (the position itself when the
    // character before it is none).
    TextPosition WordStart(TextPosition position) const;
    // The partner of the bracket at the position ((), [], {} or <>, across lines, skipping
    // brackets of another highlighting style); (0, 0) when it has none.
    TextPosition MatchingBracket(TextPosition position) const;
    // Whether the highlighter paints the character at the position as a comment, a literal or a
    // preprocessor line (the text styled up to there first); false without an AVR highlighter.
    bool InCommentOrLiteral(TextPosition position) const;
    // The highlighter's range state at the end of the line, the text highlighted up to there
    // first; 0 before the first line.
    int LineState(int line) const;

    // Selection
    bool HasSelection() const;
    QString SelText() const;
    void SelectAll();

    // Editing
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    void Cut();
    void Copy();
    void Paste();
    // Replaces the text from `from` up to `to` and leaves the caret after the new text.
    void ReplaceRange(TextPosition from, TextPosition to, const QString &text);

    // State
    bool Modified() const;
    void SetModified(bool modified);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    bool InsertMode() const;

    // Look. No colour switches the active-line colouring off.
    void SetActiveLineColor(std::optional<QColor> color);
    void SetGutterLeftOffset(int pixels);
    void SetLineNumbersVisible(bool visible);
    // The text font, also given to the highlighter; the system's fixed font by default.
    void SetFont(const QFont &font);
    const QFont &TextFont() const { return m_font; }

    // Highlighter: the control takes ownership; null detaches.
    void SetHighlighter(QsciLexer *lexer);
    QsciLexer *Highlighter() const;

    // Special line colours: the control asks `query` for a line whenever that line is repainted
    // (RepaintLine); an answer paints the whole line in it.
    using LineColorsQuery = std::function<std::optional<LineColors>(int line)>;
    void SetLineColorsQuery(LineColorsQuery query);
    void RepaintLine(int line);
    // What the query answers for the line (as painted after its last repaint).
    std::optional<LineColors> SpecialLineColors(int line) const;

    // Indices into Text() (UTF-16 code units), for code that works on the text as a string.
    // The selection as (anchor, caret): the anchor is the end that stays.
    std::pair<qsizetype, qsizetype> SelectionIndices() const;
    // Selects from `anchor` to `caret` (clamped to the text) and brings the caret into view,
    // centred when its line was off screen.
    void SetSelectionIndices(qsizetype anchor, qsizetype caret);
    // Text()'s [start, end) becomes `text`, as one undo step.
    void ReplaceIndexRange(qsizetype start, qsizetype end, const QString &text);

    // Painting
    void TakeFocus();

    // Keys the control must leave to the window (its own binding would win while it has focus).
    void ReleaseKey(int keyCombination);

    // The widget that takes keys and mouse events (for tests and event filters).
    QWidget *TextArea() const;

    // Deletes the selection; without one nothing happens.
    void DeleteSelection();

    // Column selection (rectangles) for the mouse and Shift with the cursor keys.
    bool ColumnMode() const;
    void SetColumnMode(bool on);

    // Bookmarks 0 to 9, each at a (column, line); the line follows edits above it.
    std::optional<TextPosition> Bookmark(int number) const;
    void SetBookmark(int number, TextPosition position);
    void ClearBookmark(int number);
    BookmarkLines BookmarkedLines() const;

    // While the caret stands before a bracket of this style, it and its partner are framed.
    // None switches the marks off.
    void SetBracketMarkStyle(std::optional<int> style);
    // The positions framed now, in text order.
    QList<TextPosition> BracketMarks() const;

    // Where the text's first column starts in the text's viewport (where the gutter takes the
    // first GutterWidth() pixels, then the debug margin), while the view is not scrolled sideways.
    int TextLeft() const;

    // The debug margin, right of the line numbers: breakpoints as red dots and the line where the
    // firmware stopped as an arrow with the line in the execution colour. Hidden (0 pixels wide)
    // until shown, so the build log and the samples keep their gutter.
    void SetDebugMarginVisible(bool visible);
    int DebugMarginWidth() const;
    // Dots on these lines (from 1) and nowhere else.
    void SetBreakpointLines(const QList<int> &lines);
    // Where the dots set by SetBreakpointLines stand now, in the order they were given: they move
    // with the text as edits above them add or remove lines.
    QList<int> BreakpointLines() const;
    // The line where the firmware stopped, scrolled into view (centred when it was off screen);
    // 0 clears it.
    void SetExecutionLine(int line);
    int ExecutionLine() const;

signals:
    void textChanged();
    // Undo or redo reached or left the text as last saved (or set unmodified).
    void modifiedChanged(bool modified);
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    // A key the control leaves to the window is about to be matched against the window's
    // shortcuts, which take only enabled actions: their states must be current first.
    void windowKeyComing();
    void statusChanged(); // caret, selection or insert mode
    // Any mouse button went down over the text or the gutter (`position` in the viewport, as for
    // TextLeft()). The control shows no context menu of its own: its owner decides on this signal.
    void mousePressed(Qt::MouseButton button, QPoint position, QPoint globalPosition);
    void mouseMoved();
    // The left button went down in the gutter beside an existing line (`x` in the viewport).
    void gutterClicked(int line, int x);
    // The left button went down in the debug margin beside an existing line.
    void debugMarginClicked(int line);
    // Files dropped on the text while the option "Drop Files" is on.
    void filesDropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The bookmark margin first, then the line numbers.
    static constexpr int kSymbolMargin = 0;
    static constexpr int kLineNumberMargin = 1;
    static constexpr int kDebugMargin = 2;

    bool isWindowKey(const QKeyEvent &key) const;
    bool isUntypedAltKey(const QKeyEvent &key) const;
    QString textRange(int start, int end) const; // Scintilla byte positions
    // Styles the text up to `bytePos` (exclusive) where the highlighter has not yet.
    void styleTo(long bytePos) const;
    int styleAt(long bytePos) const;
    // Replaces the text even when read-only, and forgets the undo history.
    void replaceAllText(const QString &text);
    int bytePosition(TextPosition position) const;
    TextPosition positionOfByte(int bytePos) const;
    void applyLineColors(int line);
    void sizeLineNumbers();
    void setUpGutter();
    void applyFontToHighlighter();
    void applyLineSpacing();
    void applyIndentation();
    void trimTrailingSpaces();
    void updateCaretLine();
    void setUpDebugMargin();
    void scrollLineIntoView(int line);
    int bytePositionOfIndex(qsizetype index) const;

    QsciScintilla *m_sci;
    EditBehaviour *m_behaviour;
    CaretOverlay *m_caret;
    EditorOptions m_options;
    QFont m_font;
    TextFormat m_format;
    std::optional<IndentStyle> m_fileIndent;
    LineColorsQuery m_lineColorsQuery;
    int m_coloredLine = 0; // the line painted by the query's answer, 0 when none
    std::optional<QColor> m_activeLineColor;
    bool m_modifiedSet = false; // SetModified(true) until SetModified(false)

    bool filterMouse(QEvent *event);
    int lineAtY(int y) const;
    void markBrackets();

    ColumnSelection *m_columnSelection;
    std::array<int, BookmarkCount> m_bookmarkHandles; // -1 where the number is not set
    std::array<int, BookmarkCount> m_bookmarkColumns;
    std::optional<int> m_bracketStyle;
    QList<int> m_bracketMarks;      // byte positions framed now
    QList<int> m_breakpointHandles; // in the order SetBreakpointLines gave the lines
    int m_executionHandle = -1;
};

} // namespace Quilor
