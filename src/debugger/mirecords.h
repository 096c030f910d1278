#pragma once

#include "debugger/debugstate.h"
#include "debugger/mivalue.h"

#include <QList>
#include <QString>

#include <optional>

namespace Quilor {

// gdb's records turned into the values a session reports.

// A frame={...} tuple, of a stop or of a stack listing.
StackFrame StackFrameOf(const MiValue &frame);
QList<StackFrame> StackFramesOf(const MiValue &stack);

// Where a breakpoint landed: its place, or its first place when it has several; unknown while
// it is pending.
SourceLine BreakpointPlaceOf(const MiValue &bkpt);

// A *stopped record's reason. `temporary` stops (disp="del": Step Into's and Run to Cursor's
// own breakpoints) end a step; a signal is a pause when one was asked for.
StopReason StopReasonOf(const MiValue &stopped, bool pauseAsked);

// register-values=[...] of r0..r31, SREG, SP and the program counter in bytes (numbers 0 to 34).
CpuRegisters RegistersOf(const MiValue &values);

// memory=[{begin,contents}] in gdb's addresses; the space follows from the address (SRAM from
// 0x800000, EEPROM from 0x810000, flash below).
std::optional<MemoryBlock> MemoryBlockOf(const MiValue &memory);
// gdb's address of `address` in `space`.
quint32 GdbAddress(MemorySpace space, quint32 address);

// A -var-create result or a child={...} of -var-list-children. `arrayParent`: the parent is an
// array, so the child's name is shown as "[N]".
VariableNode VariableNodeOf(const MiValue &variable, const QString &name, bool arrayParent = false);
bool IsArrayType(const QString &type);

} // namespace Quilor
