#include "cli/commands.h"

#include "builder/buildfirst.h"
#include "builder/compiler.h"
#include "builder/programmer.h"
#include "cli/consoleobserver.h"
#include "cli/terminationsignals.h"
#include "project/project.h"
#include "shell/apppaths.h"
#include "shell/settings.h"
#include "shell/toolchain.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace Quilor::CommandLine {

namespace {

// avrdude's output is the log: it goes to stderr as it comes, so its bars move in a terminal.
// The outcome and avrdude's error line go to stdout, as a build's outcome does.
class ConsoleProgram : public ProgramObserver
{
public:
    void OutputArrived(const QString &text) override
    {
        m_err << text;
        m_err.flush();
    }
    void ShowResult(const ProgramOutcome &outcome, const QString &log) override
    {
        Q_UNUSED(log);
        m_err << '\n';
        m_err.flush();
        QTextStream out(stdout);
        out << outcome.Outcome.Text << '\n';
        if (!outcome.ErrorLine.isEmpty())
            out << outcome.ErrorLine << '\n';
        m_failed = outcome.Outcome.Failed;
    }
    void ShowError(const QString &text) override { m_err << "Error: " << text << '\n'; }
    void ProgramEnded() override { QCoreApplication::exit(m_failed ? kFailed : kOk); }

private:
    QTextStream m_err{stderr};
    bool m_failed = true;
};

// The build's outcome only when it is not a plain "Done.": the programming's own outcome follows
// and says "Done." for the whole command.
class QuietSuccessObserver : public ConsoleObserver
{
public:
    QuietSuccessObserver() : ConsoleObserver(QString(), stdout, {}) {}
    void ShowResult(const BuildOutcome &outcome) override
    {
        if (outcome.Failed || outcome.Text != u"Done.")
            ConsoleObserver::ShowResult(outcome);
    }
};

// The settings as the window left them, read without touching the file: a damaged one is the
// window's to set aside. Programming with guessed settings could write to the wrong device, so
// a file that cannot be read ends the command.
std::optional<ProgrammerSettings> storedProgrammerSettings()
{
    QString why;
    const std::optional<Settings> settings = LoadSettingsFile(SettingsFilePath(), &why);
    if (!settings) {
        QTextStream(stderr) << "quilor: the settings file " << SettingsFilePath()
                            << " cannot be read: " << why << ".\n";
        return std::nullopt;
    }
    return ProgrammerSettingsOf(*settings);
}

} // namespace

int ProgramCommand(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption idOption(QStringLiteral("programmer"), QString(),
                                      QStringLiteral("ID"));
    const QCommandLineOption portOption(QStringLiteral("port"), QString(), QStringLiteral("PORT"));
    const QCommandLineOption baudOption(QStringLiteral("baud"), QString(), QStringLiteral("N"));
    const QCommandLineOption eepromOption(QStringLiteral("eeprom"));
    parser.addOptions({idOption, portOption, baudOption, eepromOption});
    if (!ReadModeArguments(parser, Mode::Program, args, Names::One))
        return kCannotOpen;
    const QString projectPath = parser.positionalArguments().constFirst();
    const auto given = [&](const QCommandLineOption &option) {
        return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
    };
    const std::optional<QString> id = given(idOption);
    const std::optional<QString> port = given(portOption);
    std::optional<int> baud;
    for (const QString &value : parser.values(baudOption)) {
        bool ok = false;
        baud = value.toInt(&ok);
        if (!ok || *baud <= 0)
            return RefuseArguments(Mode::Program);
    }
    const bool eeprom = parser.isSet(eepromOption);
    QTextStream err(stderr);

    const std::optional<ProgrammerSettings> stored = storedProgrammerSettings();
    if (!stored)
        return kCannotOpen;
    ProgrammerSettings programmer = *stored;
    programmer.Id = id.value_or(programmer.Id);
    programmer.Port = port.value_or(programmer.Port);
    programmer.BaudRate = baud.value_or(programmer.BaudRate);

    TProject project;
    if (!OpenProjectForBuild(project, projectPath))
        return kCannotOpen;
    // Settings that no build can mend are said before the build, not after it.
    const AvrdudeCatalog catalog = ReadAvrdudeCatalog();
    if (const QString refused = ProgrammingRefusal(project, programmer, catalog);
        !refused.isEmpty()) {
        err << "quilor: " << refused << '\n';
        return kFailed;
    }

    QuietSuccessObserver build;
    TCompiler compiler(project, &build);
    compiler.ToolChainFolder = ToolChainOnPath(qEnvironmentVariable("PATH"));
    BuildFirst make(compiler);
    ConsoleProgram console;
    TProgrammer device(&console);
    bool interrupted = false;
    const auto failed = [] {
        QCoreApplication::exit(kFailed);
    };
    const auto startProgramming = [&] {
        if (interrupted)
            return failed();
        // Without a window nobody is asked: the EEPROM is written only when the command says so.
        const bool withEeprom = EepromImageHasData(project);
        if (withEeprom && !eeprom) {
            err << "quilor: " << project.Name
                << "_eeprom.hex holds EEPROM data; --eeprom writes it too.\n";
        }
        const ProgramPlan plan = PlanProgram(project, programmer, catalog, withEeprom && eeprom);
        if (!plan.Error.isEmpty()) {
            err << "quilor: " << plan.Error << '\n';
            return failed();
        }
        if (!device.Start(plan))
            failed();
    };

    // Ctrl+C, a kill or a closed terminal do what the progress window's Cancel button does;
    // avrdude's process group goes with it.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &compiler, [&] {
        interrupted = true;
        if (compiler.IsBusy())
            compiler.CancelClick();
        else
            device.CancelClick();
    });

    if (!make.Start(startProgramming, failed))
        return kFailed;
    return QCoreApplication::exec();
}

} // namespace Quilor::CommandLine
