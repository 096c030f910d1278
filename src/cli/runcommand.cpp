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

#include <cstdio>
#include <limits>

namespace Quilor::CommandLine {

namespace {

// The firmware's UART bytes are the command's output, exactly as it wrote them, as they arrive;
// everything the simulator says itself goes to stderr, so a script can compare stdout whole.
class ConsoleRun : public SimulatorObserver
{
public:
    void UartBytes(const QByteArray &bytes) override
    {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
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
        QCoreApplication::exit(exitCodeOf(result.Ending));
    }

private:
    // A run that went as asked is 0: to its end, or to the limit the command gave.
    static int exitCodeOf(SimulatorEnding ending)
    {
        switch (ending) {
        case SimulatorEnding::Done:
        case SimulatorEnding::Limit:
        case SimulatorEnding::TimeLimit:
            return 0;
        case SimulatorEnding::Crashed:
            return kCrashed;
        case SimulatorEnding::Stopped:
        case SimulatorEnding::Failed:
            break;
        }
        return kFailed;
    }
    static constexpr int kCrashed = 3;
};

} // namespace

int RunCommand(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QString(),
                                           QStringLiteral("N"));
    const QCommandLineOption limitOption(QStringLiteral("limit-ms"), QString(),
                                         QStringLiteral("N"));
    parser.addOption(secondsOption);
    parser.addOption(limitOption);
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

    qint64 limitMs = 0;
    for (const QString &value : parser.values(limitOption)) {
        bool ok = false;
        limitMs = value.toLongLong(&ok);
        if (!ok || limitMs <= 0 || !value.front().isDigit())
            return RefuseArguments(Mode::Run);
    }

    TProject project;
    if (!OpenProjectForBuild(project, projectPath))
        return kCannotOpen;
    const SimulatorRequest request = SimulatorRequestOf(project, seconds, limitMs);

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
    // the Terminal page's Stop button does; the simulator's process group goes with it.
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
