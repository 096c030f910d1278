#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace Quilor {

class TProject;

// Where a restore may write: anywhere inside the project folder, and the project's own files
// wherever they are (files beside the project folder come back only this way).
struct RestoreTargets
{
    QString Folder;       // absolute and clean
    QString ProjectFile;  // absolute and clean
    QStringList OwnFiles; // the project file, the makefile and every FileList entry
};

// Taken from the open project; the restore needs it after the project is unloaded. A project
// never saved has no folder yet: Folder stays empty and no archive can be restored over it.
RestoreTargets RestoreTargetsOf(const TProject &project);

// Which own files outside the project folder a restore may write. A project file that a restore
// wrote lists whatever its archive said, so for it only the files outside the folder that the
// user's own project file listed before that restore still count; the list carries over from one
// restore to the next.
class OutsideFileTrust
{
public:
    RestoreTargets TargetsOf(const TProject &project) const;
    // After a restore that used `targets` and wrote the files `written`.
    void Restored(const RestoreTargets &targets, const QStringList &written);

private:
    QHash<QString, QStringList> m_userLists; // project file -> own files outside its folder
};

// Where an entry goes: the steps below a base folder, none of which may be a symbolic link. The
// base is the project folder, or for an own file beside it the folder both lie in.
struct RestorePlace
{
    QString Base;
    QStringList Steps;
};

// The file (or, for a folder entry, the folder) an archive entry name stands for, or why the entry
// must not be written.
struct TargetVerdict
{
    QString Target;     // absolute and clean; empty when skipped
    RestorePlace Place; // the same place, as the walk to it
    QString SkipReason; // empty when the entry may be written
};

// Judges a stored name against the targets and the disk as it is now. Names are read with "/" or
// "\" as separators; they are refused when absolute, when they hold control characters or a
// segment that ends in a dot or a blank (where a NUL byte or a name read differently elsewhere
// hides), when they lead outside the folder to anything but an own file, into the backup folder,
// through a symbolic link on disk (own files too), or onto a folder (for a file) or a file (for a
// folder).
TargetVerdict JudgeEntryName(const QString &storedName, bool isFolder,
                             const RestoreTargets &targets);

// True when `path` lies below `folder` (both absolute and clean).
bool IsBelowFolder(const QString &folder, const QString &path);

} // namespace Quilor
