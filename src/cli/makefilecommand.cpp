/*
 * Writes a project's makefile without building: it loads the project, checks its values, writes
 * the file and prints its path on stdout.
 */
#include "cli/commands.h"

#include "make/makefilecheck.h"
#include "make/makegen.h"
#include "project/project.h"
#include "project/projectloader.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

namespace Quilor::CommandLine {

int WriteMakefileCommand(const QStringList &args)
{
    QCommandLineParser parser;
    if (!ReadModeArguments(parser, Mode::Makefile, args, Names::One))
        return kCannotOpen;
    QTextStream err(stderr);
    TProject project;
    QString error;
    if (!LoadProject(project, parser.positionalArguments().constFirst(), &error)) {
        err << "quilor: " << error << '\n';
        return kCannotOpen;
    }
    const QString path = QDir(project.Folder).filePath(project.MakefileName);
    // Checked before the write, so a refused project leaves a makefile already there as it was.
    // The check is unconditional here, while OpenProjectForBuild first asks MakefileWanted.
    if (const std::optional<MakefileRefusal> refusal = CheckMakefileValues(project)) {
        err << "quilor: " << refusal->Message() << '\n';
        return kCannotOpen;
    }
    if (!MakeGen::WriteMakefile(project, project.MakefileName, &error)) {
        err << "quilor: " << error << '\n';
        // By now the project was readable and its values accepted, so the exit code is 1 and not
        // 2.
        return kFailed;
    }
    QTextStream(stdout) << path << '\n';
    return kOk;
}

} // namespace Quilor::CommandLine
