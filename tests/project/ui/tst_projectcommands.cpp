/*
 * Runs the project commands against real tabs, a real tree and files on disk, in a temporary copy
 * of the blink example. Window joins the project, the tabs, the commands and the tree with a
 * parser that only records its calls. ScriptedAsker stands in for the dialogs: a test puts the
 * answers in before a command, in the order in which they will be asked for, and reads the
 * questions afterwards. The checks then compare project state, tabs, recent list, parser calls and
 * the bytes written. The commands change the current folder of the process, so init() sets it
 * again for each test.
 */
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "project/ui/projectcommands.h"
#include "project/ui/projecttreemodel.h"
#include "project/ui/projecttreeview.h"
#include "project/ui/treeeditcommands.h"
#include "shell/filenames.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

namespace {

// Records what the project asks of the parser.
class RecordingParser final : public ParserLink
{
public:
    // One text for each call, in calling order. Paths are cut down to the file name and flags
    // written as 0 or 1, so expected lists don't depend on the temporary folder.
    QStringList calls;
    void ClearStatements(bool keepCache) override
    {
        calls << QStringLiteral("clear %1").arg(keepCache);
    }
    void LoadCacheFile(const QString &) override { calls << QStringLiteral("cache"); }
    void QueueFile(const QString &path, bool isProject) override
    {
        calls << QStringLiteral("queue %1 %2").arg(QFileInfo(path).fileName()).arg(isProject);
    }
    void ParseQueue() override { calls << QStringLiteral("parse"); }
    // The three flags aren't recorded, so tests can check which file was refreshed but not how.
    void RefreshFile(const QString &path, bool, bool, bool) override
    {
        calls << QStringLiteral("refresh ") + QFileInfo(path).fileName();
    }
    // No file ever counts as scanned, so callers get the same answer however many files went
    // through the queue before.
    bool IsFileScanned(const QString &) const override { return false; }
};

// The order of the members matters. They are built from top to bottom and destroyed in reverse, so
// pages, project and parser exist before tabs, commands and tree refer to them, and are still
// there when those are destroyed.
struct Window
{
    QTabWidget pages;
    TProject project;
    RecordingParser parser;
    QAction saveFile, saveAll, saveFileAs, closeFile, saveProject, saveProjectAs, closeProject;
    QMenu recentFiles, recentProjects;
    EditorTabs tabs{&pages, project, parser};
    ProjectCommands commands{project, tabs, parser};
    ProjectTreeView tree{project};

    Window()
    {
        // Actions and menus are handed over before a test runs any command, because the tests read
        // enabled states and menu entries from these objects.
        tabs.SetActions({&saveFile, &saveAll, &saveFileAs, &closeFile});
        tabs.SetRecentFilesMenu(&recentFiles);
        commands.SetActions({&saveProject, &saveProjectAs, &closeProject});
        commands.SetRecentProjectsMenu(&recentProjects);
        // Carries a double click in the tree to the commands. doubleClickOnFileNodeOpensIt depends
        // on this link; other tests call the slot directly.
        QObject::connect(&tree, &ProjectTreeView::nodeDoubleClicked, &commands,
                         &ProjectCommands::ProjectTreeViewDblClick);
        pages.resize(500, 400);
        pages.show();
        // With a fixed size and the tree shown, its rows have rectangles that a test can click on.
        tree.resize(300, 500);
        tree.show();
    }
    TEditor *active() const { return tabs.ActiveEditor(); }
    // Add File's services and the offer of a new text to the project, as the main window
    // connects them.
    AddFileServices addFileServices()
    {
        // The callbacks cover the parser, the tab that may already show the file, and showing a
        // file. They capture this window, so the services must not outlive it.
        return {nullptr,
                [this](const QString &path) { UpdateParserForFile(project, parser, path); },
                [this](const QString &path) { tabs.AttachToProject(path); },
                [this](const QString &path) {
                    tabs.ShowFile(path);
                }};
    }
    // Called only by the test that saves a new text. The others run without this hook.
    void connectAddFile()
    {
        // A file offered this way goes directly below Files, even when it was saved in a subfolder
        // of the project.
        tabs.AddToProject = [this](const QString &path) {
            AddChosenFiles(project, project.FilesNode, {path}, addFileServices());
        };
    }
    // The tabs that hold the file, however their paths are spelled.
    int tabsOf(const QString &path) const
    {
        // canonicalFilePath resolves links, so a tab opened through a link counts as the same
        // file. For a file that doesn't exist it returns an empty string, so path must exist;
        // otherwise tabs with unsaved texts would match it.
        int n = 0;
        for (int i = 0; i < pages.count(); ++i)
            n += QFileInfo(tabs.EditorAt(i)->FullPath).canonicalFilePath() ==
                 QFileInfo(path).canonicalFilePath();
        return n;
    }
    // Follows the order of the tabs, so a comparison also checks in which order the files were
    // opened.
    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < pages.count(); ++i)
            texts << pages.tabText(i);
        return texts;
    }
};

} // namespace

