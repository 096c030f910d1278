/*
 * Keeps the open editors as pages of one tab control and carries out the file commands on them:
 * new, open, save, save as, save all, close and reload. The pages themselves are the list of
 * editors, so lookups walk the tabs and read a page's editor from a property. Opening first looks
 * for a tab that already has the file, and links editors to project entries by id. A change of tab
 * runs EditorShown, which brings the window's actions and status panels up to date. EditorClosed
 * deletes without asking, so QuerySave must run before it where the text matters.
 */
#include "editor/ui/editortabs.h"

#include "editor/textfile.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/filechecks.h"
#include "project/captions.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "project/recentlist.h"
#include "shell/filenames.h"
#include "shell/htmltext.h"
#include "shell/ui/asker.h"
#include "shell/ui/recentmenu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

namespace Quilor {

namespace {

// The picture of a recent-file entry: the file nodes' pictures, plus makefiles and projects.
int recentFilePicture(const QString &path)
{
    const std::pair<QStringView, int> pictures[] = {
        {u".c", 4}, {u".h", 5}, {u".s", 6}, {u".qlm", 70}, {u".qlr", 0}};
    for (const auto &[extension, index] : pictures) {
        if (HasExtension(path, extension))
            return index;
    }
    return 8;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// The file a path names: links and "." or ".." steps resolved while it exists, the cleaned
// absolute path otherwise.
QString fileIdentity(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Both paths are resolved first, so src/../main.c and main.c count as one file, as do a link and
// its target while they exist.
bool sameFile(const QString &a, const QString &b)
{
    return SameFileName(fileIdentity(a), fileIdentity(b));
}

// For the folder /p, the file /p/a/x.c gives a/x.c and is inside, while /q/x.c gives ../q/x.c and
// is not. A subfolder called ..a still counts as inside, as the tested prefix includes the slash.
// A file on another Windows drive has no relative path and comes back absolute.
bool isInFolder(const QString &path, const QString &folder)
{
    const QString inside = QDir(fileIdentity(folder)).relativeFilePath(fileIdentity(path));
    return !inside.startsWith(QStringLiteral("../")) && inside != u".." &&
           !QDir::isAbsolutePath(inside);
}

} // namespace

EditorTabs::EditorTabs(QTabWidget *pageControl, TProject &project, ParserLink &parser,
                       QObject *parent)
    : QObject(parent), m_pageControl(pageControl), m_project(project), m_parser(parser)
{
    m_pageControl->setDocumentMode(true);
    // Each tab gets its own close button, which shows the modified mark.
    m_pageControl->setTabsClosable(false);
    m_pageControl->tabBar()->setSelectionBehaviorOnRemove(QTabBar::SelectRightTab);
    m_highlighterSettings.avrC = new HighlightAttributes(HighlightLanguage::AvrC, this);
    m_highlighterSettings.avrAsm = new HighlightAttributes(HighlightLanguage::AvrAsm, this);
    m_highlighterSettings.marker = new HighlightAttributes(HighlightLanguage::Marker, this);
    // The signal comes with index -1 when the last tab goes; EditorAt then finds no page and
    // nothing is shown.
    connect(m_pageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (TEditor *editor = EditorAt(index); editor && index >= 0)
            EditorShown(editor);
    });
}

EditorTabs::~EditorTabs()
{
    // Nothing is shown any more; the editors free their pages while this object is whole.
    if (m_pageControl)
        disconnect(m_pageControl, nullptr, this, nullptr);
    // The editors are direct children because TEditor's constructor takes this object as parent.
    // Left to QObject's destructor they would go after m_pageControl, which ~TEditor still asks
    // for.
    qDeleteAll(findChildren<TEditor *>(Qt::FindDirectChildrenOnly));
}

void EditorTabs::enable(QAction *action, bool on) const
{
    if (action)
        action->setEnabled(on);
}

// The setting is stored before the loop because NewHighlighter reads it while making the new
// lexers. An unchanged value returns early, which spares the open editors a new lexer.
void EditorTabs::SetHighlightInlineAsm(bool on)
{
    if (m_highlighterSettings.highlightInlineAsm == on)
        return;
    m_highlighterSettings.highlightInlineAsm = on;
    for (int i = 0; i < Count(); ++i) {
        if (TEditor *editor = EditorAt(i))
            editor->Edit->SetHighlighter(NewHighlighter(editor->FileName, editor->Edit));
    }
}

void EditorTabs::SetEditorOptions(const EditorOptions &options)
{
    m_options = options;
    for (int i = 0; i < Count(); ++i) {
        if (TEditor *editor = EditorAt(i))
            ApplyOptionsTo(*editor->Edit);
    }
    emit optionsChanged();
}

void EditorTabs::ApplyOptionsTo(EditControl &edit) const
{
    edit.ApplyOptions(m_options);
    for (int key : WindowShortcuts)
        edit.ReleaseKey(key);
}

QsciLexer *EditorTabs::NewHighlighter(const QString &fileName, QObject *parent) const
{
    if (m_highlighterFactory)
        return m_highlighterFactory(fileName, parent);
    return CreateHighlighter(fileName, m_highlighterSettings, parent);
}

void EditorTabs::SetRecentFilesMenu(QMenu *menu)
{
    m_recentFilesMenu = menu;
    RebuildRecentFiles();
}

void EditorTabs::RebuildRecentFiles()
{
    if (m_recentFilesMenu)
        FillRecentMenu(
            *m_recentFilesMenu, RecentFiles, recentFilePicture,
            [this](const QString &path) { OpenFileByPath(path); }, this);
}

void EditorTabs::AddRecentFile(const QString &path)
{
    MoveToTop(RecentFiles, path);
    RebuildRecentFiles();
}

int EditorTabs::Count() const
{
    return m_pageControl ? m_pageControl->count() : 0;
}

TEditor *EditorTabs::EditorAt(int n) const
{
    QWidget *page = m_pageControl ? m_pageControl->widget(n) : nullptr;
    if (!page)
        return nullptr;
    return qobject_cast<TEditor *>(page->property("QuilorEditor").value<QObject *>());
}

TEditor *EditorTabs::ActiveEditor() const
{
    return m_pageControl ? EditorAt(m_pageControl->currentIndex()) : nullptr;
}

// New files are passed over: their FullPath is a bare name like file1, which would be resolved
// against the current directory and could match a real file.
TEditor *EditorTabs::FindEditor(const QString &path) const
{
    for (int i = 0; i < Count(); ++i) {
        TEditor *editor = EditorAt(i);
        if (editor && !editor->IsNew && sameFile(editor->FullPath, path))
            return editor;
    }
    return nullptr;
}

// kNoEditor ends the loop before it starts. As ids are not reused, the id of a closed editor finds
// null here and not another file's tab.
TEditor *EditorTabs::EditorById(EditorId id) const
{
    for (int i = 0; id != kNoEditor && i < Count(); ++i) {
        if (TEditor *editor = EditorAt(i); editor && editor->Id == id)
            return editor;
    }
    return nullptr;
}

void EditorTabs::SetActive(TEditor *editor)
{
    if (!editor || !editor->Sheet)
        return;
    m_pageControl->setCurrentWidget(editor->Sheet);
    editor->Edit->TakeFocus();
}

// The loop goes through all entries without stopping at the first match, as more than one may name
// this file. The result tells OpenFileByPath whether the parser has to be updated.
bool EditorTabs::attachToEntries(TEditor *editor)
{
    if (!m_project.IsOpen)
        return false;
    bool attached = false;
    for (auto &entry : m_project.FileList) {
        if (sameFile(entry->Path, editor->FullPath)) {
            entry->OpenEditor = editor->Id;
            attached = true;
        }
    }
    if (attached)
        editor->InProject = true;
    return attached;
}

// The editor starts as not in the project, even for a project file; attachToEntries sets InProject
// and the entry's id when the path is found there.
void EditorTabs::OpenFileByPath(const QString &path)
{
    if (!CheckOnOpen(path))
        return;
    // One tab per file, however the path is spelled: two tabs would save over each other.
    if (TEditor *found = FindEditor(path)) {
        SetActive(found);
        emit globalsRefreshRequested();
        return;
    }
    TEditor *editor = TEditor::Init(*this, false, FileNamePart(path), path, true);
    if (!editor)
        return;
    if (attachToEntries(editor))
        UpdateParserForFile(m_project, m_parser, path);
    emit globalsRefreshRequested();
}

// ShowFile deals with a file that has a tab or belongs to the project, and when it succeeds
// readOnly has no effect. Otherwise the file is opened and looked up again, since OpenFileByPath
// returns nothing; null means that it could not be opened.
TEditor *EditorTabs::OpenForNavigation(const QString &path, bool readOnly)
{
    if (ShowFile(path))
        return ActiveEditor();
    // A tab that was open keeps what the user chose.
    const bool wasOpen = FindEditor(path) != nullptr;
    OpenFileByPath(path);
    TEditor *editor = FindEditor(path);
    if (editor && readOnly && !wasOpen)
        editor->Edit->SetReadOnly(true);
    return editor;
}

void EditorTabs::AttachToProject(const QString &path)
{
    if (TEditor *editor = FindEditor(path))
        attachToEntries(editor);
}

// A path outside the project is shown only if it has a tab; a project file is opened when it has
// none. False means that nothing came to the front.
bool EditorTabs::ShowFile(const QString &path)
{
    const int a = m_project.IndexOfFile(path);
    if (a < 0) {
        TEditor *editor = FindEditor(path);
        if (!editor)
            return false;
        SetActive(editor);
        return true;
    }
    ProjectFileEntry &entry = *m_project.FileList[size_t(a)];
    TEditor *open = EditorById(entry.OpenEditor);
    // Opened before it was a project file, or by another spelling of its path.
    if (!open && (open = FindEditor(entry.Path)))
        attachToEntries(open);
    if (open) {
        SetActive(open);
        return true;
    }
    TEditor *editor = OpenProjectFile(path);
    if (!editor)
        return false;
    entry.OpenEditor = editor->Id;
    return true;
}

TEditor *EditorTabs::OpenProjectFile(const QString &path)
{
    return TEditor::Init(*this, true, FileNamePart(path), path, true);
}

bool EditorTabs::AnyModified(const TEditor *except) const
{
    for (int i = 0; i < Count(); ++i) {
        const TEditor *editor = EditorAt(i);
        if (editor && editor != except && editor->IsModified())
            return true;
    }
    return false;
}

// The editor still has its page here, so Count() > 1 means that others remain open. Panels and
// actions are reset before the delete: removing the front page makes another tab current, and
// EditorShown then fills them in for that one.
void EditorTabs::EditorClosed(TEditor *editor)
{
    m_project.ForgetEditor(editor->Id);
    for (StatusPanel panel : {StatusPanel::Caret, StatusPanel::FilePath, StatusPanel::InsertMode})
        emit statusPanelChanged(panel, QString());
    if (Count() > 1) {
        enable(m_actions.SaveFile, false);
        enable(m_actions.SaveAll, AnyModified(editor));
    } else {
        enable(m_actions.SaveFile, false);
        enable(m_actions.SaveAll, false);
        enable(m_actions.SaveFileAs, false);
        enable(m_actions.CloseFile, false);
        emit updateActionsRequested(nullptr);
    }
    delete editor;
}

// Runs from the last page down, since each close shortens the list and would shift the pages
// behind it. No question is asked about modified texts.
void EditorTabs::CloseAll()
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (TEditor *editor = EditorAt(i))
            EditorClosed(editor);
    }
}

