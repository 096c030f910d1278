/*
 * Ties a debug session to the main window. Commands and typed terminal input go into the session;
 * its state changes come back through stateChanged(), which shows or hides the tool bar, stopwatch
 * and docks and refreshes the commands. A start from idle first goes through prepareTarget(), so
 * the session has its target. The breakpoint list follows the open project: projectShown() fills
 * or empties it, saveBreakpoints() writes each modification back, and m_loading keeps the first
 * from setting off the second.
 */
#include "app/debugparts.h"

#include "app/ui/mainactions.h"
#include "app/ui/mainform.h"
#include "builder/buildfirst.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/buildview.h"
#include "builder/ui/terminalpage.h"
#include "debugger/breakpointfile.h"
#include "debugger/breakpointlist.h"
#include "debugger/debugsession.h"
#include "debugger/ioregisters.h"
#include "debugger/ui/breakpointmargins.h"
#include "debugger/ui/debugpanes.h"
#include "debugger/ui/stopwatchlabel.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/project.h"
#include "project/ui/projectcommands.h"
#include "shell/toolchain.h"
#include "shell/ui/asker.h"

#include <QAction>
#include <QDockWidget>
#include <QStatusBar>
#include <QToolBar>

namespace Quilor {

using namespace Qt::StringLiterals;

// The members are initialised in the order the class declares them. The margins need the
// breakpoint list, and the panes need the session, the list and the margins, so those declarations
// must keep their order.
DebugParts::DebugParts(const Parts &parts, QObject *parent)
    : QObject(parent), m_parts(parts), m_session(new TDebugSession(this)),
      m_breakpoints(new BreakpointList(this)),
      m_margins(new BreakpointMargins(parts.editors, *m_breakpoints, this)),
      m_panes(new DebugPanes(*m_session, *m_breakpoints, *m_margins, this)),
      m_make(new BuildFirst(parts.compiler, this))
{
    m_session->SetBuildFirst(m_make);
    createDocks();

    m_toolBar = new QToolBar(u"Debug"_s, &parts.window);
    m_toolBar->setObjectName(u"DebugToolBar"_s);
    // ToggleBreakpoint gets no button here but stays in DebugCommands(), so connectCommands()
    // still reserves its key.
    for (QAction *action : parts.actions.DebugCommands())
        if (action != parts.actions.ToggleBreakpoint)
            m_toolBar->addAction(action);
    parts.window.addToolBar(Qt::TopToolBarArea, m_toolBar);
    m_toolBar->hide();

    StopwatchLabel *stopwatch = m_panes->Stopwatch();
    parts.window.statusBar()->addPermanentWidget(stopwatch);
    stopwatch->hide();

    connect(m_session, &TDebugSession::stateChanged, this, &DebugParts::stateChanged);
    connect(m_session, &TDebugSession::ended, this, &DebugParts::sessionEnded);
    // The firmware's UART on the Terminal page, as in a run: its bytes shown as the serial
    // monitor shows them, the send line typing into it (queued while it is halted), Stop ending
    // the session.
    connect(m_session, &TDebugSession::uartOutput, this,
            [this](const QByteArray &bytes) { m_parts.terminal.AppendBytes(bytes); });
    connect(&m_parts.terminal, &TerminalPage::inputTyped, this, [this](const QByteArray &bytes) {
        if (m_session->IsActive())
            m_session->SendUart(bytes);
    });
    connect(&m_parts.terminal, &TerminalPage::stopRequested, this, [this] {
        if (m_session->IsActive())
            m_session->Stop();
    });
    connect(m_breakpoints, &BreakpointList::Modified, this, &DebugParts::saveBreakpoints);
    connect(&parts.commands, &ProjectCommands::projectPagesVisible, this,
            &DebugParts::projectShown);
    connect(&parts.editors, &EditorTabs::updateActionsRequested, this,
            [this] { UpdateActions(m_buildRunning); });
    connectCommands();
    UpdateActions(false);
}

DebugParts::~DebugParts()
{
    // The session is a child object, deleted only in the QObject destructor, when the members of
    // this class are gone. Stopped here, it can still have its signals handled by a whole object.
    Closing();
}

// m_docks keeps the order of Panes(), and the fixed indices here and in showDocks() depend on it:
// 0 to 2 form the left tab group, 3 to 5 the right one. At least six panes are needed.
void DebugParts::createDocks()
{
    for (QWidget *pane : m_panes->Panes()) {
        auto *dock = new QDockWidget(pane->windowTitle(), &m_parts.window);
        // QMainWindow saves and restores its layout by object name, so each dock needs a stable
        // one of its own; a pane named XPane gets the dock XDock.
        dock->setObjectName(pane->objectName().replace(u"Pane"_s, u"Dock"_s));
        dock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::LeftDockWidgetArea |
                              Qt::RightDockWidgetArea);
        dock->setWidget(pane);
        m_docks.append(dock);
    }
    // Where the program stands (stack, locals, watches) on the left, the machine on the right:
    // the stack and the registers show at once, the others a tab away.
    QMainWindow &window = m_parts.window;
    window.addDockWidget(Qt::BottomDockWidgetArea, m_docks[0]);
    // The split must come before the tabs: once the first dock is tabbed, splitDockWidget() would
    // add the second as another tab instead of placing it beside the first.
    window.splitDockWidget(m_docks[0], m_docks[3], Qt::Horizontal);
    window.tabifyDockWidget(m_docks[0], m_docks[1]);
    window.tabifyDockWidget(m_docks[1], m_docks[2]);
    window.tabifyDockWidget(m_docks[3], m_docks[4]);
    window.tabifyDockWidget(m_docks[4], m_docks[5]);
    for (QDockWidget *dock : std::as_const(m_docks))
        dock->hide();
}