// Qt Test calls init() before each test and before each data row. The fields below therefore
// describe the folder of the current run only.
class TstProjectCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void openShowsTreeReopensFilesAndListsIt();
    void reopenedFileThatIsMissingIsReported();
    void refusedProjectFiles_data();
    void refusedProjectFiles();
    void saveAsOfProjectFileAsksToRename_data();
    void saveAsOfProjectFileAsksToRename();
    void saveProjectAsWritesANewFileAndKeepsTheOld();
    void closeProjectClosesEveryTab();
    void newProjectThenSaveProposesNewProjectName();
    void failedFirstSaveStops();
    void failedSaveAsKeepsTheProjectWhereItWas();
    void saveModifiedItemsSavesWhatIsTicked();
    void doubleClickOnFileNodeOpensIt();
    void ensureProjectSaved_data();
    void ensureProjectSaved();
    void openByRelativePathAndRecentItem();
    void oneTabPerFileWhateverOpensIt_data();
    void oneTabPerFileWhateverOpensIt();
    void newFileSavedIntoTheProjectFolderIsOffered_data();
    void newFileSavedIntoTheProjectFolderIsOffered();
    void addingAnOpenFileAttachesItsTab();

private:
    QString m_folder;
    QString m_project;
    // Replacing the object deletes the folder of the run before, together with whatever that test
    // wrote there. The two paths above lie inside this folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstProjectCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->filePath(QStringLiteral("blink"));
    // Tests overwrite project and source files, so they work on a copy. The macro must expand to a
    // string literal, because the compiler joins it with the path after it.
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), m_folder);
    m_project = m_folder + QStringLiteral("/blink.qlr");
    // Opening or saving a project moves the current folder, so it is set again here. Relative
    // names such as blink/blink.qlr and np.qlr are resolved from this folder.
    QDir::setCurrent(m_dir->path());
}

void TstProjectCommands::openShowsTreeReopensFilesAndListsIt()
{
    // Declared before the window, here and in the other tests, so it is destroyed after it.
    ScriptedAsker asker;
    Window w;
    QSignalSpy pagesVisible(&w.commands, &ProjectCommands::projectPagesVisible);
    // The project is already in the list, in second place. Opening it must move it to the front
    // and not add it twice, so the list still has two entries.
    w.commands.RecentProjects = {QStringLiteral("/old/a.qlr"), m_project};
    w.commands.OpenProjectFile(m_project);

    QVERIFY(asker.questions.isEmpty());
    QVERIFY(w.project.IsOpen && !w.project.IsModified && !w.project.IsNew);
    QCOMPARE(w.project.Name, QStringLiteral("blink"));
    QCOMPARE(QDir::currentPath(), m_folder);
    // Looks at the last signal only; how many were sent on the way isn't checked.
    QCOMPARE(pagesVisible.last().at(0).toBool(), true);
    QVERIFY(w.saveProject.isEnabled() && w.saveProjectAs.isEnabled() && w.closeProject.isEnabled());
    QCOMPARE(w.commands.RecentProjects, (QStringList{m_project, QStringLiteral("/old/a.qlr")}));
    QCOMPARE(w.recentProjects.actions().size(), 2);
    QCOMPARE(w.recentProjects.actions()[0]->text(), m_project);

    // The files marked open come back in tabs, as project files.
    QCOMPARE(w.tabTexts(), (QStringList{QStringLiteral("main.c"), QStringLiteral("blink.h")}));
    // The entries are main.c, uart.c, uart.h and blink.h, so the second tab belongs to entry 3.
    // OpenEditor links an entry to its tab by the editor's Id, which doesn't depend on the tab's
    // position.
    QCOMPARE(w.project.FileList[0]->OpenEditor, w.tabs.EditorAt(0)->Id);
    QCOMPARE(w.project.FileList[3]->OpenEditor, w.tabs.EditorAt(1)->Id);
    QVERIFY(w.tabs.EditorAt(0)->InProject && w.tabs.EditorAt(1)->InProject);
    // uart.c isn't marked open in the project file, so its entry has no editor until the test
    // opens it further down.
    QVERIFY(!w.project.FileList[1]->OpenEditor);
    QCOMPARE(w.tabs.EditorAt(1)->FullPath, m_folder + QStringLiteral("/blink.h"));

    // Sources are queued for the parser, then parsed once.
    QCOMPARE(w.parser.calls,
             (QStringList{"clear 0", "clear 0", "clear 1", "cache", "queue main.c 1",
                          "queue uart.c 1", "queue uart.h 1", "queue blink.h 1", "parse"}));

    // The tree: root and Files expanded, the rest as the file left it.
    ProjectTreeModel *model = w.tree.projectModel();
    QCOMPARE(model->rowCount(), 1);
    const QModelIndex root = model->index(0, 0);
    QCOMPARE(root.data().toString(), QStringLiteral("blink"));
    const QModelIndex files = model->indexOf(w.project.FilesNode);
    QVERIFY(w.tree.isExpanded(root) && w.tree.isExpanded(files));
    QVERIFY(!w.tree.isExpanded(model->indexOf(w.project.SettingsNode)));
    // Four files but only three rows, two of them folders: the other files are counted in drivers
    // and Include.
    QCOMPARE(model->rowCount(files), 3);
    QCOMPARE(model->index(1, 0, files).data().toString(), QStringLiteral("drivers"));
    QCOMPARE(model->index(2, 0, files).data().toString(), QStringLiteral("Include"));
    QCOMPARE(model->indexOf(w.project.CpuTypeNode).data().toString(), QStringLiteral("atmega328p"));

    // A project file opened later joins its entry and goes to the parser.
    w.tabs.OpenFileByPath(m_folder + QStringLiteral("/drivers/uart.c"));
    QCOMPARE(w.project.FileList[1]->OpenEditor, w.active()->Id);
    QVERIFY(w.active()->InProject);
    // The calls before these belong to opening the project and were compared above, so only the
    // last two are taken.
    QCOMPARE(w.parser.calls.mid(w.parser.calls.size() - 2),
             (QStringList{"queue uart.c 1", "parse"}));
}

