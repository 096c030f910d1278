#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Quilor {

// simavr's command lines. `cpu` must be one of the names ParseCoreList found and `clock` must
// pass IsClockValue: both come from the project file.
QStringList SimulatorCommand(const QString &cpu, const QString &clock, const QString &elfPath);
QStringList ListCoresCommand();

// The processor names in "simavr --list-cores" output (a title line, then names separated by
// blanks), in the order listed; anything after the list (the runner's exit code) is ignored.
QStringList ParseCoreList(QStringView output);
// A clock in Hz: decimal digits only, above 0 and below 2^32.
bool IsClockValue(QStringView clock);

QString SimulatorMissingMessage();
QString UnknownCoreMessage(const QString &cpu);
QString NoCoreListMessage();
QString BadClockMessage(const QString &clock);

enum class SimulatorStream
{
    Uart,   // what the firmware sent over its UART
    Status, // simavr's own lines
};

struct SimulatorOutput
{
    SimulatorStream Stream = SimulatorStream::Status;
    // Uart: the firmware's text, each of its line ends as one "\n" (a line longer than simavr's
    // 256-character buffer comes in several pieces, only the last with "\n"). Status: one line
    // without its end.
    QString Text;

    friend bool operator==(const SimulatorOutput &, const SimulatorOutput &) = default;
};

// Sorts simavr's output into the firmware's UART text and simavr's own lines, removing the
// colour sequences. simavr writes each UART line as ESC[32m, the characters with every
// unprintable one (the line end included) shown as '.', a line feed and ESC[0m; its other lines
// are plain. Text may be fed in pieces cut anywhere.
class SimulatorOutputFilter
{
public:
    QList<SimulatorOutput> Feed(QStringView text);
    // Whatever an unfinished last line holds.
    QList<SimulatorOutput> Finish();

private:
    void takeLine(QStringView line, QList<SimulatorOutput> &out);

    QString m_pending;
    bool m_uart = false;
};

} // namespace Quilor
