#include "cli/commands.h"

#include "builder/buildfirst.h"
#include "builder/compiler.h"
#include "builder/simulatorrun.h"
#include "cli/consoleobserver.h"
#include "cli/terminationsignals.h"
#include "project/project.h"
#include "shell/toolchain.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <limits>

namespace Quilor::CommandLine {

namespace {

// The firmware's UART text is the command's output, byte for byte as it arrives; everything
// simavr says itself goes to stderr, so a script can compare stdout whole.
class ConsoleRun : public SimulatorObserver
{
public:
    void UartOutput(const QString &text) override
    {
        m_out << text;
        m_out.flush();
    }
    void StatusLine(const QString &text) override { QTextStream(stderr) << text << '\n'; }
    void RunRefused(const QString &message) override
    {
        QTextStream(stderr) << "quilor: " << message << '\n';
        QCoreApplication::exit(kFailed);
    }
    void RunEnded(const SimulatorResult &result) override
    {
        QTextStream(stderr) << RunEndedText(result) << '\n';
        // Only a termination signal stops a run here; simavr then ends with 0, which a script
        // must not take for a run that went to its end.
        const bool stopped = result.ExitCode < 0 || result.Ending == SimulatorEnding::Stopped;
        QCoreApplication::exit(stopped ? kFailed : result.ExitCode);
    }

private:
    QTextStream m_out{stdout};
};

} // namespace

int RunCommand(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QString(),
                                           QStringLiteral("N"));
    parser.addOption(secondsOption);
    if (!ReadModeArguments(parser, Mode::Run, args, Names::One))
        return kCannotOpen;
    const QString projectPath = parser.positionalArguments().constFirst();
    int seconds = 0;
    for (const QString &value : parser.values(secondsOption)) {
        bool ok = false;
        // The deadline is counted in the steady clock's units: keep it far from overflow.
        seconds = value.toInt(&ok);
        if (!ok || seconds <= 0 || seconds > std::numeric_limits<int>::max() / 1000)
            return RefuseArguments(Mode::Run);
    }

    TProject project;
    if (!OpenProjectForBuild(project, projectPath))
        return kCannotOpen;
    const SimulatorRequest request = SimulatorRequestOf(project, seconds);

    ConsoleRun console;
    TSimulatorRun run(&console);
    bool interrupted = false;
    // The build speaks on stderr, as the window's progress window would: stdout is the
    // firmware's alone. A firmware that is up to date is run at once.
    ConsoleObserver build(QString(), stderr, {});
    TCompiler compiler(project, &build);
    compiler.ToolChainFolder = ToolChainOnPath(qEnvironmentVariable("PATH"));
    BuildFirst make(compiler);

    // Ctrl+C, a kill or a closed terminal end the build as Cancel would, or the simulation as
    // the Terminal page's Stop button does; simavr's process group goes with it.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &compiler, [&] {
        interrupted = true;
        if (compiler.IsBusy())
            compiler.CancelClick();
        else
            run.Stop();
    });

    const auto failed = [] {
        QCoreApplication::exit(kFailed);
    };
    if (!make.Start(
            [&] {
                if (interrupted || !run.Start(request))
                    failed();
            },
            failed))
        return kFailed;
    return QCoreApplication::exec();
}

} // namespace Quilor::CommandLine
