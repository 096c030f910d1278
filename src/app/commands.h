#pragma once

#include <QStringList>

namespace Quilor {
class TProject;
}

namespace Quilor::CommandLine {

// Exit codes of the command-line mode.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kCannotOpen = 2;

// `args` are the arguments after the mode's switch.
int WriteMakefileCommand(const QStringList &args);
int BuildCommand(const QStringList &args);
int ListSymbolsCommand(const QStringList &args);
int RunCommand(const QStringList &args);
int ProgramCommand(const QStringList &args);

// Loads a project for a build and checks the values its makefile would be written from; false,
// with the reason on stderr, when it cannot be built.
bool OpenProjectForBuild(TProject &project, const QString &path);

} // namespace Quilor::CommandLine