void EditorTabs::CloseRequested(TEditor *editor)
{
    if (!editor->QuerySave())
        return;
    EditorClosed(editor);
}

void EditorTabs::Relay(TEditor *editor)
{
    connect(editor, &TEditor::statusPanelChanged, this, &EditorTabs::statusPanelChanged);
    connect(editor, &TEditor::fileNotFound, this, &EditorTabs::fileNotFound);
    connect(editor, &TEditor::captionChanged, this,
            [this, editor] { emit captionChanged(editor); });
    connect(editor, &TEditor::updateActionsRequested, this,
            [this, editor] { emit updateActionsRequested(editor); });
}

void EditorTabs::EnableSaveActions(TEditor *)
{
    enable(m_actions.SaveFile, true);
    enable(m_actions.SaveAll, true);
}

void EditorTabs::EditorSetUp(TEditor *editor)
{
    emit editorOpened(editor);
    emit updateActionsRequested(editor);
    emit currentFileChanged(editor->FullPath);
    emit globalsRefreshRequested();
    editor->ShowStatus();
    emit statusPanelChanged(StatusPanel::FilePath, u' ' + HtmlEscaped(editor->FullPath));
}

// Save All is left alone, as it depends on all the texts and not on which tab is in front.
void EditorTabs::EditorShown(TEditor *editor)
{
    if (!editor->Edit)
        return; // still being set up
    emit updateActionsRequested(editor);
    enable(m_actions.SaveFile, editor->PageMarked());
    emit currentFileChanged(editor->FullPath);
    editor->ShowStatus();
    emit statusPanelChanged(StatusPanel::FilePath, u' ' + HtmlEscaped(editor->FullPath));
}

