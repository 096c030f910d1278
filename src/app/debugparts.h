#pragma once

#include "debugger/debugstate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QDockWidget;
class QToolBar;

namespace Quilor {

class BreakpointList;
class BreakpointMargins;
class BuildFirst;
class BuildPanel;
class BuildView;
class DebugPanes;
class EditorTabs;
class ProjectCommands;
class TCompiler;
class TDebugSession;
class TerminalPage;
class TMainActions;
class TMainForm;
class TProject;
struct ToolChain;

// The debugger's part of the composition root: the session, the breakpoints and watches of the
// project with their file, the editor margins, the panes in docks at the bottom, the Debug tool
// bar and the stopwatch, and the commands of the Debug menu.
class DebugParts : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        TMainForm &window;
        TMainActions &actions;
        EditorTabs &editors;
        TProject &project;
        TCompiler &compiler;
        BuildView &builds; // the build's progress window
        ProjectCommands &commands;
        BuildPanel &buildPanel;
        TerminalPage &terminal;
        const ToolChain &toolChain;
    };
    explicit DebugParts(const Parts &parts, QObject *parent = nullptr);
    ~DebugParts() override;

    // A build that is not the session's own ends the session first.
    void BuildStarting();
    // Exit: the session and both its processes end.
    void Closing();
    void UpdateActions(bool buildRunning);

    TDebugSession &Session() const { return *m_session; }
    BreakpointList &Breakpoints() const { return *m_breakpoints; }
    DebugPanes &Panes() const { return *m_panes; }
    QToolBar *ToolBar() const { return m_toolBar; }

private:
    void createDocks();
    // The panes' docks, also those the user closed, with Call Stack and Registers in front.
    void showDocks();
    void connectCommands();
    void projectShown(bool open);
    void saveBreakpoints();
    void stateChanged();
    void sessionEnded(const QString &message);
    void prepareTarget();

    Parts m_parts;
    TDebugSession *m_session;
    BreakpointList *m_breakpoints;
    BreakpointMargins *m_margins;
    DebugPanes *m_panes;
    BuildFirst *m_make;
    QToolBar *m_toolBar = nullptr;
    QList<QDockWidget *> m_docks;
    bool m_loading = false; // the breakpoint file is being read: nothing to write back
    bool m_buildRunning = false;
    DebugState m_lastState = DebugState::Idle;
    QString m_loadedFor; // the project file whose breakpoints the list holds
    // The processor and include folders the I/O Registers pane was filled for: it is filled when a
    // session starts, not before anyone debugs.
    QStringList m_ioRegistersFor;
};

} // namespace Quilor
