#pragma once

#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace Quilor {
class TProject;
}

namespace Quilor::CommandLine {

// Exit codes of the command-line mode.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kCannotOpen = 2;

// The modes that work without a window, each chosen by its switch ("--build") as the first
// argument.
enum class Mode
{
    Makefile,
    Build,
    Run,
    Program,
    Symbols
};

std::optional<Mode> ModeOfSwitch(const char *argument);
// `args` are the arguments after the mode's switch.
int RunMode(Mode mode, const QStringList &args);
int WriteMakefileCommand(const QStringList &args);
int BuildCommand(const QStringList &args);
int RunCommand(const QStringList &args);
int ProgramCommand(const QStringList &args);
int ListSymbolsCommand(const QStringList &args);

// The program's usage, as --help prints it: every mode's line and what the window takes.
QString UsageText();
// Prints that `option` is unknown, and the usage, on stderr; returns kCannotOpen.
int RefuseUnknownOption(const char *option);

// How many names (a project, files) a mode takes besides its options.
enum class Names
{
    One,
    OneOrMore
};

// Reads a mode's arguments with `parser`, to which the mode has added its options: "--name VALUE"
// (or "--name=VALUE") and flags, before or after the names; "--" ends the options. False, with
// the mode's usage line on stderr, when an option is unknown or lacks its value or the names are
// not as many as `names` says.
bool ReadModeArguments(QCommandLineParser &parser, Mode mode, const QStringList &args, Names names);
// Prints the mode's usage line on stderr, for arguments that parse but make no sense; returns
// kCannotOpen.
int RefuseArguments(Mode mode);

// Loads a project for a build and checks the values its makefile would be written from; false,
// with the reason on stderr, when it cannot be built.
bool OpenProjectForBuild(TProject &project, const QString &path);

} // namespace Quilor::CommandLine