void TstProjectCommands::reopenedFileThatIsMissingIsReported()
{
    ScriptedAsker asker;
    Window w;
    const QString header = m_folder + QStringLiteral("/blink.h");
    // blink.h is marked open in the project file, so its absence is noticed when the tabs are
    // restored.
    QFile::remove(header);
    asker.answers = {MsgResult::Ok};
    w.commands.OpenProjectFile(m_project);
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions[0].text,
             QStringLiteral("File: <b>") + header + QStringLiteral("</b> not found!"));
    // One missing file must not stop the project from opening or keep the other file out of its
    // tab.
    QVERIFY(w.project.IsOpen);
    QCOMPARE(w.tabTexts(), QStringList{QStringLiteral("main.c")});
    // The entry keeps its place at index 3, but no editor is linked to it.
    QVERIFY(!w.project.FileList[3]->OpenEditor);
}

// The two refusals treat the open project differently: a wrong extension leaves it and its tabs
// alone, a missing file comes with the open project closed. blinkStaysOpen tells which one is
// expected.
void TstProjectCommands::refusedProjectFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("blinkStaysOpen");
    QTest::newRow("wrong extension") << "blink/main.c"
                                     << "File: <b>main.c</b> does not have a valid extension.\r\n"
                                        "Please, select a file with the <b>.qlr</b> extension"
                                     << true;
    QTest::newRow("missing file closes the open project")
        << "gone.qlr"
        << "File: <b>gone.qlr</b> not found!" << false;
}

void TstProjectCommands::refusedProjectFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, blinkStaysOpen);
    ScriptedAsker asker;
    Window w;
    // blink is opened first, so that the refused file finds a project that could be lost. Opening
    // it asks nothing, so the single answer set next goes to the error message.
    w.commands.OpenProjectFile(m_project);
    asker.answers = {MsgResult::Ok};
    w.commands.OpenProjectFile(name);
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions[0].text, message);
    QCOMPARE(asker.questions[0].msgKind, MsgKind::Error);
    QCOMPARE(w.project.IsOpen, blinkStaysOpen);
    QCOMPARE(w.pages.count(), blinkStaysOpen ? 2 : 0);
    QCOMPARE(w.closeProject.isEnabled(), blinkStaysOpen);
    // A refused file must not enter the recent list, and the entry for blink stays even where the
    // project was closed.
    QCOMPARE(w.commands.RecentProjects, QStringList{m_project});

    // An extension in capitals is still a project file.
    QFile::copy(m_project, m_folder + QStringLiteral("/UPPER.QLR"));
    w.commands.OpenProjectFile(m_folder + QStringLiteral("/UPPER.QLR"));
    QVERIFY(w.project.IsOpen);
    // The copy has another path than blink, so it gets an entry of its own beside it.
    QCOMPARE(w.commands.RecentProjects.size(), 2);
}

// The answer decides about the project's entry only. In both rows the new file is written and the
// tab goes over to it.
void TstProjectCommands::saveAsOfProjectFileAsksToRename_data()
{
    QTest::addColumn<MsgResult>("answer");
    QTest::newRow("yes renames the project file") << MsgResult::Yes;
    QTest::newRow("no keeps the entry on the old file") << MsgResult::No;
}

void TstProjectCommands::saveAsOfProjectFileAsksToRename()
{
    QFETCH(MsgResult, answer);
    ScriptedAsker asker;
    Window w;
    w.commands.OpenProjectFile(m_project);
    TEditor *editor = w.tabs.EditorAt(0);
    w.tabs.SetActive(editor);
    const QString oldPath = m_folder + QStringLiteral("/main.c");
    const QString newPath = m_folder + QStringLiteral("/app.c");
    // The answers are used in order: the first is the path for the save dialog, the second goes to
    // the rename question.
    asker.answers = {newPath, answer};
    w.tabs.SaveFileAsExecute();

    QCOMPARE(asker.questions.size(), 2);
    // For a file dialog the asker notes the title and the proposed name, joined by a bar.
    QCOMPARE(asker.questions[0].text, QStringLiteral("Save File As|main.c"));
    QCOMPARE(asker.questions[1].text, QStringLiteral("Do you also want to rename project file "
                                                     "<b>\r\nmain.c\r\n</b> to <b>\r\napp.c</b>?"));
    QCOMPARE(asker.questions[1].msgKind, MsgKind::Confirmation);
    // Save As makes a second file and leaves main.c on disk, even where the entry is renamed.
    QCOMPARE(Test::readBytes(newPath), Test::readBytes(oldPath));
    QCOMPARE(w.pages.tabText(0), QStringLiteral("app.c"));

    const ProjectFileEntry &entry = *w.project.FileList[0];
    const ProjectNode *node = w.project.FindFileNode(0);
    const bool renamed = answer == MsgResult::Yes;
    // With Yes the entry follows the tab to app.c. With No it stays on main.c and loses its
    // editor, because the tab now shows a file that isn't in the project.
    QCOMPARE(entry.Path, renamed ? newPath : oldPath);
    QCOMPARE(entry.OpenEditor, renamed ? editor->Id : kNoEditor);
    QCOMPARE(node->CaptionHtml, renamed ? QStringLiteral("<IMG src=\"idx:4\"> app.c")
                                        : QStringLiteral("<IMG src=\"idx:4\"> main.c"));
    // Only the rename changes the project; saving the text under another name doesn't.
    QCOMPARE(w.project.IsModified, renamed);
    QCOMPARE(w.tree.projectModel()->indexOf(node).data().toString(),
             renamed ? QStringLiteral("app.c") : QStringLiteral("main.c"));
}

