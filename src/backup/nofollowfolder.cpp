/*
 * Reaches folders and replaces files through open folder descriptors, so that a symbolic link
 * below the base folder is not followed. WalkFolders turns a base and its steps into an open
 * FolderFd, and the other functions look up single names inside such a descriptor. A
 * NoFollowFileWriter goes through Open, Write, Finish and Replace in that order; a failure in one
 * of them ends in fail(), which keeps the error text and drops the temporary.
 * RemoveWriterTemporaries finds leftovers by the name pattern that temporaryNameOf builds, so the
 * two must change together.
 */
#include "backup/nofollowfolder.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace Quilor {

namespace {

// Reads errno, so it has to run before another call can overwrite it.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// O_NOFOLLOW guards only the last component of a path, so `name` has to be a single step without a
// slash.
int openFolderAt(int folder, const QByteArray &name)
{
    return ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

constexpr QLatin1StringView kTemporaryMark(".restore-");
constexpr qsizetype kTemporaryLetters = 6;

QByteArray temporaryNameOf(const QByteArray &name)
{
    // The bound 36^6 = 2176782336 still fits in 32 bits and keeps the number to six base-36
    // digits. Shorter ones are padded with zeros: 35 becomes "00000z", and "a.c" gets the
    // temporary ".a.c.restore-00000z".
    QByteArray letters = QByteArray::number(
        QRandomGenerator::global()->bounded(quint32(36) * 36 * 36 * 36 * 36 * 36), 36);
    letters.prepend(QByteArray(kTemporaryLetters - letters.size(), '0'));
    return '.' + name + QByteArray(kTemporaryMark.data(), kTemporaryMark.size()) + letters;
}

} // namespace

FolderFd &FolderFd::operator=(FolderFd &&other) noexcept
{
    // Without this test, moving an object onto itself would close the descriptor and then keep its
    // stale number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

FolderFd::~FolderFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Hands ownership to the caller; the -1 left behind keeps the destructor from closing the
// descriptor.
int FolderFd::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

FolderWalk WalkFolders(const QString &base, const QStringList &steps, bool create)
{
    FolderWalk walk;
    walk.Folder =
        FolderFd(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!walk.Folder.IsOpen()) {
        walk.Conflict = QStringLiteral("cannot open the project folder: ") + systemError();
        return walk;
    }
    for (const QString &step : steps) {
        const QByteArray name = QFile::encodeName(step);
        int next = openFolderAt(walk.Folder.Get(), name);
        if (next < 0 && errno == ENOENT && create) {
            // Another process may make it first; either way it is opened without following.
            if (::mkdirat(walk.Folder.Get(), name.constData(), 0777) != 0 && errno != EEXIST) {
                walk.Conflict = QStringLiteral("cannot create its folder: ") + systemError();
                return walk;
            }
            next = openFolderAt(walk.Folder.Get(), name);
        }
        if (next < 0) {
            // Saved because KindInFolder makes a system call that can change errno.
            const int openError = errno;
            if (openError == ENOENT) {
                walk.Missing = true;
                return walk;
            }
            // The error code alone does not reliably tell a link from a plain file, so the entry
            // itself is examined to choose the message.
            const NameKind kind = KindInFolder(walk.Folder, step);
            if (kind == NameKind::SymLink)
                walk.Conflict = QStringLiteral("leads through a symbolic link");
            else if (kind == NameKind::Folder)
                walk.Conflict = QStringLiteral("cannot open a folder on its way: ") +
                                QString::fromLocal8Bit(std::strerror(openError));
            else
                walk.Conflict = QStringLiteral("a file stands where a folder is needed");
            return walk;
        }
        // The assignment closes the parent, which the child's descriptor no longer needs.
        walk.Folder = FolderFd(next);
        ++walk.Reached;
    }
    return walk;
}

NameKind KindInFolder(const FolderFd &folder, const QString &name)
{
    struct stat info;
    if (::fstatat(folder.Get(), QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) !=
        0)
        return NameKind::Absent;
    if (S_ISLNK(info.st_mode))
        return NameKind::SymLink;
    if (S_ISDIR(info.st_mode))
        return NameKind::Folder;
    if (S_ISREG(info.st_mode))
        return NameKind::File;
    return NameKind::Special;
}

// Borrows the descriptor without owning it: the FolderFd must stay open until Replace or Cancel is
// done.
NoFollowFileWriter::NoFollowFileWriter(const FolderFd &folder, QString name)
    : m_folder(folder.Get()), m_name(std::move(name))
{}

NoFollowFileWriter::~NoFollowFileWriter()
{
    Cancel();
}

bool NoFollowFileWriter::Open()
{
    const QByteArray name = QFile::encodeName(m_name);
    struct stat old;
    const bool replacing = ::fstatat(m_folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_tempName = temporaryNameOf(name);
        m_fd = ::openat(m_folder, m_tempName.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    // The last name tried may belong to another process, so it is forgotten before Cancel could
    // unlink it.
    if (m_fd < 0) {
        m_tempName.clear();
        return fail();
    }
    // The new file keeps the permissions of the one it replaces.
    if (replacing && ::fchmod(m_fd, old.st_mode & 07777) != 0)
        return fail();
    return true;
}

bool NoFollowFileWriter::Write(const char *data, qint64 size)
{
    // A write may take only part of the data: if 40000 of 65536 bytes go out, the next turn offers
    // the remaining 25536.
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A return of zero sets no errno, so one is supplied for the error text.
            if (written == 0)
                errno = ENOSPC;
            return fail();
        }
        data += written;
        size -= written;
    }
    return true;
}

bool NoFollowFileWriter::Finish()
{
    // Cleared before the result is known: Linux frees the descriptor even when close fails, and a
    // second close in Cancel could hit a reused number.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        return fail();
    return true;
}

// Both names are in one folder, so the rename swaps the file in a single step. Clearing the
// temporary name afterwards leaves the destructor nothing to unlink.
bool NoFollowFileWriter::Replace()
{
    if (::renameat(m_folder, m_tempName.constData(), m_folder,
                   QFile::encodeName(m_name).constData()) != 0)
        return fail();
    m_tempName.clear();
    return true;
}

void NoFollowFileWriter::Cancel()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempName.isEmpty())
        ::unlinkat(m_folder, m_tempName.constData(), 0);
    m_tempName.clear();
}

