#pragma once

#include <QStringList>

namespace Quilor::CommandLine {

// Exit codes of the command-line mode.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kCannotOpen = 2;

// `args` are the arguments after the mode's switch.
int WriteMakefileCommand(const QStringList &args);
int BuildCommand(const QStringList &args);
int ListSymbolsCommand(const QStringList &args);

} // namespace Quilor::CommandLine
