#pragma once

#include <QString>
#include <QStringList>

namespace Quilor {

class BreakpointList;

// The project's breakpoints and watches live in a file of their own beside the project file
// (blink.qlr → blink.qlb), so the project file's format stays as it is.
QString BreakpointFileName(const QString &projectFile);

struct BreakpointFileLoad
{
    bool Read = false;    // the file existed and was ours; false also for a missing file
    QStringList Problems; // what was refused or unreadable, one sentence each; empty when fine
};

// Replaces the list's contents with the file's. A missing file leaves the list empty and is no
// problem. An entry that is malformed, or names a file outside `projectFolder`, is left out and
// named in Problems; the rest is read.
BreakpointFileLoad LoadBreakpointFile(const QString &path, const QString &projectFolder,
                                      BreakpointList &list);

// Writes the list's breakpoints inside `projectFolder` (as relative paths) and its watches. A
// file in the way that is not one of ours is first kept as PATH.bad, so nothing the user had is
// lost; one that cannot even be read is left alone and the save refused. Returns false with a
// message when the file cannot be written.
bool SaveBreakpointFile(const QString &path, const QString &projectFolder,
                        const BreakpointList &list, QString *error = nullptr);

} // namespace Quilor
