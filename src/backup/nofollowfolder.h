#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace Quilor {

// An open folder descriptor, closed when it goes.
class FolderFd
{
public:
    FolderFd() = default;
    explicit FolderFd(int fd) : m_fd(fd) {}
    FolderFd(FolderFd &&other) noexcept : m_fd(other.release()) {}
    FolderFd &operator=(FolderFd &&other) noexcept;
    FolderFd(const FolderFd &) = delete;
    FolderFd &operator=(const FolderFd &) = delete;
    ~FolderFd();

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int release();

private:
    int m_fd = -1;
};

// The folder reached by walking `steps` down from `base`. `base` is opened as the user named it
// (links and all: that is where the user keeps the project); every step below it is opened with
// openat(O_NOFOLLOW) relative to the one before, so a symbolic link on the way, or one swapped in
// while the walk runs, stops it instead of leading elsewhere.
struct FolderWalk
{
    FolderFd Folder;       // the deepest folder reached
    qsizetype Reached = 0; // steps opened; all of them when Conflict is empty and !Missing
    bool Missing = false;  // steps[Reached] does not exist (only when not creating)
    QString Conflict;      // why the walk stopped early: a link, a file, a failed mkdir
};

// With `create`, missing folders are made on the way.
FolderWalk WalkFolders(const QString &base, const QStringList &steps, bool create);

// What stands under `name` in the folder, not following a link.
enum class NameKind
{
    Absent,
    File,
    Folder,
    SymLink,
    Special
};
NameKind KindInFolder(const FolderFd &folder, const QString &name);

// Replaces `name` in `folder` with the bytes given to Write, or leaves it as it was: the bytes go
// to a new temporary file beside it (created with O_EXCL | O_NOFOLLOW, named as
// IsWriterTemporary tells) that is renamed over the name by Replace. The rename replaces a link
// planted meanwhile instead of writing through it. Between Finish and Replace the temporary is
// complete and closed, so that many of them can be made durable in one step before any replaces
// its file. The temporary goes when the writer goes without a Replace.
class NoFollowFileWriter
{
public:
    NoFollowFileWriter(const FolderFd &folder, QString name);
    ~NoFollowFileWriter();
    NoFollowFileWriter(const NoFollowFileWriter &) = delete;
    NoFollowFileWriter &operator=(const NoFollowFileWriter &) = delete;

    bool Open();
    // Writes every byte or fails (a short write is a failure).
    bool Write(const char *data, qint64 size);
    // Closes the temporary; the name still holds the old file.
    bool Finish();
    bool Replace();
    void Cancel();
    QString ErrorString() const { return m_error; }

private:
    bool fail();

    int m_folder;
    QString m_name;
    QByteArray m_tempName;
    int m_fd = -1;
    QString m_error;
};

// True when `entry` is a temporary a NoFollowFileWriter for `name` makes: "." + name +
// ".restore-" and six letters or digits.
bool IsWriterTemporary(const QString &entry, const QString &name);

// Removes the temporaries of the writers for `names` in `folder` that a killed process left; the
// number removed.
int RemoveWriterTemporaries(const FolderFd &folder, const QSet<QString> &names);

// Makes every write to the file systems that hold `folders` durable (syncfs, one call per file
// system); an error text, empty on success.
QString SyncFileSystems(const std::vector<int> &folders);

} // namespace Quilor
