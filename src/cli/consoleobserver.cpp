/*
 * Turns a build's events into lines of text: rows, sizes and the outcome go to the stream given,
 * errors and a wanted log to stderr. MessagesReady stores the log and ShowResult the failed flag,
 * so ShowResult has to follow the messages, and BuildEnded the result, for each to pass on current
 * values.
 */
#include "cli/consoleobserver.h"

namespace Quilor::CommandLine {

ConsoleObserver::ConsoleObserver(QString activeFile, std::FILE *out,
                                 std::function<void(bool failed)> ended)
    : m_activeFile(std::move(activeFile)), m_out(out), m_ended(std::move(ended))
{}

void ConsoleObserver::MessagesReady(const QList<BuildMessage> &messages, QString log)
{
    for (const BuildMessage &m : messages)
        m_out << m.KindText() << '\t' << m.LineText() << '\t' << m.File << '\t' << m.Message
              << '\n';
    m_log = std::move(log);
}

void ConsoleObserver::ShowResult(const BuildOutcome &outcome)
{
    if (outcome.Page == BottomPage::Log) {
        // Both streams may share a terminal, so the buffered rows are pushed out before the log is
        // written.
        m_out.flush();
        QTextStream(stderr) << m_log << '\n';
    }
    m_out << outcome.Text << '\n';
    m_out.flush();
    m_failed = outcome.Failed;
}

void ConsoleObserver::ShowFlashSize(qint64 bytes)
{
    m_out << "Flash: " << bytes << " bytes\n";
    m_out.flush();
}

void ConsoleObserver::ShowMemoryReport(const MemoryReport &report)
{
    for (const QString &line : MemoryReportLines(report))
        m_out << line << '\n';
    m_out.flush();
}

void ConsoleObserver::ShowLinkOverflows(const QList<MemoryOverflow> &overflows)
{
    for (const MemoryOverflow &overflow : overflows)
        m_out << OverflowText(overflow) << '\n';
    m_out.flush();
}

void ConsoleObserver::ShowError(const QString &text)
{
    m_out.flush();
    QTextStream(stderr) << "Error: " << text << '\n';
}

void ConsoleObserver::BuildEnded()
{
    // The callback may be empty, as when another step follows the build; calling an empty
    // std::function would throw.
    if (m_ended)
        m_ended(m_failed);
}

} // namespace Quilor::CommandLine
