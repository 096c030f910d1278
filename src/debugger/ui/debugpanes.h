#pragma once

#include "debugger/debugstate.h"
#include "debugger/ioregisters.h"

#include <QList>
#include <QObject>

class QWidget;

namespace Quilor {

class BreakpointList;
class BreakpointMargins;
class CallStackPane;
class IoRegistersPane;
class MemoryPane;
class RegistersPane;
class StopwatchLabel;
class TDebugSession;
class VariablesPane;

// The panes of a debug session and what joins them to it: the session's reports go to the panes
// and the editor margins, the panes' requests (a frame, expanding, editing, memory) and the
// user's breakpoints and watches go to the session. The panes have no parent: the window places
// them (Panes()) and owns them from then on.
class DebugPanes : public QObject
{
    Q_OBJECT

public:
    DebugPanes(TDebugSession &session, BreakpointList &breakpoints, BreakpointMargins &margins,
               QObject *parent = nullptr);

    // "Call Stack", "Locals", "Watches", "Registers", "I/O Registers", "Memory", each titled so.
    QList<QWidget *> Panes() const;
    StopwatchLabel *Stopwatch() const { return m_stopwatch; }

    CallStackPane *CallStack() const { return m_callStack; }
    VariablesPane *Locals() const { return m_locals; }
    VariablesPane *Watches() const { return m_watches; }
    RegistersPane *Registers() const { return m_registers; }
    IoRegistersPane *IoRegisters() const { return m_ioRegisters; }
    MemoryPane *Memory() const { return m_memory; }

    // The registers of the project's processor.
    void SetIoRegisters(const IoRegisterTable &table);

private:
    void stopped(const DebugStop &stop);
    void readPanesMemory();
    void showIdleWatches();
    QList<SourceLine> breakpointLines() const;

    TDebugSession &m_session;
    BreakpointList &m_breakpoints;
    BreakpointMargins &m_margins;
    CallStackPane *m_callStack;
    VariablesPane *m_locals;
    VariablesPane *m_watches;
    RegistersPane *m_registers;
    IoRegistersPane *m_ioRegisters;
    MemoryPane *m_memory;
    StopwatchLabel *m_stopwatch;
    int m_ioRequest = 0;
    int m_memoryRequest = 0;
    bool m_memoryWanted = false; // the user asked for memory: read again at every halt
};

} // namespace Quilor
