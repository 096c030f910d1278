#pragma once

#include "editor/asmincscheme.h"
#include "editor/highlightattributes.h"

#include <Qsci/qscilexercustom.h>

#include <QFont>
#include <QPointer>

namespace Quilor {

// Styles one editor's text with the AVR scanners. Each editor gets its own lexer object; the
// attribute lists are shared, so a change to them repaints every editor using them.
//
// A line's end state is kept as its Scintilla line state. After a single edit, once the edited
// lines are styled again and the last one ends in the state it ended in before, the lines after it
// keep the styles they have and styling jumps to where the valid styles end.
class AvrLexer : public QsciLexerCustom
{
    Q_OBJECT
public:
    enum class Mode
    {
        C,
        Assembler,
        CWithAssembler,
    };

    // Style numbers: the C attributes, then the assembler attributes, then the marker.
    static constexpr int CStyleBase = 0;
    static constexpr int AsmStyleBase = AvrCAttr::Count;
    static constexpr int MarkerStyle = AsmStyleBase + AsmAttr::Count;

    // Null attribute lists are replaced by private ones with the default looks.
    AvrLexer(Mode mode, HighlightAttributes *cAttributes, HighlightAttributes *asmAttributes,
             HighlightAttributes *markerAttributes, QObject *parent = nullptr);

    Mode mode() const { return m_mode; }
    // Text that is no code: comments, string and character literals, numbers, preprocessor lines
    // and the invalid tokens an unfinished literal gives.
    static bool IsCommentOrLiteral(int style);
    const char *language() const override;
    QString description(int style) const override;
    QColor color(int style) const override;
    QColor paper(int style) const override;
    QFont font(int style) const override;
    using QsciLexer::defaultColor;
    using QsciLexer::defaultFont;
    using QsciLexer::defaultPaper;
    QColor defaultColor(int style) const override { return color(style); }
    QColor defaultPaper(int style) const override { return paper(style); }
    QFont defaultFont(int style) const override { return font(style); }
    const char *wordCharacters() const override;
    int styleBitsNeeded() const override { return 8; }

    // The editor font; every style is this font with the attribute's bold, italic, underline and
    // strike-out.
    void setBaseFont(const QFont &font);
    QFont baseFont() const { return m_baseFont; }

    void styleText(int start, int end) override;
    void setEditor(QsciScintilla *editor) override;

    // Lines scanned since the lexer was made (for measuring how much an edit restyles).
    qint64 linesScanned() const { return m_linesScanned; }

private:
    const HighlightAttribute *attributeOf(int style) const;
    void refreshStyles();
    // Writes the line's styles to `styles`, one a byte; gives the state after it.
    int scanLine(const char *text, int length, int state, char *styles);
    void modified(int position, int type, const char *text, int length, int linesAdded, int line,
                  int foldNow, int foldPrev, int token, int annotationLinesAdded);

    Mode m_mode;
    QPointer<HighlightAttributes> m_c;
    QPointer<HighlightAttributes> m_asm;
    QPointer<HighlightAttributes> m_marker;
    QFont m_baseFont;

    AvrCScanner m_cScanner;
    AsmScanner m_asmScanner;
    AsmInCScheme m_scheme;

    // Styles before this position are the ones the text had when last styled; edits move it.
    int m_validEnd = 0;
    // The edit since the last styling: how many, and for a single one the line its end lies on,
    // the state that line ended in before and whether that state was valid.
    int m_pendingEdits = 0;
    int m_resumeLine = -1;
    int m_resumeState = 0;
    bool m_resumeValid = false;
    qint64 m_linesScanned = 0;
};

} // namespace Quilor
