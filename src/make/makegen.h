#pragma once

#include "make/makevariables.h"

#include <QByteArray>
#include <QString>

namespace Quilor {

class TProject;

namespace MakeGen {

// The makefile's text and the variables it sets, as make reads them.
struct GeneratedMakefile
{
    QByteArray Text;
    MakeVariables Variables;
};
GeneratedMakefile GenerateMakefile(const TProject &project);

// The GNU makefile for the project, CR LF line ends.
QByteArray MakefileText(const TProject &project);

// Writes the makefile into the project's folder under `makefileName`, and the compilation
// database (CompileCommandsText) beside it, each atomically and only when its text changed, so
// an unchanged project rebuilds nothing. False, with a message in `error`, when a project value
// cannot go into a makefile (CheckMakefileValues), or when a path is a symbolic link or a file
// could not be written (the message names that file and the reason); what was not written is
// left as it was.
bool WriteMakefile(const TProject &project, const QString &makefileName, QString *error = nullptr);

// Whether the check box `name` ("list", "map") below the output files node is ticked.
bool OutputBoxTicked(const TProject &project, QStringView name);

// Whether a build writes the makefile first: the project's "makefile" box is ticked, or there is
// no makefile yet.
bool MakefileWanted(const TProject &project);

} // namespace MakeGen
} // namespace Quilor
