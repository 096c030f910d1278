#pragma once

#include "app/navigationkeys.h"
#include "app/settingsbinding.h"
#include "app/ui/mainform.h"
#include "builder/ui/buildview.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "shell/settings.h"
#include "shell/toolchain.h"
#include "tools/projectsearch.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>

class QTimer;

namespace Quilor {

namespace Test {
class WorkbenchProbe;
}

class BackupCommands;
class BuildPanel;
class ChangeMonitor;
class DebugParts;
class CodeInsight;
class EditingAids;
class EditorTabs;
class GlobalsPage;
class HeaderScanner;
class JournalKeeper;
class ParserEngine;
class PrintComponent;
class ProgramView;
class ProjectCommands;
class ProjectTreeEditor;
class ProjectTreeView;
class SimulatorView;
class TerminalPage;
class TCompiler;
class TEditor;
class TFindForm;
class TMainActions;
class ProjectSearch;
class NavigationCommands;
struct BuildMessage;
struct SearchPattern;

// The composition root: creates the main window and every subsystem's part, places their panes
// and connects them. Reading this class top to bottom shows how the program is put together.
class Workbench : public QObject, private MainFormHost, private BuildWorkspace
{
    Q_OBJECT

public:
    // `arguments` are the program's after its name: exactly one names the project opened at the
    // first activation. `insight` is the program's C parser; without one, parser calls do
    // nothing, the symbol browsers stay empty and no header scan is offered.
    explicit Workbench(const QStringList &arguments = {}, ParserEngine *insight = nullptr);
    ~Workbench() override;

    TMainForm &Window() const { return *m_window; }

    // Enables the actions for the active editor's state, or for none.
    void UpdateActions() override;
    // Ends the program as Exit does, but without its questions (a signal asked for it): a
    // running build is ended, the settings are written and the event loop returns 0. Texts and a
    // project with unsaved changes go into the recovery journal, never over their files, so the
    // next start offers them; stderr names them.
    void Terminate();
    // A later start's request: the window comes forward and opens `projectFile`, when one is
    // named, as Open Project does, its question about unsaved changes included. It waits while a
    // question, a dialog or a build is in the way; a newer request replaces one still waiting.
    void OpenRequested(const QString &projectFile, const QByteArray &launchToken = {});

private:
    // Tests reach the parts through it; the program does not.
    friend class Test::WorkbenchProbe;

    void keepUnsavedEdits();
    void createEditors();
    void createCodeHints();
    void createProjectParts();
    void createBuildParts();
    void createSimulatorParts();
    void createDebugParts();
    void createProgrammerParts();
    void createEditingAids();
    void createInsightParts();
    void createBackupParts();
    void createPrintParts();
    void createOptionsParts();
    void createFindParts();
    void createNavigationParts();
    void createJournal();
    void connectCommands();

    // MainFormHost
    void FormShown() override;
    void FormActivated() override;
    bool QueryClose() override;
    void FormClosing() override;

    // BuildWorkspace
    bool PrepareBuild(BuildKind kind) override;
    QString ActiveFileName() const override;

    void updateActionsFor(const TEditor *active);
    // "project — file — Quilor", each part while there is one.
    void updateWindowTitle(const TEditor *active);
    void jumpToMessage(const BuildMessage &message);
    void showProjectPages(bool shown);
    void refreshGlobals();
    void showSymbol(const QString &fileName, int line);
    void searchProjectFiles(const SearchPattern &pattern);
    void showProjectSearchResult(const ProjectSearchResult &result);
    void findUsages(const QString &name);
    void serveRequest();

    QStringList m_arguments;
    NullParserLink m_noParser;
    ParserEngine *m_insight;
    ParserLink &m_parser;
    SettingsBinding m_settings;
    Settings &m_config;    // the settings the parts follow during the run
    ToolChain m_toolChain; // the tool-chain folder, include folders and the located flag
    TProject m_project;
    std::unique_ptr<TCompiler> m_compiler;
    std::unique_ptr<TMainActions> m_actions;
    std::unique_ptr<TMainForm> m_window;
    EditorTabs *m_editors = nullptr;
    CodeInsight *m_codeInsight = nullptr;
    ProjectCommands *m_commands = nullptr;
    ProjectTreeView *m_tree = nullptr;
    ProjectTreeEditor *m_treeEditor = nullptr;
    GlobalsPage *m_globals = nullptr;
    HeaderScanner *m_scanner = nullptr;
    BuildPanel *m_buildPanel = nullptr;
    BuildView *m_builds = nullptr;
    TerminalPage *m_terminal = nullptr;
    SimulatorView *m_simulator = nullptr;
    DebugParts *m_debug = nullptr;
    ProgramView *m_programmer = nullptr;
    EditingAids *m_aids = nullptr;
    ChangeMonitor *m_monitor = nullptr;
    PrintComponent *m_printing = nullptr;
    BackupCommands *m_backups = nullptr;
    TFindForm *m_find = nullptr;
    ProjectSearch *m_projectSearch = nullptr;
    NavigationCommands *m_navigation = nullptr;
    // The navigation commands, whose keys the key-binding editor edits.
    QList<WindowKeyCommand> m_windowKeys;
    // The name Find Usages searches for while its search runs; empty for the find window's.
    QString m_usagesOf;
    // The rows of the last project search put the caret on their match.
    ProjectSearchResult m_lastProjectSearch;
    JournalKeeper *m_journal = nullptr;
    std::optional<QString> m_request; // a later start's project ("" for none), still waiting
    QByteArray m_launchToken;         // the desktop's token for that start, until it is used
    bool m_servingRequest = false;
    QTimer *m_requestRetry = nullptr;
};

} // namespace Quilor
