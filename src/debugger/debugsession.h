#pragma once

#include "debugger/debugstate.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace Quilor {

class BuildFirst;
class TProject;

// What a session debugs: the firmware the project links, with the project's processor and clock.
struct DebugTarget
{
    QString Cpu;     // the project's processor, as quilor-sim names it
    QString Clock;   // in Hz, decimal digits
    QString ElfPath; // the linked image
    // The programs to run; empty: avr-gdb from PATH and quilor-sim where the locator finds it.
    QString GdbProgram;
    QString SimulatorProgram;

    friend bool operator==(const DebugTarget &, const DebugTarget &) = default;
};

DebugTarget DebugTargetOf(const TProject &project);

// A debug session: make (when a build-first path is given), quilor-sim with a gdb port of its
// choice, and avr-gdb through its machine interface. A state machine over gdb's records that
// reports typed values; the panes only show them.
//
// Idle -> Starting -> Stopped <-> Running -> Idle. Every session that leaves Idle returns to it
// through exactly one `ended`, and then neither process is left.
class TDebugSession : public QObject
{
    Q_OBJECT

public:
    explicit TDebugSession(QObject *parent = nullptr);
    // Ends a session in progress, both processes included.
    ~TDebugSession() override;

    // The build that runs before a session starts; none (the default): the image is debugged as
    // it is. The object must outlive the session.
    void SetBuildFirst(BuildFirst *make);
    // What the next Start or Step Into from Idle debugs.
    void SetTarget(const DebugTarget &target);

    DebugState State() const;
    bool IsActive() const { return State() != DebugState::Idle; }

    // The values of the last stop (empty while none was reported).
    DebugStop LastStop() const;
    QList<StackFrame> CallStack() const;
    QList<VariableNode> Locals() const;
    QList<VariableNode> Watches() const;
    CpuRegisters Registers() const;
    // The breakpoints gdb has placed (a line without code moved to the line gdb chose): one set
    // while the firmware runs is listed once it is in, one removed no longer once it is out;
    // while Idle, the lines last given to SetBreakpoints.
    QList<SourceLine> Breakpoints() const;

public slots:
    // Start/Continue: from Idle starts a session that runs to the first breakpoint (or the end);
    // when Stopped, continues.
    void Start();
    void Continue();
    void Pause();
    void StepOver();
    // From Idle starts a session that stops at the first line of main.
    void StepInto();
    void StepOut();
    // Runs until `line` (or an earlier breakpoint) is reached.
    void RunToCursor(const SourceLine &line);
    // Ends the session and both processes; `ended` follows with an empty message. Call it too on
    // a new build and when the project closes.
    void Stop();

    // The whole list of breakpoints, before or during a session; the session sets and removes
    // what differs in gdb.
    void SetBreakpoints(const QList<SourceLine> &lines);
    // The watch expressions, in the order the Watches pane shows them. Each one is evaluated by
    // gdb as an expression only, whatever it holds.
    void SetWatches(const QStringList &expressions);
    // Lists the children of a struct, union or array row (locals or watches): `childrenListed`
    // follows, and again at every stop while the row stays expanded.
    void ExpandVariable(const QString &id);
    void CollapseVariable(const QString &id);
    // Gives a variable a new value (a C expression); `variableEditFailed` when gdb refuses it,
    // else the locals and watches are listed again.
    void EditVariable(const QString &id, const QString &value);
    // Shows the locals of another frame of the call stack (0: where the firmware stopped).
    void SelectFrame(int level);
    // Reads `length` bytes at `where`: an address (decimal or 0x hex) in the space's own
    // addresses, or a symbol. Returns the request's number that `memoryRead` or `memoryFailed`
    // carries; 0 when no session is stopped.
    int ReadMemory(MemorySpace space, const QString &where, int length);
    // Bytes for the firmware's UART0 input.
    void SendUart(const QByteArray &bytes);

signals:
    void stateChanged(Quilor::DebugState state);
    // The firmware halted; the call stack, locals, watches and registers follow in that order.
    void stopped(const Quilor::DebugStop &stop);
    void callStackChanged(const QList<Quilor::StackFrame> &frames);
    void frameSelected(const Quilor::StackFrame &frame);
    void localsChanged(const QList<Quilor::VariableNode> &locals);
    void watchesChanged(const QList<Quilor::VariableNode> &watches);
    void childrenListed(const QString &parentId, const QList<Quilor::VariableNode> &children);
    void variableEditFailed(const QString &id, const QString &message);
    void registersChanged(const Quilor::CpuRegisters &registers);
    void memoryRead(int request, const Quilor::MemoryBlock &block);
    void memoryFailed(int request, const QString &message);
    // gdb put a breakpoint on another line than asked (a line without code).
    void breakpointMoved(const Quilor::SourceLine &from, const Quilor::SourceLine &to);
    void breakpointFailed(const Quilor::SourceLine &line, const QString &message);
    // A command that gdb refused while the session goes on (Step Out from main...): its message.
    void commandFailed(const QString &message);
    // Bytes the firmware wrote to UART0, exactly as written.
    void uartOutput(const QByteArray &bytes);
    // The session is over and both processes are gone. `message` is empty after Stop, else it
    // says why in plain text (a tool missing, the firmware crashed, gdb not answering...).
    void ended(const QString &message);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Quilor
