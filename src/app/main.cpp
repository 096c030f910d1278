#include "cli/commands.h"

#include "app/instancerequest.h"
#include "app/singleinstance.h"
#include "app/workbench.h"
#include "cli/terminationsignals.h"
#include "insight/parserengine.h"
#include "shell/apppaths.h"
#include "shell/ui/dialogasker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr char kNewWindow[] = "--new-window";

// What this start asks a window that runs already: to come forward, or to open the project
// named. None (open a window of its own) for --new-window, and for names that are not one
// existing project file: this window then says what is wrong with them.
// The desktop's launch token goes along: the window that comes forward spends it.
std::optional<Quilor::InstanceRequest> handOffRequest(const QStringList &arguments, bool newWindow,
                                                      const QByteArray &launchToken)
{
    if (newWindow || arguments.size() > 1)
        return std::nullopt;
    if (arguments.isEmpty())
        return Quilor::InstanceRequest{{}, launchToken};
    // The running window has another current folder: the path goes as an absolute one.
    const QString projectFile =
        QDir::cleanPath(QFileInfo(arguments.constFirst()).absoluteFilePath());
    if (!Quilor::IsHandOffProject(projectFile))
        return std::nullopt;
    return Quilor::InstanceRequest{projectFile, launchToken};
}

} // namespace

// The window program, which `quilor` execs for the window.
int main(int argc, char *argv[])
{
    // A write past the file-size limit then fails with an error the atomic writes report, instead
    // of killing the program with the user's unsaved edits.
    std::signal(SIGXFSZ, SIG_IGN);
    // `quilor` answered the command-line modes and the options that need no window, and hands
    // over the folder it was started from.
    if (const QByteArray folder = qgetenv(Quilor::kProgramFolderVariable); !folder.isEmpty())
        Quilor::SetProgramFolder(QFile::decodeName(folder));
    // The tools and terminals the window starts are not told it.
    qunsetenv(Quilor::kProgramFolderVariable);
    // The name picks the settings and cache folders, which the window shares with the modes.
    QCoreApplication::setApplicationName(QStringLiteral("Quilor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILOR_VERSION));
    // Before the platform takes it out of the environment.
    const QByteArray launchToken = Quilor::LaunchActivationToken();
    QApplication app(argc, argv);
    // Qt has taken its own options out; any other left is unknown.
    QStringList arguments = QApplication::arguments().mid(1);
    const bool newWindow = arguments.removeAll(QLatin1String(kNewWindow)) > 0;
    for (const QString &argument : arguments) {
        if (argument.startsWith(u'-'))
            return Quilor::CommandLine::RefuseUnknownOption(qPrintable(argument));
    }

    Quilor::SingleInstance instance;
    switch (instance.Start(handOffRequest(arguments, newWindow, launchToken))) {
    case Quilor::SingleInstance::Outcome::HandedOff:
        return 0;
    case Quilor::SingleInstance::Outcome::NoAnswer:
        std::fprintf(stderr,
                     "quilor: the running Quilor does not answer; %s opens a window of its "
                     "own\n",
                     kNewWindow);
        return 1;
    case Quilor::SingleInstance::Outcome::Listening:
    case Quilor::SingleInstance::Outcome::Alone:
        break;
    }

    // The parser outlives the window, whose parts hold on to it until the end.
    Quilor::ParserEngine insight;
    auto workbench = std::make_unique<Quilor::Workbench>(arguments, &insight);
    Quilor::TMainForm &mainForm = workbench->Window();
    Quilor::DialogAsker dialogs(&mainForm);
    Quilor::setAsker(&dialogs);
    // Without a window manager "maximised" means nothing; start at the screen's size anyway.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        mainForm.resize(screen->availableGeometry().size());
    mainForm.showMaximized();
    // A closed terminal or a kill ends the program as Exit would, without its questions.
    QObject::connect(&instance, &Quilor::SingleInstance::projectRequested, workbench.get(),
                     &Quilor::Workbench::OpenRequested, Qt::QueuedConnection);
    Quilor::TerminationSignals termination;
    QObject::connect(&termination, &Quilor::TerminationSignals::received, workbench.get(),
                     &Quilor::Workbench::Terminate);
    const int result = QApplication::exec();
    // The dialogs belong to the window and may still be asked while it is destroyed.
    workbench.reset();
    Quilor::setAsker(nullptr);
    return result;
}