void TstProjectCommands::saveProjectAsWritesANewFileAndKeepsTheOld()
{
    ScriptedAsker asker;
    Window w;
    w.commands.OpenProjectFile(m_project);
    // Read before the command, so the comparison below shows that the old project file wasn't
    // touched.
    const QByteArray old = Test::readBytes(m_project);
    const QString copy = m_dir->filePath(QStringLiteral("elsewhere/copy.qlr"));
    // The target folder has to exist, since the save fails without it, as
    // failedSaveAsKeepsTheProjectWhereItWas shows.
    QDir().mkpath(QFileInfo(copy).absolutePath());
    asker.answers = {copy};
    w.commands.SaveProjectAsExecute();
    QCOMPARE(Test::readBytes(m_project), old);
    QCOMPARE(w.project.Name, QStringLiteral("copy"));
    // The makefile name follows the project's new base name: copy.qlr gives copy.qlm.
    QCOMPARE(w.project.MakefileName, QStringLiteral("copy.qlm"));
    QCOMPARE(QDir::currentPath(), QFileInfo(copy).absolutePath());
    // The copy goes to the front of the list and the old project stays in it, so the user can go
    // back to it.
    QCOMPARE(w.commands.RecentProjects, (QStringList{copy, m_project}));
    const QByteArray written = Test::readBytes(copy);
    QVERIFY(written.startsWith("<?xml version=\"1.0\"?>\r\n<Project>copy\r\n"));
    // The sources stay where they are, named from the new project's folder.
    QVERIFY(written.contains("<File path=\"../blink/main.c\" open=\"1\"/>"));
    QVERIFY(!w.project.IsModified);

    // The next Save Project As proposes the name chosen last time.
    asker.answers = {QString()};
    // The empty path stands for a cancelled dialog, so this call only shows which name is
    // proposed.
    w.commands.SaveProjectAsExecute();
    QCOMPARE(asker.questions.last().text, QStringLiteral("Save Project As|") + copy);
}

void TstProjectCommands::closeProjectClosesEveryTab()
{
    ScriptedAsker asker;
    Window w;
    w.commands.OpenProjectFile(m_project);
    const QString outside = m_dir->filePath(QStringLiteral("outside.c"));
    Test::writeBytes(outside, "x");
    // This file is outside the project. With it and the new source there are four tabs, and
    // closing the project has to close all of them, not just its own files.
    w.tabs.OpenFileByPath(outside);
    w.tabs.NewSourceExecute();
    // Only main.c is edited. The new source counts as unsaved without any typing, so the question
    // below lists two items; the unmodified project isn't listed.
    w.tabs.EditorAt(0)->Edit->SetText(QStringLiteral("changed"));
    QCOMPARE(w.pages.count(), 4);

    // Cancel keeps everything.
    asker.answers = {false};
    w.commands.CloseProjectExecute();
    // One line for each item: picture, name and then the full path in another colour. The new
    // source has no path yet, so its name is repeated.
    QCOMPARE(asker.questions.last().text,
             QStringLiteral("<IMG src=\"idx:4\"> main.c<ind=\"100\"><font color=\"clgreen\">") +
                 m_folder +
                 QStringLiteral("/main.c</font>\n<IMG src=\"idx:8\"> file1<ind=\"100\">"
                                "<font color=\"clgreen\">file1</font>"));
    QCOMPARE(w.pages.count(), 4);
    QVERIFY(w.project.IsOpen);

    // Nothing ticked: nothing saved, every tab closed, the project gone.
    QSignalSpy pagesVisible(&w.commands, &ProjectCommands::projectPagesVisible);
    // One tick for each line of the question, in the same order. With both off, the dialog is
    // confirmed but nothing is written.
    asker.answers = {QVariantList{false, false}};
    w.commands.CloseProjectExecute();
    QCOMPARE(w.pages.count(), 0);
    QVERIFY(!w.project.IsOpen && !w.project.IsModified);
    QVERIFY(w.project.FileList.empty());
    QCOMPARE(w.tree.projectModel()->rowCount(), 0);
    QCOMPARE(pagesVisible.last().at(0).toBool(), false);
    QVERIFY(!w.saveProject.isEnabled() && !w.closeProject.isEnabled());
    QVERIFY(!w.closeFile.isEnabled());
    // The disk still holds the old text, so the edit in main.c was dropped and not saved on the
    // way out.
    QVERIFY(Test::readBytes(m_folder + QStringLiteral("/main.c")).startsWith("#include"));
}