bool NoFollowFileWriter::fail()
{
    // Taken first, since the close and unlink in Cancel can change errno.
    m_error = systemError();
    Cancel();
    return false;
}

bool IsWriterTemporary(const QString &entry, const QString &name)
{
    // For ".a.c.restore-00000z" and "a.c" this is 19 - 6 - 9 = 4, one past the name's length
    // because of the leading dot.
    const qsizetype markAt = entry.size() - kTemporaryLetters - kTemporaryMark.size();
    if (markAt != name.size() + 1 || !entry.startsWith(u'.') ||
        QStringView(entry).mid(1, name.size()) != name ||
        QStringView(entry).mid(markAt, kTemporaryMark.size()) != kTemporaryMark)
        return false;
    const QStringView letters = QStringView(entry).right(kTemporaryLetters);
    return std::all_of(letters.begin(), letters.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
    });
}

int RemoveWriterTemporaries(const FolderFd &folder, const QSet<QString> &names)
{
    // closedir closes the descriptor given to fdopendir, so a duplicate is used and the caller's
    // folder stays open.
    const int listed = ::dup(folder.Get());
    if (listed < 0)
        return 0;
    DIR *entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(entries)) {
        const QString name = QFile::decodeName(entry->d_name);
        // Cuts out the presumed target name; an entry of another form yields a wrong one, which
        // the exact test in IsWriterTemporary rejects.
        const QString own =
            name.mid(1, name.size() - kTemporaryLetters - kTemporaryMark.size() - 1);
        if (own.isEmpty() || !names.contains(own) || !IsWriterTemporary(name, own) ||
            KindInFolder(folder, name) != NameKind::File)
            continue;
        if (::unlinkat(folder.Get(), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(entries);
    return removed;
}

QString SyncFileSystems(const std::vector<int> &folders)
{
    // syncfs flushes the whole file system behind a descriptor, so folders on devices 1, 1 and 2
    // need two calls.
    QSet<dev_t> synced;
    for (const int folder : folders) {
        struct stat info;
        if (::fstat(folder, &info) != 0)
            return systemError();
        if (synced.contains(info.st_dev))
            continue;
        if (::syncfs(folder) != 0)
            return systemError();
        synced.insert(info.st_dev);
    }
    return {};
}

} // namespace Quilor
