/*
 * Builds the sentences that tell the user why a debug session did not start or has ended. The
 * functions change no state; they name a file without its folder, and add the last error of gdb or
 * the simulator where there is one.
 */
#include "debugger/debugmessages.h"

#include <QFileInfo>

namespace Quilor {

QString GdbMissingMessage()
{
    return QStringLiteral("avr-gdb was not found. Install the Debian package gdb-avr to debug.");
}

QString UnknownProcessorMessage(const QString &cpu)
{
    return QStringLiteral("The simulator does not know the processor \"%1\": choose another "
                          "processor to debug in the simulator.")
        .arg(cpu);
}

QString NoDebugInformationMessage(const QString &elfPath)
{
    return QStringLiteral("%1 holds no debug information. Set the project's Debug Format to "
                          "ELF/DWARF-2 and build again.")
        .arg(QFileInfo(elfPath).fileName());
}

QString ImageMissingMessage(const QString &elfPath)
{
    return QStringLiteral("The linked image %1 is missing.").arg(QFileInfo(elfPath).fileName());
}

QString BuildFailedMessage()
{
    return QStringLiteral("The build failed, so the debug session did not start.");
}

QString GdbSilentMessage()
{
    return QStringLiteral("avr-gdb did not answer within 5 s; the debug session was ended.");
}

QString GdbEndedMessage(const QString &lastError)
{
    const QString ended = QStringLiteral("avr-gdb ended unexpectedly.");
    // With no error text the plain sentence stands alone, without a trailing space.
    return lastError.isEmpty() ? ended : ended + u' ' + lastError;
}

QString SimulatorEndedMessage(int exitCode, const QString &lastError)
{
    const QString ended = QStringLiteral("The simulator ended with exit code %1.").arg(exitCode);
    return lastError.isEmpty() ? ended : ended + u' ' + lastError;
}

QString FirmwareEndedMessage()
{
    return QStringLiteral("The firmware ran to its end: it sleeps with interrupts off.");
}

QString FirmwareCrashedMessage(std::uint32_t pc, const SourceLine &place)
{
    // The PC is padded to at least four hexadecimal digits: 0x1a is shown as 0x001a, while 0x12345
    // keeps its five.
    const QString at = QStringLiteral("The firmware crashed in the simulator at PC 0x%1")
                           .arg(pc, 4, 16, QLatin1Char('0'));
    // The crash can lie in code for which gdb named no source line, and the sentence then closes
    // after the PC.
    if (!place.IsKnown())
        return at + u'.';
    return at +
           QStringLiteral(" (%1, line %2).").arg(QFileInfo(place.File).fileName()).arg(place.Line);
}

} // namespace Quilor
