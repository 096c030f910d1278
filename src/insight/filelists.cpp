/*
 * Keeps entries in arrival order and finds them by file through hashes on FileKey. Each entry gets
 * a stamp from a counter that only grows; the hash yields the stamp, and a binary search in a list
 * parallel to the entries turns it into an index. Both lists must therefore change together, and
 * Clear leaves the counter running so that an old stamp cannot match a newer entry.
 */
#include "insight/filelists.h"

#include "insight/filekey.h"

#include <algorithm>

namespace Quilor {

namespace {

// Entries are only appended or removed, so their stamps stay sorted.
qsizetype stampPlace(const QList<quint64> &order, quint64 stamp)
{
    // With stamps 1, 3, 4 left after a removal, 3 gives index 1 and 2 gives -1.
    const auto found = std::lower_bound(order.begin(), order.end(), stamp);
    return found != order.end() && *found == stamp ? found - order.begin() : -1;
}

} // namespace

QString TFileList::key(const QString &path)
{
    return FileKey(path);
}

bool TFileList::Append(const QString &path)
{
    const QString k = key(path);
    if (m_stamps.contains(k))
        return false;
    m_stamps.insert(k, m_next);
    m_list.append(path);
    m_order.append(m_next++);
    return true;
}

void TFileList::Remove(const QString &path)
{
    const auto found = m_stamps.constFind(key(path));
    if (found == m_stamps.constEnd())
        return;
    const qsizetype at = stampPlace(m_order, found.value());
    m_stamps.erase(found);
    m_list.removeAt(at);
    m_order.removeAt(at);
}

void TFileList::Clear()
{
    m_list.clear();
    m_order.clear();
    m_stamps.clear();
}

quint64 TIncludeRecords::Append(const TIncludesRec &rec)
{
    m_list.append(rec);
    m_order.append(m_next);
    m_byFile[FileKey(rec.FileName)].append(m_next);
    return m_next++;
}

qsizetype TIncludeRecords::placeOf(quint64 stamp) const
{
    // The record being read is nearly always the last one.
    if (!m_order.isEmpty() && m_order.last() == stamp)
        return m_order.size() - 1;
    return stampPlace(m_order, stamp);
}

// The pointer leads into m_list, so an append or removal may invalidate it; keep the stamp
// instead.
QString *TIncludeRecords::ListOf(quint64 stamp)
{
    const qsizetype at = placeOf(stamp);
    return at >= 0 ? &m_list[at].IncludeList : nullptr;
}

void TIncludeRecords::Finish(quint64 stamp)
{
    QString *list = ListOf(stamp);
    if (!list)
        return;
    // Assigning the equal QString from the set makes both share one buffer.
    const auto found = m_lists.constFind(*list);
    if (found != m_lists.constEnd())
        *list = *found;
    else
        m_lists.insert(*list);
}

void TIncludeRecords::removeStamp(quint64 stamp)
{
    // Not checked for -1: both callers take the stamp from m_byFile, which holds only stamps of
    // present records.
    const qsizetype at = placeOf(stamp);
    m_list.removeAt(at);
    m_order.removeAt(at);
}

void TIncludeRecords::RemoveFirstOf(const QString &path)
{
    const auto found = m_byFile.find(FileKey(path));
    if (found == m_byFile.end())
        return;
    removeStamp(found.value().takeFirst());
    // Dropping the emptied entry ensures that takeFirst never meets an empty list.
    if (found.value().isEmpty())
        m_byFile.erase(found);
}

void TIncludeRecords::RemoveAllOf(const QString &path)
{
    const QList<quint64> stamps = m_byFile.take(FileKey(path));
    for (const quint64 stamp : stamps)
        removeStamp(stamp);
}

void TIncludeRecords::Clear()
{
    m_list.clear();
    m_order.clear();
    m_byFile.clear();
    m_lists.clear();
}

} // namespace Quilor
