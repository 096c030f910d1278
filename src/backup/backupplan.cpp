/*
 * Works out what a project backup contains and then writes it as a time-stamped ZIP archive below
 * the project folder. RunBackup refuses an unsaved project, asks MakeBackupPlan for paths and
 * items, creates the folder and hands the plan to WriteArchive. The plan is a plain value built
 * from the project and a given moment, so the clock is never read here. Messages are built as
 * markup, with names escaped.
 */
#include "backup/backupplan.h"

#include "project/project.h"
#include "shell/filenames.h"

#include <QDir>
#include <QFileInfo>

namespace Quilor {

namespace {

bool hasSeparator(const QString &name)
{
    return name.contains(u'/') || name.contains(u'\\');
}

} // namespace

QString BackupArchiveName(const QString &projectName, const QDateTime &when)
{
    QString name = projectName;
    // A project named "io/test" gives "io_test_", fourteen digits and ".zip"; a NUL character is
    // replaced as well.
    name.replace(u'/', u'_').replace(u'\\', u'_').replace(QChar(0), u'_');
    return name + u'_' + when.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".zip");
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
    // Checked before planning: a relative project file name would be resolved against the current
    // directory, and the backup would land there.
    if (project.IsNew || !QFileInfo(project.FileName).isAbsolute()) {
        result.Message = QStringLiteral("The project has not been saved yet.");
        return result;
    }
    const BackupPlan plan = MakeBackupPlan(project, when);
    // Set before anything can fail, so a failed result still carries the intended path.
    result.ArchivePath = plan.ArchivePath;
    // The second test confirms that a folder really stands at that path before libzip is asked to
    // write into it.
    if (!QDir().mkpath(plan.BackupFolder) || !QFileInfo(plan.BackupFolder).isDir()) {
        result.Message = BackupFolderErrorText();
        return result;
    }
    const ArchiveWriteResult written = WriteArchive(plan.ArchivePath, plan.Items, progress);
    if (!written.Ok) {
        result.Message = QStringLiteral("Unable to write the archive <b>") +
                         plan.ArchiveName.toHtmlEscaped() + QStringLiteral("</b>:\r\n") +
                         written.Error.toHtmlEscaped();
        return result;
    }
    result.Ok = true;
    result.StoredNames = written.StoredNames;
    result.Message = BackupDoneText(written.StoredNames, plan.ArchiveName);
    return result;
}

QString BackupFolderErrorText()
{
    return QStringLiteral("Unable to create <b>.\\PrjBcks</b> folder");
}

QString BackupDoneText(const QStringList &storedNames, const QString &archiveName)
{
    // One escaped name per line; when an archive of the same name was extended, its earlier
    // entries are listed too, because the list comes from the archive and not from the plan.
    QString names;
    for (const QString &name : storedNames)
        names += name.toHtmlEscaped() + QStringLiteral("\r\n");
    return QStringLiteral("Files:\r\n\r\n<FONT color=\"clNavy\">") + names +
           QStringLiteral("</FONT>\r\nhave been zipped and put into\r\n.\\PrjBcks\\<b>") +
           archiveName.toHtmlEscaped() + QStringLiteral("</b>.");
}

} // namespace Quilor