void TstProjectCommands::newProjectThenSaveProposesNewProjectName()
{
    ScriptedAsker asker;
    Window w;
    w.commands.NewProjectExecute();
    QVERIFY(asker.questions.isEmpty());
    // A new project is modified from the start, and IsNew makes the first save ask for a file
    // name.
    QVERIFY(w.project.IsOpen && w.project.IsNew && w.project.IsModified);
    QVERIFY(w.saveProject.isEnabled());
    // The whole new tree is expanded.
    ProjectTreeModel *model = w.tree.projectModel();
    for (ProjectNode *node : {w.project.RootNode, w.project.FilesNode, w.project.SettingsNode,
                              w.project.CpuNode, w.project.OutputFilesNode})
        QVERIFY(w.tree.isExpanded(model->indexOf(node)));
    QCOMPARE(model->indexOf(w.project.ListNode).data(ProjectTreeModel::ImageTagRole).toInt(), 2);

    // Chosen without an extension: the save has to add .qlr, as the path compared below shows.
    const QString chosen = m_dir->filePath(QStringLiteral("saved/blinky"));
    QDir().mkpath(QFileInfo(chosen).absolutePath());
    asker.answers = {chosen};
    w.commands.SaveProjectExecute();
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions[0].text, QStringLiteral("Save Project As|_NewProject.qlr"));
    const QString file = chosen + QStringLiteral(".qlr");
    // The chosen name has to reach all the places that carry it: file name, project name, makefile
    // name, root caption, current folder and recent list.
    QCOMPARE(w.project.FileName, file);
    QCOMPARE(w.project.Name, QStringLiteral("blinky"));
    QCOMPARE(w.project.MakefileName, QStringLiteral("blinky.qlm"));
    QCOMPARE(w.project.RootNode->CaptionHtml, QStringLiteral("<IMG src=\"idx:0\"><b> blinky</b>"));
    QVERIFY(!w.project.IsNew && !w.project.IsModified);
    // The file must hold exactly the text the project gives for itself after the save, with the
    // new name already in it.
    QCOMPARE(Test::readBytes(file), w.project.ProjectFileText());
    QVERIFY(Test::readBytes(file).startsWith("<?xml version=\"1.0\"?>\r\n<Project>blinky\r\n"));
    QCOMPARE(QDir::currentPath(), QFileInfo(file).absolutePath());
    QCOMPARE(w.commands.RecentProjects, QStringList{file});

    // A second Save Project writes without asking.
    w.project.MarkModified();
    // IsNew is clear by now, so the save writes to FileName and the number of questions stays at
    // one.
    w.commands.SaveProjectExecute();
    QCOMPARE(asker.questions.size(), 1);
    QVERIFY(!w.project.IsModified);
}

void TstProjectCommands::failedFirstSaveStops()
{
    ScriptedAsker asker;
    Window w;
    w.commands.NewProjectExecute();
    // Creating the project may already have called the parser. Emptying the list makes sure that a
    // call found later comes from the save.
    w.parser.calls.clear();
    // Name, caption and current folder are noted before the save, because a failed one has to
    // leave all three as they were.
    const QString caption = w.project.RootNode->CaptionHtml;
    const QString name = w.project.Name;
    const QString current = QDir::currentPath();
    // The folder is never created, so writing the file must fail.
    const QString chosen = m_dir->filePath(QStringLiteral("no-such-folder/blinky.qlr"));
    // The second answer closes the error message that follows the failed write.
    asker.answers = {chosen, MsgResult::Ok};
    w.commands.SaveProjectExecute();

    QCOMPARE(asker.questions.size(), 2);
    QCOMPARE(asker.questions[1].msgKind, MsgKind::Error);
    QVERIFY(asker.questions[1].text.contains(QStringLiteral("could not be saved")));
    QVERIFY(!QFileInfo::exists(chosen));
    // Nothing refers to the file that was never written, and the parser was not started.
    QVERIFY(w.commands.RecentProjects.isEmpty());
    QVERIFY(w.recentProjects.actions().isEmpty());
    QVERIFY(w.parser.calls.isEmpty());
    QCOMPARE(QDir::currentPath(), current);
    // Still the unsaved new project: the next save asks for a file again.
    QVERIFY(w.project.IsNew && w.project.IsModified);
    QCOMPARE(w.project.Name, name);
    QCOMPARE(w.project.RootNode->CaptionHtml, caption);
}

