/*
 * Carries the project commands through their prompts to the project model, the editors and the
 * parser. New, Open and Close first ask FormCloseQuery about unsaved work, then drop the old
 * project through Unload, and New and Open then build or load the next one. Project files are
 * queued in the parser first and parsed later in one go. A save ends in writeProject, with SaveNew
 * and SaveAs passing through saveUnderName, which restores the old names on failure. The window's
 * pages and panels learn of changes through signals.
 */
#include "project/ui/projectcommands.h"

#include "editor/ui/editor.h"
#include "editor/ui/filechecks.h"
#include "editor/ui/projecteditors.h"
#include "project/captions.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "project/projectloader.h"
#include "project/recentlist.h"
#include "shell/filenames.h"
#include "shell/htmltext.h"
#include "shell/ui/asker.h"
#include "shell/ui/recentmenu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace Quilor {

namespace {

// Only what the user sees follows the current directory: a file dialog without a folder of its
// own starts there. Every path the program uses is resolved against the project folder.
void followProjectFolder(const QString &folder)
{
    // The current directory belongs to the whole process, so a relative path resolved after this
    // call gives a different result than before it.
    QDir::setCurrent(folder);
}

const QString kProjectFilter = QStringLiteral("Quilor Project (*.qlr)");

QString fullPathOf(const QString &path)
{
    // The file need not exist yet, which matters when saving under a new name. With the current
    // directory /work, "a/../b.qlr" becomes "/work/b.qlr".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString notFoundHtml(const QString &path)
{
    // The path is escaped because the box text is markup: a folder named "a<b" would otherwise be
    // read as a tag.
    return QStringLiteral("File: <b>") + path.toHtmlEscaped() + QStringLiteral("</b> not found!");
}

// The save dialog's default extension: a name typed without one gets ".qlr".
QString withProjectExtension(const QString &path)
{
    // A dot anywhere in the name counts as an extension: "blink" becomes "blink.qlr", while
    // "blink.txt" is kept as typed.
    return FileNamePart(path).contains(u'.') ? path : path + QStringLiteral(".qlr");
}

} // namespace

ProjectCommands::ProjectCommands(TProject &project, ProjectEditors &editors, ParserLink &parser,
                                 QObject *parent)
    : QObject(parent), m_project(project), m_editors(editors), m_parser(parser)
{}

void ProjectCommands::SetActions(const ProjectActions &actions)
{
    m_actions = actions;
    // The actions may be handed over while a project is already open, so their state is set at
    // once.
    enableProjectActions(m_project.IsOpen);
}

void ProjectCommands::enableProjectActions(bool on)
{
    for (QAction *action :
         {m_actions.SaveProject, m_actions.SaveProjectAs, m_actions.CloseProject}) {
        // The pointers start out null, so commands can run before SetActions has been called.
        if (action)
            action->setEnabled(on);
    }
}

void ProjectCommands::SetRecentProjectsMenu(QMenu *menu)
{
    m_recentMenu = menu;
    RebuildRecentProjectsMenu();
}

void ProjectCommands::RebuildRecentProjectsMenu()
{
    // A QPointer reads null before a menu is set and also after the menu has been destroyed.
    // RecentProjects is still kept up to date in both cases.
    if (!m_recentMenu)
        return;
    FillRecentMenu(
        *m_recentMenu, RecentProjects, [](const QString &) { return 0; },
        [this](const QString &path) {
            // The question has to come first, because OpenProjectFile does not ask and its load
            // unloads the current project.
            if (FormCloseQuery())
                OpenProjectFile(path);
        },
        this);
}

void ProjectCommands::NewProjectExecute()
{
    if (!FormCloseQuery())
        return;
    Unload();
    // The clear comes before the cache is loaded, or it could drop what the load has just brought
    // in.
    m_parser.ClearStatements(true);
    m_parser.LoadCacheFile(CacheFile);
    m_project.BuildProjectSkeleton();
    m_project.ApplyNewProjectDefaults();
    // These flags are set after Unload, which resets IsOpen and the modified state. IsNew sends
    // the next save to SaveNew, which asks for a file name.
    m_project.IsNew = true;
    m_project.IsOpen = true;
    m_project.SetModified(true);
    enableProjectActions(true);
    emit projectPagesVisible(true);
    emit buildOutputCleared();
    emit updateActionsRequested();
}

void ProjectCommands::OpenProjectExecute()
{
    if (!FormCloseQuery())
        return;
    FileDialogRequest request;
    request.title = tr("Open Project");
    request.filter = kProjectFilter;
    // A project without a file name gives no folder to suggest, so the dialog starts in the
    // current directory.
    if (!m_project.FileName.isEmpty())
        request.folder = QFileInfo(m_project.FileName).absolutePath();
    const QStringList chosen = asker().OpenFiles(request);
    // An empty list means nothing was chosen. The current project is still loaded at this point
    // and stays open.
    if (!chosen.isEmpty())
        OpenProjectFile(chosen.first());
}

void ProjectCommands::OpenProjectFile(const QString &path, ProjectParse parse)
{
    // The check stands before the load, so a wrong extension leaves the current project untouched.
    if (!HasExtension(path, u".qlr")) {
        asker().ShowBox(QStringLiteral("File: <b>") + FileNamePart(path).toHtmlEscaped() +
                            QStringLiteral("</b> does not have a valid extension.\r\n"
                                           "Please, select a file with the <b>.qlr</b> extension"),
                        MsgKind::Error, MsgButton::Ok);
        return;
    }
    LoadProjectFile(path, parse);
}

bool ProjectCommands::LoadProjectFile(const QString &path, ProjectParse parse)
{
    // Resolved before the current directory changes. Started in /home, "p/x.qlr" gives
    // /home/p/x.qlr; resolved after the change it would give /home/p/p/x.qlr.
    const QString full = fullPathOf(path);
    // From here on the previous project is gone, even when the load fails further down.
    Unload();
    m_project.ResetFlags();
    followProjectFolder(QFileInfo(full).absolutePath());
    // The message names the file as the user gave it.
    if (!QFileInfo(full).isFile()) {
        asker().ShowBox(notFoundHtml(path), MsgKind::Error, MsgButton::Ok);
        return false;
    }
    if (!CheckOnOpen(full))
        return false;
    Unload();
    m_parser.ClearStatements(true);
    m_parser.LoadCacheFile(CacheFile);
    QString error;
    // An optional without a value means failure, with the reason in `error`. An empty list is a
    // success with no editors to reopen.
    const std::optional<QList<ProjectFileEntry *>> reopen = LoadProject(m_project, full, &error);
    if (!reopen) {
        asker().ShowBox(error.toHtmlEscaped(), MsgKind::Error, MsgButton::Ok);
        return false;
    }
    for (const auto &entry : m_project.FileList) {
        if (HasExtension(entry->Path, u".c") || HasExtension(entry->Path, u".h") ||
            HasExtension(entry->Path, u".s"))
            m_parser.QueueFile(entry->Path, true);
    }
    // The entry keeps the editor's Id, not a pointer to it. When no editor could be opened, the
    // entry is left as it was loaded.
    for (ProjectFileEntry *entry : *reopen) {
        if (TEditor *editor = m_editors.OpenProjectFile(entry->Path))
            entry->OpenEditor = editor->Id;
    }
    emit projectPagesVisible(true);
    enableProjectActions(true);
    // The recent list changes only after a successful load, so a missing or unreadable file does
    // not move to the top.
    MoveToTop(RecentProjects, m_project.FileName);
    RebuildRecentProjectsMenu();
    // With ProjectParse::Later the caller has to call ParseProjectFiles itself, or the queued
    // files keep waiting.
    if (parse == ProjectParse::Now)
        ParseProjectFiles();
    emit projectPageRaised();
    emit updateActionsRequested();
    emit buildOutputCleared();
    return true;
}

void ProjectCommands::ParseProjectFiles()
{
    m_parser.ParseQueue();
    // The refresh follows the parse, so the listeners see the symbols it produced.
    emit globalsRefreshRequested();
}

void ProjectCommands::SaveProjectExecute()
{
    if (!m_project.IsOpen)
        return;
    if (m_project.IsNew) {
        SaveNew();
        return;
    }
    if (CheckWritable(m_project.FileName))
        writeProject();
}

bool ProjectCommands::writeProject()
{
    QString error;
    // A failure is reported to the user here, so callers only have to act on the result.
    if (m_project.SaveToFile(&error))
        return true;
    asker().ShowBox(QStringLiteral("File: <b>") + m_project.FileName.toHtmlEscaped() +
                        QStringLiteral("</b> could not be saved:<br>") + error.toHtmlEscaped(),
                    MsgKind::Error, MsgButton::Ok);
    return false;
}

void ProjectCommands::takeSavedName(const QString &fileName)
{
    // The other names derive from FileName, so it is set first. "/w/blink.qlr" gives the folder
    // /w, the name "blink" and the makefile name "blink.qlm".
    m_project.FileName = fullPathOf(fileName);
    m_project.Folder = QFileInfo(m_project.FileName).absolutePath();
    m_project.Name = FileBaseName(m_project.FileName);
    m_project.MakefileName = m_project.Name + QStringLiteral(".qlm");
    m_project.SetCaption(m_project.RootNode, QStringLiteral("<IMG src=\"idx:0\"><b> ") +
                                                 HtmlEscaped(m_project.Name) +
                                                 QStringLiteral("</b>"));
}

bool ProjectCommands::saveUnderName(const QString &chosen)
{
    // SaveToFile takes no path, so the project must carry its new names before the write is tried.
    // These copies undo that when the write fails; a name added to takeSavedName must be added
    // here and to the restore below.
    const QString fileName = m_project.FileName;
    const QString folder = m_project.Folder;
    const QString name = m_project.Name;
    const QString makefileName = m_project.MakefileName;
    const QString rootCaption = m_project.RootNode->CaptionHtml;
    takeSavedName(withProjectExtension(chosen));
    if (writeProject()) {
        // The directory and the recent list follow only once the file is written, so a failed save
        // changes neither.
        followProjectFolder(m_project.Folder);
        m_project.IsOpen = true;
        MoveToTop(RecentProjects, m_project.FileName);
        RebuildRecentProjectsMenu();
        return true;
    }
    // Nothing may name a file that was never written: the project stays where it was.
    m_project.FileName = fileName;
    m_project.Folder = folder;
    m_project.Name = name;
    m_project.MakefileName = makefileName;
    m_project.SetCaption(m_project.RootNode, rootCaption);
    return false;
}

bool ProjectCommands::SaveNew()
{
    FileDialogRequest request;
    request.title = tr("Save Project As");
    request.filter = kProjectFilter + QStringLiteral(";;All files (*)");
    request.fileName = QStringLiteral("_NewProject.qlr");
    const QString chosen = asker().SaveFile(request);
    // A cancelled dialog gives an empty name, and the test order then skips the write.
    if (chosen.isEmpty() || !saveUnderName(chosen))
        return false;
    m_parser.ParseQueue();
    // The full path, with any added extension, becomes the name SaveAs offers next.
    m_lastSaveAsName = m_project.FileName;
    return true;
}

void ProjectCommands::SaveAs()
{
    FileDialogRequest request;
    request.title = tr("Save Project As");
    request.filter = kProjectFilter + QStringLiteral(";;All files (*)");
    request.fileName = m_lastSaveAsName;
    request.folder = m_project.Folder;
    const QString chosen = asker().SaveFile(request);
    if (chosen.isEmpty())
        return;
    // Remembered before the write, so the next dialog offers this name even when the save fails.
    m_lastSaveAsName = chosen;
    saveUnderName(chosen);
}

void ProjectCommands::SaveProjectAsExecute()
{
    if (!m_project.IsOpen)
        return;
    if (m_project.IsNew)
        SaveNew();
    else
        SaveAs();
}

void ProjectCommands::CloseProjectExecute()
{
    if (FormCloseQuery())
        Unload();
}

void ProjectCommands::Unload()
{
    // Unload asks nothing, so a caller that could lose the user's work calls FormCloseQuery first.
    m_parser.ClearStatements(false);
    emit browsersCleared();
    emit globalsRefreshRequested();
    m_editors.CloseAll();
    // Tree nodes refer to file entries, so the tree is cleared before the list of entries. The
    // other order could leave nodes with stale entries.
    m_project.ClearTree();
    m_project.FileList.clear();
    enableProjectActions(false);
    m_project.IsOpen = false;
    m_project.SetModified(false);
    emit projectPagesVisible(false);
    emit updateActionsRequested();
}

bool ProjectCommands::EnsureProjectSaved(const QString &message)
{
    // False lets the caller go on, and a project that is not new passes without a question.
    if (!m_project.IsNew)
        return false;
    // Only a Yes followed by a successful SaveNew shows `message` and returns false. A No, a
    // cancelled file dialog or a failed write all end in true.
    if (asker().ShowBox(QStringLiteral("First, you have to save this New Project.\r\n"
                                       "Do you want to save the New Project?"),
                        MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) == MsgResult::Yes &&
        SaveNew()) {
        asker().ShowBox(message, MsgKind::Information, MsgButton::Ok);
        return false;
    }
    return true;
}

bool ProjectCommands::FormCloseQuery()
{
    return QueryCloseModified(m_project, closeHooks());
}

CloseQueryHooks ProjectCommands::closeHooks()
{
    CloseQueryHooks hooks;
    // The closures inside hold plain editor pointers, so the returned items may be used only while
    // those editors exist.
    hooks.modifiedEditors = [this] {
        QList<ModifiedEditor> editors;
        for (int i = 0; i < m_editors.Count(); ++i) {
            TEditor *editor = m_editors.EditorAt(i);
            if (!editor || !editor->IsModified())
                continue;
            ModifiedEditor item;
            item.fileName = editor->FileName;
            item.caption = editor->GetCaption();
            item.isNew = editor->IsNew;
            // A kept read-only file is the user's choice; a failed or withheld write keeps the
            // window.
            item.save = [editor] {
                return TEditor::MayClose(editor->SaveWithOutcome());
            };
            // A text that still has no file afterwards would go with the window.
            item.saveAs = [this, editor] {
                // SaveFileAs takes no editor argument, so the wanted editor is made active first.
                m_editors.SetActive(editor);
                m_editors.SaveFileAs();
                return !editor->IsNew;
            };
            editors.append(item);
        }
        return editors;
    };
    hooks.saveNewProject = [this] {
        return SaveNew();
    };
    hooks.checkWritable = [](const QString &path) {
        return CheckWritable(path);
    };
    return hooks;
}

void ProjectCommands::ProjectTreeViewDblClick(ProjectNode *selected)
{
    // A double click on a node without a file entry does nothing here.
    if (selected && selected->Entry)
        m_editors.ShowFile(selected->Entry->Path);
}

} // namespace Quilor
