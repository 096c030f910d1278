/*
 * Checks the commands that add files to the project tree and remove files and segments from it,
 * with no real dialog on screen. A scripted asker is loaded with answers, gives them out in order
 * and records the questions, so a test can afterwards compare their texts, buttons and number. The
 * add command also takes a set of callbacks, which the tests fill with lambdas that note what they
 * were given. Answers have to be queued before the command runs, in the order in which it asks.
 */
#include "project/project.h"
#include "project/treeediting.h"
#include "project/ui/treeeditcommands.h"
#include "support/ui/scriptedasker.h"

#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

namespace {

// Files the dialog can choose: they exist.
QStringList existingFiles(const QTemporaryDir &dir, const QStringList &names)
{
    // The paths keep the order of the names, so a test can pick out a chosen file by its index.
    QStringList paths;
    for (const QString &name : names) {
        paths << dir.filePath(name);
        Test::writeBytes(paths.last(), "int x;\n");
    }
    return paths;
}

} // namespace

class tst_TreeEditCommands : public QObject
{
    Q_OBJECT

private slots:
    void addFileStopsAtNameClash();
    void addFileToNewProject_data();
    void addFileToNewProject();
    void addFileOffersToCreateAMissingFile_data();
    void addFileOffersToCreateAMissingFile();
    void removeAsksFirst();
};

void tst_TreeEditCommands::addFileStopsAtNameClash()
{
    TProject project;
    Test::MakeSavedProject(project);
    // This takes the name "main" in advance. The extension does not count in the comparison, so
    // the main.c chosen below clashes with main.s.
    AddFiles(project, project.FilesNode, {"/work/p/main.s"});
    QTemporaryDir dir;
    const QStringList chosen = existingFiles(dir, {"uart.c", "main.c", "spi.c"});
    Test::ScriptedAsker asker;
    // The first answer is the file choice, the second closes the error message.
    asker.answers = {chosen, MsgResult::Ok};
    QStringList parsed;
    const AddFileServices services{nullptr, [&](const QString &path) {
                                       parsed << path;
                                   }};

    ProjectNode *include = project.FilesNode->child(0);
    // The files are taken in order: uart.c goes in, main.c clashes and ends the run, and spi.c is
    // not reached although its name is free. What went in before the clash stays in.
    QCOMPARE(AddFileCommand(project, include, services), QStringList{chosen[0]});
    QCOMPARE(parsed, QStringList{chosen[0]});
    QCOMPARE(project.Folder, "/work/p");
    QCOMPARE(asker.questions.size(), 2);
    QCOMPARE(asker.questions[0].kind, "open");
    QCOMPARE(asker.questions[1].text, "Name: main\n\ris already used by the project");
    QCOMPARE(asker.questions[1].msgKind, MsgKind::Error);
    QCOMPARE(asker.questions[1].buttons, MsgButton::Ok);
    QCOMPARE(include->childCount(), 1);
    // The two are main.s from the setup and uart.c.
    QCOMPARE(project.FileList.size(), size_t(2));
}

void tst_TreeEditCommands::addFileToNewProject_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("added");
    // "stop" is what the first callback returns: true ends the command before the file dialog. An
    // empty "chosen" list stands for a cancelled dialog.
    QTest::newRow("not saved: no dialog") << true << QStringList{} << 0;
    QTest::newRow("saved, dialog cancelled") << false << QStringList{} << 0;
    QTest::newRow("saved, file chosen") << false << QStringList{"a.c"} << 1;
}

