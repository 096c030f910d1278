/*
 * Keeps the breakpoints and watch expressions of one project and reports each change by signal.
 * Changes to breakpoints rest on indexOf, which compares file names with SameFileName, and Add
 * uses it to keep a file and line from being listed twice. FollowEdit may bring two breakpoints
 * onto one line and merges them itself. The lists are brought to their new state before signals go
 * out, so a slot that reads them sees the finished change.
 */
#include "debugger/breakpointlist.h"

#include "shell/filenames.h"

#include <algorithm>

namespace Quilor {

BreakpointList::BreakpointList(QObject *parent) : QObject(parent)
{}

qsizetype BreakpointList::indexOf(const QString &file, int line) const
{
    for (qsizetype i = 0; i < m_breakpoints.size(); ++i) {
        const Breakpoint &b = m_breakpoints[i];
        if (b.Line == line && SameFileName(b.File, file))
            return i;
    }
    return -1;
}

QList<int> BreakpointList::LinesIn(const QString &file) const
{
    QList<int> lines;
    for (const Breakpoint &b : m_breakpoints)
        if (SameFileName(b.File, file))
            lines.append(b.Line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool BreakpointList::Contains(const QString &file, int line) const
{
    return indexOf(file, line) >= 0;
}

bool BreakpointList::Toggle(const QString &file, int line)
{
    if (Contains(file, line)) {
        Remove(file, line);
        return false;
    }
    Add(file, line);
    // Add refuses an empty file name or a line below 1, so the answer is read from the list and
    // not assumed to be true.
    return Contains(file, line);
}

void BreakpointList::Add(const QString &file, int line)
{
    if (file.isEmpty() || line < 1 || Contains(file, line))
        return;
    // The signal gets this local copy, so a slot that changes the list cannot invalidate the
    // reference it was given.
    const Breakpoint added{file, line};
    m_breakpoints.append(added);
    emit BreakpointAdded(added);
    emit Modified();
}

void BreakpointList::Remove(const QString &file, int line)
{
    const qsizetype at = indexOf(file, line);
    if (at < 0)
        return;
    const Breakpoint removed = m_breakpoints.takeAt(at);
    emit BreakpointRemoved(removed);
    emit Modified();
}

void BreakpointList::Move(const QString &file, int from, int to)
{
    // A move is an edit of a single line: a target below 1 removes the breakpoint, and nothing
    // happens when `from` has none.
    FollowEdit(file, {from}, {to});
}

void BreakpointList::FollowEdit(const QString &file, const QList<int> &before,
                                const QList<int> &after)
{
    // All positions are read before any is written, so a breakpoint moving onto the old line
    // of the next one does not take that one's place.
    QList<qsizetype> indexes;
    for (int line : before)
        indexes.append(indexOf(file, line));
    QList<Breakpoint> moves; // old → new pairs, in before's order
    QList<qsizetype> gone;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (indexes[i] < 0)
            continue;
        // The lists are paired by position, and a line without a partner counts as deleted. With
        // before {5, 8} and after {7}, the breakpoint at 5 moves to 7 and the one at 8 goes.
        const int to = i < after.size() ? after[i] : 0;
        if (to == before[i])
            continue;
        if (to < 1) {
            // The entry keeps its old line until it is taken out, so the merge below must skip it.
            // With before {5, 8} and after {8}, the entry at 8 is marked and the one at 5 moves to
            // 8; without the skip the moved one could be removed as a duplicate.
            gone.append(indexes[i]);
            continue;
        }
        m_breakpoints[indexes[i]].Line = to;
        moves.append({file, before[i]});
        moves.append(m_breakpoints[indexes[i]]);
    }
    // Two breakpoints that now share a line (the text between them was deleted) become one.
    for (qsizetype i = 0; i < m_breakpoints.size(); ++i)
        for (qsizetype j = i + 1; j < m_breakpoints.size(); ++j)
            if (m_breakpoints[i].Line == m_breakpoints[j].Line &&
                SameFileName(m_breakpoints[i].File, m_breakpoints[j].File) && !gone.contains(i) &&
                !gone.contains(j))
                gone.append(j);
    // Taken out from the highest index down, since takeAt shifts the entries behind it and would
    // make the remaining indexes wrong.
    std::sort(gone.begin(), gone.end(), std::greater<>());
    QList<Breakpoint> removed;
    for (qsizetype at : gone)
        removed.append(m_breakpoints.takeAt(at));
    // A breakpoint that moved and was then merged is reported as moved first, and afterwards as
    // removed at its new line.
    for (qsizetype i = 0; i + 1 < moves.size(); i += 2)
        emit BreakpointMoved(moves[i], moves[i + 1]);
    for (const Breakpoint &b : removed)
        emit BreakpointRemoved(b);
    if (!moves.isEmpty() || !removed.isEmpty())
        emit Modified();
}

bool BreakpointList::IsAcceptableWatch(const QString &expression)
{
    // The length is taken before trimming, so spaces at the ends count towards the limit.
    if (expression.trimmed().isEmpty() || expression.size() > kMaxWatchLength)
        return false;
    return std::none_of(expression.cbegin(), expression.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool BreakpointList::AddWatch(const QString &expression)
{
    if (!IsAcceptableWatch(expression))
        return false;
    // Watches may repeat and are told apart by index alone, so the order here is what RemoveWatch
    // and ReplaceWatch rely on.
    m_watches.append(expression.trimmed());
    emit WatchesChanged();
    emit Modified();
    return true;
}

void BreakpointList::RemoveWatch(int index)
{
    if (index < 0 || index >= m_watches.size())
        return;
    m_watches.removeAt(index);
    emit WatchesChanged();
    emit Modified();
}

bool BreakpointList::ReplaceWatch(int index, const QString &expression)
{
    if (index < 0 || index >= m_watches.size() || !IsAcceptableWatch(expression))
        return false;
    m_watches[index] = expression.trimmed();
    emit WatchesChanged();
    emit Modified();
    return true;
}

void BreakpointList::Clear()
{
    // Both lists are empty before the first signal. Modified is not emitted, unlike when entries
    // are removed one by one.
    const QList<Breakpoint> removed = std::exchange(m_breakpoints, {});
    const bool hadWatches = !m_watches.isEmpty();
    m_watches.clear();
    for (const Breakpoint &b : removed)
        emit BreakpointRemoved(b);
    if (hadWatches)
        emit WatchesChanged();
}

} // namespace Quilor