// The number is one more than the count of tabs whose caption starts with "file": with main.c and
// file1 open the new caption is file2.
void EditorTabs::NewSourceExecute()
{
    int n = 1;
    for (int i = 0; i < Count(); ++i) {
        if (TEditor *editor = EditorAt(i); editor && editor->GetCaption().startsWith(u"file"))
            ++n;
    }
    const QString caption = QStringLiteral("file%1").arg(n);
    TEditor *editor = TEditor::Init(*this, false, caption, caption, false);
    if (!editor)
        return;
    editor->FullPath = editor->FileName;
    // Marks the empty text as modified, so that closing the tab asks about saving it.
    editor->TextChanged();
    EnableSaveActions(editor);
}

void EditorTabs::OpenFileExecute()
{
    FileDialogRequest request;
    request.title = tr("Open File");
    request.filter = QStringLiteral("C files (*.c *.h);;Assembler files (*.s);;"
                                    "Quilor makefiles (*.qlm);;All files (*)");
    request.defaultSuffix = QStringLiteral("c");
    request.multiple = true;
    if (m_project.IsOpen) {
        m_project.Folder = folderOf(m_project.FileName);
        request.folder = m_project.Folder;
    }
    for (const QString &path : asker().OpenFiles(request))
        OpenFileByPath(path);
}

