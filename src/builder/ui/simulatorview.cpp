/*
 * Runs the project's image in the simulator after a build and passes the run's output to the
 * terminal page. RunExecute starts the build, startRun follows it, and m_run then reports back
 * through the observer methods until RunRefused or RunEnded. Typed input and the stop request
 * travel the other way, from the page to m_run.
 */
#include "builder/ui/simulatorview.h"

#include "builder/ui/terminalpage.h"
#include "shell/htmltext.h"
#include "shell/ui/asker.h"

#include <QFileInfo>

namespace Quilor {

SimulatorView::SimulatorView(TProject &project, TCompiler &compiler, TerminalPage &terminal,
                             QObject *parent)
    : QObject(parent), m_project(project), m_terminal(terminal), m_make(compiler), m_run(this)
{
    connect(&m_terminal, &TerminalPage::stopRequested, this, &SimulatorView::Stop);
    connect(&m_terminal, &TerminalPage::inputTyped, this,
            [this](const QByteArray &bytes) { m_run.SendInput(bytes); });
}

SimulatorView::~SimulatorView()
{
    // m_run outlives this body, so it is detached first and cannot call back into a view being
    // destroyed.
    m_run.SetObserver(nullptr);
}

void SimulatorView::RunExecute()
{
    if (m_runAgain)
        return;
    if (m_run.IsRunning()) {
        if (asker().ShowBox(QStringLiteral("The firmware is running in the simulator.\r\n"
                                           "Stop it and run it again?"),
                            MsgKind::Confirmation,
                            MsgButton::Yes | MsgButton::No) == MsgResult::Yes) {
            // Set before Stop, so RunEnded finds it even if it is called from within Stop.
            m_runAgain = true;
            m_run.Stop();
        }
        return;
    }
    m_make.Start([this] { startRun(); });
}

void SimulatorView::Stop()
{
    m_run.Stop();
}

void SimulatorView::startRun()
{
    const SimulatorRequest request = SimulatorRequestOf(m_project);
    m_terminal.Clear();
    QStringList command =
        SimulatorCommand(QStringLiteral("quilor-sim"), request.Cpu, request.Clock, request.ElfPath);
    // Only the displayed command is shortened to the file name; the run itself gets the request
    // with its full path.
    command.last() = QFileInfo(request.ElfPath).fileName();
    m_terminal.AppendStatus(command.join(u' '));
    m_terminal.SetRunning(true);
    emit runStarting();
    m_run.Start(request);
}

void SimulatorView::UartBytes(const QByteArray &bytes)
{
    m_terminal.AppendBytes(bytes);
}

void SimulatorView::StatusLine(const QString &text)
{
    m_terminal.AppendStatus(text);
}

void SimulatorView::RunRefused(const QString &message)
{
    m_terminal.AppendError(message);
    m_terminal.SetRunning(false);
    asker().ShowBox(HtmlEscaped(message), MsgKind::Error, MsgButton::Ok);
    emit runEnded();
}

void SimulatorView::RunEnded(const SimulatorResult &result)
{
    m_terminal.FinishBytes();
    m_terminal.AppendStatus(RunEndedText(result));
    m_terminal.SetRunning(false);
    emit runEnded();
    if (m_runAgain) {
        // Cleared before the queued call runs, as RunExecute returns at once while it is set.
        m_runAgain = false;
        // Out of the run's own hand-over first.
        QMetaObject::invokeMethod(this, &SimulatorView::RunExecute, Qt::QueuedConnection);
    }
}

} // namespace Quilor
