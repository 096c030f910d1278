#include "debugger/debugsession.h"

#include "builder/simulatorrun.h"

namespace Quilor {

DebugTarget DebugTargetOf(const TProject &project)
{
    const SimulatorRequest run = SimulatorRequestOf(project);
    return {run.Cpu, run.Clock, run.ElfPath, {}, {}};
}

struct TDebugSession::Private
{
    BuildFirst *make = nullptr;
    DebugTarget target;
    DebugState state = DebugState::Idle;
    DebugStop lastStop;
    QList<StackFrame> frames;
    QList<VariableNode> locals;
    QList<VariableNode> watches;
    CpuRegisters registers;
    QList<SourceLine> breakpoints;
    QStringList watchExpressions;
};

TDebugSession::TDebugSession(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}
TDebugSession::~TDebugSession() = default;

void TDebugSession::SetBuildFirst(BuildFirst *make) { d->make = make; }
void TDebugSession::SetTarget(const DebugTarget &target) { d->target = target; }
DebugState TDebugSession::State() const { return d->state; }
DebugStop TDebugSession::LastStop() const { return d->lastStop; }
QList<StackFrame> TDebugSession::CallStack() const { return d->frames; }
QList<VariableNode> TDebugSession::Locals() const { return d->locals; }
QList<VariableNode> TDebugSession::Watches() const { return d->watches; }
CpuRegisters TDebugSession::Registers() const { return d->registers; }
QList<SourceLine> TDebugSession::Breakpoints() const { return d->breakpoints; }

void TDebugSession::Start() {}
void TDebugSession::Continue() {}
void TDebugSession::Pause() {}
void TDebugSession::StepOver() {}
void TDebugSession::StepInto() {}
void TDebugSession::StepOut() {}
void TDebugSession::RunToCursor(const SourceLine &) {}
void TDebugSession::Stop() {}
void TDebugSession::SetBreakpoints(const QList<SourceLine> &lines) { d->breakpoints = lines; }
void TDebugSession::SetWatches(const QStringList &expressions) { d->watchExpressions = expressions; }
void TDebugSession::ExpandVariable(const QString &) {}
void TDebugSession::CollapseVariable(const QString &) {}
void TDebugSession::EditVariable(const QString &, const QString &) {}
void TDebugSession::SelectFrame(int) {}
int TDebugSession::ReadMemory(MemorySpace, const QString &, int) { return 0; }
void TDebugSession::SendUart(const QByteArray &) {}

} // namespace Quilor
