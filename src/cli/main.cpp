// The `quilor` program: the command-line modes run here, on QtCore alone, and the window is
// handed to the window program by exec, so that a build from a script never loads the widget
// libraries and the window keeps this process, its arguments and its streams.
#include "cli/commands.h"
#include "shell/apppaths.h"

#include <QCoreApplication>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

constexpr int kNoWindowProgram = 1;
constexpr char kNewWindow[] = "--new-window";
constexpr char kWindowProgram[] = "quilor-window";

// What the arguments ask without a window: the usage, the version, or an error for an option
// nobody knows (Qt's own take one dash). Empty when the window is to open.
std::optional<int> answerWithoutWindow(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(qPrintable(Quilor::CommandLine::UsageText()), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Quilor %s\n", QUILOR_VERSION);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0 && std::strcmp(argv[i], kNewWindow) != 0)
            return Quilor::CommandLine::RefuseUnknownOption(argv[i]);
    }
    return std::nullopt;
}

std::string programFolder()
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    const std::string path(self, std::size_t(length));
    return path.substr(0, path.rfind('/'));
}

// Replaces this process with the window program: beside this one in a build folder, in
// libexec/quilor/ once installed. Returns only when neither can be started.
int openWindow(char *argv[])
{
    const std::string folder = programFolder();
    // The window's portable-install check looks beside this program, not beside its own.
    ::setenv(Quilor::kProgramFolderVariable, folder.c_str(), 1);
    std::string tried;
    for (const char *relative : {"/", "/" QUILOR_WINDOW_FOLDER "/"}) {
        const std::string window = folder + relative + kWindowProgram;
        ::execv(window.c_str(), argv);
        const int error = errno;
        tried = window + ": " + std::strerror(error);
        if (error != ENOENT)
            break;
    }
    std::fprintf(stderr, "quilor: cannot start the window: %s\n", tried.c_str());
    return kNoWindowProgram;
}

} // namespace

int main(int argc, char *argv[])
{
    // A write past the file-size limit then fails with an error the atomic writes report, instead
    // of killing the program; the window inherits the setting through exec.
    std::signal(SIGXFSZ, SIG_IGN);
    if (const auto mode = argc > 1 ? Quilor::CommandLine::ModeOfSwitch(argv[1]) : std::nullopt) {
        // The name picks the settings and cache folders, which the modes share with the window.
        QCoreApplication::setApplicationName(QStringLiteral("Quilor"));
        QCoreApplication::setApplicationVersion(QStringLiteral(QUILOR_VERSION));
        QCoreApplication app(argc, argv);
        return Quilor::CommandLine::RunMode(*mode, QCoreApplication::arguments().mid(2));
    }
    if (const std::optional<int> answered = answerWithoutWindow(argc, argv))
        return *answered;
    return openWindow(argv);
}