// Works in two steps: an unmodified active text turns both actions off, then any modified text
// turns Save All on again. With a.c in front and unmodified and b.c modified, Save File ends off
// and Save All on. A modified active text leaves Save File as it was.
void EditorTabs::UpdateSaveActions()
{
    TEditor *active = ActiveEditor();
    if (active && !active->IsModified()) {
        enable(m_actions.SaveFile, false);
        enable(m_actions.SaveAll, false);
    }
    if (AnyModified())
        enable(m_actions.SaveAll, true);
    m_pageControl->update();
}

void EditorTabs::SaveFileExecute()
{
    TEditor *editor = ActiveEditor();
    if (!editor)
        return;
    if (editor->IsNew) {
        SaveFileAsExecute();
        return;
    }
    editor->Save();
    UpdateParserForFile(m_project, m_parser, editor->FileName);
    emit globalsRefreshRequested();
    UpdateSaveActions();
}

// A failed reload keeps the old text, so parser, globals and actions need no update then.
void EditorTabs::ReloadEditor(TEditor *editor)
{
    if (!editor->Reload())
        return;
    UpdateParserForFile(m_project, m_parser, editor->FileName);
    emit globalsRefreshRequested();
    UpdateSaveActions();
}

bool EditorTabs::SaveFileAs()
{
    TEditor *editor = ActiveEditor();
    if (!editor)
        return false;
    FileDialogRequest request;
    request.title = tr("Save File As");
    request.filter = QStringLiteral("C file (*.c);;C Header file (*.h);;Assembler file (*.s);;"
                                    "All Files (*)");
    request.defaultSuffix = QStringLiteral("c");
    if (m_project.IsOpen)
        request.folder = folderOf(m_project.FileName);
    request.fileName = editor->GetCaption();
    const QString chosen = asker().SaveFile(request);
    if (chosen.isEmpty())
        return false;

    // Noted now because WriteFile clears IsNew; the old names serve for the way back after a
    // failed write and for finding the project entry.
    const bool wasNew = editor->IsNew;
    const QString old = editor->FullPath;
    const QString oldFileName = editor->FileName;
    const QString oldCaption = editor->GetCaption();
    // The new names are set before writing, since WriteFile writes to FileName and records the
    // stamp of FullPath. SetCaption is called as well because SetFileName does nothing when the
    // name is unchanged.
    editor->SetFileName(chosen);
    editor->FullPath = chosen;
    editor->SetCaption(FileNamePart(editor->FileName));
    if (!editor->WriteFile()) {
        // Nothing was written: the editor keeps its old file.
        editor->FileName = oldFileName;
        editor->FullPath = old;
        editor->SetCaption(oldCaption);
        UpdateSaveActions();
        return false;
    }
    // The project's entry for the old path must not lead to an editor that now holds another file.
    // If the user renames the entry below, it gets the editor's id again.
    if (chosen != old)
        m_project.ForgetEditor(editor->Id);
    // The window shows the new name at once, not at the next change of tabs.
    emit statusPanelChanged(StatusPanel::FilePath, u' ' + HtmlEscaped(editor->FullPath));
    emit currentFileChanged(editor->FullPath);

    const int a = m_project.IndexOfFile(old);
    if (ProjectNode *node = a >= 0 ? m_project.FindFileNode(a) : nullptr) {
        const QString newCaption = editor->GetCaption();
        const MsgResult answer = asker().ShowBox(
            QStringLiteral("Do you also want to rename project file <b>\r\n") +
                FileNamePart(old).toHtmlEscaped() + QStringLiteral("\r\n</b> to <b>\r\n") +
                newCaption.toHtmlEscaped() + QStringLiteral("</b>?"),
            MsgKind::Confirmation, MsgButton::Yes | MsgButton::No);
        if (answer == MsgResult::Yes) {
            m_project.SetCaption(node, FileIconPrefix(chosen) + HtmlEscaped(newCaption));
            ProjectFileEntry &entry = *m_project.FileList[size_t(a)];
            entry.Path = chosen;
            entry.OpenEditor = editor->Id;
            m_project.MarkModified();
        }
    }
    UpdateParserForFile(m_project, m_parser, editor->FullPath);
    if (wasNew)
        offerToProject(editor->FullPath);
    emit globalsRefreshRequested();
    UpdateSaveActions();
    return true;
}

