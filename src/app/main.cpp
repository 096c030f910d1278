#include "app/commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>

#include <cstring>

namespace {

using Command = int (*)(const QStringList &);

struct Mode
{
    const char *option;
    Command run;
};

constexpr Mode kModes[] = {
    {"--makefile", Quilor::CommandLine::WriteMakefileCommand},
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
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quilor"));
    window.resize(900, 600);
    window.show();
    return QApplication::exec();
}
