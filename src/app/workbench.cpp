/*
 * Builds the program's parts, joins them with signals and callbacks, and carries out the work that
 * needs several of them at once. The constructor creates the parts in a fixed order, because later
 * ones take references to earlier ones; a good number of the callbacks look at the project or
 * settings when they run, so they follow later changes. User actions reach the editors, project
 * commands or compiler, and UpdateActions then recomputes what is enabled. Searches, parser
 * warnings and build jumps share the bottom panel's message grid. Start-up work waits for the
 * window's activation, and outside requests to open a project are held until nothing modal or busy
 * is in the way.
 */
#include "app/workbench.h"

#include "app/debugparts.h"
#include "app/ui/mainactions.h"
#include "backup/ui/backupcommands.h"
#include "builder/compiler.h"
#include "builder/knownprocessors.h"
#include "builder/messagemodel.h"
#include "builder/ui/bottompanelcontroller.h"
#include "builder/ui/buildlog.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/logpopupmenu.h"
#include "builder/ui/messagegrid.h"
#include "builder/ui/programview.h"
#include "builder/ui/serialmonitorpage.h"
#include "builder/ui/simulatorview.h"
#include "builder/ui/terminalpage.h"
#include "editor/filechange.h"
#include "editor/textfile.h"
#include "editor/ui/capslock.h"
#include "editor/ui/changemonitor.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editingaids.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "editor/ui/gotolinedialog.h"
#include "insight/headerscan.h"
#include "insight/parserengine.h"
#include "insight/ui/codeinsight.h"
#include "insight/ui/globalspage.h"
#include "insight/ui/headerscanner.h"
#include "insight/ui/navigationcommands.h"
#include "project/ui/projectcommands.h"
#include "project/ui/projecttreeeditor.h"
#include "project/ui/projecttreeview.h"
#include "project/ui/treeeditcommands.h"
#include "recovery/journalsession.h"
#include "recovery/ui/journalkeeper.h"
#include "recovery/ui/recoveryoffer.h"
#include "shell/apppaths.h"
#include "shell/filenames.h"
#include "shell/regularfile.h"
#include "shell/ui/asker.h"
#include "shell/ui/colors.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/windowactivation.h"
#include "tools/editoroptions.h"
#include "tools/projectsearch.h"
#include "tools/ui/editoroptionsdialog.h"
#include "tools/ui/findform.h"
#include "tools/ui/keystrokeeditor.h"
#include "tools/ui/printcomponent.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <utility>