// With the project file in /p, a new /p/src/a.c can be offered and /q/a.c is not. AddToProject may
// be unset, and then no question comes.
void EditorTabs::offerToProject(const QString &path)
{
    // A new project has no folder yet; a file it already holds is not offered twice.
    if (!AddToProject || !m_project.IsOpen || m_project.IsNew ||
        !isInFolder(path, folderOf(m_project.FileName)) || m_project.IndexOfFile(path) >= 0)
        return;
    if (asker().ShowBox(QStringLiteral("Add ") + FileNamePart(path).toHtmlEscaped() +
                            QStringLiteral(" to the project?"),
                        MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) == MsgResult::Yes)
        AddToProject(path);
}

void EditorTabs::SaveAllExecute()
{
    enable(m_actions.SaveAll, false);
    enable(m_actions.SaveFile, false);
    for (int i = 0; i < Count(); ++i) {
        TEditor *editor = EditorAt(i);
        if (!editor)
            continue;
        if (editor->IsNew) {
            // SaveFileAs works on the active editor, so the new file is brought to the front for
            // it and the previous tab is restored afterwards, even after Cancel.
            TEditor *before = ActiveEditor();
            SetActive(editor);
            const bool saved = SaveFileAs();
            SetActive(before);
            // Cancel stops the whole command: the user may have meant to stop there.
            if (!saved)
                break;
        } else if (editor->IsModified()) {
            editor->Save();
            if (editor->IsModified())
                enable(m_actions.SaveAll, true);
        }
    }
    // Showing the pages again on the way enabled Save File for texts saved afterwards.
    TEditor *active = ActiveEditor();
    enable(m_actions.SaveFile, active && active->IsModified());
    enable(m_actions.SaveAll, AnyModified());
    m_pageControl->update();
}

void EditorTabs::CloseFileExecute()
{
    TEditor *editor = ActiveEditor();
    if (!editor || !editor->QuerySave())
        return;
    const int index = m_pageControl->currentIndex();
    // The neighbour is chosen before the tab goes: of three tabs, closing index 0 shows 1 and
    // closing index 2 shows 1. A single tab gives -1, which the tab control ignores. From here on
    // ActiveEditor may give the neighbour, so the pointer taken above is the one to close.
    m_pageControl->setCurrentIndex(index + 1 < Count() ? index + 1 : index - 1);
    EditorClosed(editor);
}

} // namespace Quilor
