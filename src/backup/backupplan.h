#pragma once

#include "backup/archivewriter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace Quilor {

class TProject;

// What a backup of the project writes, worked out from the project alone.
struct BackupPlan
{
    QString Folder;       // the project folder (the folder of the project file)
    QString BackupFolder; // Folder + "/PrjBcks"
    QString ArchiveName;  // Name + "_" + yyyyMMddHHmmss + ".zip"
    QString ArchivePath;  // BackupFolder + "/" + ArchiveName
    // Name.qlr and the makefile from the project folder, then every FileList entry in list order,
    // each stored under its path relative to the project folder; only files that exist as
    // regular files, each at most once.
    std::vector<ArchiveItem> Items;
};

// The folder that holds a project's backups: Folder + "/PrjBcks".
QString BackupFolderPath(const QString &projectFolder);

BackupPlan MakeBackupPlan(const TProject &project, const QDateTime &when);

// The archive name for a project name and a moment in local time. Separators in the name become
// "_", so the archive always lands in the backup folder.
QString BackupArchiveName(const QString &projectName, const QDateTime &when);

struct BackupResult
{
    bool Ok = false;
    // On success the information message listing what was stored; otherwise the error message.
    QString MessageHtml;
    QString ArchivePath;
    QStringList StoredNames;
};

// Creates the backup folder when needed and writes the planned archive (adding to an archive of
// the same name, written within the same second). Neither the project nor its files change. A
// project never saved has no folder yet and gets an error: save it first. Temporary archives of
// this project that a backup killed half-way left behind (Name_yyyyMMddHHmmss.zip.XXXXXX) are
// removed first, unless a backup in another process is writing into the folder right now.
BackupResult RunBackup(const TProject &project, const QDateTime &when,
                       const ArchiveProgress &progress = {});

QString BackupFolderErrorHtml();
QString BackupDoneHtml(const QStringList &storedNames, const QString &archiveName);

} // namespace Quilor
