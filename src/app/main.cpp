#include "app/commands.h"

#include "build/ui/buildlink.h"
#include "project/ui/mainformlink.h"
#include "shell/ui/dialogasker.h"
#include "shell/ui/mainform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>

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
};

} // namespace

int main(int argc, char *argv[])
{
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

    // The main window comes first: its creation reads the settings and uses no other window.
    auto mainForm = std::make_unique<Quilor::TMainForm>();
    // The project tree, editor tabs and project commands, then the builds that use them.
    auto *link = new Quilor::MainFormLink(*mainForm);
    new Quilor::BuildLink(*mainForm, *link);
    mainForm->SetCommandLine(QApplication::arguments().mid(1));
    Quilor::DialogAsker dialogs(mainForm.get());
    Quilor::setAsker(&dialogs);
    // Without a window manager "maximised" means nothing; start at the screen's size anyway.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        mainForm->resize(screen->availableGeometry().size());
    mainForm->showMaximized();
    const int result = QApplication::exec();
    // The dialogs belong to the window and may still be asked while it is destroyed.
    mainForm.reset();
    Quilor::setAsker(nullptr);
    return result;
}
