/*
 * Runs one build of a project from the command line and turns its outcome into the process exit
 * code. The arguments choose a project and a build kind, the project is loaded and checked, and
 * then the compiler reports to a console observer while the event loop runs. The observer keeps
 * the log and the failure flag between callbacks, so the messages must arrive before the result,
 * and the result before the end of the build, which stops the loop.
 */
#include "app/commands.h"

#include "app/terminationsignals.h"

#include "builder/compiler.h"
#include "make/makefilecheck.h"
#include "make/makegen.h"
#include "project/project.h"
#include "project/projectloader.h"
#include "shell/filenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>


namespace Quilor::CommandLine {

namespace {

// Prints what the window would show: the grid's rows, the progress window's outcome and flash
// size; the log goes to stderr when the window would open the log page.
class ConsoleObserver : public BuildObserver
{
public:
    explicit ConsoleObserver(QString activeFile) : m_activeFile(std::move(activeFile)) {}

    QString ActiveFileName() override { return m_activeFile; }

    void MessagesReady(const QList<BuildMessage> &messages, const QString &log) override
    {
        for (const BuildMessage &m : messages)
            m_out << m.Kind << '\t' << m.LineText() << '\t' << m.File << '\t' << m.Message << '\n';
        // Kept rather than printed, because only the outcome given to ShowResult tells whether the
        // log is wanted.
        m_log = log;
    }

    void ShowResult(const BuildOutcome &outcome) override
    {
        if (outcome.Page == BottomPage::Log)
            QTextStream(stderr) << m_log << '\n';
        m_out << outcome.Text << '\n';
        // Also pushes out the message rows, which MessagesReady leaves in the stream's buffer.
        m_out.flush();
        m_failed = outcome.Failed;
    }

    void ShowFlashSize(qint64 bytes) override
    {
        m_out << "Flash: " << bytes << " bytes\n";
        m_out.flush();
    }

    void ShowError(const QString &text) override
    {
        QTextStream(stderr) << "Error: " << text << '\n';
    }

    // The code passed here becomes the return value of exec() in BuildCommand.
    void BuildEnded() override { QCoreApplication::exit(m_failed ? kFailed : kOk); }

private:
    QString m_activeFile;
    QString m_log;
    QTextStream m_out{stdout};
    bool m_failed = false;
};

} // namespace

int BuildCommand(const QStringList &args)
{
    QTextStream err(stderr);
    const auto usage = [&] {
        err << "usage: quilor --build PROJECT.qlr [--target all|rebuild|clean|FILE.o]\n";
        return kCannotOpen;
    };
    QString projectPath;
    QString target = QStringLiteral("all");
    for (qsizetype i = 0; i < args.size(); ++i) {
        // A trailing `--target` without a value fails this test, then the `--` test below, and so
        // ends in the usage text, as does a second project path.
        if (args[i] == u"--target" && i + 1 < args.size())
            target = args[++i];
        else if (projectPath.isEmpty() && !args[i].startsWith(u"--"))
            projectPath = args[i];
        else
            return usage();
    }
    if (projectPath.isEmpty())
        return usage();

    // Stays Compile only for a target such as `main.o`; any other unknown word is refused.
    BuildKind kind = BuildKind::Compile;
    if (target == u"all")
        kind = BuildKind::Make;
    else if (target == u"rebuild")
        kind = BuildKind::Build;
    else if (target == u"clean")
        kind = BuildKind::Clean;
    else if (!HasExtension(target, u".o"))
        return usage();

    TProject project;
    QString error;
    if (!LoadProject(project, projectPath, &error)) {
        err << "quilor: " << error << '\n';
        return kCannotOpen;
    }
    if (MakeGen::MakefileWanted(project)) {
        if (const std::optional<MakefileRefusal> refusal = CheckMakefileValues(project)) {
            err << "quilor: " << refusal->Message() << '\n';
            return kCannotOpen;
        }
    }

    // Only a single-file compile has an active file; the other kinds get an empty name. Declared
    // before the compiler, which holds its address, so that it is destroyed after it.
    ConsoleObserver console(kind == BuildKind::Compile ? ExpandPath(project.Folder, target)
                                                       : QString());
    TCompiler compiler(project, &console);
    // Ctrl+C, kill or a closed terminal does what the progress window's Cancel button does.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &compiler,
                     [&compiler] { compiler.CancelClick(); });

    if (!compiler.StartBuild(kind))
        return kFailed;
    return QCoreApplication::exec();
}

} // namespace Quilor::CommandLine
