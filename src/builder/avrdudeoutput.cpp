/*
 * Turns avrdude's raw output into live progress and a final verdict. During a run, Feed cuts the
 * pieces into lines; takeBar reads phase and percentage from a bar, and takeLine counts the
 * reports of a silent programmer, a count that a moving bar clears. After the run,
 * ProgramOutcomeOf works from the whole text, independently of the watch, and has AvrdudeErrorLine
 * pick the line to show.
 */
#include "builder/avrdudeoutput.h"

#include "builder/outputgrammar.h"

namespace Quilor {

namespace {

constexpr int kBarWidth = 50; // '#' characters in a full bar

// avrdude's text without the exit code the runner appended.
QStringView withoutExitCode(QStringView output)
{
    const qsizetype space = output.lastIndexOf(u' ');
    if (space < 0 || space + 1 == output.size())
        return output;
    // Only a tail made wholly of digits is cut: "done 1" becomes "done", while "not found" stays
    // whole.
    for (QChar c : output.sliced(space + 1)) {
        if (!c.isDigit())
            return output;
    }
    return output.left(space);
}

} // namespace

bool AvrdudeOutputWatch::Feed(QStringView text)
{
    const QString phase = m_phase;
    const int percent = m_percent;
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            takeLine(m_line);
            m_line.clear();
        } else {
            m_line += c;
        }
    }
    // The unfinished line is tried too, since a bar on a pipe grows without a line end; m_line is
    // kept, so the next piece extends the same bar.
    takeBar(m_line);
    return phase != m_phase || percent != m_percent;
}

bool AvrdudeOutputWatch::takeBar(QStringView line)
{
    static const QString phases[] = {QStringLiteral("Reading"), QStringLiteral("Writing")};
    for (const QString &phase : phases) {
        if (!line.startsWith(phase) || !line.sliced(phase.size()).startsWith(u" | "))
            continue;
        const QStringView bar = line.sliced(phase.size() + 3);
        int percent = -1;
        // The figure after the bar, when the bar is complete or redrawn: " | 40% 0.12s".
        const qsizetype end = bar.indexOf(QStringLiteral(" | "));
        if (end >= 0) {
            QStringView figure = bar.sliced(end + 3);
            figure = figure.left(figure.indexOf(u'%'));
            bool ok = false;
            percent = figure.toInt(&ok);
            if (!ok)
                percent = -1;
        }
        // Without a readable figure the bar's length decides: 20 '#' give 20 * 100 / 50 = 40.
        if (percent < 0)
            percent = int(bar.left(end < 0 ? bar.size() : end).count(u'#')) * 100 / kBarWidth;
        percent = qBound(0, percent, 100);
        // The same bar parsed again, as at its line end, must not clear the count of silent
        // reports.
        if (phase != m_phase || percent != m_percent) {
            m_phase = phase;
            m_percent = percent;
            m_silentReports = 0;
        }
        return true;
    }
    return false;
}

void AvrdudeOutputWatch::takeLine(QStringView line)
{
    if (!takeBar(line) && !m_phase.isEmpty() && line.contains(u"programmer is not responding"))
        ++m_silentReports;
}

QString AvrdudeErrorLine(QStringView output, int *lineNumber)
{
    const QList<QStringView> lines = SplitOutputLines(withoutExitCode(output));
    // Counted from 1, so 0 means nothing found yet and lets the second loop run.
    int found = 0;
    for (qsizetype i = 0; i < lines.size() && !found; ++i) {
        const QStringView line = lines[i];
        if (line.startsWith(u"avrdude") && line.contains(u"error:") && !line.contains(u"TIOCM"))
            found = int(i) + 1;
    }
    for (qsizetype i = lines.size(); i > 0 && !found; --i) {
        if (!lines[i - 1].trimmed().isEmpty())
            found = int(i);
    }
    if (lineNumber)
        *lineNumber = found;
    return found ? lines[found - 1].trimmed().toString() : QString();
}

ProgramOutcome ProgramOutcomeOf(const CapturedRun &run, bool cancelled, bool deviceSilent)
{
    const QString output = run.TextWithExitCode();
    // A run ended for a silent device counts as failed whatever code the process left, and this
    // outranks a cancel.
    const int exitCode = deviceSilent ? 1 : run.ShownExitCode();
    const int logLines = int(SplitOutputLines(output).size());
    ProgramOutcome result;
    result.Outcome = OutcomeOf(cancelled && !deviceSilent, 0, 0, exitCode, logLines);
    if (result.Outcome.Failed && !(cancelled && !deviceSilent)) {
        int line = 0;
        result.ErrorLine = AvrdudeErrorLine(output, &line);
        result.Outcome.Text = QStringLiteral("Programming failed.");
        result.Outcome.LogLine = line;
    }
    return result;
}

} // namespace Quilor
