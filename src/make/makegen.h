#pragma once

#include <QByteArray>
#include <QString>

namespace Quilor {

class TProject;

namespace MakeGen {

// The GNU makefile for the project, CR LF line ends.
QByteArray MakefileText(const TProject &project);

// Writes the makefile into the project's folder under `makefileName`, atomically. False, with a
// message in `error`, when a project value cannot go into a makefile (CheckMakefileValues), when
// the path is a symbolic link or when the file could not be written; the old makefile is then
// left as it was.
bool WriteMakefile(const TProject &project, const QString &makefileName, QString *error = nullptr);

// Whether a build writes the makefile first: the project's "makefile" box is ticked, or there is
// no makefile yet.
bool MakefileWanted(const TProject &project);

} // namespace MakeGen
} // namespace Quilor
