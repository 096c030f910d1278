#include "cli/commands.h"

#include "builder/compiler.h"
#include "cli/consoleobserver.h"
#include "cli/terminationsignals.h"
#include "make/makefilecheck.h"
#include "make/makegen.h"
#include "project/project.h"
#include "project/projectloader.h"
#include "shell/apppaths.h"
#include "shell/filenames.h"
#include "shell/settings.h"
#include "shell/toolchain.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace Quilor::CommandLine {

namespace {

// The jobs a build runs at once: --jobs N (0 to kMostBuildJobs, 0 for one per core), else the
// BuildJobs setting the window keeps. A settings file that cannot be read is the window's to set
// aside; the build takes the default then. None for a --jobs that is no such number.
std::optional<int> jobsWanted(const QString &given)
{
    if (given.isEmpty()) {
        const std::optional<Settings> settings = LoadSettingsFile(SettingsFilePath());
        return settings ? settings->BuildJobs : Settings().BuildJobs;
    }
    bool ok = false;
    const int jobs = given.toInt(&ok);
    if (!ok || jobs < 0 || jobs > kMostBuildJobs)
        return std::nullopt;
    return jobs;
}

} // namespace

bool OpenProjectForBuild(TProject &project, const QString &path)
{
    QTextStream err(stderr);
    QString error;
    if (!LoadProject(project, path, &error)) {
        err << "quilor: " << error << '\n';
        return false;
    }
    if (MakeGen::MakefileWanted(project)) {
        if (const std::optional<MakefileRefusal> refusal = CheckMakefileValues(project)) {
            err << "quilor: " << refusal->Message() << '\n';
            return false;
        }
    }
    return true;
}

int BuildCommand(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption targetOption(QStringLiteral("target"), QString(),
                                          QStringLiteral("target"), QStringLiteral("all"));
    const QCommandLineOption jobsOption(QStringLiteral("jobs"), QString(), QStringLiteral("N"));
    parser.addOption(targetOption);
    parser.addOption(jobsOption);
    if (!ReadModeArguments(parser, Mode::Build, args, Names::One))
        return kCannotOpen;
    const QString projectPath = parser.positionalArguments().constFirst();
    const QString target = parser.value(targetOption);
    const std::optional<int> jobs = jobsWanted(parser.value(jobsOption));
    if (!jobs)
        return RefuseArguments(Mode::Build);

    BuildKind kind = BuildKind::Compile;
    if (target == u"all")
        kind = BuildKind::Make;
    else if (target == u"rebuild")
        kind = BuildKind::Build;
    else if (target == u"clean")
        kind = BuildKind::Clean;
    else if (!HasExtension(target, u".o"))
        return RefuseArguments(Mode::Build);

    TProject project;
    if (!OpenProjectForBuild(project, projectPath))
        return kCannotOpen;

    ConsoleObserver console(
        kind == BuildKind::Compile ? ExpandPath(project.Folder, target) : QString(), stdout,
        [](bool failed) { QCoreApplication::exit(failed ? kFailed : kOk); });
    TCompiler compiler(project, &console);
    compiler.Jobs = *jobs;
    // The tool chain as the window finds it: the avr-gcc on PATH.
    compiler.ToolChainFolder = ToolChainOnPath(qEnvironmentVariable("PATH"));
    // Ctrl+C, kill or a closed terminal does what the progress window's Cancel button does.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &compiler,
                     [&compiler] { compiler.CancelClick(); });

    // Refused before make ran (the reason is on stderr): nothing was built, as for a project
    // that cannot be opened.
    if (!compiler.StartBuild(kind))
        return kCannotOpen;
    return QCoreApplication::exec();
}

} // namespace Quilor::CommandLine
