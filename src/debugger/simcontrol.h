#pragma once

#include "debugger/debugstate.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace Quilor {

// One line quilor-sim writes on stderr.
struct SimControl
{
    enum class Type
    {
        Memory,  // the sizes of the processor's spaces: Sizes
        GdbPort, // gdb may connect: Port
        Halt,    // the CPU halted for gdb: Time
        End,     // the run is over: Reason ("done", "crashed", "limit", "stopped"), Time, Pc
        Error,   // it cannot start: Text
        Log,     // libsimavr's own line, or anything else: Text
    };

    Type Kind = Type::Log;
    int Port = 0;
    SimulatedTime Time;
    QString Reason;
    std::uint32_t Pc = 0;
    struct
    {
        std::uint32_t Flash = 0, Data = 0, Eeprom = 0; // bytes; no EEPROM: 0
    } Sizes;
    QString Text;
};

SimControl ParseSimControl(QByteArrayView line);

} // namespace Quilor
