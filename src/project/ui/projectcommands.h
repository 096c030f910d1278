#pragma once

#include "project/ui/closequery.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;

namespace Quilor {

class ParserLink;
class ProjectEditors;
class ProjectNode;
class TProject;

// When an open parses the project's files: before it returns, or when the caller calls
// ParseProjectFiles, once the window shows the project.
enum class ProjectParse
{
    Now,
    Later
};

// The main window's actions that follow whether a project is open.
struct ProjectActions
{
    QAction *SaveProject = nullptr;
    QAction *SaveProjectAs = nullptr;
    QAction *CloseProject = nullptr;
};

// The commands that create, open, save and close projects, the recent-projects list, and the
// project services other parts call. The composition root creates it and connects its signals to
// the window's pages and panels.
class ProjectCommands : public QObject
{
    Q_OBJECT

public:
    ProjectCommands(TProject &project, ProjectEditors &editors, ParserLink &parser,
                    QObject *parent = nullptr);

    void SetActions(const ProjectActions &actions);
    void SetRecentProjectsMenu(QMenu *menu);
    // The header cache file ("avr_libc.prs" in the program's data folder).
    QString CacheFile;

    // Most recent first, at most ten.
    QStringList RecentProjects;
    void RebuildRecentProjectsMenu();

    void NewProjectExecute();
    void OpenProjectExecute();
    void SaveProjectExecute();
    void SaveProjectAsExecute();
    void CloseProjectExecute();
    // Opens the project file at `path` after checking its extension.
    void OpenProjectFile(const QString &path, ProjectParse parse = ProjectParse::Now);
    // Opens a project file without the extension check (the command line's project); false when
    // no project could be opened.
    bool LoadProjectFile(const QString &path, ProjectParse parse = ProjectParse::Now);
    // Parses the files an open queued and refreshes the symbol browsers.
    void ParseProjectFiles();

    void Unload();
    bool SaveNew();
    void SaveAs();
    // True when the caller must stop: a new project that the user did not save.
    bool EnsureProjectSaved(const QString &message);
    // "Save Modified Items": lists the modified project and editors and saves what is ticked.
    // False when the user cancels or a ticked item could not be saved.
    bool FormCloseQuery();

    void ProjectTreeViewDblClick(ProjectNode *selected);

signals:
    // The left page control (Project and Globals pages) and the "Compile" tab of the bottom
    // panel are shown while a project is open.
    void projectPagesVisible(bool visible);
    // The bottom panel's "Close" page is hidden, the log and the message grid cleared.
    void buildOutputCleared();
    void projectPageRaised();
    // The main window's enabling rule for the active editor (null when none).
    void updateActionsRequested();
    // The parser has dropped the project's symbols: the symbol browsers are emptied.
    void browsersCleared();
    // The project's symbols have changed: the Globals page is built again.
    void globalsRefreshRequested();

private:
    // What the "Save Modified Items" question needs of the project and the editors.
    CloseQueryHooks closeHooks();
    void takeSavedName(const QString &fileName);
    // Writes the project under the chosen name; on failure it keeps its old names.
    bool saveUnderName(const QString &chosen);
    bool writeProject();
    void enableProjectActions(bool on);

    TProject &m_project;
    ProjectEditors &m_editors;
    ParserLink &m_parser;
    ProjectActions m_actions;
    QPointer<QMenu> m_recentMenu;
    QString m_lastSaveAsName;
};

} // namespace Quilor
