#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace Quilor {

// What a debug session reports and the panes show. Plain values: the session fills them from
// gdb's records, the panes only display them, so each side is tested without the other.

// A line of the firmware's sources: the absolute path gdb names (its "fullname") and a 1-based
// line. An empty File means the place has no source (a frame in code without debug information).
struct SourceLine
{
    QString File;
    int Line = 0;

    bool IsKnown() const { return !File.isEmpty() && Line > 0; }
    friend bool operator==(const SourceLine &, const SourceLine &) = default;
};

struct StackFrame
{
    int Level = 0; // 0: the innermost frame, where the firmware stopped
    QString Function;
    SourceLine Place;
    std::uint32_t Address = 0; // the program counter in bytes

    friend bool operator==(const StackFrame &, const StackFrame &) = default;
};

// One row of the Locals or Watches tree. Id is the session's handle for expanding or editing it.
struct VariableNode
{
    QString Id;
    QString Name; // the expression of a watch, the member name or "[3]" of a child
    QString Type;
    QString Value;
    int ChildCount = 0;   // above 0: a struct, union or array that expands
    bool Changed = false; // the value differs from the one shown at the last halt
    bool Editable = false;
    QString Error; // a watch gdb cannot evaluate: its message, and Value is empty

    friend bool operator==(const VariableNode &, const VariableNode &) = default;
};

struct CpuRegisters
{
    std::array<std::uint8_t, 32> R{};
    std::uint16_t Sp = 0;
    std::uint32_t Pc = 0; // in bytes
    std::uint8_t Sreg = 0;

    std::uint16_t X() const { return std::uint16_t(R[27] << 8 | R[26]); }
    std::uint16_t Y() const { return std::uint16_t(R[29] << 8 | R[28]); }
    std::uint16_t Z() const { return std::uint16_t(R[31] << 8 | R[30]); }

    friend bool operator==(const CpuRegisters &, const CpuRegisters &) = default;
};

// SREG's flags from bit 7 down to bit 0.
inline constexpr char kSregFlagNames[] = "ITHSVNZC";

enum class MemorySpace
{
    Sram, // data space: registers, I/O, RAM
    Eeprom,
    Flash,
};

struct MemoryBlock
{
    MemorySpace Space = MemorySpace::Sram;
    std::uint32_t Address = 0; // first byte, in the space's own addresses
    QByteArray Bytes;

    friend bool operator==(const MemoryBlock &, const MemoryBlock &) = default;
};

// The simulator's clock, as quilor-sim reports it at every halt and at its end.
struct SimulatedTime
{
    std::uint64_t Cycles = 0;
    std::uint64_t Nanoseconds = 0;

    friend bool operator==(const SimulatedTime &, const SimulatedTime &) = default;
};

enum class DebugState
{
    Idle,     // no session
    Starting, // building, starting quilor-sim and avr-gdb
    Running,  // the firmware runs
    Stopped,  // halted: the panes show the stop
};

enum class StopReason
{
    Breakpoint,
    EndOfStep,        // a Step Over, Step Into or Run to Cursor ended
    FunctionFinished, // a Step Out ended
    Paused,           // the user paused
    Crashed,          // the simulator found a fault (bad opcode, stack outside RAM)
    Other,
};

struct DebugStop
{
    StopReason Reason = StopReason::Other;
    SourceLine Place;        // where the firmware stopped, when the source is known
    std::uint32_t Pc = 0;    // in bytes
    SimulatedTime Time;      // since the start of the session
    SimulatedTime SinceLast; // since the previous halt

    friend bool operator==(const DebugStop &, const DebugStop &) = default;
};

} // namespace Quilor
