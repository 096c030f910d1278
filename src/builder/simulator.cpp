/*
 * Puts requests to the simulator host into argument lists and reads its text answers back into
 * values. A processor name and a clock are to be checked first, against the names from
 * ParseCoreList and by IsClockValue, since SimulatorCommand takes both as they are. While the host
 * runs, each line of its stderr can go through ParseSimHostControl, which tells control lines from
 * log text. The functions keep no state between calls, only constant patterns.
 */
#include "builder/simulator.h"

#include <QRegularExpression>

namespace Quilor {

namespace {

// The first test takes a letter of any script, but the loop then holds every character to ASCII.
// "atmega328p" passes; "exit code 0" fails at the space. A name that passes cannot start with '-',
// so it is not taken for an option on the command line.
bool isCoreName(QStringView word)
{
    if (word.isEmpty() || !word.front().isLetter())
        return false;
    for (QChar c : word) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'_')
            return false;
    }
    return true;
}

constexpr QByteArrayView kControlPrefix = "quilor-sim: ";

} // namespace

QStringList SimulatorCommand(const QString &host, const QString &cpu, const QString &clock,
                             const QString &elfPath, qint64 limitMs)
{
    // A relative name starting with '-' would be read as an option.
    const QString elf = elfPath.startsWith(u'-') ? QStringLiteral("./") + elfPath : elfPath;
    QStringList command{host, QStringLiteral("--mcu"), cpu, QStringLiteral("--freq"), clock};
    if (limitMs > 0)
        command << QStringLiteral("--limit-ms") << QString::number(limitMs);
    return command << elf;
}

QStringList ListCoresCommand(const QString &host)
{
    return {host, QStringLiteral("--list-cores")};
}

QStringList ParseCoreList(QStringView output)
{
    QStringList cores;
    for (QStringView line : output.split(u'\n')) {
        // Trimming also takes off the CR of a CR LF line end; a name listed twice keeps its first
        // place.
        line = line.trimmed();
        if (isCoreName(line) && !cores.contains(line))
            cores.append(line.toString());
    }
    return cores;
}

bool IsClockValue(QStringView clock)
{
    // Ten digits are enough for 4294967295, the greatest clock accepted, and cannot overflow the
    // 64-bit conversion below. 9999999999 gets past this test and fails the range test at the end.
    if (clock.isEmpty() || clock.size() > 10)
        return false;
    for (QChar c : clock) {
        if (c < u'0' || c > u'9')
            return false;
    }
    const qulonglong hz = clock.toULongLong();
    return hz > 0 && hz <= 0xffffffffu;
}

QString UnknownCoreMessage(const QString &cpu)
{
    return QStringLiteral("The simulator cannot simulate the processor %1. \"quilor-sim "
                          "--list-cores\" lists the processors it supports.")
        .arg(cpu);
}

QString NoCoreListMessage()
{
    return QStringLiteral("\"quilor-sim --list-cores\" listed no processors.");
}

QString BadClockMessage(const QString &clock)
{
    return QStringLiteral("The clock \"%1\" is not a frequency in Hz.").arg(clock);
}

std::optional<SimHostControl> ParseSimHostControl(QByteArrayView line)
{
    if (!line.startsWith(kControlPrefix))
        return std::nullopt;
    const QString text = QString::fromUtf8(line.sliced(kControlPrefix.size()));
    // The patterns are anchored at both ends, so a line with further words does not match. The
    // digit counts bound the length and not the value: a number too big for its type is converted
    // to 0.
    static const QRegularExpression gdbPort(QStringLiteral("^gdb-port (\\d{1,5})$"));
    static const QRegularExpression halt(
        QStringLiteral("^halt cycles=(\\d{1,20}) ns=(\\d{1,20})$"));
    static const QRegularExpression end(
        QStringLiteral("^end (done|crashed|limit|stopped) cycles=(\\d{1,20}) ns=(\\d{1,20}) "
                       "pc=0x([0-9a-f]{1,8})$"));
    static const QRegularExpression memory(
        QStringLiteral("^memory flash=(\\d{1,10}) data=(\\d{1,10}) eeprom=(\\d{1,10})$"));
    SimHostControl control;
    // Each pattern starts with a different word, so at most one branch fits a line and their order
    // does not matter.
    if (const QRegularExpressionMatch sizes = memory.match(text); sizes.hasMatch()) {
        control.kind = SimHostControl::Kind::Memory;
        control.FlashBytes = sizes.captured(1).toUInt();
        control.DataBytes = sizes.captured(2).toUInt();
        control.EepromBytes = sizes.captured(3).toUInt();
    } else if (const QRegularExpressionMatch port = gdbPort.match(text); port.hasMatch()) {
        control.kind = SimHostControl::Kind::GdbPort;
        control.Port = port.captured(1).toInt();
    } else if (const QRegularExpressionMatch halted = halt.match(text); halted.hasMatch()) {
        control.kind = SimHostControl::Kind::Halt;
        control.Cycles = halted.captured(1).toULongLong();
        control.Ns = halted.captured(2).toULongLong();
    } else if (const QRegularExpressionMatch ended = end.match(text); ended.hasMatch()) {
        control.kind = SimHostControl::Kind::End;
        control.Reason = ended.captured(1);
        control.Cycles = ended.captured(2).toULongLong();
        control.Ns = ended.captured(3).toULongLong();
        // The pattern leaves "0x" out of the capture, so the base is given here: "pc=0x01a4"
        // yields 420. Eight hex digits fill 32 bits at most.
        control.Pc = ended.captured(4).toUInt(nullptr, 16);
    } else if (text.startsWith(u"error: ")) {
        control.kind = SimHostControl::Kind::Error;
        control.Text = text.sliced(7);
    } else {
        // The prefix alone is not enough: a control line of an unknown form is treated like log
        // text.
        return std::nullopt;
    }
    return control;
}

} // namespace Quilor