void TstProjectCommands::failedSaveAsKeepsTheProjectWhereItWas()
{
    ScriptedAsker asker;
    Window w;
    w.commands.OpenProjectFile(m_project);
    // Noted after opening, so it holds blink; the failed copy must not be added to it.
    const QStringList recent = w.commands.RecentProjects;
    const QString caption = w.project.RootNode->CaptionHtml;
    const QString chosen = m_dir->filePath(QStringLiteral("no-such-folder/copy.qlr"));
    // The folder for the copy doesn't exist, so the command gets a path, fails to write and
    // reports it. The Ok is for that report.
    asker.answers = {chosen, MsgResult::Ok};
    w.commands.SaveProjectAsExecute();

    QCOMPARE(asker.questions.size(), 2);
    QCOMPARE(asker.questions[1].msgKind, MsgKind::Error);
    QVERIFY(!QFileInfo::exists(chosen));
    QCOMPARE(w.commands.RecentProjects, recent);
    // The new name would go to many places. File name, folder, name, makefile name, caption and
    // current folder are each checked, because a failure could leave just one of them on the copy.
    QCOMPARE(w.project.FileName, m_project);
    QCOMPARE(w.project.Folder, m_folder);
    QCOMPARE(w.project.Name, QStringLiteral("blink"));
    QCOMPARE(w.project.MakefileName, QStringLiteral("blink.qlm"));
    QCOMPARE(w.project.RootNode->CaptionHtml, caption);
    QCOMPARE(QDir::currentPath(), m_folder);
}

void TstProjectCommands::saveModifiedItemsSavesWhatIsTicked()
{
    ScriptedAsker asker;
    Window w;
    w.commands.OpenProjectFile(m_project);
    const QByteArray projectBefore = Test::readBytes(m_project);
    // Changes the clock directly and not through the editing functions, so the test marks the
    // project modified itself on the line after.
    w.project.SetAnchorValue(w.project.ClockNode, QStringLiteral("clock"),
                             QStringLiteral("1000000"));
    w.project.MarkModified();
    w.tabs.EditorAt(0)->Edit->SetText(QStringLiteral("main changed"));
    w.tabs.EditorAt(1)->Edit->SetText(QStringLiteral("header changed"));

    // The ticks match the lines of the question: the project, main.c and blink.h. main.c is left
    // out, so its edit must not reach the disk.
    asker.answers = {QVariantList{true, false, true}};
    // true means that the window may close, even though one change was left unsaved by choice.
    QVERIFY(w.commands.FormCloseQuery());
    const QStringList items = asker.questions[0].text.split(u'\n');
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0],
             QStringLiteral("<IMG src=\"idx:0\"> blink<ind=\"100\"><font color=\"clgreen\">"
                            "blink.qlr</font>"));
    QVERIFY(Test::readBytes(m_project) != projectBefore);
    // The value set above has to be found in the file; a file that merely differs from the old one
    // wouldn't prove that.
    QVERIFY(Test::readBytes(m_project).contains("<clock>1000000</clock>"));
    QVERIFY(Test::readBytes(m_folder + QStringLiteral("/main.c")).startsWith("#include"));
    QCOMPARE(Test::readBytes(m_folder + QStringLiteral("/blink.h")), QByteArray("header changed"));
    QVERIFY(!w.project.IsModified);

    // Nothing left to save: nothing is asked.
    w.tabs.EditorAt(0)->SetModified(false);
    // main.c wasn't ticked, so its editor had to be reset by hand on the line above. With nothing
    // modified the count of questions stays at one.
    QVERIFY(w.commands.FormCloseQuery());
    QCOMPARE(asker.questions.size(), 1);
}

void TstProjectCommands::doubleClickOnFileNodeOpensIt()
{
    ScriptedAsker asker;
    Window w;
    w.commands.OpenProjectFile(m_project);
    QCOMPARE(w.pages.count(), 2);
    ProjectTreeModel *model = w.tree.projectModel();
    // A failing check in here leaves only the lambda. Qt Test still records the failure, but the
    // test itself goes on.
    auto doubleClick = [&](const ProjectNode *node) {
        const QRect rect = w.tree.visualRect(model->indexOf(node));
        QVERIFY(rect.isValid());
        // The view accepts a double click only on the item that was pressed before, so a single
        // click on the same spot goes first.
        QTest::mouseClick(w.tree.viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(w.tree.viewport(), Qt::LeftButton, {}, rect.center());
    };
    const ProjectNode *uart = w.project.FindFileNode(1);
    // A row in a collapsed folder has no valid rectangle to click on, so the parent is expanded
    // first.
    w.tree.expand(model->indexOf(uart->parent()));
    doubleClick(uart);
    QCOMPARE(w.pages.count(), 3);
    QCOMPARE(w.active()->GetCaption(), QStringLiteral("uart.c"));
    QVERIFY(w.active()->InProject);
    QCOMPARE(w.project.FileList[1]->OpenEditor, w.active()->Id);

    // An open file comes to the front; other nodes open nothing.
    w.tabs.SetActive(w.tabs.EditorAt(0));
    doubleClick(uart);
    // The file already has a tab, so the count stays at three and that tab becomes the active one
    // again.
    QCOMPARE(w.pages.count(), 3);
    QCOMPARE(w.active()->GetCaption(), QStringLiteral("uart.c"));
    // Files and Settings are nodes without a file, so a double click on them opens no tab and asks
    // nothing.
    doubleClick(w.project.FilesNode);
    doubleClick(w.project.SettingsNode);
    QCOMPARE(w.pages.count(), 3);
    QVERIFY(asker.questions.isEmpty());
}

// stop is the expected return value: true tells the caller not to go on, because the project still
// has no file. questions counts the dialogs shown on the way.
void TstProjectCommands::ensureProjectSaved_data()
{
    QTest::addColumn<bool>("newProject");
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("questions");
    QTest::newRow("project with a file") << false << QVariantList{} << false << 0;
    // Three dialogs in a row: the offer to save, the file dialog and the notice that the project
    // was saved. The relative name lands in the folder that init() made current.
    QTest::newRow("new project saved")
        << true
        << QVariantList{QVariant::fromValue(MsgResult::Yes), QStringLiteral("np.qlr"),
                        QVariant::fromValue(MsgResult::Ok)}
        << false << 3;
    QTest::newRow("new project not saved")
        << true << QVariantList{QVariant::fromValue(MsgResult::No)} << true << 1;
    // An empty path means that the file dialog was cancelled. It ends like a No, with one more
    // question asked.
    QTest::newRow("save dialog cancelled")
        << true << QVariantList{QVariant::fromValue(MsgResult::Yes), QString()} << true << 2;
}

void TstProjectCommands::ensureProjectSaved()
{
    QFETCH(bool, newProject);
    QFETCH(QVariantList, answers);
    QFETCH(bool, stop);
    QFETCH(int, questions);
    ScriptedAsker asker;
    Window w;
    if (newProject)
        w.commands.NewProjectExecute();
    else
        w.commands.OpenProjectFile(m_project);
    // Added after the project was made or opened, so the answers are there only for the command
    // under test.
    for (const QVariant &answer : answers)
        asker.answers << answer;
    const QString message =
        QStringLiteral("The project has been saved\r\nYou can now add a file to the project");
    QCOMPARE(w.commands.EnsureProjectSaved(message), stop);
    QCOMPARE(asker.questions.size(), questions);
    if (questions > 0)
        QCOMPARE(asker.questions[0].text,
                 QStringLiteral("First, you have to save this New Project.\r\n"
                                "Do you want to save the New Project?"));
    // The message passed in appears only after a save that worked; the other rows end before it.
    if (questions == 3) {
        QCOMPARE(asker.questions[2].text, message);
        QCOMPARE(asker.questions[2].msgKind, MsgKind::Information);
        QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("np.qlr"))));
    }
}