void DebugParts::connectCommands()
{
    TMainActions &a = m_parts.actions;
    // One command both starts and continues: a stopped session goes on from where it stands, with
    // its target and terminal output untouched.
    connect(a.DebugStart, &QAction::triggered, this, [this] {
        if (m_session->State() == DebugState::Stopped) {
            m_session->Continue();
            return;
        }
        prepareTarget();
        m_session->Start();
    });
    // Stepping from idle starts a session, so it needs the target first. During a session the
    // target must stay, and clearing the terminal would lose the output so far.
    connect(a.DebugStepInto, &QAction::triggered, this, [this] {
        if (!m_session->IsActive())
            prepareTarget();
        m_session->StepInto();
    });
    connect(a.DebugStop, &QAction::triggered, m_session, &TDebugSession::Stop);
    connect(a.DebugPause, &QAction::triggered, m_session, &TDebugSession::Pause);
    connect(a.DebugStepOver, &QAction::triggered, m_session, &TDebugSession::StepOver);
    connect(a.DebugStepOut, &QAction::triggered, m_session, &TDebugSession::StepOut);
    connect(a.DebugRunToCursor, &QAction::triggered, this, [this] {
        const SourceLine line = m_margins->CaretLine();
        if (line.IsKnown())
            m_session->RunToCursor(line);
    });
    connect(a.ToggleBreakpoint, &QAction::triggered, m_margins, &BreakpointMargins::ToggleAtCaret);
    connect(a.DebugWindows, &QAction::triggered, this, &DebugParts::showDocks);
    // Only the first chord of the action's first shortcut is reserved, as one number holding key
    // and modifiers.
    for (QAction *action : a.DebugCommands())
        m_parts.editors.ReserveWindowKey(action->shortcut()[0].toCombined());
}

// The target is worked out anew for each start, so project changes made since the last session
// count. Call it before Start() or a StepInto() from idle.
void DebugParts::prepareTarget()
{
    m_session->SetTarget(DebugTargetOf(m_parts.project));
    m_parts.terminal.Clear();
    m_parts.buildPanel.ShowPage(&m_parts.terminal);
}

void DebugParts::showDocks()
{
    for (QDockWidget *dock : std::as_const(m_docks))
        dock->show();
    m_docks[0]->raise();
    m_docks[3]->raise();
    const int half = m_parts.window.width() / 2;
    // Tabbed docks share one size, so one dock of each group is enough: in a window 1600 wide and
    // 900 high, each group gets 800 of the width and, below, 300 of the height.
    m_parts.window.resizeDocks({m_docks[0], m_docks[3]}, {half, half}, Qt::Horizontal);
    // A third of the height: the editor and the bottom panel, with the firmware's UART on the
    // Terminal page, keep the rest.
    m_parts.window.resizeDocks({m_docks[0]}, {m_parts.window.height() / 3}, Qt::Vertical);
}

