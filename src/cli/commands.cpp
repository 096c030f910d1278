/*
 * Ties each mode's switch to the function that runs it, and words the usage and refusal messages,
 * from one table. ModeOfSwitch finds a row by its switch, RunMode calls that row's function, and
 * the help text is joined from the same rows, so a new row reaches both dispatch and help.
 * ReadModeArguments prints its refusal itself, so a mode's function need only return kCannotOpen
 * when it gets false.
 */
#include "cli/commands.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <cstring>

namespace Quilor::CommandLine {

namespace {

struct ModeEntry
{
    Mode mode;
    const char *modeSwitch;
    const char *arguments; // as the usage shows them
    int (*run)(const QStringList &args);
};

// In the order the usage lists them.
constexpr ModeEntry kModes[] = {
    {Mode::Makefile, "--makefile", "PROJECT.qlr", WriteMakefileCommand},
    {Mode::Build, "--build", "PROJECT.qlr [--target all|rebuild|clean|FILE.o] [--jobs N]",
     BuildCommand},
    {Mode::Run, "--run", "PROJECT.qlr [--seconds N] [--limit-ms N]", RunCommand},
    {Mode::Program, "--program",
     "PROJECT.qlr [--programmer ID] [--port PORT] [--baud N] [--eeprom]", ProgramCommand},
    {Mode::Symbols, "--symbols", "FILE...", ListSymbolsCommand},
};

constexpr char kUsageEnd[] =
    "       quilor --help | --version\n"
    "\n"
    "Without an option Quilor opens its window, with the project when one is named; the other\n"
    "modes work without a window. While a Quilor window runs for the same user, display and\n"
    "settings folder, it comes forward and opens the project instead, and this start ends;\n"
    "--new-window opens a window of its own. Qt's own options (such as -platform NAME or\n"
    "-style NAME) go to Qt.\n";

const ModeEntry &entryOf(Mode mode)
{
    for (const ModeEntry &entry : kModes) {
        if (entry.mode == mode)
            return entry;
    }
    // Each Mode value needs a row in kModes: without one the loop falls through to here, which is
    // undefined behaviour in a release build rather than a reported error.
    Q_UNREACHABLE();
}

QString synopsis(const ModeEntry &entry)
{
    return QStringLiteral("quilor ") + QLatin1String(entry.modeSwitch) + u' ' +
           QLatin1String(entry.arguments);
}

} // namespace

std::optional<Mode> ModeOfSwitch(const char *argument)
{
    for (const ModeEntry &entry : kModes) {
        // The whole argument must match: "--build" finds its row, while "--build=x" finds none.
        if (std::strcmp(argument, entry.modeSwitch) == 0)
            return entry.mode;
    }
    return std::nullopt;
}

int RunMode(Mode mode, const QStringList &args)
{
    return entryOf(mode).run(args);
}

QString UsageText()
{
    QString text = QStringLiteral("Usage: quilor [--new-window] [PROJECT.qlr]\n");
    // The seven spaces are as wide as "Usage: ", so the modes line up under the first line's
    // "quilor".
    for (const ModeEntry &entry : kModes)
        text += QStringLiteral("       ") + synopsis(entry) + u'\n';
    return text + QLatin1String(kUsageEnd);
}

int RefuseUnknownOption(const char *option)
{
    QTextStream(stderr) << "quilor: unknown option " << option << '\n' << UsageText();
    return kCannotOpen;
}

bool ReadModeArguments(QCommandLineParser &parser, Mode mode, const QStringList &args, Names names)
{
    // The parser takes the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("quilor")} + args)) {
        RefuseArguments(mode);
        return false;
    }
    const qsizetype count = parser.positionalArguments().size();
    // With Names::One both no name and two names are refused; with Names::OneOrMore only an empty
    // list is.
    if (names == Names::One ? count != 1 : count < 1) {
        RefuseArguments(mode);
        return false;
    }
    return true;
}

int RefuseArguments(Mode mode)
{
    QTextStream(stderr) << "usage: " << synopsis(entryOf(mode)) << '\n';
    return kCannotOpen;
}

} // namespace Quilor::CommandLine
