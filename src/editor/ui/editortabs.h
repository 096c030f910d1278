#pragma once

#include "editor/ui/aidededitors.h"
#include "editor/ui/highlighters.h"
#include "editor/ui/monitorededitors.h"
#include "editor/ui/navigatededitors.h"
#include "editor/ui/projecteditors.h"
#include "editor/ui/savingeditors.h"
#include "project/projectnode.h"
#include "shell/statuspanel.h"
#include "tools/editoroptions.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTabWidget>

#include <functional>
#include <optional>

class QAction;
class QMenu;

class QsciLexer;

namespace Quilor {

class EditControl;
class ParserLink;
class TEditor;
class TProject;

// The actions of the main window that the editor operations enable and disable.
struct EditorActions
{
    QAction *SaveFile = nullptr;
    QAction *SaveAll = nullptr;
    QAction *SaveFileAs = nullptr;
    QAction *CloseFile = nullptr;
};

// Makes the highlighter for a file by its name, or null for none.
using HighlighterFactory = std::function<QsciLexer *(const QString &fileName, QObject *parent)>;

// The behaviour of the main window's editor page control: the open editors, the commands that
// create, save and close them, and the recent-files list. The composition root creates it on the
// window's page control, connects its signals and hands each other part only the view of the
// tabs that part needs.
class EditorTabs : public QObject,
                   public AidedEditors,
                   public ProjectEditors,
                   public SavingEditors,
                   public MonitoredEditors,
                   public NavigatedEditors
{
    Q_OBJECT

public:
    EditorTabs(QTabWidget *pageControl, TProject &project, ParserLink &parser,
               QObject *parent = nullptr);
    ~EditorTabs() override;

    QTabWidget *PageControl() const override { return m_pageControl; }
    TProject &Project() const { return m_project; }
    ParserLink &Parser() const { return m_parser; }

    void SetActions(const EditorActions &actions) { m_actions = actions; }
    const EditorActions &Actions() const { return m_actions; }
    void SetRecentFilesMenu(QMenu *menu);
    const HighlighterSettings &Highlighters() const { return m_highlighterSettings; }
    // Whether C files show their inline assembler highlighted. A change gives the open
    // editors their highlighters anew.
    void SetHighlightInlineAsm(bool on);
    // Replaces the highlighter choice altogether (benchmarks compare highlighters this way).
    void SetHighlighterFactory(HighlighterFactory factory)
    {
        m_highlighterFactory = std::move(factory);
    }
    // The highlighter for a file by its name, or null for none.
    QsciLexer *NewHighlighter(const QString &fileName, QObject *parent) const;
    void SetEditorOptions(const EditorOptions &options) override;
    const EditorOptions &Options() const override { return m_options; }
    // Key combinations that belong to the window's actions: new editors leave them alone, since
    // a key bound inside the editor would beat the window's shortcut while the editor has focus.
    QList<int> WindowShortcuts;
    void ReserveWindowKey(int key) override { WindowShortcuts << key; }

    // Most recent first, at most ten.
    QStringList RecentFiles;
    void RebuildRecentFiles();
    void AddRecentFile(const QString &path);

    int Count() const override;
    TEditor *EditorAt(int n) const override;
    TEditor *ActiveEditor() const override;
    // The editor with this id, null when it has closed.
    TEditor *EditorById(EditorId id) const;
    // The first editor, in page order, of the file the path names (links and "." or ".." steps
    // resolved, SameFileName); a text that was never saved names no file.
    TEditor *FindEditor(const QString &path) const;
    // Opens the file in a new tab, or brings forward the tab that holds it.
    void OpenFileByPath(const QString &path);
    TEditor *OpenProjectFile(const QString &path) override;
    bool ShowFile(const QString &path) override;
    TEditor *OpenForNavigation(const QString &path, bool readOnly) override;
    // A file just added to the project: its open editor becomes the entry's and a project
    // editor (completion and all).
    void AttachToProject(const QString &path);
    // Adds a file to the project as Add File does; while it is null, a new text saved into the
    // project folder is not offered to the project.
    std::function<void(const QString &path)> AddToProject;
    // The clean-up after a tab was allowed to close: frees the editor and its page.
    void EditorClosed(TEditor *editor);
    void CloseAll() override;
    bool AnyModified(const TEditor *except = nullptr) const;
    void SetActive(TEditor *editor) override;

    // Commands
    void NewSourceExecute();
    void OpenFileExecute();
    void SaveFileExecute();
    void SaveFileAsExecute() { SaveFileAs(); }
    bool SaveFileAs() override;
    void SaveAllExecute() override;
    void CloseFileExecute();

    // Used by the editors.
    // Connects a new editor's signals, before it is set up, to the tabs' own that pass them on.
    void Relay(TEditor *editor);
    void EnableSaveActions(TEditor *editor) override;
    // Save File and Save All for the active editor's modified state and any other's.
    void UpdateSaveActions();
    void ReloadEditor(TEditor *editor) override;
    void EditorShown(TEditor *editor);
    void EditorSetUp(TEditor *editor);
    // The options, then the window's keys taken back from the control's key table.
    void ApplyOptionsTo(EditControl &edit) const;
    void CloseRequested(TEditor *editor);

signals:
    // The main window's enabling rule for the active editor, or for none.
    void updateActionsRequested(Quilor::TEditor *editor);
    // A status-bar panel's new HTML text.
    void statusPanelChanged(Quilor::StatusPanel panel, const QString &html);
    // An editor's tab caption changed (its file was saved under another name).
    void captionChanged(Quilor::TEditor *editor);
    // An editor could not find its file: the project tree drops its selection.
    void fileNotFound();
    // SetEditorOptions gave every editor new options.
    void optionsChanged();
    // A new editor has its page and control and is about to be shown.
    void editorOpened(Quilor::TEditor *editor);
    // An editor was set up or its page shown: the symbol browser follows its file.
    void currentFileChanged(const QString &fullPath);
    // The symbols may have changed (a file opened, saved or parsed again): the Globals page is
    // built again.
    void globalsRefreshRequested();

private:
    void enable(QAction *action, bool on) const;
    // Makes the editor the one of every project entry for its file; true when there is one.
    bool attachToEntries(TEditor *editor);
    // A text saved for the first time inside the project folder is offered to the project.
    void offerToProject(const QString &path);

    QPointer<QTabWidget> m_pageControl;
    TProject &m_project;
    ParserLink &m_parser;
    EditorActions m_actions;
    QPointer<QMenu> m_recentFilesMenu;
    HighlighterFactory m_highlighterFactory;
    HighlighterSettings m_highlighterSettings;
    EditorOptions m_options;
};

} // namespace Quilor
