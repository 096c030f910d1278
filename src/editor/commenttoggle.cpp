/*
 * Computes a line-comment toggle as a single replacement and leaves the text itself untouched.
 * ToggleLineComments first collects the lines the selection touches, then scans them to choose
 * between adding and removing markers and to find the common column. A last pass builds the
 * replacement from left to right and moves the selection along with each change. It needs the
 * lines in ascending order, because text between changes is copied once, from where the last
 * change ended.
 */
#include "editor/commenttoggle.h"

#include "shell/filenames.h"

#include <QList>

#include <algorithm>

namespace Quilor {

namespace {

struct LineSpan
{
    qsizetype start; // index of the line's first character
    qsizetype end;   // index of its line end (or of the text's end)
};

qsizetype indentOf(QStringView line)
{
    qsizetype n = 0;
    while (n < line.size() && (line[n] == u' ' || line[n] == u'\t'))
        ++n;
    return n;
}

bool isBlank(QStringView line)
{
    return indentOf(line) == line.size();
}

// A selection index after text was inserted (length > 0) or removed (length < 0) at `at`.
qsizetype moved(qsizetype index, qsizetype at, qsizetype length)
{
    // An index exactly at the insertion point stays in front of the inserted text.
    if (length >= 0)
        return index > at ? index + length : index;
    if (index <= at)
        return index;
    // An index inside the removed text falls back to its start. With 3 characters removed at 4,
    // index 6 becomes 4 and index 9 becomes 6.
    return std::max(at, index + length);
}

} // namespace

QString LineCommentMarker(const QString &fileName)
{
    return HasExtension(fileName, u".s") ? QStringLiteral(";") : QStringLiteral("//");
}

std::optional<CommentEdit> ToggleLineComments(QStringView text, qsizetype anchor, qsizetype caret,
                                              QStringView marker)
{
    anchor = std::clamp<qsizetype>(anchor, 0, text.size());
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    const qsizetype from = std::min(anchor, caret);
    qsizetype to = std::max(anchor, caret);
    const auto lineStart = [&](qsizetype i) {
        // The search starts one before i, so a line feed at i still belongs to the line it ends.
        // Index 0 is handled apart because -1 would search from the end of the text.
        return i == 0 ? 0 : text.lastIndexOf(u'\n', i - 1) + 1;
    };
    // A selection of whole lines ends at the start of the next one, which is not selected.
    if (to > from && lineStart(to) == to)
        --to;

    QList<LineSpan> lines;
    for (qsizetype start = lineStart(from); start <= to;) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        // A carriage return before the line feed is kept out of the span, so a line holding
        // nothing else counts as blank and its line end is kept.
        const qsizetype contentEnd = end > start && text[end - 1] == u'\r' ? end - 1 : end;
        lines.append({start, contentEnd});
        if (end == text.size())
            break;
        start = end + 1;
    }

    bool allCommented = true;
    bool anyFilled = false;
    qsizetype column = -1;
    for (const LineSpan &span : lines) {
        const QStringView line = text.sliced(span.start, span.end - span.start);
        if (isBlank(line))
            continue;
        anyFilled = true;
        const qsizetype indent = indentOf(line);
        // Indentation is counted in characters, a tab as one. Lines indented by 4 and 8 both get
        // the marker at column 4.
        column = column < 0 ? indent : std::min(column, indent);
        // One line without the marker means all are commented. Lines that already had it get a
        // second one, which the next toggle takes off again.
        if (!line.sliced(indent).startsWith(marker))
            allCommented = false;
    }
    if (!anyFilled)
        return std::nullopt;

    const qsizetype editStart = lines.constFirst().start;
    const qsizetype editEnd = lines.constLast().end;
    CommentEdit edit{editStart, editEnd, {}, anchor, caret};
    qsizetype copied = editStart;
    qsizetype shift = 0; // what the edits so far added to the text's length
    // Positions are given in the original text, and shift turns them into positions in the edited
    // one. After 3 characters went in earlier, a change at 10 moves the selection as one at 13.
    const auto change = [&](qsizetype at, qsizetype removed, QStringView inserted) {
        edit.replacement += text.sliced(copied, at - copied);
        edit.replacement += inserted;
        copied = at + removed;
        const qsizetype length = inserted.size() - removed;
        edit.anchor = moved(edit.anchor, at + shift, length);
        edit.caret = moved(edit.caret, at + shift, length);
        shift += length;
    };
    const QString insertion = marker.toString() + u' ';
    for (const LineSpan &span : lines) {
        const QStringView line = text.sliced(span.start, span.end - span.start);
        if (isBlank(line))
            continue;
        if (allCommented) {
            const qsizetype at = span.start + indentOf(line);
            qsizetype removed = marker.size();
            // The space is taken only inside the line's content: "// x" loses three characters,
            // "//x" two.
            if (at + removed < span.end && text[at + removed] == u' ')
                ++removed;
            change(at, removed, {});
        } else {
            change(span.start + column, 0, insertion);
        }
    }
    // What follows the last change, up to the end of the last line's content, is still to be
    // copied.
    edit.replacement += text.sliced(copied, editEnd - copied);
    return edit;
}

} // namespace Quilor
