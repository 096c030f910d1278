/*
 * Adds decoded serial output at the end of a text view and trims the oldest lines, both within one
 * edit block so the view is updated once.
 */
#include "builder/ui/serialsegments.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace Quilor {

namespace {

// Removes whole lines from the top until the excess is covered: 30 characters over, with lines of
// 20 and 25, drops both. The last line stays, however long it is.
void dropOldestBeyondCap(QPlainTextEdit &view, QTextCursor &cursor)
{
    QTextDocument *document = view.document();
    qsizetype excess = document->characterCount() - kSerialMaxCharacters;
    if (excess <= 0)
        return;
    QTextBlock block = document->firstBlock();
    while (excess > 0 && block.isValid() && block != document->lastBlock()) {
        excess -= block.length();
        block = block.next();
    }
    cursor.setPosition(0);
    cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace

void AppendSerialSegments(QPlainTextEdit &view, const QList<SerialSegment> &segments)
{
    if (segments.isEmpty())
        return;
    QScrollBar *scroll = view.verticalScrollBar();
    // Read before inserting, since new text raises the maximum and the comparison would then fail.
    const bool atEnd = scroll->value() == scroll->maximum();
    QTextCursor cursor(view.document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat plain;
    QTextCharFormat bytes;
    bytes.setForeground(QColor(128, 128, 128));
    for (const SerialSegment &segment : segments) {
        if (segment.kind == SerialSegment::Kind::Bytes)
            cursor.insertText(u'[' + segment.text + u']', bytes);
        else
            cursor.insertText(segment.text, plain);
    }
    dropOldestBeyondCap(view, cursor);
    cursor.endEditBlock();
    if (atEnd)
        scroll->setValue(scroll->maximum());
}

} // namespace Quilor
