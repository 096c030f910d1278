#pragma once

#include "debugger/debugstate.h"

#include <QString>

namespace Quilor {

// Why a debug session did not start or ended, in plain text.
QString GdbMissingMessage();
QString UnknownProcessorMessage(const QString &cpu);
QString NoDebugInformationMessage(const QString &elfPath);
QString ImageMissingMessage(const QString &elfPath);
QString BuildFailedMessage();
QString GdbSilentMessage();
QString GdbEndedMessage(const QString &lastError);
QString SimulatorEndedMessage(int exitCode, const QString &lastError);
QString FirmwareEndedMessage();
// `place` unknown: the PC alone.
QString FirmwareCrashedMessage(std::uint32_t pc, const SourceLine &place);

} // namespace Quilor