void DebugParts::stateChanged()
{
    const DebugState state = m_session->State();
    const bool active = state != DebugState::Idle;
    m_toolBar->setVisible(active);
    m_panes->Stopwatch()->setVisible(active);
    if (state == DebugState::Starting) {
        const QString cpu = DebugTargetOf(m_parts.project).Cpu;
        // The processor followed by the include folders serves as the key: a change in either
        // fills the pane again, while another session with the same ones keeps what it shows.
        const QStringList ioRegistersFor = QStringList{cpu} + m_parts.toolChain.IncludeFolders;
        if (ioRegistersFor != m_ioRegistersFor) {
            m_panes->SetIoRegisters(IoRegistersOf(cpu, m_parts.toolChain.IncludeFolders));
            m_ioRegistersFor = ioRegistersFor;
        }
        showDocks();
        m_parts.terminal.Clear();
        m_parts.terminal.ShowView(TerminalPage::View::Simulator);
    } else if (m_lastState == DebugState::Starting && active) {
        // The build's window has said its piece, and the build folded the bottom panel away: the
        // session shows itself in the panes and the firmware's UART on the Terminal page.
        m_parts.builds.CloseProgress();
        m_parts.buildPanel.ShowPage(&m_parts.terminal);
    }
    // Set only after the branches above, which need the previous state. Going from Starting to
    // Running closes the build's window; going from Starting to Idle fails the `active` test and
    // leaves that window alone.
    m_lastState = state;
    m_parts.terminal.SetRunning(active);
    UpdateActions(m_buildRunning);
}

void DebugParts::sessionEnded(const QString &message)
{
    // The bytes are finished before the page is marked as not running and before an error is
    // appended, so the message comes after the program's own output.
    m_parts.terminal.FinishBytes();
    stateChanged();
    if (!message.isEmpty()) {
        m_parts.terminal.AppendError(message);
        // Escaping comes before the line breaks are put in; the other way round, the break tags
        // would be escaped too and show as text.
        asker().ShowBox(message.toHtmlEscaped().replace(u'\n', u"<br>"_s), MsgKind::Error,
                        MsgButton::Ok);
    }
}

void DebugParts::UpdateActions(bool buildRunning)
{
    // Remembered because refreshes caused by a session, editor or project change know nothing of
    // the build and pass the last value again.
    m_buildRunning = buildRunning;
    const DebugState state = m_session->State();
    // The values are matched by position, so their order must be that of the structure's fields.
    // The session's own make counts as a running build too.
    m_parts.actions.UpdateDebugActions(
        {m_parts.project.IsOpen, buildRunning || m_make->IsBuilding(), state != DebugState::Idle,
         state == DebugState::Stopped, state == DebugState::Running,
         m_parts.editors.ActiveEditor() != nullptr});
}

void DebugParts::BuildStarting()
{
    // The session's own make runs while it is Starting.
    if (m_session->State() == DebugState::Running || m_session->State() == DebugState::Stopped)
        m_session->Stop();
}

// Does nothing without an active session, so exit, a closing project and the destructor can each
// call it, in any order.
void DebugParts::Closing()
{
    if (m_session->IsActive())
        m_session->Stop();
}

void DebugParts::projectShown(bool open)
{
    const TProject &project = m_parts.project;
    if (!open || !project.IsOpen) {
        Closing();
        m_margins->ClearExecutionPoint();
        // The project may still count as open here, and saving the emptied list would wipe its
        // breakpoint file; m_loading holds that back.
        m_loading = true;
        m_breakpoints->Clear();
        m_loading = false;
        // Forgetting the name makes the same project load its breakpoints again when it is
        // reopened.
        m_loadedFor.clear();
        UpdateActions(m_buildRunning);
        return;
    }
    // The pages can be shown again for the same project; reading the file once more would be
    // needless, as the list already belongs to it.
    if (m_loadedFor == project.FileName)
        return;
    m_loadedFor = project.FileName;
    if (project.FileName.isEmpty())
        return;
    m_loading = true;
    const BreakpointFileLoad loaded =
        LoadBreakpointFile(BreakpointFileName(project.FileName), project.Folder, *m_breakpoints);
    m_loading = false;
    if (!loaded.Problems.isEmpty())
        asker().ShowBox(loaded.Problems.join(u"\r\n"_s).toHtmlEscaped(), MsgKind::Warning,
                        MsgButton::Ok);
    UpdateActions(m_buildRunning);
}

// Writes the whole list at each modification. A project without a file name has nothing to derive
// the breakpoint file's name from, so its breakpoints stay in memory. After a failed write the
// list is kept, and the next modification tries again.
void DebugParts::saveBreakpoints()
{
    const TProject &project = m_parts.project;
    if (m_loading || !project.IsOpen || project.FileName.isEmpty())
        return;
    QString error;
    if (!SaveBreakpointFile(BreakpointFileName(project.FileName), project.Folder, *m_breakpoints,
                            &error))
        asker().ShowBox(error.toHtmlEscaped(), MsgKind::Error, MsgButton::Ok);
}

} // namespace Quilor
