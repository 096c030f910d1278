/*
 * Makes, claims and clears folders that each belong to one process, with an flock on a file inside
 * as the sign of ownership. Create and TryTake both build the object around an open descriptor
 * that already holds the lock, and the destructor closes it. Entry files are recognised by their
 * suffix alone, so a rename is enough to take one out of the listing.
 */
#include "recovery/journalsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Quilor {

namespace {

const QString kLockName = QStringLiteral("lock");
const QString kEntrySuffix = QStringLiteral(".entry");
const QString kDamagedSuffix = QStringLiteral(".damaged");
// A session folder's name: "session-" and a random part. Folders being made start with a dot
// and are never taken.
const QString kSessionPrefix = QStringLiteral("session-");

int openLock(const QString &path, int extraFlags)
{
    // An flock lasts until every copy of its descriptor is closed. O_CLOEXEC keeps a program
    // started from this process from inheriting one and holding the folder after this process has
    // ended. O_NOFOLLOW refuses a symbolic link in place of the lock file.
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | extraFlags,
                  0600);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

JournalSession::JournalSession(QString folder, int lockFd)
    : m_folder(std::move(folder)), m_lockFd(lockFd)
{}

JournalSession::~JournalSession()
{
    ::close(m_lockFd);
}

std::unique_ptr<JournalSession> JournalSession::Create(const QString &root, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!QDir().mkpath(root))
        return failed(QStringLiteral("cannot create the folder ") + root);
    const QString name = kSessionPrefix + QString::number(QCoreApplication::applicationPid()) +
                         u'-' + QString::number(QRandomGenerator::system()->generate64(), 36);
    const QString making = QDir(root).filePath(u'.' + name);
    const QString folder = QDir(root).filePath(name);
    if (!QDir().mkdir(making))
        return failed(QStringLiteral("cannot create the folder ") + making);
    // The lock belongs to the open file and not to its path, so it outlasts the rename that
    // follows. O_EXCL fails if the file is already there.
    const int fd = openLock(QDir(making).filePath(kLockName), O_CREAT | O_EXCL);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(QFile::encodeName(making).constData(), QFile::encodeName(folder).constData()) !=
            0) {
        // Read first, because close and the removal below may overwrite errno.
        const QString why = systemError();
        if (fd >= 0)
            ::close(fd);
        QDir(making).removeRecursively();
        return failed(QStringLiteral("cannot lock the journal folder ") + folder + u": " + why);
    }
    return std::unique_ptr<JournalSession>(new JournalSession(folder, fd));
}

std::unique_ptr<JournalSession> JournalSession::TryTake(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir() || !info.fileName().startsWith(kSessionPrefix))
        return nullptr;
    // Without O_CREAT, a folder that has no lock file is refused instead of being given one.
    const int fd = openLock(QDir(folder).filePath(kLockName), 0);
    if (fd < 0)
        return nullptr;
    // Each open counts as a holder of its own, so this also fails for a folder that this very
    // process has locked.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<JournalSession>(new JournalSession(info.absoluteFilePath(), fd));
}

QStringList JournalSession::SessionFolders(const QString &root)
{
    const QDir dir(root);
    QStringList folders;
    for (const QString &name :
         dir.entryList({kSessionPrefix + u'*'},
                       QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        folders << dir.filePath(name);
    return folders;
}

QString JournalSession::EntryPath(quint64 key) const
{
    // Key 7 gives "e7.entry".
    return QDir(m_folder).filePath(u'e' + QString::number(key) + kEntrySuffix);
}

QStringList JournalSession::EntryFiles() const
{
    const QDir dir(m_folder);
    QStringList files;
    // The pattern must match the whole name, so "e7.entry.damaged" is left out. Names sort as
    // text: "e10.entry" comes before "e2.entry".
    for (const QString &name :
         dir.entryList({u'*' + kEntrySuffix}, QDir::Files | QDir::NoSymLinks, QDir::Name))
        files << dir.filePath(name);
    return files;
}

QString JournalSession::SetAside(const QString &entryFile)
{
    const QString aside = entryFile + kDamagedSuffix;
    if (::rename(QFile::encodeName(entryFile).constData(), QFile::encodeName(aside).constData()) !=
        0)
        return {};
    return aside;
}

void JournalSession::RemoveEntries()
{
    QDir dir(m_folder);
    bool damagedLeft = false;
    // Hidden and System widen the list to dot files and special files, which would otherwise keep
    // the folder from being removed.
    for (const QString &name :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name.endsWith(kDamagedSuffix))
            damagedLeft = true;
        else if (name != kLockName)
            dir.remove(name);
    }
    // The lock file stays as well, because TryTake cannot claim a folder without it.
    if (damagedLeft)
        return;
    // Gone while we hold the lock: anyone who opened it before waits for nothing.
    dir.remove(kLockName);
    // rmdir removes only an empty folder, so a file that could not be deleted keeps it in place.
    QDir().rmdir(m_folder);
}

} // namespace Quilor
