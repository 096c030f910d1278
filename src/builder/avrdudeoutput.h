#pragma once

#include "builder/runcaptured.h"

#include "builder/buildoutcome.h"

#include <QString>
#include <QStringView>

namespace Quilor {

// Follows avrdude's output as it arrives, in pieces of any size. avrdude draws a progress bar for
// every read and write: on a terminal one line redrawn after CR ("Writing | ####    | 40% 0.12s"),
// on a pipe, as here, "Writing | " followed by one '#' per 2% and, at the end, the bar's remainder
// in '-' and " | 25% 5.01s".
class AvrdudeOutputWatch
{
public:
    // Takes the next piece; true when the phase or the percentage has changed.
    bool Feed(QStringView text);

    QString Phase() const { return m_phase; } // "Reading" or "Writing"; empty before any bar
    int Percent() const { return m_percent; } // of the current bar, 0 to 100

    // A transfer had begun and the device has stopped answering: avrdude has reported it as not
    // responding kSilentReports times since the bar last moved. avrdude retries such a device
    // for many minutes, page by page; the run is ended then. Before the first bar avrdude's own
    // limit (ten attempts to get in step, about a minute) applies.
    bool DeviceSilent() const { return m_silentReports >= kSilentReports; }
    static constexpr int kSilentReports = 3;

private:
    bool takeBar(QStringView line);
    void takeLine(QStringView line);

    QString m_line; // the text since the last line end
    QString m_phase;
    int m_percent = 0;
    int m_silentReports = 0;
};

// How a programming run ended: "Done.", "Programming failed." or "Aborted", with the build's
// colours and bottom-panel page, and on failure avrdude's own error line (plain text) and its
// line number in the log.
struct ProgramOutcome
{
    BuildOutcome Outcome;
    QString ErrorLine;
};

// `output` is the runner's whole text (avrdude's output, one space and the exit code).
// `cancelled`: the user pressed Cancel; `deviceSilent`: the run was ended for a silent device.
ProgramOutcome ProgramOutcomeOf(const CapturedRun &run, bool cancelled, bool deviceSilent);

// The line of avrdude's output that says why it failed: the first one it marks as an error,
// other than a failed modem-line request (TIOCMGET/TIOCMSET: a pseudo-terminal or an adapter
// without modem lines refuses it and avrdude carries on), else the last non-empty line before
// the exit code. Gives the line's number (from 1) in `lineNumber`, 0 when there is none.
QString AvrdudeErrorLine(QStringView output, int *lineNumber = nullptr);

} // namespace Quilor
