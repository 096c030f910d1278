#include "app/commands.h"

#include "app/terminationsignals.h"
#include "app/workbench.h"
#include "insight/parserengine.h"
#include "shell/ui/dialogasker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>

#include <csignal>
#include <cstring>
#include <memory>

namespace {

using Command = int (*)(const QStringList &);

struct Mode
{
    const char *option;
    Command run;
};

constexpr Mode kModes[] = {
    {"--makefile", Quilor::CommandLine::WriteMakefileCommand},
    {"--build", Quilor::CommandLine::BuildCommand},
    {"--symbols", Quilor::CommandLine::ListSymbolsCommand},
    {"--run", Quilor::CommandLine::RunCommand},
    {"--program", Quilor::CommandLine::ProgramCommand},
};

} // namespace

int main(int argc, char *argv[])
{
    // A write past the file-size limit then fails with an error the atomic writes report, instead
    // of killing the program with the user's unsaved edits.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc > 1) {
        for (const Mode &mode : kModes) {
            if (std::strcmp(argv[1], mode.option) == 0) {
                QCoreApplication app(argc, argv);
                return mode.run(QCoreApplication::arguments().mid(2));
            }
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quilor"));
    QApplication::setApplicationVersion(QStringLiteral(QUILOR_VERSION));

    // The parser outlives the window, whose parts hold on to it until the end.
    Quilor::ParserEngine insight;
    auto workbench =
        std::make_unique<Quilor::Workbench>(QApplication::arguments().mid(1), &insight);
    Quilor::TMainForm &mainForm = workbench->Window();
    Quilor::DialogAsker dialogs(&mainForm);
    Quilor::setAsker(&dialogs);
    // Without a window manager "maximised" means nothing; start at the screen's size anyway.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        mainForm.resize(screen->availableGeometry().size());
    mainForm.showMaximized();
    // A closed terminal or a kill ends the program as Exit would, without its questions.
    Quilor::TerminationSignals termination;
    QObject::connect(&termination, &Quilor::TerminationSignals::received, workbench.get(),
                     &Quilor::Workbench::Terminate);
    const int result = QApplication::exec();
    // The dialogs belong to the window and may still be asked while it is destroyed.
    workbench.reset();
    Quilor::setAsker(nullptr);
    return result;
}
