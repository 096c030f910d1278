#pragma once

#include <QFont>
#include <QList>
#include <QTextEdit>

namespace Quilor {

// One line of a header or footer box: its text and the font and colour it is shown in.
struct BoxLine
{
    QString text;
    QFont font;
    QColor color;
};

// A rich-text box of the Page Setup dialog holding the items of one alignment of a header or
// footer, one item a line. Lines never wrap; each line has one font, which the commands change
// for the whole line. Text goes in as plain text only.
class HeaderFooterBox : public QTextEdit
{
    Q_OBJECT

public:
    HeaderFooterBox(Qt::Alignment alignment, QWidget *parent = nullptr);

    // Empties the box; new text is typed in `font`.
    void Reset(const QFont &font);
    // Adds a line after those added since Reset.
    void AddLine(const BoxLine &line);
    // Every line, the last one left out when it is empty (it only ends the one before).
    QList<BoxLine> Lines() const;

    // The font of the caret's line.
    QFont CaretLineFont() const;
    // Gives the caret's line `font`; the caret stays where it is, with nothing selected.
    void SetCaretLineFont(const QFont &font);
    // Switches a style of the caret's line: on when the line is without it, else off.
    enum class Style
    {
        Bold,
        Italic,
        Underline
    };
    void ToggleCaretLineStyle(Style style);
    // Replaces the selection with `text`.
    void InsertField(const QString &text);

signals:
    void entered();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QTextCharFormat lineFormat(const QTextBlock &block) const;
    void formatCaretLine(const QTextCharFormat &format);

    Qt::Alignment m_alignment;
    int m_lineCount = 0; // lines added since the last Reset
};

} // namespace Quilor
