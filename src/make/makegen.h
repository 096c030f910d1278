#pragma once

#include <QByteArray>
#include <QString>

namespace Quilor {

class TProject;

namespace MakeGen {

// The GNU makefile for the project, CR LF line ends.
QByteArray MakefileText(const TProject &project);

// Makes the project's folder the current directory and writes the makefile there under
// `makefileName` (relative to that folder), atomically. False when the file could not be
// written; the old makefile is then left as it was.
bool WriteMakefile(const TProject &project, const QString &makefileName);

} // namespace MakeGen
} // namespace Quilor
