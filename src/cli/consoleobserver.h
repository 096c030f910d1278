#pragma once

#include "builder/buildobserver.h"

#include <QString>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace Quilor::CommandLine {

// Prints what the window would show: the grid's rows, the progress window's outcome, flash size
// and memory report, and the memory a failed link overflowed; the log goes to stderr when the
// window would open the log page.
class ConsoleObserver : public BuildObserver
{
public:
    // `out` takes everything but the log and errors; `ended` is told whether the build failed.
    ConsoleObserver(QString activeFile, std::FILE *out, std::function<void(bool failed)> ended);

    QString ActiveFileName() override { return m_activeFile; }
    void MessagesReady(const QList<BuildMessage> &messages, QString log) override;
    void ShowResult(const BuildOutcome &outcome) override;
    void ShowFlashSize(qint64 bytes) override;
    void ShowMemoryReport(const MemoryReport &report) override;
    void ShowLinkOverflows(const QList<MemoryOverflow> &overflows) override;
    void ShowError(const QString &text) override;
    void BuildEnded() override;

private:
    QString m_activeFile;
    QString m_log;
    QTextStream m_out;
    std::function<void(bool)> m_ended;
    bool m_failed = false;
};

} // namespace Quilor::CommandLine
