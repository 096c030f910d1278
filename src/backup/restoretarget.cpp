/*
 * Decides where on disk a restore may write. RestoreTargetsOf takes the folder and own files from
 * an open project; OutsideFileTrust::TargetsOf then drops outside files that only a restored
 * project file lists. JudgeEntryName turns a stored name into a clean absolute path, compares it
 * with those targets and finally looks at the disk. A refusal comes back as a verdict with a
 * reason and an empty target. Restored has to be given the targets the restore used, because it
 * keeps their outside files for the next one.
 */
#include "backup/restoretarget.h"

#include "backup/backupplan.h"
#include "backup/nofollowfolder.h"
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
    // In "a/.. /b" the middle segment ends in a blank, so the name is refused. A plain ".." passes
    // here, since JudgeEntryName resolves it and judges where it leads.
    return std::any_of(segments.begin(), segments.end(), [](const QString &segment) {
        return segment != u"." && segment != u".." &&
               (segment.endsWith(u'.') || segment.endsWith(u' '));
    });
}

TargetVerdict skip(const QString &reason)
{
    return {QString(), {}, reason};
}

// The folder that holds both the project folder and `target`.
QString commonBase(const QString &folder, const QString &target)
{
    QString base = folder;
    // Climbs one folder at a time: for /p/app and /p/lib/a.c the base goes from /p/app to /p and
    // stops. The root needs its own test because the parent of "/" is "/" again.
    while (!IsBelowFolder(base, target) && base != u"/")
        base = QFileInfo(base).path();
    return base;
}

// Walks the existing part of the place without following a link: nothing on the way may be a
// symbolic link (it could lead anywhere), and what is there must be of the kind the entry needs.
QString diskConflict(const RestorePlace &place, bool isFolder)
{
    // Only the parents are walked; the last step is looked up separately below, since what may
    // stand there depends on the kind of entry. With a single step the list is empty and the base
    // itself is searched.
    const FolderWalk walk =
        WalkFolders(place.Base, place.Steps.mid(0, place.Steps.size() - 1), false);
    if (!walk.Conflict.isEmpty())
        return walk.Conflict;
    // With a parent missing, nothing can exist at the place yet, so nothing can conflict.
    if (walk.Missing)
        return {};
    switch (KindInFolder(walk.Folder, place.Steps.constLast())) {
    case NameKind::Absent:
        return {};
    case NameKind::SymLink:
        return QStringLiteral("leads through a symbolic link");
    case NameKind::Folder:
        return isFolder ? QString() : QStringLiteral("a folder of that name exists");
    case NameKind::File:
        return isFolder ? QStringLiteral("a file of that name exists") : QString();
    case NameKind::Special:
        return isFolder ? QStringLiteral("a file of that name exists")
                        : QStringLiteral("a special file of that name exists");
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
    targets.ProjectFile = QDir::cleanPath(project.FileName);
    targets.OwnFiles.append(targets.ProjectFile);
    const QString makefile = ExpandPath(targets.Folder, project.MakefileName);
    // A makefile outside the folder is not an own file by this route, while the FileList entries
    // below count wherever they lie.
    if (!project.MakefileName.isEmpty() && IsBelowFolder(targets.Folder, makefile))
        targets.OwnFiles.append(makefile);
    for (const auto &entry : project.FileList)
        targets.OwnFiles.append(ExpandPath(targets.Folder, entry->Path));
    return targets;
}

RestoreTargets OutsideFileTrust::TargetsOf(const TProject &project) const
{
    RestoreTargets targets = RestoreTargetsOf(project);
    // No list means no restore recorded here has replaced this project file, so its own entries
    // stand. A list that exists but is empty is different: it removes every own file outside the
    // folder.
    const auto userList = m_userLists.constFind(targets.ProjectFile);
    if (userList == m_userLists.cend())
        return targets;
    targets.OwnFiles.removeIf([&](const QString &own) {
        return !IsBelowFolder(targets.Folder, own) &&
               std::none_of(userList->begin(), userList->end(),
                            [&](const QString &trusted) { return SameFileName(trusted, own); });
    });
    return targets;
}

void OutsideFileTrust::Restored(const RestoreTargets &targets, const QStringList &written)
{
    // The lists matter only once the project file itself was replaced; until then it still holds
    // the user's own entries.
    if (std::none_of(written.begin(), written.end(),
                     [&](const QString &path) { return SameFileName(path, targets.ProjectFile); }))
        return;
    QStringList outside;
    // These targets have already been through TargetsOf, so an outside file that only a restored
    // project file named does not enter the list.
    for (const QString &own : targets.OwnFiles) {
        if (!IsBelowFolder(targets.Folder, own))
            outside.append(own);
    }
    m_userLists.insert(targets.ProjectFile, outside);
}

bool IsBelowFolder(const QString &folder, const QString &path)
{
    // The slash keeps /p/app from matching /p/app2/x, and the size test keeps a folder from
    // counting as below itself.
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
    // Done before the next test, so a name starting with a backslash counts as absolute too.
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/'))
        return skip(QStringLiteral("absolute name"));
    if (hasTrickSegment(name.split(u'/', Qt::SkipEmptyParts)))
        return skip(QStringLiteral("a part of the name ends in a dot or a blank"));

    // Resolves the ".." steps before any comparison: with the folder /p/app, "src/../../lib/a.c"
    // becomes /p/lib/a.c, which passes only as an own file.
    const QString target = QDir::cleanPath(targets.Folder + u'/' + name);
    RestorePlace place{targets.Folder, {}};
    if (IsBelowFolder(targets.Folder, target)) {
        const QString backups = BackupFolderPath(targets.Folder);
        if (SameFileName(target, backups) || IsBelowFolder(backups, target))
            return skip(QStringLiteral("inside the backup folder"));
    } else {
        // A folder entry cannot pass as an own file, so outside the project folder only files are
        // written.
        const bool own = !isFolder && std::any_of(targets.OwnFiles.begin(), targets.OwnFiles.end(),
                                                  [&](const QString &file) {
                                                      return SameFileName(file, target);
                                                  });
        if (!own) {
            return skip(SameFileName(target, targets.Folder)
                            ? QStringLiteral("names the project folder")
                            : QStringLiteral("outside the project folder"));
        }
        // Starting at the shared folder puts each step down to the outside file under the link
        // check.
        place.Base = commonBase(targets.Folder, target);
    }
    // Skips the base and one slash: /p/app has 6 characters, so /p/app/src/a.c is cut at 7 and
    // gives "src" and "a.c". The target lies below the base, so there is at least one step, which
    // diskConflict relies on.
    const qsizetype baseLength =
        place.Base.endsWith(u'/') ? place.Base.size() : place.Base.size() + 1;
    place.Steps = target.mid(baseLength).split(u'/');
    if (const QString conflict = diskConflict(place, isFolder); !conflict.isEmpty())
        return skip(conflict);
    return {target, place, QString()};
}

} // namespace Quilor