void TstProjectCommands::openByRelativePathAndRecentItem()
{
    ScriptedAsker asker;
    Window w;
    // The path is relative to the folder set by init(). The project keeps the absolute one, and so
    // does the recent list.
    QVERIFY(w.commands.LoadProjectFile(QStringLiteral("blink/blink.qlr")));
    QVERIFY(w.project.IsOpen);
    QCOMPARE(w.project.FileName, m_project);
    QCOMPARE(w.pages.count(), 2);
    QCOMPARE(w.commands.RecentProjects, QStringList{m_project});

    // The recent-projects item opens it again, after the save question (nothing to save here).
    w.tabs.CloseAll();
    w.recentProjects.actions().first()->trigger();
    // CloseAll had removed both tabs, so two tabs now mean that the item really loaded the project
    // again from its file.
    QCOMPARE(w.pages.count(), 2);
    QVERIFY(asker.questions.isEmpty());
}

// Each row pairs one way that uses a path through a link with one that uses the project's own
// spelling, in either order. The texts are the names that the open lambda in the test compares.
void TstProjectCommands::oneTabPerFileWhateverOpensIt_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("Open File by a linked path, then the tree") << "Open File"
                                                               << "tree";
    QTest::newRow("recent entry by a linked path, then the grid") << "recent entry"
                                                                  << "grid";
    QTest::newRow("drop of a linked path, then Globals") << "drop"
                                                         << "Globals";
    QTest::newRow("the tree, then Open File by a linked path") << "tree"
                                                               << "Open File";
    QTest::newRow("the grid, then a recent entry by a linked path") << "grid"
                                                                    << "recent entry";
    QTest::newRow("the tree, then a drop of a linked path") << "tree"
                                                            << "drop";
}

void TstProjectCommands::oneTabPerFileWhateverOpensIt()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    ScriptedAsker asker;
    Window w;
    w.commands.OpenProjectFile(m_project);
    QCOMPARE(w.pages.count(), 2);
    // The project folder reached through a link: another spelling of the same files.
    const QString link = m_dir->filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(m_folder, link));
    // The same file as entry 1 but another string, so comparing paths as text would open a second
    // tab.
    const QString linked = link + QStringLiteral("/drivers/uart.c");
    ProjectFileEntry &uart = *w.project.FileList[1];
    QCOMPARE(FileNamePart(uart.Path), QStringLiteral("uart.c"));

    // Turns the name of a way into the call behind it. A name it doesn't know opens nothing, and
    // the first count of three tabs then fails.
    const auto open = [&](const QString &how) {
        if (how == u"tree") {
            w.commands.ProjectTreeViewDblClick(w.project.FindFileNode(1));
        } else if (how == u"grid") {
            // A tool's message names the file relative to the project folder.
            w.tabs.ShowFile(
                QDir::cleanPath(m_folder + QStringLiteral("/drivers/../drivers/uart.c")));
        } else if (how == u"Globals") {
            w.tabs.ShowFile(uart.Path);
        } else if (how == u"Open File") {
            asker.answers = {QStringList{linked}};
            w.tabs.OpenFileExecute();
        } else if (how == u"recent entry") {
            w.tabs.RecentFiles = {linked};
            // The menu is rebuilt from the list, so without this call there would be no item for
            // the linked path to trigger.
            w.tabs.RebuildRecentFiles();
            w.recentFiles.actions().constFirst()->trigger();
        } else if (how == u"drop") {
            // Sends the editor's own signal for dropped files, which saves acting out a drag.
            emit w.tabs.EditorAt(0)->Edit->filesDropped({linked});
        }
    };
    open(first);
    QCOMPARE(w.pages.count(), 3);
    // Goes back to the first tab, so that the second way has to bring uart.c to the front itself.
    w.tabs.SetActive(w.tabs.EditorAt(0));
    open(second);
    QCOMPARE(w.pages.count(), 3);
    // Counts by the resolved path, so a second tab under the linked spelling would be found as
    // well.
    QCOMPARE(w.tabsOf(uart.Path), 1);
    QCOMPARE(FileNamePart(w.active()->FullPath), QStringLiteral("uart.c"));
    // The entry must point to this one tab whichever spelling came first; a tab opened through the
    // link still belongs to the project.
    QCOMPARE(uart.OpenEditor, w.active()->Id);
    QVERIFY(w.active()->InProject);
}

