/*
 * Wires a debug session to its panes, the editor margins and the user's breakpoint list. Session
 * reports flow to the panes through signals, and requests from the panes flow back to the session.
 * Memory reads are asynchronous: ReadMemory() gives a request number, and the answer is matched
 * against the last number kept for the I/O registers or the memory pane. Each stop starts these
 * reads again, while the watches fall back to bare expressions when no session is active.
 */
#include "debugger/ui/debugpanes.h"

#include "debugger/breakpointlist.h"
#include "debugger/debugsession.h"
#include "debugger/ui/breakpointmargins.h"
#include "debugger/ui/callstackpane.h"
#include "debugger/ui/ioregisterspane.h"
#include "debugger/ui/memorypane.h"
#include "debugger/ui/registerspane.h"
#include "debugger/ui/stopwatchlabel.h"
#include "debugger/ui/variablespane.h"

namespace Quilor {

using namespace Qt::StringLiterals;

DebugPanes::DebugPanes(TDebugSession &session, BreakpointList &breakpoints,
                       BreakpointMargins &margins, QObject *parent)
    : QObject(parent), m_session(session), m_breakpoints(breakpoints), m_margins(margins),
      m_callStack(new CallStackPane), m_locals(new VariablesPane(VariablesPane::Kind::Locals)),
      m_watches(new VariablesPane(VariablesPane::Kind::Watches)), m_registers(new RegistersPane),
      m_ioRegisters(new IoRegistersPane), m_memory(new MemoryPane), m_stopwatch(new StopwatchLabel)
{
    // The session's reports.
    connect(&session, &TDebugSession::stopped, this, &DebugPanes::stopped);
    connect(&session, &TDebugSession::callStackChanged, m_callStack, &CallStackPane::SetFrames);
    // ShowSelected() moves the row without emitting frameRequested, so this answer does not cause
    // another request.
    connect(&session, &TDebugSession::frameSelected, this, [this](const StackFrame &frame) {
        m_callStack->ShowSelected(frame.Level);
        m_margins.ShowExecutionPoint(frame.Place);
    });
    connect(&session, &TDebugSession::localsChanged, m_locals, &VariablesPane::SetNodes);
    connect(&session, &TDebugSession::watchesChanged, m_watches, &VariablesPane::SetNodes);
    // The report does not say which pane the parent belongs to, so both are given the children.
    connect(&session, &TDebugSession::childrenListed, this,
            [this](const QString &parentId, const QList<VariableNode> &children) {
                m_locals->SetChildren(parentId, children);
                m_watches->SetChildren(parentId, children);
            });
    connect(&session, &TDebugSession::variableEditFailed, this,
            [this](const QString &, const QString &message) {
                m_locals->ShowMessage(message);
                m_watches->ShowMessage(message);
            });
    connect(&session, &TDebugSession::registersChanged, m_registers, &RegistersPane::SetRegisters);
    // An answer whose number is neither of the two current ones is dropped. A slow answer to an
    // earlier request therefore can't overwrite what a newer one asked for.
    connect(&session, &TDebugSession::memoryRead, this,
            [this](int request, const MemoryBlock &block) {
                if (request == m_ioRequest)
                    m_ioRegisters->SetValues(block.Address, block.Bytes);
                else if (request == m_memoryRequest)
                    m_memory->SetBlock(block);
            });
    // Just the memory pane reports a failed read; a failure of the I/O registers' own read shows
    // no message.
    connect(&session, &TDebugSession::memoryFailed, this,
            [this](int request, const QString &message) {
                if (request == m_memoryRequest)
                    m_memory->ShowError(message);
            });
    connect(&session, &TDebugSession::breakpointMoved, this,
            [this](const SourceLine &from, const SourceLine &to) {
                m_breakpoints.Move(from.File, from.Line, to.Line);
            });
    // What the last session left in the registers and the stopwatch goes when a new one starts,
    // not when the old one ends, so it can still be read in between. The arrow goes as soon as the
    // firmware runs, since the line it marks is no longer where the CPU stands.
    connect(&session, &TDebugSession::stateChanged, this, [this](DebugState state) {
        if (state == DebugState::Starting) {
            m_registers->Forget();
            m_stopwatch->Reset();
        }
        if (state == DebugState::Running)
            m_margins.ClearExecutionPoint();
    });
    // The watches stay listed after the session, but without the values it had supplied.
    connect(&session, &TDebugSession::ended, this, [this] {
        m_margins.ClearExecutionPoint();
        showIdleWatches();
    });

    // The panes' requests.
    connect(m_callStack, &CallStackPane::frameRequested, &session, &TDebugSession::SelectFrame);
    for (VariablesPane *pane : {m_locals, m_watches}) {
        connect(pane, &VariablesPane::expandRequested, &session, &TDebugSession::ExpandVariable);
        connect(pane, &VariablesPane::collapseRequested, &session,
                &TDebugSession::CollapseVariable);
        connect(pane, &VariablesPane::editRequested, &session, &TDebugSession::EditVariable);
    }
    connect(m_watches, &VariablesPane::watchAdded, &breakpoints, &BreakpointList::AddWatch);
    connect(m_watches, &VariablesPane::watchRemoved, &breakpoints, &BreakpointList::RemoveWatch);
    connect(m_watches, &VariablesPane::watchEdited, this,
            [this](int index, const QString &expression) {
                // A refused expression (blank, a line break) puts the rows back as they were.
                if (m_breakpoints.ReplaceWatch(index, expression))
                    return;
                // During a session the rows come from the session, with their values; otherwise
                // they are rebuilt from the list's expressions.
                if (m_session.IsActive())
                    m_watches->SetNodes(m_session.Watches());
                else
                    showIdleWatches();
            });
    connect(m_memory, &MemoryPane::readRequested, this,
            [this](MemorySpace space, const QString &where, int length) {
                // Set even when the read is refused, so a request made while the firmware runs is
                // carried out at the next stop by readPanesMemory().
                m_memoryWanted = true;
                m_memoryRequest = m_session.ReadMemory(space, where, length);
                // A request number of 0 means that no read was started, so no answer will come and
                // the message has to be shown here.
                if (m_memoryRequest == 0)
                    m_memory->ShowError(u"Memory can be read while the firmware is halted."_s);
            });

    // The user's breakpoints and watches, before and during a session.
    const auto sendBreakpoints = [this] {
        // The session is given the complete list each time, not the single change, so adding,
        // removing and moving can share this one handler.
        m_session.SetBreakpoints(breakpointLines());
    };
    connect(&breakpoints, &BreakpointList::BreakpointAdded, this, sendBreakpoints);
    connect(&breakpoints, &BreakpointList::BreakpointRemoved, this, sendBreakpoints);
    connect(&breakpoints, &BreakpointList::BreakpointMoved, this, sendBreakpoints);
    // The session gets the watches even when it is idle. The rows are redrawn here just for that
    // case, as an active session reports them through watchesChanged.
    connect(&breakpoints, &BreakpointList::WatchesChanged, this, [this] {
        m_session.SetWatches(m_breakpoints.Watches());
        if (!m_session.IsActive())
            showIdleWatches();
    });
    // The signals above tell of later changes only. Breakpoints and watches already in the list
    // are handed over once here.
    sendBreakpoints();
    m_session.SetWatches(m_breakpoints.Watches());
    showIdleWatches();
}

QList<QWidget *> DebugPanes::Panes() const
{
    // The stopwatch is left out of this list, so whoever places the panes has to fetch it through
    // Stopwatch().
    return {m_callStack, m_locals, m_watches, m_registers, m_ioRegisters, m_memory};
}

void DebugPanes::SetIoRegisters(const IoRegisterTable &table)
{
    m_ioRegisters->SetTable(table);
}

QList<SourceLine> DebugPanes::breakpointLines() const
{
    QList<SourceLine> lines;
    for (const Breakpoint &b : m_breakpoints.Breakpoints())
        lines.append({b.File, b.Line});
    return lines;
}

void DebugPanes::showIdleWatches()
{
    // Each row has nothing but its name, as no session is there to evaluate it.
    QList<VariableNode> rows;
    for (const QString &expression : m_breakpoints.Watches())
        rows.append({.Name = expression});
    m_watches->SetNodes(rows);
}

// Runs at each stop. A stop without a known source line clears the old arrow, which would
// otherwise point at the previous stop.
void DebugPanes::stopped(const DebugStop &stop)
{
    m_stopwatch->ShowStop(stop);
    if (stop.Place.IsKnown())
        m_margins.ShowExecutionPoint(stop.Place);
    else
        m_margins.ClearExecutionPoint();
    // Messages about a failed edit belong to the previous halt, so both panes drop them.
    m_locals->ShowMessage({});
    m_watches->ShowMessage({});
    readPanesMemory();
}

void DebugPanes::readPanesMemory()
{
    // Without registers the span is 0 and nothing is read. One read covers the whole span, and its
    // start is passed as text because ReadMemory() takes an address or a symbol: 32 becomes
    // "0x20".
    if (m_ioRegisters->SpanBytes() > 0)
        m_ioRequest = m_session.ReadMemory(MemorySpace::Sram,
                                           u"0x%1"_s.arg(m_ioRegisters->FirstAddress(), 0, 16),
                                           m_ioRegisters->SpanBytes());
    // Uses what the pane's fields hold now, which may differ from the last request if the user has
    // typed since.
    if (m_memoryWanted)
        m_memoryRequest =
            m_session.ReadMemory(m_memory->Space(), m_memory->Where(), m_memory->Length());
}

} // namespace Quilor
