/*
 * Loads a project, checks its values and writes its makefile, printing the makefile's path to
 * stdout and any error to stderr; the writing starts only after both the load and the check have
 * succeeded.
 */
#include "app/commands.h"

#include "make/makefilecheck.h"
#include "make/makegen.h"
#include "project/project.h"
#include "project/projectloader.h"

#include <QDir>
#include <QTextStream>

namespace Quilor::CommandLine {

int WriteMakefileCommand(const QStringList &args)
{
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: quilor --makefile PROJECT.qlr\n";
        return kCannotOpen;
    }
    TProject project;
    QString error;
    if (!LoadProject(project, args.first(), &error)) {
        err << "quilor: " << error << '\n';
        return kCannotOpen;
    }
    const QString path = QDir(project.Folder).filePath(project.MakefileName);
    if (const std::optional<MakefileRefusal> refusal = CheckMakefileValues(project)) {
        err << "quilor: " << refusal->Message() << '\n';
        return kCannotOpen;
    }
    if (!MakeGen::WriteMakefile(project, project.MakefileName, &error)) {
        err << "quilor: " << error << '\n';
        // Only a failed write gives kFailed; wrong usage, a project that does not load and refused
        // values give kCannotOpen.
        return kFailed;
    }
    QTextStream(stdout) << path << '\n';
    return kOk;
}

} // namespace Quilor::CommandLine
