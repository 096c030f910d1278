/*
 * Checks the commands that add files to a project and remove files and segments from it, with the
 * user's part played by a script. A Test::ScriptedAsker gives out its queued answers in order and
 * records the questions; it is not passed to the commands, so it just has to exist with its
 * answers filled before a command asks. The tests compare the command's result and the project's
 * contents first, then the recorded questions. AddFileServices carries two callbacks: one gets the
 * message about saving and can stop the command, the other gets the path of an added file.
 */
#include "project/project.h"
#include "project/treeediting.h"
#include "project/ui/treeeditcommands.h"
#include "support/ui/scriptedasker.h"

#include "support/testsupport.h"

#include <QTest>

using namespace Quilor;

namespace {

} // namespace

class tst_TreeEditCommands : public QObject
{
    Q_OBJECT

private slots:
    void addFileStopsAtNameClash();
    void addFileToNewProject_data();
    void addFileToNewProject();
    void removeAsksFirst();
};

// A name clash ends the run but keeps what came before it. Of the three chosen files uart.c is
// added, main.c is refused and spi.c, though free of any clash, is not tried.
void tst_TreeEditCommands::addFileStopsAtNameClash()
{
    TProject project;
    Test::MakeSavedProject(project);
    // This takes the name "main". The clash with main.c shows that the extension does not count,
    // nor does the different parent node in the tree.
    AddFiles(project, project.FilesNode, {"/work/p/main.s"});
    Test::ScriptedAsker asker;
    // The first answer goes to the file dialog, the second closes the error box.
    asker.answers = {QStringList{"/work/p/uart.c", "/work/p/main.c", "/work/p/spi.c"},
                     MsgResult::Ok};
    QStringList parsed;
    // The first callback is null, so this path must not depend on it. The second collects the
    // paths, which lets the test see that the refused files are not passed on.
    const AddFileServices services{nullptr, [&](const QString &path) {
                                       parsed << path;
                                   }};

    ProjectNode *include = project.FilesNode->child(0);
    QCOMPARE(AddFileCommand(project, include, services), QStringList{"/work/p/uart.c"});
    QCOMPARE(parsed, QStringList{"/work/p/uart.c"});
    QCOMPARE(project.Folder, "/work/p");
    QCOMPARE(asker.questions.size(), 2);
    QCOMPARE(asker.questions[0].kind, "open");
    // The text is compared literally, including the name without its extension and the "\n\r"
    // order of the line break.
    QCOMPARE(asker.questions[1].text, "Name: main\n\ris already used by the project");
    QCOMPARE(asker.questions[1].msgKind, MsgKind::Error);
    QCOMPARE(asker.questions[1].buttons, MsgButton::Ok);
    QCOMPARE(include->childCount(), 1);
    // The two entries are main.s from the setup and uart.c.
    QCOMPARE(project.FileList.size(), size_t(2));
}

// "stop" is what the first callback will return, "chosen" what the dialog will return, and an
// empty list stands for a cancelled dialog.
void tst_TreeEditCommands::addFileToNewProject_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("added");
    QTest::newRow("not saved: no dialog") << true << QStringList{} << 0;
    QTest::newRow("saved, dialog cancelled") << false << QStringList{} << 0;
    QTest::newRow("saved, file chosen") << false << QStringList{"/work/p/a.c"} << 1;
}

void tst_TreeEditCommands::addFileToNewProject()
{
    QFETCH(bool, stop);
    QFETCH(QStringList, chosen);
    TProject project;
    Test::MakeSavedProject(project);
    Test::ScriptedAsker asker;
    // With stop set no question is expected, so no answer is queued.
    if (!stop)
        asker.answers = {chosen};
    QString message;
    const AddFileServices services{[&](const QString &m) {
                                       message = m;
                                       return stop;
                                   },
                                   nullptr};
    // QTEST compares with the named column of the current data row. The same count is expected of
    // the returned list and, further down, of the project's own file list.
    QTEST(int(AddFileCommand(project, project.FilesNode, services).size()), "added");
    // The message arrives in all three rows, as the callback runs before it is known whether the
    // dialog will open.
    QCOMPARE(message, "The project has been saved\r\nYou can now add a file to the project");
    QCOMPARE(asker.questions.size(), stop ? 0 : 1);
    QTEST(int(project.FileList.size()), "added");
}

void tst_TreeEditCommands::removeAsksFirst()
{
    TProject project;
    Test::MakeSavedProject(project);
    AddFiles(project, project.FilesNode, {"/work/p/main.c"});
    ProjectNode *segment = AddNewSegment(project, project.RamSegmentsNode, "buf", "100");
    // Child 0 is the node a new project already has under its files, so the added file is child 1.
    ProjectNode *file = project.FilesNode->child(1);
    Test::ScriptedAsker asker;
    // Two rounds of No and Yes: the first pair is for the file, the second for the segment. After
    // a No the node is still in the tree, so the same pointer can be passed again; after a Yes it
    // is not used any more.
    asker.answers = {MsgResult::No, MsgResult::Yes, MsgResult::No, MsgResult::Yes};

    QVERIFY(!RemoveFromFilesCommand(project, file));
    QCOMPARE(project.FileList.size(), size_t(1));
    QVERIFY(RemoveFromFilesCommand(project, file));
    QVERIFY(project.FileList.empty());
    QVERIFY(!RemoveSegmentCommand(project, segment));
    QVERIFY(RemoveSegmentCommand(project, segment));
    QCOMPARE(project.RamSegmentsNode->childCount(), 0);

    // Nothing is asked for what may not go.
    QVERIFY(!RemoveSegmentCommand(project, project.RamSegmentsNode));
    QVERIFY(!RemoveFromFilesCommand(project, project.FilesNode));
    // Still the four questions from above, so the two refused calls asked nothing. Questions 0 and
    // 2 are the first ones about the file and the segment.
    QCOMPARE(asker.questions.size(), 4);
    QCOMPARE(asker.questions[0].text, "Do you want to remove \"main.c\" from the Project?");
    QCOMPARE(asker.questions[0].msgKind, MsgKind::Warning);
    QCOMPARE(asker.questions[0].buttons, MsgButton::Yes | MsgButton::No);
    QCOMPARE(asker.questions[2].text, "Do you want to remove segment \"buf\" from the Project?");
}

QTEST_MAIN(tst_TreeEditCommands)
#include "tst_treeeditcommands.moc"
