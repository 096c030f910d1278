#pragma once

#include <QString>
#include <QStringList>

namespace Quilor {

class TProject;

// Where a restore may write: anywhere inside the project folder, and the project's own files
// wherever they are (files beside the project folder come back only this way).
struct RestoreTargets
{
    QString Folder;       // absolute and clean
    QStringList OwnFiles; // the project file, the makefile and every FileList entry
};

// Taken from the open project; the restore needs it after the project is unloaded. A project
// never saved has no folder yet: Folder stays empty and no archive can be restored over it.
RestoreTargets RestoreTargetsOf(const TProject &project);

// The file (or, for a folder entry, the folder) an archive entry name stands for, or why the entry
// must not be written.
struct TargetVerdict
{
    QString Target;     // absolute and clean; empty when skipped
    QString SkipReason; // empty when the entry may be written
};

// Judges a stored name against the targets and the disk as it is now. Names are read with "/" or
// "\" as separators; they are refused when absolute, when they hold control characters or a
// segment that ends in a dot or a blank (where a NUL byte or a name read differently elsewhere
// hides), when they lead outside the folder to anything but an own file, into the backup folder,
// through a symbolic link on disk, or onto a folder (for a file) or a file (for a folder).
TargetVerdict JudgeEntryName(const QString &storedName, bool isFolder,
                             const RestoreTargets &targets);

// True when `path` lies below `folder` (both absolute and clean).
bool IsBelowFolder(const QString &folder, const QString &path);

} // namespace Quilor
