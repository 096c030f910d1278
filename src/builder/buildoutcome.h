#pragma once

#include "shell/colorvalue.h"

#include <QString>

#include <optional>

namespace Quilor {

enum class BottomPage
{
    Hidden,  // collapse the bottom panel
    Compile, // expand it on the message grid
    Log,     // expand it on the build log
};

// What the progress window and the bottom panel show when a build run has ended.
struct BuildOutcome
{
    QString Text; // "Done.", "Done, with warnings.", ..., "Aborted"; shown in bold
    int ErrorCount = 0;
    int WarningCount = 0;
    bool Failed = false;                // errors, unknown errors or a cancel
    std::optional<int> TextColor;       // unset: the window's normal text colour
    std::optional<int> BackgroundColor; // unset: the window's normal background
    BottomPage Page = BottomPage::Hidden;
    // For BottomPage::Log after unknown errors: the log line (from 1) to put the caret on and
    // centre, normally the tool's last line before the exit code; 0 for none.
    int LogLine = 0;
};

// The outcome of a run from its counts, its exit code (-1 when unreadable) and the number of
// lines of the log text.
BuildOutcome OutcomeOf(bool aborted, int errorCount, int warningCount, int exitCode,
                       int logLineCount);

} // namespace Quilor
