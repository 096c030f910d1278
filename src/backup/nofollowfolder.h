#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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
// to a new temporary file beside it (created with O_EXCL | O_NOFOLLOW) that is renamed over the
// name on Commit. The rename replaces a link planted meanwhile instead of writing through it. The
// temporary goes when the writer goes without a commit.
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
    bool Commit();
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

} // namespace Quilor