void tst_TreeEditCommands::addFileToNewProject()
{
    QFETCH(bool, stop);
    QFETCH(QStringList, chosen);
    TProject project;
    Test::MakeSavedProject(project);
    QTemporaryDir dir;
    Test::ScriptedAsker asker;
    // With stop set no question is expected, so no answer is queued.
    if (!stop)
        asker.answers = {existingFiles(dir, chosen)};
    QString message;
    const AddFileServices services{[&](const QString &m) {
                                       message = m;
                                       return stop;
                                   },
                                   nullptr};
    // QTEST compares with the "added" column of the current row, and the types must match, hence
    // the cast to int.
    QTEST(int(AddFileCommand(project, project.FilesNode, services).size()), "added");
    // The message reaches the callback in every row, since it is the callback's result that
    // decides whether to go on.
    QCOMPARE(message, "The project has been saved\r\nYou can now add a file to the project");
    QCOMPARE(asker.questions.size(), stop ? 0 : 1);
    QTEST(int(project.FileList.size()), "added");
}

void tst_TreeEditCommands::addFileOffersToCreateAMissingFile_data()
{
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<bool>("created");
    QTest::newRow("Yes creates, adds and opens it") << MsgResult::Yes << true;
    QTest::newRow("No adds only the files that exist") << MsgResult::No << false;
}

void tst_TreeEditCommands::addFileOffersToCreateAMissingFile()
{
    QFETCH(MsgResult, answer);
    QFETCH(bool, created);
    TProject project;
    Test::MakeSavedProject(project);
    QTemporaryDir dir;
    const QString existing = existingFiles(dir, {"uart.c"}).constFirst();
    const QString missing = dir.filePath("spi.c");
    Test::ScriptedAsker asker;
    // One choice mixes a file on disk with one that is not, so the second question comes up for
    // spi.c alone.
    asker.answers = {QStringList{existing, missing}, answer};
    QStringList parsed, attached, opened;
    const AddFileServices services{nullptr, [&](const QString &path) { parsed << path; },
                                   [&](const QString &path) { attached << path; },
                                   [&](const QString &path) {
                                       opened << path;
                                   }};

    const QStringList added = AddFileCommand(project, project.FilesNode, services);
    QCOMPARE(asker.questions.size(), 2);
    QCOMPARE(asker.questions[1].text,
             QStringLiteral("File: <b>") + missing +
                 QStringLiteral("</b> does not exist.\r\nDo you want to create it?"));
    QCOMPARE(asker.questions[1].msgKind, MsgKind::Confirmation);
    QCOMPARE(asker.questions[1].buttons, MsgButton::Yes | MsgButton::No);
    // No skips just the missing file; uart.c is still added, parsed and attached.
    const QStringList expected = created ? QStringList{existing, missing} : QStringList{existing};
    QCOMPARE(added, expected);
    QCOMPARE(parsed, expected);
    QCOMPARE(attached, expected);
    // A file that was already there is not opened, only the newly created one.
    QCOMPARE(opened, created ? QStringList{missing} : QStringList{});
    QCOMPARE(QFileInfo::exists(missing), created);
    if (created)
        QCOMPARE(QFileInfo(missing).size(), 0);
}

void tst_TreeEditCommands::removeAsksFirst()
{
    TProject project;
    Test::MakeSavedProject(project);
    AddFiles(project, project.FilesNode, {"/work/p/main.c"});
    ProjectNode *segment = AddNewSegment(project, project.RamSegmentsNode, "buf", "100");
    // Child 0 is the folder that a saved test project starts with, so the added file is child 1.
    ProjectNode *file = project.FilesNode->child(1);
    Test::ScriptedAsker asker;
    // Two pairs: the file is first kept, then removed, and then the same for the segment.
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
    // Still four, so the two refused calls on the fixed nodes asked nothing.
    QCOMPARE(asker.questions.size(), 4);
    QCOMPARE(asker.questions[0].text, "Do you want to remove \"main.c\" from the Project?");
    QCOMPARE(asker.questions[0].msgKind, MsgKind::Warning);
    QCOMPARE(asker.questions[0].buttons, MsgButton::Yes | MsgButton::No);
    // Question 2 is the first one about the segment, after the two about the file.
    QCOMPARE(asker.questions[2].text, "Do you want to remove segment \"buf\" from the Project?");
}

QTEST_MAIN(tst_TreeEditCommands)
#include "tst_treeeditcommands.moc"
