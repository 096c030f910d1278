/*
 * Decides where an archive entry may be written. RestoreTargetsOf first captures the project's
 * folder and own files, and JudgeEntryName then tests a stored name against that snapshot: the
 * text of the name first, then the cleaned path, and the disk last. The first test that fails
 * gives the reason to skip. The disk is read anew on every call that gets that far, so the same
 * name can be judged differently later.
 */
#include "backup/restoretarget.h"

#include "backup/backupplan.h"
#include "project/project.h"
#include "shell/filenames.h"

#include <QDir>
#include <QFileInfo>

namespace Quilor {

namespace {

bool hasControlCharacter(const QString &name)
{
    return std::any_of(name.begin(), name.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// "." and ".." are steps; any other segment ending in a dot or a blank is a name that Windows
// trims (".. " becomes "..") or where libzip has turned a NUL byte into a blank.
bool hasTrickSegment(const QStringList &segments)
{
    return std::any_of(segments.begin(), segments.end(), [](const QString &segment) {
        return segment != u"." && segment != u".." &&
               (segment.endsWith(u'.') || segment.endsWith(u' '));
    });
}

TargetVerdict skip(const QString &reason)
{
    return {QString(), reason};
}

// Walks the existing part of the path below the folder: nothing on the way may be a symbolic link
// (it could lead anywhere), and what is there must be of the kind the entry needs.
QString diskConflict(const QString &folder, const QString &target, bool isFolder)
{
    // The target must lie below the folder, since the folder's length plus one slash is cut off:
    // with folder "/w/app", target "/w/app/src/a.c" leaves "src/a.c", and the loop looks at
    // "/w/app/src" and then at "/w/app/src/a.c".
    const QStringList steps = target.mid(folder.size() + 1).split(u'/');
    QString path = folder;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        path += u'/' + steps[i];
        const QFileInfo info(path);
        // Asked before exists(), which follows links and would report a dangling link as missing.
        if (info.isSymLink())
            return QStringLiteral("leads through a symbolic link");
        // Nothing below a missing step can exist either, so the rest of the path is free.
        if (!info.exists())
            return {};
        const bool last = i + 1 == steps.size();
        if (!last && !info.isDir())
            return QStringLiteral("a file stands where a folder is needed");
        if (last && isFolder && !info.isDir())
            return QStringLiteral("a file of that name exists");
        if (last && !isFolder && info.isDir())
            return QStringLiteral("a folder of that name exists");
        if (last && !isFolder && !info.isFile())
            return QStringLiteral("a special file of that name exists");
    }
    return {};
}

} // namespace

RestoreTargets RestoreTargetsOf(const TProject &project)
{
    RestoreTargets targets;
    if (project.IsNew || !QFileInfo(project.FileName).isAbsolute())
        return targets;
    targets.Folder = QDir::cleanPath(QFileInfo(project.FileName).absolutePath());
    targets.OwnFiles.append(QDir::cleanPath(project.FileName));
    const QString makefile = ExpandPath(targets.Folder, project.MakefileName);
    // Own files are exempt from the folder test, so a makefile outside the folder is left out here
    // rather than gaining that exemption.
    if (!project.MakefileName.isEmpty() && IsBelowFolder(targets.Folder, makefile))
        targets.OwnFiles.append(makefile);
    for (const auto &entry : project.FileList)
        targets.OwnFiles.append(ExpandPath(targets.Folder, entry->Path));
    return targets;
}

bool IsBelowFolder(const QString &folder, const QString &path)
{
    // The slash keeps a sibling out: "/w/app2/x" does not start with "/w/app/". A path equal to
    // the folder is too short to count as below it.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.size() > prefix.size() && SameFileName(path.left(prefix.size()), prefix);
}

TargetVerdict JudgeEntryName(const QString &storedName, bool isFolder,
                             const RestoreTargets &targets)
{
    if (storedName.isEmpty())
        return skip(QStringLiteral("empty name"));
    if (hasControlCharacter(storedName))
        return skip(QStringLiteral("control characters in the name"));
    QString name = storedName;
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/'))
        return skip(QStringLiteral("absolute name"));
    if (hasTrickSegment(name.split(u'/', Qt::SkipEmptyParts)))
        return skip(QStringLiteral("a part of the name ends in a dot or a blank"));

    // Cleaning resolves the ".." steps before any comparison: "../lib/x.c" under "/w/app" becomes
    // "/w/lib/x.c", which passes only if it is an own file.
    const QString target = QDir::cleanPath(targets.Folder + u'/' + name);
    if (!isFolder) {
        for (const QString &own : targets.OwnFiles) {
            if (SameFileName(own, target))
                return {target, QString()};
        }
    }
    if (!IsBelowFolder(targets.Folder, target)) {
        return skip(SameFileName(target, targets.Folder)
                        ? QStringLiteral("names the project folder")
                        : QStringLiteral("outside the project folder"));
    }
    const QString backups = BackupFolderPath(targets.Folder);
    if (SameFileName(target, backups) || IsBelowFolder(backups, target))
        return skip(QStringLiteral("inside the backup folder"));
    // Comes last because diskConflict slices the target and relies on it lying below the folder.
    if (const QString conflict = diskConflict(targets.Folder, target, isFolder);
        !conflict.isEmpty())
        return skip(conflict);
    return {target, QString()};
}

} // namespace Quilor
