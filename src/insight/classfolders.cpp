/*
 * Holds the user's folders and the symbols assigned to them, and converts both tables to and from
 * a file of fixed-size records. A folder's index is its position and is not stored, so reading
 * must keep the written order. Assignments store an index and a key; their folder names are looked
 * up again on loading.
 */
#include "insight/classfolders.h"

#include "shell/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace Quilor {

namespace {

constexpr QByteArrayView kSignature("DEVCF_1_0");
// Both texts take one length byte plus their full capacity; this must match what Bytes writes.
constexpr qsizetype kFolderSize = 1 + ClassFolders::NameCapacity + 1 + ClassFolders::UnderCapacity;
constexpr qsizetype kAssignmentSize = 4 + 1 + ClassFolders::KeyCapacity;
// Far beyond any real folder file; a larger one is not ours.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// Writes a length byte, then Latin-1 text padded with zeros: "abc" with capacity 5 takes 6 bytes,
// 3 a b c 0 0. The capacity must not exceed 255 to fit the length byte.
void putShortString(QByteArray &out, const QString &text, int capacity)
{
    QByteArray bytes = text.toLatin1().left(capacity);
    out.append(char(quint8(bytes.size())));
    bytes.resize(capacity, '\0');
    out.append(bytes);
}

void putInt(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Reads the fixed-size records of the file; every read checks that its bytes are there.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool has(qsizetype n) const { return m_bytes.size() - m_pos >= n; }
    qsizetype left() const { return m_bytes.size() - m_pos; }
    std::optional<qint32> readInt()
    {
        if (!has(4))
            return std::nullopt;
        const qint32 value = qFromLittleEndian<qint32>(m_bytes.data() + m_pos);
        m_pos += 4;
        return value;
    }
    std::optional<QString> readShortString(int capacity)
    {
        if (!has(1 + capacity))
            return std::nullopt;
        // Limits a damaged length byte to the field, so the text cannot run into the next record.
        const int length = std::min<int>(quint8(m_bytes[m_pos]), capacity);
        const QString text = QString::fromLatin1(m_bytes.sliced(m_pos + 1, length));
        m_pos += 1 + capacity;
        return text;
    }
    void skip(qsizetype n) { m_pos += n; }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

// A count from the file, limited to the records the rest of the file can hold.
int countOf(std::optional<qint32> stored, qsizetype left, qsizetype recordSize)
{
    if (!stored || *stored <= 0)
        return 0;
    return int(std::min<qint64>(*stored, left / recordSize));
}

} // namespace

void ClassFolders::Clear()
{
    Folders.clear();
    Assignments.clear();
}

// The index must equal the position in Folders, because other code uses it to subscript the list.
int ClassFolders::AddFolder(const QString &name, const QString &under)
{
    const int index = int(Folders.size());
    Folders.append({index, name.left(NameCapacity), under.left(UnderCapacity)});
    return index;
}

// Marks a folder as the parent: index 4 gives the characters 1, 2, 4. One byte holds the index, so
// the texts are distinct for 0 to 255.
QString ClassFolders::SubFolderUnder(int parentIndex)
{
    return QString(QChar(1)) + QChar(2) + QChar(char16_t(quint8(parentIndex)));
}

bool ClassFolders::Assign(const QString &folderName, const QString &key)
{
    const QString name = folderName.left(AssignedNameLength);
    for (const TClassFolder &folder : std::as_const(Folders)) {
        if (folder.Name.compare(name, Qt::CaseInsensitive) == 0) {
            // Appends without removing older assignments of the key; FolderOf lets the newest win.
            Assignments.append({folder.Index, folder.Name, key.left(AssignedKeyLength)});
            return true;
        }
    }
    return false;
}

// A missing argument matches everything, so passing neither empties the table. An empty string is
// different: it matches only empty text.
void ClassFolders::RemoveAssignments(const std::optional<QString> &folderName,
                                     const std::optional<QString> &key)
{
    Assignments.removeIf([&](const TClassFolderAssignment &a) {
        return (!folderName || a.Name.compare(*folderName, Qt::CaseInsensitive) == 0) &&
               (!key || a.Key.compare(*key, Qt::CaseInsensitive) == 0);
    });
}

int ClassFolders::FolderOf(const QString &key) const
{
    // Searched from the end so that the latest assignment decides.
    for (qsizetype i = Assignments.size() - 1; i >= 0; --i) {
        if (Assignments[i].Key.compare(key, Qt::CaseInsensitive) == 0)
            return Assignments[i].FolderIndex;
    }
    return -1;
}

QByteArray ClassFolders::Bytes() const
{
    QByteArray out = kSignature.toByteArray();
    putInt(out, qint32(Folders.size()));
    for (const TClassFolder &folder : Folders) {
        putShortString(out, folder.Name, NameCapacity);
        putShortString(out, folder.Under, UnderCapacity);
    }
    putInt(out, qint32(Assignments.size()));
    for (const TClassFolderAssignment &a : Assignments) {
        putInt(out, a.FolderIndex);
        putShortString(out, a.Key, KeyCapacity);
    }
    return out;
}

bool ClassFolders::LoadBytes(QByteArrayView bytes)
{
    // Cleared before the signature test, so a rejected file leaves empty tables, not the previous
    // ones.
    Clear();
    if (!bytes.startsWith(kSignature))
        return false;
    Reader in(bytes);
    in.skip(kSignature.size());
    // The count first: the room left is what follows it.
    const std::optional<qint32> folderCount = in.readInt();
    const int folders = countOf(folderCount, in.left(), kFolderSize);
    for (int i = 0; i < folders; ++i) {
        const std::optional<QString> name = in.readShortString(NameCapacity);
        const std::optional<QString> under = in.readShortString(UnderCapacity);
        Folders.append({i, *name, *under});
    }
    const std::optional<qint32> assignmentCount = in.readInt();
    const int assignments = countOf(assignmentCount, in.left(), kAssignmentSize);
    for (int i = 0; i < assignments; ++i) {
        const qint32 index = *in.readInt();
        const QString key = *in.readShortString(KeyCapacity);
        // An index outside the table keeps its assignment with an empty name; the tree builder
        // checks the index and ignores it.
        const QString name = index >= 0 && index < Folders.size() ? Folders[index].Name : QString();
        Assignments.append({index, name, key});
    }
    return true;
}

bool ClassFolders::Load(const QString &path)
{
    Clear();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return LoadBytes(file.read(kMaxFileSize));
}

bool ClassFolders::Save(const QString &path) const
{
    // With no folders there is nothing to store, so the file is removed; one that is already
    // absent counts as success.
    if (Folders.isEmpty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    return WriteGeneratedFile(path, Bytes());
}

} // namespace Quilor