namespace Quilor {

namespace {

// Turns an editor into the flags the action list needs. No editor gives nullopt, which is
// different from an editor whose flags are all false.
std::optional<ActiveEditorState> stateOf(const TEditor *editor)
{
    if (!editor)
        return std::nullopt;
    const EditControl &edit = *editor->Edit;
    return ActiveEditorState{edit.ReadOnly(), edit.CanUndo(), edit.CanRedo(), edit.HasSelection()};
}

// One grid row per line found, its file relative to the project folder like a build message's
// and the line as the search trimmed it (the message column is narrow); a file that could not be
// searched is a warning.
QList<BuildMessage> searchMessages(const ProjectSearchResult &result, const QString &folder)
{
    const QDir dir(folder);
    QList<BuildMessage> rows;
    // This is an upper bound: the binary files passed over below add no row.
    rows.reserve(result.hits.size() + result.skipped.size());
    // A file's hits come together: its relative name is made once.
    QString file;
    QString relative;
    for (const ProjectSearchHit &hit : result.hits) {
        // The name is remade when the file changes from one hit to the next, so hits in a.c, a.c,
        // b.c cost two relativeFilePath calls. This relies on the hits being grouped by file;
        // ungrouped ones would still give correct rows, with more calls.
        if (hit.file != file) {
            file = hit.file;
            relative = dir.relativeFilePath(file);
        }
        rows.append({MessageKind::Found, hit.line, relative, hit.lineText});
    }
    for (const SkippedFile &skipped : result.skipped) {
        // Binary files get no warning. A search with no hits that skipped nothing but binaries
        // therefore returns an empty list, which showProjectSearchResult takes as nothing to show.
        if (skipped.reason == SkipReason::Binary)
            continue;
        const QString why = skipped.reason == SkipReason::TooLarge
                                ? QStringLiteral("the file is too large")
                                : skipped.error;
        // The warning concerns the whole file, so it carries no line number.
        rows.append({MessageKind::Warning, std::nullopt, dir.relativeFilePath(skipped.file),
                     QStringLiteral("Not searched: ") + why});
    }
    return rows;
}

} // namespace

// Without a parser engine m_parser refers to m_noParser, so the parts that take a ParserLink need
// no null test; the parts that take m_insight itself must accept null. The create calls depend on
// their order: the terminal from createSimulatorParts is dereferenced by the debug and programmer
// parts, the cache file name set in createProjectParts is copied in createInsightParts, and
// createNavigationParts needs the popup menu from createEditingAids. connectCommands comes last
// because it collects the window's keys once the navigation bindings are applied.
Workbench::Workbench(const QStringList &arguments, ParserEngine *insight)
    : m_arguments(arguments), m_insight(insight),
      m_parser(insight ? static_cast<ParserLink &>(*insight) : m_noParser),
      m_config(m_settings.Config())
{
    m_settings.LoadInto(m_toolChain);

    m_compiler = std::make_unique<TCompiler>(m_project);
    m_compiler->Jobs = m_config.BuildJobs;
    m_actions = std::make_unique<TMainActions>();
    MainFormHost &host = *this;
    m_window = std::make_unique<TMainForm>(*m_actions, host);

    createEditors();
    createCodeHints();
    createProjectParts();
    createBuildParts();
    createSimulatorParts();
    createDebugParts();
    createProgrammerParts();
    createInsightParts();
    createBackupParts();
    createPrintParts();
    createOptionsParts();
    createFindParts();
    createEditingAids();
    createNavigationParts();
    createJournal();
    connectCommands();
}

// Unloads the project while the editors, the tree and the other parts it may reach still exist,
// and then destroys the window by hand.
Workbench::~Workbench()
{
    // Every part is still alive here: the project and its editors close before they go.
    m_commands->Unload();
    // Done in the body, so that the members of Workbench still exist while the window and the
    // widgets it owns are destroyed. Left to member destruction, the moment would depend on the
    // order in which the members are declared.
    m_window.reset();
}

// Comes first among the create calls, since nearly all later parts take or connect to m_editors.
// Updates may be requested from here on, before the programmer and debug parts exist, which is why
// updateActionsFor tests those for null.
void Workbench::createEditors()
{
    TMainActions &a = *m_actions;
    m_editors = new EditorTabs(m_window->EditorPages(), m_project, m_parser, m_window.get());
    m_editors->SetActions({a.SaveFile, a.SaveAll, a.SaveFileAs, a.CloseFile});
    m_settings.LoadInto(*m_editors);
    m_editors->SetRecentFilesMenu(m_window->RecentFilesMenu());
    // The editor is the one to show: while the last one closes it is none, though still there.
    connect(m_editors, &EditorTabs::updateActionsRequested, this, &Workbench::updateActionsFor);
    connect(m_editors, &EditorTabs::statusPanelChanged, m_window.get(), &TMainForm::SetStatusPanel);
    // The title is rebuilt from the active editor, not from the one whose caption changed, so a
    // change in a background tab leaves the title showing the right file.
    connect(m_editors, &EditorTabs::captionChanged, this,
            [this] { updateWindowTitle(m_editors->ActiveEditor()); });
}

void Workbench::createCodeHints()
{
    QTabWidget *pages = m_window->EditorPages();
    m_codeInsight = new CodeInsight(pages, m_window.get(), m_window.get());
    // Code hints are attached to each editor even when there is no engine; they are then given a
    // null parser.
    m_codeInsight->SetParser(m_insight ? &m_insight->Parser() : nullptr);
    connect(m_editors, &EditorTabs::editorOpened, m_codeInsight, &CodeInsight::Attach);
    connect(pages, &QTabWidget::currentChanged, m_codeInsight, &CodeInsight::EditorChanged);
}

// Joins the project commands, the tree and the editors, so that a file added from either side goes
// through the same steps.
void Workbench::createProjectParts()
{
    TMainActions &a = *m_actions;
    m_commands = new ProjectCommands(m_project, *m_editors, m_parser, m_window.get());
    m_commands->SetActions({a.SaveProject, a.SaveProjectAs, a.CloseProject});
    // The header scanner copies this path in createInsightParts, so that both use one cache file.
    // It has to be set before then.
    m_commands->CacheFile = QDir(CacheFolder()).filePath(HeaderCacheFileName());
    m_settings.LoadInto(*m_commands);
    m_commands->SetRecentProjectsMenu(m_window->RecentProjectsMenu());

    m_tree = new ProjectTreeView(m_project);
    m_window->SetProjectPage(m_tree);
    m_window->SetHelpContext(m_tree, kProjectTreeHelpContext);
    m_treeEditor = new ProjectTreeEditor(m_project, *m_tree, m_window.get());
    // The callbacks are matched by position to the members of FileServices, so their order
    // matters. In turn they make sure the project is saved, update the parser for a file, attach
    // an open editor to the project and show the file.
    m_treeEditor->FileServices = {
        [this](const QString &message) { return m_commands->EnsureProjectSaved(message); },
        [this](const QString &path) { UpdateParserForFile(m_project, m_parser, path); },
        [this](const QString &path) { m_editors->AttachToProject(path); },
        [this](const QString &path) {
            m_editors->ShowFile(path);
        }};
    // Adding from an editor uses the tree editor's FileServices, so these have to be filled in by
    // the time the callback runs.
    m_editors->AddToProject = [this](const QString &path) {
        AddChosenFiles(m_project, m_project.FilesNode, {path}, m_treeEditor->FileServices);
    };
    m_treeEditor->KnownProcessors = &InstalledProcessors;

    connect(&m_project, &TProject::modifiedChanged, m_window.get(),
            &TMainForm::SetProjectModifiedMark);
    // Saving under a new name changes the project's name in the title.
    connect(&m_project, &TProject::modifiedChanged, this,
            [this] { updateWindowTitle(m_editors->ActiveEditor()); });
    connect(m_commands, &ProjectCommands::projectPagesVisible, this, &Workbench::showProjectPages);
    connect(m_commands, &ProjectCommands::projectPageRaised, m_window.get(),
            &TMainForm::RaiseProjectPage);
    connect(m_commands, &ProjectCommands::updateActionsRequested, this, &Workbench::UpdateActions);
    connect(m_tree, &ProjectTreeView::nodeDoubleClicked, m_commands,
            &ProjectCommands::ProjectTreeViewDblClick);
    // Clears the selection in the tree when the file asked for is not found.
    connect(m_editors, &EditorTabs::fileNotFound, m_tree, [this] { m_tree->SelectNode(nullptr); });
}

void Workbench::createBuildParts()
{
    m_buildPanel = new BuildPanel(m_window->EditorSplitter());
    BuildWorkspace *workspace = this;
    m_builds = new BuildView(*m_compiler, *m_buildPanel, workspace, m_window.get());
    m_builds->WatchEditorPresses(m_window->EditorPages());
    // Asked each time it is needed, so it follows the project being opened and closed. An empty
    // string means that no project is open.
    m_buildPanel->LogMenu().SaveFolder = [this] {
        return m_project.IsOpen ? m_project.Folder : QString();
    };
    connect(&m_buildPanel->Grid(), &MessageGrid::jumpRequested, this, &Workbench::jumpToMessage);
    connect(m_commands, &ProjectCommands::buildOutputCleared, m_builds, &BuildView::ClearOutput);
}

// Creates the terminal page that the debug and programmer parts share, and has the bottom panel
// held open for as long as a simulator run lasts.
void Workbench::createSimulatorParts()
{
    m_terminal = new TerminalPage;
    m_buildPanel->AddPage(m_terminal, QStringLiteral("Terminal"));
    m_simulator = new SimulatorView(m_project, *m_compiler, *m_terminal, m_window.get());
    connect(m_simulator, &SimulatorView::runStarting, m_buildPanel, [this] {
        m_buildPanel->ShowPage(m_terminal);
        // Paired with the SetHeldOpen(false) on runEnded. A run that started without reaching
        // runEnded would leave the panel held open.
        m_buildPanel->Controller().SetHeldOpen(true);
    });
    connect(m_simulator, &SimulatorView::runEnded, m_buildPanel,
            [this] { m_buildPanel->Controller().SetHeldOpen(false); });
    connect(m_actions->RunSimulator, &QAction::triggered, m_simulator, &SimulatorView::RunExecute);
    // Qt calls directly connected slots in the order they were connected, so the actions are
    // updated after RunExecute has returned and reflect the state it left.
    connect(m_actions->RunSimulator, &QAction::triggered, this, &Workbench::UpdateActions);
    // The firmware of a project that was closed does not run on.
    connect(m_commands, &ProjectCommands::buildOutputCleared, m_simulator, &SimulatorView::Stop);
}

// The debug parts are handed references to the other parts, so everything in this list must have
// been created by now.
void Workbench::createDebugParts()
{
    m_debug = new DebugParts({*m_window, *m_actions, *m_editors, m_project, *m_compiler, *m_builds,
                              *m_commands, *m_buildPanel, *m_terminal, m_toolChain},
                             this);
}

// The programmer shares the serial port view inside the terminal page with the Serial Monitor
// command, which is why the terminal page must exist first.
void Workbench::createProgrammerParts()
{
    TMainActions &a = *m_actions;
    m_programmer = new ProgramView(m_project, *m_compiler, *m_builds, *m_buildPanel,
                                   m_terminal->Serial(), m_config, m_window.get());
    connect(a.ProgramDevice, &QAction::triggered, m_programmer, &ProgramView::ProgramExecute);
    connect(a.ProgrammerOptions, &QAction::triggered, m_programmer,
            &ProgramView::ProgrammerOptionsExecute);
    // Selects the serial view inside the terminal page, brings that page up in the bottom panel
    // and moves the focus there, so that typing goes to the port's view and not to the editor.
    connect(a.SerialMonitor, &QAction::triggered, this, [this] {
        m_terminal->ShowView(TerminalPage::View::SerialPort);
        m_buildPanel->ShowPage(m_terminal);
        m_terminal->Serial().setFocus();
    });
    // While avrdude writes the images, nothing may build them again.
    connect(m_programmer, &ProgramView::programStarted, this, &Workbench::UpdateActions);
    connect(m_programmer, &ProgramView::programEnded, this, &Workbench::UpdateActions);
}

// The globals page is created and connected with or without a parser engine; it is then given a
// null parser. What follows the early return needs a real engine.
void Workbench::createInsightParts()
{
    m_globals = new GlobalsPage;
    m_window->SetGlobalsPage(m_globals);
    m_globals->SetParser(m_insight);
    connect(m_globals, &GlobalsPage::shown, this, &Workbench::refreshGlobals);
    connect(m_globals, &GlobalsPage::select, this, &Workbench::showSymbol);
    connect(m_editors, &EditorTabs::currentFileChanged, m_globals, &GlobalsPage::SetCurrentFile);
    connect(m_editors, &EditorTabs::globalsRefreshRequested, this, &Workbench::refreshGlobals);
    connect(m_commands, &ProjectCommands::browsersCleared, m_globals, &GlobalsPage::ClearTrees);
    connect(m_commands, &ProjectCommands::globalsRefreshRequested, this,
            &Workbench::refreshGlobals);
    // m_scanner is not created in this case, which is why FormActivated tests it before offering a
    // header scan.
    if (!m_insight)
        return;
    m_scanner = new HeaderScanner(*m_insight, m_window.get());
    m_scanner->CacheFile = m_commands->CacheFile;
    // The first callback replaces the whole log text and the second brings the log page up. Lines
    // "a" and "b" become "a\nb\n", while an empty list clears the log instead of leaving a lone
    // line break.
    m_scanner->Log = {[this](const QStringList &lines) {
                          SetBuildLogText(m_buildPanel->Log(),
                                          lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n');
                      },
                      [this] {
                          m_buildPanel->Controller().ShowPage(BottomPage::Log);
                      }};
    // Queued: the command that parsed (opening a project) clears the grid when it ends.
    connect(
        m_insight, &ParserEngine::fileSkipped, this,
        [this](const QString &file, const QString &reason) {
            // Because the call is queued, the project is looked at when the message arrives and
            // not when the file was skipped. A name made relative here is resolved against the
            // same folder by jumpToMessage.
            const QString shown =
                m_project.IsOpen ? QDir(m_project.Folder).relativeFilePath(file) : file;
            m_buildPanel->Grid().AddMessage({MessageKind::Warning, std::nullopt, shown,
                                             QStringLiteral("Not parsed: ") + reason});
            m_buildPanel->Controller().ShowPage(BottomPage::Compile);
        },
        Qt::QueuedConnection);
}

void Workbench::createBackupParts()
{
    TMainActions &a = *m_actions;
    m_backups = new BackupCommands(m_project, *m_commands, *m_editors, m_window.get());
    connect(a.Backup, &QAction::triggered, m_backups, &BackupCommands::BackupExecute);
    connect(a.Restore, &QAction::triggered, m_backups, &BackupCommands::RestoreExecute);
}

void Workbench::createPrintParts()
{
    TMainActions &a = *m_actions;
    m_printing = new PrintComponent(m_window.get());
    m_settings.LoadInto(*m_printing);
    connect(a.FilePageSetup, &QAction::triggered, m_printing, &PrintComponent::PageSetup);
    connect(a.FilePrinterSetupCmd, &QAction::triggered, m_printing, &PrintComponent::PrinterSetup);
    // The active editor is asked for when the command runs. With no file open, PrintPreview is
    // passed null.
    connect(a.FilePrintPreviewCmd, &QAction::triggered, m_printing,
            [this] { m_printing->PrintPreview(m_editors->ActiveEditor()); });
    connect(a.FilePrintCmd, &QAction::triggered, m_printing, [this] {
        m_printing->Print(m_editors->ActiveEditor(),
                          m_project.IsOpen ? m_project.Folder : QString());
    });
}

// Both dialogs work on local copies, and the editors and settings are changed only after the
// dialog returns true, so cancelling needs no undoing.
void Workbench::createOptionsParts()
{
    TMainActions &a = *m_actions;
    connect(a.EditorOptions, &QAction::triggered, this, [this] {
        EditorOptions options = m_editors->Options();
        HighlighterSettings chosen = m_editors->Highlighters();
        EditorLineColors lines{m_config.JumpToLineColor, m_config.ErrorLineColor,
                               m_config.WarningLineColor};
        if (!RunEditorOptionsDialog(m_window.get(), options, chosen, lines))
            return;
        // jumpToMessage and showSymbol read these colours at each jump, so new values apply from
        // the next marked line without any notification.
        m_config.JumpToLineColor = lines.jumpToLine;
        m_config.ErrorLineColor = lines.errorLine;
        m_config.WarningLineColor = lines.warningLine;
        m_editors->SetHighlightInlineAsm(chosen.highlightInlineAsm);
        m_editors->SetEditorOptions(options);
    });
    connect(a.KeyboardShortcuts, &QAction::triggered, this, [this] {
        EditorOptions options = m_editors->Options();
        // The navigation commands' keys are edited in the list, not refused as the window's.
        QList<int> reserved = m_editors->WindowShortcuts;
        // The list starts as all the keys the window claims and loses those of the navigation
        // commands. If the window holds keys A and B, and B belongs to a navigation command, just
        // A stays reserved.
        for (int key : WindowCommandKeys(m_windowKeys))
            reserved.removeAll(key);
        if (!RunKeyBindingEditor(m_window.get(), options.keyBindings, reserved,
                                 KeyEditorRows(m_windowKeys)))
            return;
        // Must come before the next line, which reads the keys back from m_windowKeys.
        ApplyWindowKeys(m_windowKeys, options.keyBindings);
        // The old navigation keys were already taken out of reserved, so adding the present ones
        // replaces them. Continuing with A reserved and B rebound to C, the list becomes A and C,
        // and B is free for the editor.
        m_editors->WindowShortcuts = reserved + WindowCommandKeys(m_windowKeys);
        // Comes after WindowShortcuts is brought up to date, so the new bindings meet the new list
        // of window keys and not the old one.
        m_editors->SetEditorOptions(options);
    });
}

// Both the find window and Find Usages go through the one ProjectSearch made here. Its results
// arrive in showProjectSearchResult, which works out who asked.
void Workbench::createFindParts()
{
    TMainActions &a = *m_actions;
    m_find = new TFindForm(*m_editors, m_window.get());
    m_projectSearch = new ProjectSearch(this);
    connect(a.Find, &QAction::triggered, m_find, &TFindForm::ShowFind);
    connect(a.FindNext, &QAction::triggered, m_find, &TFindForm::FindAgain);
    connect(a.Replace, &QAction::triggered, m_find, &TFindForm::ShowReplace);
    connect(a.FindInFiles, &QAction::triggered, m_find, &TFindForm::ShowFindInFiles);
    connect(a.GotoLine, &QAction::triggered, this, [this] {
        // With no editor open the command does nothing.
        if (TEditor *active = m_editors->ActiveEditor())
            GoToLineExecute(*active->Edit, m_window.get());
    });
    connect(m_find, &TFindForm::projectSearchRequested, this, &Workbench::searchProjectFiles);
    connect(m_find, &TFindForm::projectSearchCancelled, m_projectSearch, &ProjectSearch::Cancel);
    connect(m_projectSearch, &ProjectSearch::progress, m_find,
            &TFindForm::SetProjectSearchProgress);
    connect(m_projectSearch, &ProjectSearch::finished, this, &Workbench::showProjectSearchResult);
    connect(m_find, &TFindForm::statusMessage, m_window.get(),
            [this](const QString &text) { m_window->SetStatusPanel(StatusPanel::Hint, text); });
}

// Must run after createEditingAids, whose popup menu it extends, and before connectCommands, which
// collects the shortcuts applied here.
void Workbench::createNavigationParts()
{
    TMainActions &a = *m_actions;
    m_navigation = new NavigationCommands(*m_editors, m_insight,
                                          {a.GoToDefinition, a.GoToDeclaration, a.NavigateBack,
                                           a.NavigateForward, a.SwitchHeaderSource, a.FindUsages,
                                           a.QuickOpen, a.ToggleComment},
                                          m_window.get());
    // The file list is rebuilt on each call, so files added to or removed from the project are
    // seen without telling the navigation part.
    m_navigation->ProjectFiles = [this] {
        QStringList files;
        for (const auto &entry : m_project.FileList)
            files << entry->Path;
        return files;
    };
    m_navigation->ProjectFolder = [this] {
        return m_project.IsOpen ? m_project.Folder : QString();
    };
    m_navigation->JumpColor = [this] {
        return ColorFromValue(m_config.JumpToLineColor);
    };
    m_windowKeys = NavigationKeyCommands(a);
    // Puts the user's saved bindings on the actions. If this ran after connectCommands,
    // WindowShortcuts would hold the keys the actions had before and miss the user's own.
    ApplyWindowKeys(m_windowKeys, m_editors->Options().keyBindings);
    m_navigation->AddToEditorMenu(m_aids->EditorPopupMenu());
    connect(m_editors, &EditorTabs::editorOpened, m_navigation, &NavigationCommands::Attach);
    connect(m_navigation, &NavigationCommands::findUsagesRequested, this, &Workbench::findUsages);
    connect(m_navigation, &NavigationCommands::statusMessage, m_window.get(),
            [this](const QString &text) { m_window->SetStatusPanel(StatusPanel::Hint, text); });
    // The places jumped from belong to the project's files.
    connect(m_commands, &ProjectCommands::browsersCleared, m_navigation,
            &NavigationCommands::ForgetHistory);
}

// Makes the helpers that act on the editors from outside: the editing commands and popup menu, the
// monitor for changed files and the Caps Lock panel.
void Workbench::createEditingAids()
{
    TMainActions &a = *m_actions;
    m_aids =
        new EditingAids(*m_editors,
                        {a.EditUndo, a.EditRedo, a.EditCopy, a.EditCut, a.EditPaste, a.EditDelete,
                         a.EditSelectAll, a.ColumnMode, a.ShowSpecialChars, a.CloseFile},
                        m_window.get());
    // Both members are looked up when the callback runs. It answers true while the build progress
    // or the find window is on screen.
    m_aids->FocusHeld = [this] {
        return m_builds->ProgressVisible() || m_find->isVisible();
    };
    connect(m_editors, &EditorTabs::editorOpened, m_aids, &EditingAids::Attach);
    connect(m_editors, &EditorTabs::optionsChanged, m_aids, &EditingAids::ShowOptions);
    connect(m_aids, &EditingAids::updateActionsRequested, this, &Workbench::UpdateActions);
    m_monitor = new ChangeMonitor(*m_editors, this);
    auto *capsLock = new CapsLockWatcher(this);
    connect(capsLock, &CapsLockWatcher::panelTextChanged, m_window.get(),
            [this](const QString &text) { m_window->SetStatusPanel(StatusPanel::CapsLock, text); });
    // The signal was connected after the watcher was made, so the text for the present state is
    // fetched once by hand.
    m_window->SetStatusPanel(StatusPanel::CapsLock, capsLock->PanelText());
}

// A journal that cannot be created does not stop the program. The keeper is still made, with a
// null session, so that Terminate, FormActivated and the connections below can use m_journal
// without testing it.
void Workbench::createJournal()
{
    QString error;
    std::unique_ptr<JournalSession> session = JournalSession::Create(RecoveryFolder(), &error);
    // The reason is escaped because the status panel takes HTML, and a path or system message may
    // hold characters such as < or &.
    if (!session)
        m_window->SetStatusPanel(StatusPanel::Hint,
                                 QStringLiteral("Unsaved changes are not journaled: ") +
                                     error.toHtmlEscaped());
    m_journal = new JournalKeeper(std::move(session), this);
    m_journal->ProjectFile = [this] {
        return m_project.IsOpen ? m_project.FileName : QString();
    };
    connect(m_editors, &EditorTabs::editorOpened, m_journal, &JournalKeeper::Watch);
    connect(m_journal, &JournalKeeper::writeFailed, m_window.get(), [this](const QString &why) {
        m_window->SetStatusPanel(StatusPanel::Hint,
                                 QStringLiteral("The recovery journal cannot be written: ") +
                                     why.toHtmlEscaped());
    });
}

// Connects the actions through tables that pair each one with the member function or build kind it
// starts, then reserves the window's keys against the editors' own bindings.
void Workbench::connectCommands()
{
    TMainActions &a = *m_actions;
    const std::pair<QAction *, void (EditorTabs::*)()> editorCommands[] = {
        {a.NewSource, &EditorTabs::NewSourceExecute},
        {a.OpenFile, &EditorTabs::OpenFileExecute},
        {a.SaveFile, &EditorTabs::SaveFileExecute},
        {a.SaveFileAs, &EditorTabs::SaveFileAsExecute},
        {a.SaveAll, &EditorTabs::SaveAllExecute},
        {a.CloseFile, &EditorTabs::CloseFileExecute}};
    for (const auto &[action, command] : editorCommands)
        connect(action, &QAction::triggered, m_editors, command);

    const std::pair<QAction *, void (ProjectCommands::*)()> projectCommands[] = {
        {a.NewProject, &ProjectCommands::NewProjectExecute},
        {a.OpenProject, &ProjectCommands::OpenProjectExecute},
        {a.SaveProject, &ProjectCommands::SaveProjectExecute},
        {a.SaveProjectAs, &ProjectCommands::SaveProjectAsExecute},
        {a.CloseProject, &ProjectCommands::CloseProjectExecute}};
    for (const auto &[action, command] : projectCommands)
        connect(action, &QAction::triggered, m_commands, command);

    const std::pair<QAction *, BuildKind> builds[] = {{a.Compile, BuildKind::Compile},
                                                      {a.Make, BuildKind::Make},
                                                      {a.Build, BuildKind::Build},
                                                      {a.Clean, BuildKind::Clean}};
    // The init-capture copies the binding: clang before 16 cannot capture a binding by name.
    for (const auto &[action, kind] : builds)
        connect(action, &QAction::triggered, m_compiler.get(), [this, kind = kind] {
            // The actions are updated right after the start, so a compiler that is now busy
            // disables what may not run beside it. buildEnded brings them back.
            m_compiler->StartBuild(kind);
            UpdateActions();
        });
    connect(m_builds, &BuildView::buildEnded, this, &Workbench::UpdateActions);

    // A key bound inside the editing control would beat the window's shortcut or menu mnemonic
    // while an editor has the focus; the window's keys win.
    for (const QKeySequence &keys : m_window->ShortcutsAndMnemonics()) {
        // Only the first stroke of a key sequence is reserved, as one integer that joins key and
        // modifiers. A two-stroke shortcut such as Ctrl+K, Ctrl+C would reserve Ctrl+K.
        const int key = keys[0].toCombined();
        if (!m_editors->WindowShortcuts.contains(key))
            m_editors->WindowShortcuts << key;
    }
}

void Workbench::UpdateActions()
{
    updateActionsFor(m_editors->ActiveEditor());
}

// Recomputes the enabled state of the commands and then the title. The editor is a parameter
// because EditorTabs can pass null while its last editor is closing, when ActiveEditor might still
// find it.
void Workbench::updateActionsFor(const TEditor *active)
{
    // A running build and a running programmer count alike. The programmer and debug parts are
    // created after the first signals are connected, so an update during construction may find
    // them null.
    const bool busy = m_compiler->IsBusy() || (m_programmer && m_programmer->IsBusy());
    m_actions->UpdateActions(stateOf(active), m_project.IsOpen, busy);
    if (m_debug)
        m_debug->UpdateActions(busy);
    // A recent project is opened like Open Project.
    m_window->RecentProjectsMenu()->menuAction()->setEnabled(!busy);
    updateWindowTitle(active);
}

// Joins the parts that exist with a dash, so nothing is left dangling when one is absent. Project
// "Blink" with main.c active gives "Blink — main.c — Quilor"; with neither, the title is "Quilor".
void Workbench::updateWindowTitle(const TEditor *active)
{
    QStringList parts;
    if (m_project.IsOpen)
        parts << m_project.Name;
    if (active)
        parts << active->GetCaption();
    parts << QStringLiteral("Quilor");
    m_window->setWindowTitle(parts.join(QStringLiteral(" \u2014 ")));
}

// The left pages and the compile page of the bottom panel come and go together with the project.
void Workbench::showProjectPages(bool shown)
{
    m_window->ShowProjectPages(shown);
    m_buildPanel->ShowCompilePage(shown);
}

void Workbench::refreshGlobals()
{
    m_window->ShowGlobalsTab();
    // False stands both for no project and for an open project without files.
    m_globals->Refresh(m_project.IsOpen && !m_project.FileList.empty());
}

// Opens the file of a symbol chosen in the globals page and marks its line in the jump colour. If
// the file cannot be shown, nothing is marked.
void Workbench::showSymbol(const QString &fileName, int line)
{
    // Done before ShowFile, while the editor that may be showing hints is still the active one.
    // The editor is asked for again afterwards, since ShowFile may have switched tabs.
    m_codeInsight->ClearHints(m_editors->ActiveEditor());
    if (!m_editors->ShowFile(fileName))
        return;
    if (TEditor *active = m_editors->ActiveEditor())
        active->MarkLine(line, ColorFromValue(m_config.JumpToLineColor));
}

// Goes from a row of the message grid to its place in the source. The rows may come from a build,
// a project search or the parser, and the kind decides the colour.
void Workbench::jumpToMessage(const BuildMessage &message)
{
    // The tool names the file relative to the project folder, where make ran.
    const QString path = QDir(m_project.Folder).filePath(message.File);
    // cleanPath removes the steps a relative name brings in, so ../lib/a.c seen from /p/src opens
    // as /p/lib/a.c and not as a second spelling of that file. filePath leaves an absolute name as
    // it is.
    if (!m_editors->ShowFile(QDir::cleanPath(path)))
        return;
    // Kinds other than Error and Found use the warning colour.
    const int colour = message.Kind == MessageKind::Error   ? m_config.ErrorLineColor
                       : message.Kind == MessageKind::Found ? m_config.JumpToLineColor
                                                            : m_config.WarningLineColor;
    TEditor *active = m_editors->ActiveEditor();
    if (!active)
        return;
    active->MarkLine(*message.Line, ColorFromValue(colour));
    if (message.Kind != MessageKind::Found)
        return;
    // A search row puts the caret on its match.
    if (const ProjectSearchHit *hit = HitAt(m_lastProjectSearch, path, *message.Line))
        active->Edit->SetCaretXY({hit->column, hit->line});
}

// Collects the project's file paths and the texts of the open editors into one request. It is
// shared by the find window and findUsages, which sets m_usagesOf beforehand to claim the result.
void Workbench::searchProjectFiles(const SearchPattern &pattern)
{
    ProjectSearchRequest request{pattern, {}, {}, true};
    for (const auto &entry : m_project.FileList)
        request.files << entry->Path;
    for (int i = 0; i < m_editors->Count(); ++i) {
        const TEditor *editor = m_editors->EditorAt(i);
        // An editor without a path has no key to be stored under, so its text is left out. The
        // others are added whether modified or not.
        if (!editor->FullPath.isEmpty())
            request.unsavedTexts.insert(editor->FullPath, editor->Edit->Text());
    }
    m_projectSearch->Start(std::move(request));
}

// Receives the result of each project search, whoever asked for it. It keeps the result for
// jumpToMessage, fills the grid and then reports to the asker.
void Workbench::showProjectSearchResult(const ProjectSearchResult &result)
{
    // The last search's hits and rows are let go on a pool thread once every part has dropped
    // them: freeing a flood of them takes about as long as making the new ones.
    auto previous = std::make_shared<std::pair<ProjectSearchResult, QList<BuildMessage>>>(
        std::exchange(m_lastProjectSearch, result), m_buildPanel->Grid().Model().Messages());
    const QList<BuildMessage> rows = searchMessages(result, m_project.Folder);
    // Without rows the grid and the page in front stay as they were. Warnings alone are enough to
    // replace them.
    if (!rows.isEmpty()) {
        m_buildPanel->Grid().SetMessages(rows);
        m_buildPanel->Controller().ShowPage(BottomPage::Compile);
    }
    // A name here means that findUsages started this search. It is cleared as it is read, so the
    // next search from the find window is not mistaken for a usage search.
    const QString usagesOf = std::exchange(m_usagesOf, QString());
    // The find window is told of its own searches. For usages the filled grid is the answer, and a
    // hint appears just when there was no hit, even if skipped files added warnings to the grid.
    if (usagesOf.isEmpty()) {
        m_find->ProjectSearchFinished(result);
    } else if (result.hits.isEmpty()) {
        m_window->SetStatusPanel(StatusPanel::Hint, QStringLiteral("No usages of <b>") +
                                                        usagesOf.toHtmlEscaped() +
                                                        QStringLiteral("</b> found"));
    }
    // Moving the pointer leaves this function without a reference, so the reset on the pool thread
    // releases the old data there and not on the window's thread.
    QThreadPool::globalInstance()->start(
        [previous = std::move(previous)]() mutable { previous.reset(); });
}

// Runs a project search for a symbol's name as plain text. The request is dropped, not queued,
// when no project is open or another search is running.
void Workbench::findUsages(const QString &name)
{
    // The find window's own search is not cut short.
    if (!m_project.IsOpen || m_projectSearch->IsRunning())
        return;
    // Set after the check above: a name stored while another search ran would claim that search's
    // result.
    m_usagesOf = name;
    searchProjectFiles({name, SearchEngine::Plain, true, true});
}

void Workbench::FormShown()
{
    UpdateActions();
    m_buildPanel->Controller().Relayout();
}

// Runs at each activation of the window. The part below the Located test is the start-up sequence:
// find the tool chain, offer the header scan, open the project named on the command line and then
// offer recovery.
void Workbench::FormActivated()
{
    if (const QString notice = m_settings.TakeReadNotice(); !notice.isEmpty())
        asker().ShowBox(notice, MsgKind::Warning, MsgButton::Ok);
    if (m_toolChain.Located)
        return;
    ToolChainQuestions questions;
    questions.askForFolder = [this](const QString &html) -> std::optional<QString> {
        const QString folder = asker().ChooseFolder(html, m_toolChain.Folder);
        // An empty folder means the user chose none; it is passed on as nullopt so that it cannot
        // be taken for a path.
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    };
    questions.warn = [](const QString &html) {
        asker().ShowBox(html, MsgKind::Warning, MsgButton::Ok);
    };
    LocateToolChain(m_toolChain, questions);
    // Handed to the compiler before a project is loaded below, so a build started from it uses the
    // folder just located.
    m_compiler->ToolChainFolder = m_toolChain.Folder;
    if (m_scanner)
        m_scanner->OfferHeaderScan(m_toolChain.IncludeFolders, m_config.ScanAvrLibc);

    // Exactly one argument is taken as a project file; none or several open nothing. A relative
    // name is made absolute, and a name that is a folder is reported as not found, because isFile
    // is false for it.
    if (m_arguments.size() == 1) {
        const QFileInfo file(m_arguments.constFirst());
        if (file.isFile()) {
            m_commands->LoadProjectFile(file.absoluteFilePath());
        } else {
            asker().ShowBox(QStringLiteral("File: <b>") + m_arguments.constFirst().toHtmlEscaped() +
                                QStringLiteral("</b> not found!"),
                            MsgKind::Error, MsgButton::Ok);
        }
    }
    // After the project asked for, so that recovered texts land in its editors.
    OfferRecovery(RecoveryFolder(), *m_editors, *m_journal,
                  {[this] { return m_commands->RecentProjects.value(0); },
                   [this](const QString &project) {
                       return m_commands->LoadProjectFile(project);
                   }});
}

// Ends the program without asking anything: unsaved work goes to the journal, and FormClosing
// stops the build and writes the settings before the event loop is left.
void Workbench::Terminate()
{
    keepUnsavedEdits();
    // Leaving the event loop, rather than quitting it, closes no window: a close would ask
    // about unsaved edits. Every loop ends, a modal question's too.
    FormClosing();
    QCoreApplication::exit(0);
}

// Notes a request from outside to come forward or to open a project, then tries to serve it at
// once. m_request has three states: nullopt for nothing waiting, an empty string for just coming
// forward and a path for a project. If a.prj is waiting, an empty request leaves it there, while
// b.prj replaces it.
void Workbench::OpenRequested(const QString &projectFile, const QByteArray &launchToken)
{
    m_launchToken = launchToken;
    // Coming forward adds nothing to a project still waiting.
    if (!projectFile.isEmpty() || !m_request)
        m_request = projectFile;
    if (!m_requestRetry) {
        m_requestRetry = new QTimer(this);
        // Single shot: serveRequest starts the timer again each time it has to wait, so polling
        // ends once the request is served.
        m_requestRetry->setSingleShot(true);
        m_requestRetry->setInterval(200);
        connect(m_requestRetry, &QTimer::timeout, this, &Workbench::serveRequest);
    }
    serveRequest();
}

// Brings the program forward and opens the waiting project if nothing stands in the way; otherwise
// it leaves m_request set and tries again after 200 ms.
void Workbench::serveRequest()
{
    QWidget *modal = QApplication::activeModalWidget();
    // A modal dialog is raised in place of the main window, since it is the one that accepts
    // input. The launch token is used up by the first attempt, so retries pass an empty one.
    BringForward(modal ? *modal : *m_window, std::exchange(m_launchToken, {}));
    if (!m_request)
        return;
    // Opening now would pull the project from under the question, the dialog or the build.
    if (m_servingRequest || modal || !m_actions->OpenProject->isEnabled()) {
        m_requestRetry->start();
        return;
    }
    // Taken out before any question is asked, so a request arriving meanwhile is stored afresh and
    // not wiped when this one ends.
    const QString projectFile = *std::exchange(m_request, std::nullopt);
    // Coming forward was all that an empty request wanted. A project that is already open is not
    // reloaded, which would also ask about its unsaved edits.
    if (projectFile.isEmpty() ||
        (m_project.IsOpen && SameFileName(projectFile, m_project.FileName)))
        return;
    m_servingRequest = true;
    // If the user declines to close the present project, the request is dropped and not tried
    // again.
    if (m_commands->FormCloseQuery())
        m_commands->OpenProjectFile(projectFile);
    m_servingRequest = false;
}

// Puts unsaved work into the recovery journal without asking the user, and reports the outcome on
// standard error. The names gathered here serve the messages; the texts of the editors are the
// journal keeper's task, and the project's text is handed to it.
void Workbench::keepUnsavedEdits()
{
    QStringList names;
    for (int i = 0; i < m_editors->Count(); ++i) {
        const TEditor *editor = m_editors->EditorAt(i);
        // A new file has no path yet, so its caption stands in for one.
        if (editor->IsModified())
            names << (editor->IsNew ? editor->GetCaption() : editor->FullPath);
    }
    // The project's text joins the journal too; the next start offers it as a text to save.
    std::optional<JournalEntry> project;
    if (m_project.IsOpen && m_project.IsModified) {
        const QString file = m_project.FileName;
        // A project without a file name is entered under a made-up name, so that its text can
        // still be kept.
        JournalEntry entry{file.isEmpty() ? UnnamedEntryName(QStringLiteral("file0")) : file,
                           m_project.ProjectFileText(),
                           {TextFormat::Encoding::Utf8, false, true},
                           {},
                           QDateTime::currentDateTime(),
                           {}};
        // The digest records which contents on disk the text was based on. If the file cannot be
        // read, as with a project not yet saved, BasedOn stays empty.
        if (const FileBytes disk = ReadRegularFile(file, kMaxTextFileBytes); !disk.Failure)
            entry.BasedOn = MakeSnapshot(StampOf(file), disk.Bytes).digest;
        project = entry;
        names << entry.Name;
    }
    if (names.isEmpty())
        return;
    const QStringList errors = m_journal->KeepForNextStart(project);
    QTextStream err(stderr);
    for (const QString &name : names) {
        // The errors are not matched to names, so a single one makes each name be reported as
        // possibly lost.
        err << (errors.isEmpty() ? QStringLiteral("quilor: unsaved changes to %1 are kept in the "
                                                  "recovery journal for the next start\n")
                                 : QStringLiteral("quilor: unsaved changes to %1 may be lost\n"))
                   .arg(name);
    }
    for (const QString &error : errors)
        err << QStringLiteral("quilor: the recovery journal cannot be written: ") << error << u'\n';
}

bool Workbench::QueryClose()
{
    return m_commands->FormCloseQuery();
}

// Shuts down what is still running and then writes the settings. Both the window's closing and
// Terminate come through here, so it must not ask questions.
void Workbench::FormClosing()
{
    // A build still running ends with the window; its progress window goes first, so that
    // nothing is left open to keep the program alive.
    m_debug->Closing();
    m_builds->CloseProgress();
    m_compiler->Abandon();
    m_settings.Save(*m_editors, *m_commands, m_toolChain, *m_printing);
}

// Gets the sources onto disk before a build; returning false cancels it. Compile saves the active
// editor, Make and Build save all the files, and Clean saves none.
bool Workbench::PrepareBuild(BuildKind kind)
{
    // A true result from EnsureProjectSaved means that the build must not go on. The debug part is
    // told of the build after this point, so a cancelled one does not disturb it.
    if (m_commands->EnsureProjectSaved(
            QStringLiteral("The project has been saved\r\nPress <b>OK</b> to start compilation")))
        return false;
    m_debug->BuildStarting();
    if (kind == BuildKind::Compile) {
        if (TEditor *active = m_editors->ActiveEditor())
            active->Save();
    } else if (kind == BuildKind::Make || kind == BuildKind::Build) {
        m_editors->SaveAllExecute();
    }
    return true;
}

// Empty when no editor is active, and also when the active one has no path yet, so a caller cannot
// tell the two apart.
QString Workbench::ActiveFileName() const
{
    const TEditor *active = m_editors->ActiveEditor();
    return active ? active->FullPath : QString();
}

} // namespace Quilor
