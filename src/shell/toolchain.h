#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Quilor {

// The avr-gcc tool chain as the program found it.
struct ToolChain
{
    QString Folder;             // the install prefix, without a trailing separator
    QStringList IncludeFolders; // avr-libc include folders, each ending in '/'
    bool Located = false;       // the search has run; it runs once per process
};

// Questions the search may put to the user.
struct ToolChainQuestions
{
    // Shows the folder chooser with an HTML message: the chosen folder, or nothing when cancelled.
    std::function<std::optional<QString>(const QString &html)> askForFolder;
    // Shows a warning with an OK button.
    std::function<void(const QString &html)> warn;
};

// The message of the folder chooser, and the warning for a folder without the tools.
QString AskForToolChainHtml();
QString ToolsMissingHtml(const QString &folder);

// The install prefix of the avr-gcc found on `searchPath` (':'-separated), "/usr" for
// /usr/bin/avr-gcc; empty when there is none.
QString ToolChainOnPath(const QString &searchPath);
// True when `folder` holds bin/avr-gcc and make is found in its bin/, its utils/bin/ or on
// `searchPath`.
bool IsToolChainFolder(const QString &folder, const QString &searchPath);
// The search path with the tool chain's program folders in front.
QString ExtendedSearchPath(const QString &folder, const QString &searchPath);
// The avr-libc include folder of the tool chain (avr/include, or Debian's lib/avr/include) and
// its immediate sub-folders in name order, each with a trailing '/'; empty when there is none.
QStringList IncludeFoldersOf(const QString &folder);

// Finds the tool chain once per process: the avr-gcc on PATH, else `state.Folder` as stored, else
// the folder the user chooses. Puts its program folders in front of the process's PATH and lists
// the include folders. Returns false, doing nothing, when the search has already run.
bool LocateToolChain(ToolChain &state, const ToolChainQuestions &questions);

} // namespace Quilor
