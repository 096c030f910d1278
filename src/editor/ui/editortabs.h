#pragma once

#include "editor/ui/highlighters.h"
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
// create, save and close them, the recent-files list, and the file checks before opening and
// writing. The main window creates it on its page control and connects its signals.
class EditorTabs : public QObject
{
    Q_OBJECT

public:
    EditorTabs(QTabWidget *pageControl, TProject &project, ParserLink &parser,
               QObject *parent = nullptr);
    ~EditorTabs() override;

    QTabWidget *PageControl() const { return m_pageControl; }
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
    // The editor options: new editors are set up from them, and every open editor takes them
    // here at once.
    void SetEditorOptions(const EditorOptions &options);
    const EditorOptions &Options() const { return m_options; }
    // Key combinations that belong to the window's actions: new editors leave them alone, since
    // a key bound inside the editor would beat the window's shortcut while the editor has focus.
    QList<int> WindowShortcuts;

    // Most recent first, at most ten.
    QStringList RecentFiles;
    void RebuildRecentFiles();
    void AddRecentFile(const QString &path);

    int Count() const;
    // The editor of page n, of the active page when n is negative; null when there is none.
    TEditor *EditorAt(int n) const;
    // The editor with this id, null when it has closed.
    TEditor *EditorById(EditorId id) const;
    // The first editor, in page order, of the file the path names (links and "." or ".." steps
    // resolved, SameFileName); a text that was never saved names no file.
    TEditor *FindEditor(const QString &path) const;
    // Opens the file in a new tab, or brings forward the tab that holds it.
    void OpenFileByPath(const QString &path);
    // Brings the file's tab forward; opens project files that are not open yet, never others.
    bool ShowFile(const QString &path);
    // A file just added to the project: its open editor becomes the entry's and a project
    // editor (completion and all).
    void AttachToProject(const QString &path);
    // Adds a file to the project as Add File does; while it is null, a new text saved into the
    // project folder is not offered to the project.
    std::function<void(const QString &path)> AddToProject;
    // The clean-up after a tab was allowed to close: frees the editor and its page.
    void EditorClosed(TEditor *editor);
    // Closes every editor, the last tab first, without asking.
    void CloseAll();
    bool AnyModified(const TEditor *except = nullptr) const;
    // Brings the editor's page to the front, with the keyboard focus in its text.
    void SetActive(TEditor *editor);

    // Commands
    void NewSourceExecute();
    void OpenFileExecute();
    void SaveFileExecute();
    void SaveFileAsExecute() { SaveFileAs(); }
    // Save File As on the active editor; false when nothing was written (cancelled or failed).
    bool SaveFileAs();
    void SaveAllExecute();
    void CloseFileExecute();

    // Used by the editors.
    void EnableSaveActions(TEditor *editor);
    // Save File and Save All for the active editor's modified state and any other's.
    void UpdateSaveActions();
    // Reads the editor's file again and brings the parser and the Globals page up to date.
    void ReloadEditor(TEditor *editor);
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

// Existence and read-only check before opening: false when the file is missing (after telling the
// user); a read-only file is offered to be made writable and opens either way.
bool CheckOnOpen(const QString &path);
// Read-only check before writing: true when the file may be written.
bool CheckWritable(const QString &path);

} // namespace Quilor