// The number of answers also says how many questions should follow the save dialog: one inside the
// project folder or below it, none outside.
void TstProjectCommands::newFileSavedIntoTheProjectFolderIsOffered_data()
{
    QTest::addColumn<QString>("where"); // relative to the folder that holds the project folder
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<bool>("added");
    const auto yes = QVariant::fromValue(MsgResult::Yes);
    const auto no = QVariant::fromValue(MsgResult::No);
    QTest::newRow("into the project folder, Yes adds it")
        << "blink/extra.c" << QVariantList{yes} << true;
    QTest::newRow("below it, Yes adds it") << "blink/drivers/extra.c" << QVariantList{yes} << true;
    QTest::newRow("No leaves it out") << "blink/extra.c" << QVariantList{no} << false;
    QTest::newRow("outside the project folder: not asked") << "extra.c" << QVariantList{} << false;
}

void TstProjectCommands::newFileSavedIntoTheProjectFolderIsOffered()
{
    QFETCH(QString, where);
    QFETCH(QVariantList, answers);
    QFETCH(bool, added);
    ScriptedAsker asker;
    Window w;
    // The hook has to be in place before the save, since the answer Yes adds the file through it.
    w.connectAddFile();
    w.commands.OpenProjectFile(m_project);
    w.tabs.NewSourceExecute();
    // Typed as key presses, so the text gets into the editor as it would from a user.
    QTest::keyClicks(w.active()->Edit->TextArea(), QStringLiteral("int main(void) { }"));
    const QString path = m_dir->filePath(where);
    // The path answers the save dialog, which comes first. The Yes or No added after it answers
    // the offer.
    asker.answers = {path};
    for (const QVariant &answer : answers)
        asker.answers << answer;
    w.tabs.SaveFileExecute();

    QCOMPARE(asker.questions.size(), 1 + answers.size());
    if (!answers.isEmpty()) {
        QCOMPARE(asker.questions[1].text, QStringLiteral("Add extra.c to the project?"));
        QCOMPARE(asker.questions[1].msgKind, MsgKind::Confirmation);
        QCOMPARE(asker.questions[1].buttons, MsgButton::Yes | MsgButton::No);
    }
    // A negative index means that the file isn't in the project. It is checked before the index is
    // used below.
    const int entry = w.project.IndexOfFile(path);
    QCOMPARE(entry >= 0, added);
    QCOMPARE(w.active()->InProject, added);
    if (added) {
        QCOMPARE(w.project.FileList[size_t(entry)]->OpenEditor, w.active()->Id);
        QVERIFY(w.project.FindFileNode(entry));
        QVERIFY(w.project.IsModified);
        // Yes must also hand the file to the parser as a project file, which happens through the
        // first callback of addFileServices().
        QVERIFY(w.parser.calls.contains(QStringLiteral("queue extra.c 1")));
    }
}

void TstProjectCommands::addingAnOpenFileAttachesItsTab()
{
    ScriptedAsker asker;
    Window w;
    w.commands.OpenProjectFile(m_project);
    const QString path = m_folder + QStringLiteral("/extra.c");
    Test::writeBytes(path, "int x;\n");
    // Opened before it is in the project, so its tab starts without a link to an entry.
    w.tabs.OpenFileByPath(path);
    TEditor *editor = w.active();
    QVERIFY(!editor->InProject);

    asker.answers = {QStringList{path}};
    // The file dialog is answered with one path, and the command returns the paths it added.
    QCOMPARE(AddFileCommand(w.project, w.project.FilesNode, w.addFileServices()),
             QStringList{path});
    // A project editor at once: completion and all, no reopening of its tab.
    QVERIFY(editor->InProject);
    const int entry = w.project.IndexOfFile(path);
    QCOMPARE(w.project.FileList[size_t(entry)]->OpenEditor, editor->Id);
    w.tabs.SetActive(w.tabs.EditorAt(0));
    // Another tab was brought to the front first, so the click on the new node has to find the
    // existing tab and not open the file again.
    w.commands.ProjectTreeViewDblClick(w.project.FindFileNode(entry));
    QCOMPARE(w.active(), editor);
    QCOMPARE(w.tabsOf(path), 1);
}

// Creates a full application object, which the widgets need. The moc file is included because the
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TstProjectCommands)
#include "tst_projectcommands.moc"
