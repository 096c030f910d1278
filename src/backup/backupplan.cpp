#include "backup/backupplan.h"

#include "project/project.h"
#include "shell/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quilor {

namespace {

bool hasSeparator(const QString &name)
{
    return name.contains(u'/') || name.contains(u'\\');
}

// The project name as archive names start with it: separators become "_", so the archive always
// lands in the backup folder.
QString archiveStem(const QString &projectName)
{
    QString name = projectName;
    name.replace(u'/', u'_').replace(u'\\', u'_').replace(QChar(0), u'_');
    return name;
}

// Every backup holds a shared lock on the backup folder while it writes; sweeping needs the lock
// exclusively, which it only gets while no backup of any process writes there. A lock dies with
// its process, so a killed backup never blocks a sweep.
class BackupFolderLock
{
public:
    explicit BackupFolderLock(const QString &folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {}
    ~BackupFolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BackupFolderLock(const BackupFolderLock &) = delete;
    BackupFolderLock &operator=(const BackupFolderLock &) = delete;

    bool TryExclusive() { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }
    void Shared()
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_SH);
    }
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// libzip writes an archive to "ARCHIVE.XXXXXX" beside it and renames it on success; one that is
// left was written by a backup that died.
void removeStaleTemporaries(const BackupFolderLock &folder, const QString &projectName)
{
    const QRegularExpression ours(QStringLiteral("^%1_\\d{14}\\.zip\\.[A-Za-z0-9]{6}$")
                                      .arg(QRegularExpression::escape(archiveStem(projectName))));
    DIR *listing = ::fdopendir(::dup(folder.Fd()));
    if (!listing)
        return;
    QList<QByteArray> stale;
    while (const dirent *entry = ::readdir(listing)) {
        if (ours.match(QFile::decodeName(entry->d_name)).hasMatch())
            stale.append(entry->d_name);
    }
    ::closedir(listing);
    for (const QByteArray &name : stale) {
        struct stat info;
        // Only plain files: a link of that name is not ours.
        if (::fstatat(folder.Fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            ::unlinkat(folder.Fd(), name.constData(), 0);
    }
}

} // namespace

QString BackupArchiveName(const QString &projectName, const QDateTime &when)
{
    return archiveStem(projectName) + u'_' + when.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(".zip");
}

QString BackupFolderPath(const QString &projectFolder)
{
    return projectFolder + QStringLiteral("/PrjBcks");
}

BackupPlan MakeBackupPlan(const TProject &project, const QDateTime &when)
{
    BackupPlan plan;
    plan.Folder = QFileInfo(project.FileName).absolutePath();
    plan.BackupFolder = BackupFolderPath(plan.Folder);
    plan.ArchiveName = BackupArchiveName(project.Name, when);
    plan.ArchivePath = plan.BackupFolder + u'/' + plan.ArchiveName;

    QStringList added;
    auto add = [&](const QString &path) {
        // Cleaning comes first so that two spellings of one path compare equal: "src/../main.c"
        // and "main.c" below the same folder end up as one item, and the first one added wins.
        const QString full = QDir::cleanPath(path);
        if (!QFileInfo(full).isFile())
            return;
        for (const QString &seen : added) {
            if (SameFileName(seen, full))
                return;
        }
        added.append(full);
        plan.Items.push_back({RelativePath(plan.Folder, full), full});
    };
    // Both are looked up by the project's name; a name with a separator would reach outside the
    // folder, and no file of that name belongs to the project.
    if (!hasSeparator(project.Name))
        add(plan.Folder + u'/' + project.Name + QStringLiteral(".qlr"));
    if (!project.MakefileName.isEmpty() && !hasSeparator(project.MakefileName))
        add(plan.Folder + u'/' + project.MakefileName);
    for (const auto &entry : project.FileList)
        add(ExpandPath(plan.Folder, entry->Path));
    return plan;
}

BackupResult RunBackup(const TProject &project, const QDateTime &when,
                       const ArchiveProgress &progress)
{
    BackupResult result;
    if (project.IsNew || !QFileInfo(project.FileName).isAbsolute()) {
        result.MessageHtml = QStringLiteral("The project has not been saved yet.");
        return result;
    }
    const BackupPlan plan = MakeBackupPlan(project, when);
    result.ArchivePath = plan.ArchivePath;
    if (!QDir().mkpath(plan.BackupFolder) || !QFileInfo(plan.BackupFolder).isDir()) {
        result.MessageHtml = BackupFolderErrorHtml();
        return result;
    }
    BackupFolderLock lock(plan.BackupFolder);
    if (lock.TryExclusive())
        removeStaleTemporaries(lock, project.Name);
    lock.Shared();
    const ArchiveWriteResult written = WriteArchive(plan.ArchivePath, plan.Items, progress);
    if (!written.Ok) {
        result.MessageHtml = QStringLiteral("Unable to write the archive <b>") +
                             plan.ArchiveName.toHtmlEscaped() + QStringLiteral("</b>:\r\n") +
                             written.Error.toHtmlEscaped();
        return result;
    }
    result.Ok = true;
    result.StoredNames = written.StoredNames;
    result.MessageHtml = BackupDoneHtml(written.StoredNames, plan.ArchiveName);
    return result;
}

QString BackupFolderErrorHtml()
{
    return QStringLiteral("Unable to create <b>.\\PrjBcks</b> folder");
}

QString BackupDoneHtml(const QStringList &storedNames, const QString &archiveName)
{
    QString names;
    for (const QString &name : storedNames)
        names += name.toHtmlEscaped() + QStringLiteral("\r\n");
    return QStringLiteral("Files:\r\n\r\n<FONT color=\"clNavy\">") + names +
           QStringLiteral("</FONT>\r\nhave been zipped and put into\r\n.\\PrjBcks\\<b>") +
           archiveName.toHtmlEscaped() + QStringLiteral("</b>.");
}

} // namespace Quilor
