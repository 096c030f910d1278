#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace Quilor {

// quilor-sim's command lines; `host` is its path (SimHostPath). `cpu` must be one of the names
// ParseCoreList found and `clock` must pass IsClockValue: both come from the project file.
// A `limitMs` above 0 stops the run after that much simulated time.
QStringList SimulatorCommand(const QString &host, const QString &cpu, const QString &clock,
                             const QString &elfPath, qint64 limitMs = 0);
QStringList ListCoresCommand(const QString &host);

// The processor names in "quilor-sim --list-cores" output (one a line), in the order listed;
// anything else (the runner's exit code line) is ignored.
QStringList ParseCoreList(QStringView output);
// A clock in Hz: decimal digits only, above 0 and below 2^32.
bool IsClockValue(QStringView clock);

QString UnknownCoreMessage(const QString &cpu);
QString NoCoreListMessage();
QString BadClockMessage(const QString &clock);

// One of quilor-sim's control lines on its stderr ("quilor-sim: ...").
struct SimHostControl
{
    enum class Kind
    {
        Memory,  // the processor's spaces: FlashBytes, DataBytes, EepromBytes (0: none)
        GdbPort, // gdb listens on Port
        Halt,    // the CPU halted for gdb at Cycles / Ns
        End,     // the run ended: Reason, Cycles, Ns, Pc
        Error,   // it could not start: Text
    };
    Kind kind = Kind::Error;
    int Port = 0;
    QString Reason; // "done", "crashed", "limit" or "stopped"
    quint64 Cycles = 0;
    quint64 Ns = 0;
    quint32 Pc = 0;
    quint32 FlashBytes = 0;
    quint32 DataBytes = 0;
    quint32 EepromBytes = 0;
    QString Text;
};

// A control line read back; none for a log line ("simavr: ...") or anything else.
std::optional<SimHostControl> ParseSimHostControl(QByteArrayView line);

} // namespace Quilor
