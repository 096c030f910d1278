/*
 * Builds the project side of the main window and wires it up. The constructor creates the editor
 * tabs, then the commands that work on them, then the tree and its editor, and finally connects
 * actions and signals between these parts and the form. Recent lists are read from the form's
 * configuration at the start and handed back when settings are about to be written. After
 * construction the object mostly just relays the active editor's state to the form.
 */
#include "project/ui/mainformlink.h"

#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/project.h"
#include "project/ui/projectcommands.h"
#include "project/ui/projecttreeeditor.h"
#include "project/ui/projecttreeview.h"
#include "shell/apppaths.h"
#include "shell/ui/mainactions.h"
#include "shell/ui/mainform.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QLayout>
#include <QTabWidget>
#include <QTableWidget>

namespace Quilor {

namespace {

// No editor gives an empty optional, which is how the form learns that there is nothing to undo,
// select or save.
std::optional<ActiveEditorState> stateOf(const TEditor *editor)
{
    if (!editor)
        return std::nullopt;
    const EditControl &edit = *editor->Edit;
    return ActiveEditorState{edit.ReadOnly(), edit.CanUndo(), edit.CanRedo(), edit.HasSelection()};
}

} // namespace

MainFormLink::MainFormLink(TMainForm &form, ParserLink *parser) : QObject(&form), m_form(form)
{
    // Both the tabs and the commands hold a parser by reference, so the do-nothing m_noParser
    // stands in when none is given and no caller has to test for null.
    ParserLink &theParser = parser ? *parser : m_noParser;
    TMainActions &a = *form.Actions;

    Editors = new EditorTabs(form.PageControl, *form.Project, theParser, this);
    Editors->SetActions({a.SaveFile, a.SaveAll, a.SaveFileAs, a.CloseFile});
    Editors->SetHighlightInlineAsm(form.Config.iah);
    Editors->RecentFiles = form.Config.RecentFiles;
    Editors->SetRecentFilesMenu(form.RecentFilesMnu);

    // The tabs must exist by now, because the commands keep a reference to them.
    Commands = new ProjectCommands(*form.Project, *Editors, theParser, this);
    Commands->SetActions({a.SaveProject, a.SaveProjectAs, a.CloseProject});
    Commands->CacheFile = QDir(CacheFolder()).filePath(QStringLiteral("avr_libc.prs"));
    // The list has to be set before the menu is handed over, since SetRecentProjectsMenu fills the
    // menu from it at once.
    Commands->RecentProjects = form.Config.RecentProjects;
    Commands->SetRecentProjectsMenu(form.RecentProjectsMnu);
    // Closing the window thus asks and saves through the same hooks that the project commands use
    // before they unload a project.
    form.CloseHooks = Commands->CloseHooks();

    Tree = new ProjectTreeView(*form.Project, form.ProjectSheet);
    // The sheet needs a layout of its own before this point; layout() would return null otherwise.
    form.ProjectSheet->layout()->addWidget(Tree);
    TreeEditor = new ProjectTreeEditor(*form.Project, *Tree, TreeMenusOf(form), &form);
    // These functions run long after the constructor has returned, so the second one keeps the
    // parser's address rather than the local reference.
    TreeEditor->FileServices = {
        [this](const QString &message) { return Commands->EnsureProjectSaved(message); },
        [this, parserOf = &theParser](const QString &path) {
            UpdateParserForFile(*m_form.Project, *parserOf, path);
        }};
    connect(&form, &TMainForm::choiceMenuItemClicked, TreeEditor,
            &ProjectTreeEditor::TreeItemClick);

    // The tables pair each action with the slot it triggers, so a new command needs only one more
    // row.
    const std::pair<QAction *, void (EditorTabs::*)()> editorCommands[] = {
        {a.NewSource, &EditorTabs::NewSourceExecute},
        {a.OpenFile, &EditorTabs::OpenFileExecute},
        {a.SaveFile, &EditorTabs::SaveFileExecute},
        {a.SaveFileAs, &EditorTabs::SaveFileAsExecute},
        {a.SaveAll, &EditorTabs::SaveAllExecute},
        {a.CloseFile, &EditorTabs::CloseFileExecute}};
    for (const auto &[action, command] : editorCommands)
        connect(action, &QAction::triggered, Editors, command);
    const std::pair<QAction *, void (ProjectCommands::*)()> projectCommands[] = {
        {a.NewProject, &ProjectCommands::NewProjectExecute},
        {a.OpenProject, &ProjectCommands::OpenProjectExecute},
        {a.SaveProject, &ProjectCommands::SaveProjectExecute},
        {a.SaveProjectAs, &ProjectCommands::SaveProjectAsExecute},
        {a.CloseProject, &ProjectCommands::CloseProjectExecute}};
    for (const auto &[action, command] : projectCommands)
        connect(action, &QAction::triggered, Commands, command);

    // The state is read at each call, so the form does not hold a copy that could go stale.
    form.ActiveEditor = [this] { return stateOf(Editors->EditorAt(-1)); };
    connect(Editors, &EditorTabs::updateActionsRequested, this,
            [this](TEditor *editor) { m_form.UpdateActions(stateOf(editor)); });
    connect(Editors, &EditorTabs::statusPanelChanged, &form, &TMainForm::SetStatusPanel);
    connect(Editors, &EditorTabs::fileNotFound, Tree, [this] { Tree->SelectNode(nullptr); });

    connect(Commands, &ProjectCommands::projectPagesVisible, &form, &TMainForm::ShowProjectPages);
    // The page is raised through the form's PageControl1, which the commands do not know about.
    connect(Commands, &ProjectCommands::projectPageRaised, this,
            [this] { m_form.PageControl1->setCurrentWidget(m_form.ProjectSheet); });
    connect(Commands, &ProjectCommands::updateActionsRequested, this, &MainFormLink::updateActions);
    connect(Tree, &ProjectTreeView::nodeDoubleClicked, Commands,
            &ProjectCommands::ProjectTreeViewDblClick);

    // This goes straight to LoadProjectFile, so neither the close question nor the extension check
    // of OpenProjectFile comes first.
    connect(&form, &TMainForm::openProjectRequested, Commands, &ProjectCommands::LoadProjectFile);
    // The lists change while the program runs, so the current ones are copied back just before
    // writing; otherwise the settings would keep the entries loaded at the start.
    connect(&form, &TMainForm::settingsAboutToBeWritten, this, [this](Settings &settings) {
        settings.RecentFiles = Editors->RecentFiles;
        settings.RecentProjects = Commands->RecentProjects;
    });
    // Every part is still alive here: the project and its editors close before they go.
    connect(&form, &TMainForm::formDestroying, Commands, &ProjectCommands::Unload);
}

MainFormLink::~MainFormLink() = default;

// Serves the commands' signal, which carries no editor, whereas the tabs' signal passes its own.
void MainFormLink::updateActions()
{
    m_form.UpdateActions(stateOf(Editors->EditorAt(-1)));
}

} // namespace Quilor
