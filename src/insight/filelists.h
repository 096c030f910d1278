#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace Quilor {

// The `#include` targets of one parsed file: each path in double quotes (inner quotes doubled),
// separated by commas.
struct TIncludesRec
{
    QString FileName;
    QString IncludeList;

    bool operator==(const TIncludesRec &) const = default;
};

// A list of files in the order they came, each file once (names compared as the platform
// compares file names), that finds and removes a file without walking the list.
class TFileList
{
public:
    const QStringList &List() const { return m_list; }
    qsizetype size() const { return m_list.size(); }
    bool isEmpty() const { return m_list.isEmpty(); }
    const QString &at(qsizetype i) const { return m_list.at(i); }

    bool Contains(const QString &path) const { return m_stamps.contains(key(path)); }
    // Appends the file unless the list holds it; true when it was appended.
    bool Append(const QString &path);
    void Remove(const QString &path);
    void Clear();

private:
    static QString key(const QString &path);

    QStringList m_list;
    // Each entry's stamp, growing along the list, and the stamp of each file.
    QList<quint64> m_order;
    QHash<QString, quint64> m_stamps;
    quint64 m_next = 1;
};

// The include records of the parsed files, in the order the files were read, found by file.
class TIncludeRecords
{
public:
    const QList<TIncludesRec> &List() const { return m_list; }

    // Returns the record's stamp, which finds it again while it is there.
    quint64 Append(const TIncludesRec &rec);
    // The record's include list, or null when the record went.
    QString *ListOf(quint64 stamp);
    // The record's list is complete: files often include the same headers, so equal lists share
    // their text.
    void Finish(quint64 stamp);
    void RemoveFirstOf(const QString &path);
    void RemoveAllOf(const QString &path);
    void Clear();

private:
    void removeStamp(quint64 stamp);
    qsizetype placeOf(quint64 stamp) const;

    QList<TIncludesRec> m_list;
    QList<quint64> m_order;
    // The stamps of each file's records, oldest first.
    QHash<QString, QList<quint64>> m_byFile;
    QSet<QString> m_lists;
    quint64 m_next = 1;
};

} // namespace Quilor
