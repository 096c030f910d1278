#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace Quilor {

// A user folder of the symbol browser. `Under` is empty for a folder at the top of the tree, the
// node key of a structure for a folder under it, or SubFolderUnder(parent) for a sub-folder.
struct TClassFolder
{
    int Index = 0; // its position in the table, in memory only
    QString Name;  // at most 32 characters
    QString Under; // at most 164 characters
    bool operator==(const TClassFolder &) const = default;
};

// A symbol placed in a folder, by its node key.
struct TClassFolderAssignment
{
    int FolderIndex = 0;
    QString Name; // the folder's, copied from the table
    QString Key;  // at most 164 characters
    bool operator==(const TClassFolderAssignment &) const = default;
};

// The folder table and the assignment table of one browser, and their file ("DEVCF_1_0"): every
// text is a length byte and its full capacity of Latin-1 bytes, the unused ones zero.
class ClassFolders
{
public:
    static constexpr int NameCapacity = 32;
    static constexpr int UnderCapacity = 164;
    static constexpr int KeyCapacity = 164;
    // What an assignment keeps of a folder's name and of a key.
    static constexpr int AssignedNameLength = 32;
    static constexpr int AssignedKeyLength = 128;

    QList<TClassFolder> Folders;
    QList<TClassFolderAssignment> Assignments;

    void Clear();
    // Appends a folder and returns its index.
    int AddFolder(const QString &name, const QString &under);
    // The `Under` of a folder that sits in folder `parentIndex`.
    static QString SubFolderUnder(int parentIndex);

    // Places the symbol with node key `key` in the folder of that name (ignoring case); false,
    // adding nothing, when there is no such folder.
    bool Assign(const QString &folderName, const QString &key);
    // Drops every assignment to the named folder (ignoring case) and of the key (ignoring case);
    // an argument left out matches every record.
    void RemoveAssignments(const std::optional<QString> &folderName,
                           const std::optional<QString> &key);
    // The folder the symbol with this key is placed in (the last matching assignment), or -1.
    int FolderOf(const QString &key) const;

    QByteArray Bytes() const;
    // Replaces both tables with the file's; a foreign signature loads nothing and returns false.
    // A file cut short keeps the records read before the cut.
    bool LoadBytes(QByteArrayView bytes);

    // Reads `path`; a missing or foreign file leaves both tables empty.
    bool Load(const QString &path);
    // Writes the tables to `path` whole, or deletes it when there is no folder.
    bool Save(const QString &path) const;
};

} // namespace Quilor
