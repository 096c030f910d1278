/*
 * Keeps one text block per header or footer line, with the font and colour stored in character
 * formats. Reset prepares an empty box, AddLine fills it and Lines reads it back, while the caret
 * commands reformat one whole block. Each format is written to the block as well as to its text,
 * because an empty line has no text to carry it.
 */
#include "tools/ui/headerfooterbox.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace Quilor {

HeaderFooterBox::HeaderFooterBox(Qt::Alignment alignment, QWidget *parent)
    : QTextEdit(parent), m_alignment(alignment)
{
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setAlignment(alignment);
}

void HeaderFooterBox::Reset(const QFont &font)
{
    clear();
    // A cleared document still has one empty block, which the first AddLine uses instead of adding
    // another.
    m_lineCount = 0;
    document()->setDefaultFont(font);
    QTextCharFormat format;
    format.setFont(font);
    QTextCursor cursor(document());
    cursor.setBlockCharFormat(format);
    QTextBlockFormat block;
    block.setAlignment(m_alignment);
    cursor.setBlockFormat(block);
    setTextCursor(cursor);
    setCurrentCharFormat(format);
}

void HeaderFooterBox::AddLine(const BoxLine &line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFont(line.font);
    // An invalid colour sets no foreground, and Lines returns it as an invalid colour again.
    if (line.color.isValid())
        format.setForeground(line.color);
    // Counts calls, not text, so a line after an empty first one still gets its own block.
    if (m_lineCount++ > 0) {
        QTextBlockFormat block;
        block.setAlignment(m_alignment);
        cursor.insertBlock(block, format);
    } else {
        cursor.setBlockCharFormat(format);
    }
    cursor.insertText(line.text, format);
    setTextCursor(cursor);
}

// The first fragment speaks for the whole line; an empty line falls back to its block format.
QTextCharFormat HeaderFooterBox::lineFormat(const QTextBlock &block) const
{
    const QTextBlock::iterator first = block.begin();
    if (!first.atEnd())
        return first.fragment().charFormat();
    return block.charFormat();
}

QList<BoxLine> HeaderFooterBox::Lines() const
{
    QList<BoxLine> lines;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        const QTextCharFormat format = lineFormat(block);
        QFont font = document()->defaultFont();
        // Attributes the format leaves unset come from the document's default font.
        font = format.font().resolve(font);
        lines << BoxLine{block.text(), font,
                         format.hasProperty(QTextFormat::ForegroundBrush)
                             ? format.foreground().color()
                             : QColor()};
    }
    // Drops one empty line at most: "A" followed by two empty lines gives "A" and one empty line,
    // and an empty box gives an empty list.
    if (!lines.isEmpty() && lines.last().text.isEmpty())
        lines.removeLast();
    return lines;
}

QFont HeaderFooterBox::CaretLineFont() const
{
    return lineFormat(textCursor().block()).font().resolve(document()->defaultFont());
}

// Merging changes only the properties set in the given format, so a font change keeps the line's
// colour.
void HeaderFooterBox::formatCaretLine(const QTextCharFormat &format)
{
    const int position = textCursor().position();
    QTextCursor line = textCursor();
    line.movePosition(QTextCursor::StartOfBlock);
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    line.mergeCharFormat(format);
    line.mergeBlockCharFormat(format);
    // A fresh cursor has no selection; with one, mergeCurrentCharFormat would also format selected
    // text on other lines. That call makes text typed next match the line.
    QTextCursor caret(document());
    caret.setPosition(position);
    setTextCursor(caret);
    mergeCurrentCharFormat(format);
}

void HeaderFooterBox::SetCaretLineFont(const QFont &font)
{
    QTextCharFormat format;
    format.setFont(font);
    formatCaretLine(format);
}

// The line's first fragment decides the direction, so a partly bold line that starts bold turns
// wholly normal.
void HeaderFooterBox::ToggleCaretLineStyle(Style style)
{
    const QFont font = CaretLineFont();
    QTextCharFormat format;
    switch (style) {
    case Style::Bold:
        format.setFontWeight(font.bold() ? QFont::Normal : QFont::Bold);
        break;
    case Style::Italic:
        format.setFontItalic(!font.italic());
        break;
    case Style::Underline:
        format.setFontUnderline(!font.underline());
        break;
    }
    formatCaretLine(format);
}

void HeaderFooterBox::InsertField(const QString &text)
{
    textCursor().insertText(text);
}

void HeaderFooterBox::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    emit entered();
}

} // namespace Quilor
