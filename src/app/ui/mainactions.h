#pragma once

#include <optional>

#include <QList>
#include <QObject>

class QAction;

namespace Quilor {

// What the enabling rule needs to know of the active editor.
struct ActiveEditorState
{
    bool readOnly = false;
    bool canUndo = false;
    bool canRedo = false;
    bool hasSelection = false;
};

// The main window's action list: every command with its category, caption, hint, shortcut,
// picture and initial enabled state. Toolbar buttons and menu items are bound to these actions;
// the subsystems that own the commands connect to their `triggered` signals.
class TMainActions : public QObject
{
    Q_OBJECT

public:
    explicit TMainActions(QObject *parent = nullptr);

    QAction *OpenProject;
    QAction *SaveProject;
    QAction *SaveFile;
    QAction *NewProject;
    QAction *NewSource;
    QAction *SaveAll;
    QAction *SaveFileAs;
    QAction *OpenFile;
    QAction *SaveProjectAs;
    QAction *EditCut;
    QAction *EditCopy;
    QAction *EditPaste;
    QAction *EditSelectAll;
    QAction *EditUndo;
    QAction *EditDelete;
    QAction *EditRedo;
    QAction *Find;
    QAction *FindNext;
    QAction *Replace;
    QAction *FindInFiles;
    QAction *GotoLine;
    QAction *GoToDefinition;
    QAction *GoToDeclaration;
    QAction *NavigateBack;
    QAction *NavigateForward;
    QAction *SwitchHeaderSource;
    QAction *FindUsages;
    QAction *QuickOpen;
    QAction *ToggleComment;
    QAction *ColumnMode;
    QAction *Compile;
    QAction *Make;
    QAction *Build;
    QAction *Clean;
    QAction *RunSimulator;
    QAction *ProgramDevice;
    QAction *SerialMonitor;
    QAction *DebugStart;
    QAction *DebugStop;
    QAction *DebugPause;
    QAction *DebugStepOver;
    QAction *DebugStepInto;
    QAction *DebugStepOut;
    QAction *DebugRunToCursor;
    QAction *DebugWindows; // shows the debug panes' docks again
    QAction *ToggleBreakpoint;
    QAction *CloseProject;
    QAction *CloseFile;
    QAction *FilePageSetup;
    QAction *FilePrinterSetupCmd;
    QAction *FilePrintPreviewCmd;
    QAction *FilePrintCmd;
    QAction *Backup;
    QAction *Restore;
    QAction *HelpContents;

    // Menu items and switches outside the action list.
    QAction *Exit;
    QAction *About;
    QAction *EditorOptions;
    QAction *KeyboardShortcuts;
    QAction *ProgrammerOptions;
    QAction *ShowSpecialChars; // the show-special-characters switch

    // In the order of the table above.
    const QList<QAction *> &All() const { return m_all; }
    QAction *ByName(const QString &name) const;

    // The category of an action ("File", "Edit", "Search", "Build", "Help" or empty).
    static QString Category(const QAction *action);

    // Enables the edit, print, search and build actions for the active editor, or for none.
    // The build commands, and the commands that open or close a project, wait while a build runs.
    void UpdateActions(const std::optional<ActiveEditorState> &editor, bool projectOpen,
                       bool buildRunning = false);

    // The debug commands for the session's state: Start/Continue and Step Into start one from
    // none; stepping waits for a halt, Pause for a running firmware.
    struct DebugActionState
    {
        bool projectOpen = false;
        bool buildRunning = false;
        bool sessionActive = false; // starting, running or halted
        bool halted = false;
        bool running = false;
        bool editorOpen = false;
    };
    void UpdateDebugActions(const DebugActionState &state);
    // The commands of the Debug submenu and tool bar, in their order.
    QList<QAction *> DebugCommands() const;

private:
    QList<QAction *> m_all;
};

} // namespace Quilor
