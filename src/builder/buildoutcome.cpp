/*
 * Turns a run's counts and exit code into the one verdict shown, where the first case that matches
 * wins, in the order cancel, errors, warnings, exit code, success.
 */
#include "builder/buildoutcome.h"

namespace Quilor {

BuildOutcome OutcomeOf(bool aborted, int errorCount, int warningCount, int exitCode,
                       int logLineCount)
{
    BuildOutcome outcome;
    outcome.ErrorCount = errorCount;
    outcome.WarningCount = warningCount;
    constexpr int failedBackground = ColorValue(255, 191, 191);
    // A cancel outranks the counts, which then only choose the page: a cancelled run with 2 errors
    // opens the message grid, one with no messages the log.
    if (aborted) {
        outcome.Text = QStringLiteral("Aborted");
        outcome.Failed = true;
        outcome.TextColor = ColorValue(255, 0, 0);
        outcome.Page = errorCount + warningCount > 0 ? BottomPage::Compile : BottomPage::Log;
    } else if (errorCount > 0) {
        outcome.Text = QStringLiteral("Done, with errors.");
        outcome.Failed = true;
        outcome.BackgroundColor = failedBackground;
        outcome.Page = BottomPage::Compile;
    } else if (warningCount > 0) {
        outcome.Text = QStringLiteral("Done, with warnings.");
        outcome.BackgroundColor = ColorValue(255, 225, 136);
        outcome.Page = BottomPage::Compile;
    } else if (exitCode != 0) {
        outcome.Text = QStringLiteral("Done, with unknown errors.");
        outcome.Failed = true;
        outcome.BackgroundColor = failedBackground;
        outcome.Page = BottomPage::Log;
        // The line before the last: 12 log lines give 11, and an empty log gives 0, no line.
        outcome.LogLine = qMax(0, logLineCount - 1);
    } else {
        outcome.Text = QStringLiteral("Done.");
    }
    return outcome;
}

} // namespace Quilor
