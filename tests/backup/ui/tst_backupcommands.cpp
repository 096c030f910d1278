/*
 * Drives the backup and restore commands of a real workbench through their actions and checks what
 * they leave on disk, in the editors and in the progress window. Most tests open a private copy of
 * the blink example, queue answers for the dialogs in a ScriptedAsker, trigger the action and then
 * compare the questions asked, the archives and the project files. A PaintRecorder set on the
 * progress window beforehand tells which steps were seen running. Answers must be queued before
 * the trigger and in the order of the questions, since the command has finished when trigger()
 * returns.
 */
#include "app/ui/mainactions.h"
#include "app/workbench.h"
#include "backup/backupplan.h"
#include "backup/ui/backupcommands.h"
#include "backup/ui/restoreprogresswindow.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/project.h"
#include "project/ui/projectcommands.h"
#include "shell/apppaths.h"
#include "shell/ui/scaling.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"

#include <QAction>
#include <QDirIterator>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

namespace {

// The order carries meaning: a step's index plus one is the number PaintedState::running holds, so
// Save is 1, Backup 2, Close 3 and Restore 4. Reordering the array would break the lists in
// restore_data() and the calls of barFilledAt().
const RestoreStep kSteps[] = {RestoreStep::Save, RestoreStep::Backup, RestoreStep::Close,
                              RestoreStep::Restore};

// A copy of examples/blink, opened in a real workbench.
struct OpenBlink
{
    // The member initialisers below have run by the time this body starts, so the folder path and
    // the workbench exist already. A failure ends the program, because QVERIFY would merely return
    // from the constructor and let the test go on without a project.
    OpenBlink()
    {
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
        if (!Test::Probe(*wb).Commands().LoadProjectFile(project))
            qFatal("examples/blink did not open");
    }

    QString backups() const { return BackupFolderPath(folder); }
    // Names of one project sort by their time stamp, so last() is the newest archive. A missing
    // backup folder gives an empty list.
    QStringList archives() const
    {
        return QDir(backups()).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    }
    TEditor *editorOf(const QString &name) const
    {
        return Test::Probe(*wb).Editors().FindEditor(folder + u'/' + name);
    }

    // Declared first because the initialisers of `folder` and `project` build on it in declaration
    // order. Members are destroyed in reverse, so the workbench is gone before the temporary
    // folder is removed.
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("blink"));
    QString project = folder + QStringLiteral("/blink.qlr");
    std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
};

// What the progress window showed each time it was painted.
struct PaintedState
{
    int running = 0; // 1 to 4, the blue step; 0 for none
    bool barShown = false;
    int barValue = 0;
    bool barBesideRunning = false; // 8 pixels right of the running step's label, at its top
};

class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(TRestPrjFrm &window) : m_window(window)
    {
        window.installEventFilter(this);
    }

    QList<PaintedState> painted;

    // The running steps in paint order, each run of equal values once.
    QList<int> runningSteps() const
    {
        // Repeated paints of one step collapse, but a value that comes back later is listed again:
        // paints of 1, 1, 0, 3, 3, 4, 0 give 1, 0, 3, 4, 0.
        QList<int> steps;
        for (const PaintedState &state : painted) {
            if (steps.isEmpty() || steps.last() != state.running)
                steps.append(state.running);
        }
        return steps;
    }
    bool barFilledAt(int step) const
    {
        return std::any_of(painted.begin(), painted.end(), [step](const PaintedState &state) {
            return state.running == step && state.barShown && state.barValue == 100 &&
                   state.barBesideRunning;
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The snapshot is taken before the window handles the event, from the state it is about to
        // draw. Returning false passes the event on; true would leave the window unpainted.
        if (watched == &m_window && event->type() == QEvent::Paint)
            painted.append(snapshot());
        return false;
    }

private:
    PaintedState snapshot() const
    {
        PaintedState state;
        const QProgressBar *bar = m_window.Bar();
        state.barShown = !bar->isHidden();
        state.barValue = bar->value();
        for (int i = 0; i < 4; ++i) {
            const QLabel *label = m_window.StepLabel(kSteps[i]);
            // Pure blue marks the running step; restore() expects finished ones in the darker 0,
            // 0, 0x80, which is passed over here. With no blue label `running` stays 0.
            if (label->palette().color(QPalette::WindowText) != QColor(0, 0, 0xff))
                continue;
            state.running = i + 1;
            // QRect::right() is the last column inside the label, hence the + 1: a label at x 10
            // with width 100 has right() 109, and the bar must start at 110 plus the scaled gap.
            state.barBesideRunning =
                bar->x() == label->geometry().right() + 1 + Scaled(8, &m_window) &&
                bar->y() == label->y();
        }
        return state;
    }

    TRestPrjFrm &m_window;
};

// Cuts the file names out of the navy block of a report. They stand on separate lines, so the dot
// has to match line breaks too. A message without that block gives an empty list.
QStringList listedNames(const QString &message)
{
    static const QRegularExpression list(QStringLiteral("<FONT color=\"clNavy\">(.*)</FONT>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QString names = list.match(message).captured(1);
    return names.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Writes an archive with Python's zipfile: each name with its bytes.
void writeArchive(const QString &archive, const QList<std::pair<QString, QByteArray>> &entries)
{
    // Base64 holds neither spaces nor line breaks, so one line per entry with a space between name
    // and data can carry any bytes through standard input. Names go to writestr() as given, which
    // lets a test store an entry such as ../outside/victim.c.
    QByteArray input;
    for (const auto &[name, data] : entries)
        input += name.toUtf8().toBase64() + ' ' + data.toBase64() + '\n';
    const Test::ProcessResult written = Test::runPython(
        QStringLiteral("import base64, sys, zipfile\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                       "    for line in sys.stdin.read().splitlines():\n"
                       "        name, data = line.split(' ')\n"
                       "        z.writestr(base64.b64decode(name).decode(), "
                       "base64.b64decode(data))\n"),
        {archive}, input);
    if (written.exitCode != 0)
        qFatal("zipfile cannot write %s: %s", qPrintable(archive), written.err.constData());
}

// Every file below `root` with its bytes, so that a test sees anything written anywhere.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // Links to folders are not followed, since FollowSymlinks is not among the flags. With the
    // relative path as key, comparing two maps shows added, removed and changed files alike.
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), Test::readBytes(path));
    }
    return files;
}

QByteArray entryOf(const QString &archive, const QString &name)
{
    // A missing entry makes Python fail without printing to standard output, so the result is
    // empty and a comparison with expected bytes fails. Writing to sys.stdout.buffer keeps the
    // bytes free of text conversion.
    return Test::runPython(QStringLiteral("import sys, zipfile\n"
                                          "sys.stdout.buffer.write("
                                          "zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
                           {archive, name})
        .out;
}

} // namespace

// Backup and Restore Project on the real main window.
class TstBackupCommands : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. Removing the settings file keeps what one
    // workbench stored from reaching the next; when there is no such file, remove() merely returns
    // false.
    void init()
    {
        QDir().mkpath(SettingsFolder());
        QFile::remove(SettingsFilePath());
    }
    // Runs after failed tests too. A current directory left inside a deleted temporary folder
    // would make relative paths fail in the next test.
    void cleanup() { QDir::setCurrent(m_startFolder); }

    void backupStoresTheFilesAsOnDisk();
    void newProjectIsSavedBeforeItsBackup();
    void restore_data();
    void restore();
    void refusedArchiveChangesNothing_data();
    void refusedArchiveChangesNothing();
    void failedBackupStopsTheRestore();
    void restoreNeverWritesOutsideTheProject_data();
    void restoreNeverWritesOutsideTheProject();
    void cancelStopsTheRestoreBetweenFiles();

private:
    QString m_startFolder = QDir::currentPath();
};

void TstBackupCommands::backupStoresTheFilesAsOnDisk()
{
    OpenBlink blink;
    TEditor *main = blink.editorOf(QStringLiteral("main.c"));
    QVERIFY(main);
    const QByteArray onDisk = Test::readBytes(main->FullPath);
    main->Edit->SetText(QStringLiteral("unsaved"));
    QVERIFY(main->IsModified());

    ScriptedAsker asker;
    asker.answers = {MsgResult::Ok};
    // The archive name holds whole seconds, so a backup made at 12:00:05.700 is stamped 12:00:05,
    // earlier than the moment before the trigger. The second taken off here absorbs that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Test::Probe(*blink.wb).Actions().Backup->trigger();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QCOMPARE(asker.questions.size(), 1);
    const ScriptedAsker::Question &message = asker.questions.first();
    QCOMPARE(message.msgKind, MsgKind::Information);
    QCOMPARE(listedNames(message.text),
             QStringList({"blink.qlr", "main.c", "drivers/uart.c", "drivers/uart.h", "blink.h"}));
    const QStringList archives = blink.archives();
    QCOMPARE(archives.size(), 1);
    QVERIFY2(message.text.endsWith(".\\PrjBcks\\<b>" + archives.first() + "</b>."),
             qPrintable(message.text));
    // "blink_" takes the first 6 characters and the next 14 are the stamp, as in
    // blink_20070305140327.zip. The 6 depends on the length of the project name.
    const QDateTime stamp =
        QDateTime::fromString(archives.first().mid(6, 14), QStringLiteral("yyyyMMddHHmmss"));
    QVERIFY2(before <= stamp && stamp <= after, qPrintable(archives.first()));

    // The archive holds the file on disk; the editor and the project are left alone.
    QCOMPARE(entryOf(blink.backups() + u'/' + archives.first(), QStringLiteral("main.c")), onDisk);
    QVERIFY(main->IsModified());
    QVERIFY(!Test::Probe(*blink.wb).Project().IsModified);
    QVERIFY(Test::Probe(*blink.wb).Backups().ProgressWindow().isHidden());
}

void TstBackupCommands::newProjectIsSavedBeforeItsBackup()
{
    QTemporaryDir dir;
    ScriptedAsker asker;
    Workbench wb;
    Test::Probe(wb).Actions().NewProject->trigger();
    QVERIFY(Test::Probe(wb).Project().IsNew);

    const QString project = dir.filePath(QStringLiteral("fresh.qlr"));
    // In order: yes to saving, the file name for the chooser, OK to the saved message and OK to
    // the backup report. That is why the saved message is looked for in questions[2] and the list
    // of files in questions[3].
    asker.answers = {MsgResult::Yes, project, MsgResult::Ok, MsgResult::Ok};
    Test::Probe(wb).Actions().Backup->trigger();

    QCOMPARE(asker.questions.size(), 4);
    QCOMPARE(asker.questions[0].msgKind, MsgKind::Confirmation);
    QCOMPARE(asker.questions[2].text,
             QStringLiteral("The project has been saved\r\nPress <b>OK</b> to back it up"));
    // A project without files gives an archive of its project file alone.
    QCOMPARE(listedNames(asker.questions[3].text), QStringList{"fresh.qlr"});
    QCOMPARE(QDir(BackupFolderPath(dir.path())).entryList({"fresh_*.zip"}).size(), 1);

    // Not saving it stops the command before anything is written.
    asker.questions.clear();
    Test::Probe(wb).Actions().NewProject->trigger();
    asker.answers = {MsgResult::No};
    Test::Probe(wb).Actions().Backup->trigger();
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions.first().msgKind, MsgKind::Confirmation);
    QVERIFY(Test::Probe(wb).Project().IsNew);
    QCOMPARE(QDir(BackupFolderPath(dir.path())).entryList({"*.zip"}).size(), 1);
}

void TstBackupCommands::restore_data()
{
    QTest::addColumn<bool>("backupFirst");
    QTest::addColumn<QString>("skippedOrDone");
    QTest::addColumn<QList<int>>("runningSteps");
    // A 0 stands for paints with no step running. Answering No skips step 2, so a 0 takes its
    // place, while step 1 is painted as running in both rows although its status ends as Skipped
    // here. The final 0 is painted after step 4.
    QTest::newRow("answered No") << false << "Skipped" << QList<int>{1, 0, 3, 4, 0};
    QTest::newRow("answered Yes") << true << "Done" << QList<int>{1, 2, 3, 4, 0};
}

void TstBackupCommands::restore()
{
    QFETCH(bool, backupFirst);
    QFETCH(QString, skippedOrDone);
    QFETCH(QList<int>, runningSteps);

    OpenBlink blink;
    Workbench &wb = *blink.wb;
    const QByteArray mainBefore = Test::readBytes(blink.folder + "/main.c");
    const QByteArray headerBefore = Test::readBytes(blink.folder + "/blink.h");
    // The fixed time in 2007 makes this archive's name sort ahead of one made now, which the end
    // of the test relies on. RunBackup() is called directly, so no asker is needed yet.
    const BackupResult first =
        RunBackup(Test::Probe(wb).Project(), QDateTime(QDate(2007, 3, 5), QTime(14, 3, 27)));
    QVERIFY2(first.Ok, qPrintable(first.MessageHtml));

    // main.c edited and saved, blink.h edited and left unsaved.
    TEditor *main = blink.editorOf(QStringLiteral("main.c"));
    main->Edit->SetText(QStringLiteral("int main(void) { return 1; }\n"));
    QVERIFY(main->Save());
    const QByteArray mainEdited = Test::readBytes(main->FullPath);
    // Left unsaved on purpose: with Yes the edit must reach the new archive through step 1, with
    // No it must give way to the restored header.
    blink.editorOf(QStringLiteral("blink.h"))->Edit->SetText(QStringLiteral("/* unsaved */\n"));

    ScriptedAsker asker;
    asker.answers = {QStringList{first.ArchivePath}, backupFirst ? MsgResult::Yes : MsgResult::No};
    if (backupFirst)
        asker.answers.append(MsgResult::Ok);
    TRestPrjFrm &progress = Test::Probe(wb).Backups().ProgressWindow();
    PaintRecorder recorder(progress);
    Test::Probe(wb).Actions().Restore->trigger();

    QCOMPARE(asker.questions.first().kind, QStringLiteral("open"));
    QCOMPARE(asker.questions.first().folder, blink.backups());
    QCOMPARE(asker.questions[1].text,
             QStringLiteral("All project files will be replaced.\r\n"
                            "Do you want to backup the current project first?"));
    QCOMPARE(asker.questions[1].msgKind, MsgKind::Warning);
    QCOMPARE(asker.questions.size(), backupFirst ? 3 : 2); // no report: everything came back

    QCOMPARE(Test::readBytes(blink.folder + "/main.c"), mainBefore);
    QCOMPARE(Test::readBytes(blink.folder + "/blink.h"), headerBefore);
    QVERIFY(Test::Probe(wb).Project().IsOpen);
    QVERIFY(!Test::Probe(wb).Project().IsModified);
    QCOMPARE(Test::Probe(wb).Project().FileName, blink.project);
    QCOMPARE(Test::Probe(wb).Editors().Count(), 2);
    // The editor is looked up again because `main` points to the one from before the Close step.
    QVERIFY(!blink.editorOf(QStringLiteral("main.c"))->IsModified());

    QVERIFY(progress.isHidden());
    for (RestoreStep step : kSteps) {
        // Save and Backup share one status, since the single question decides both; Close and
        // Restore run in either case.
        const bool early = step == RestoreStep::Save || step == RestoreStep::Backup;
        QCOMPARE(progress.StatusLabel(step)->text(),
                 early ? skippedOrDone : QStringLiteral("Done"));
        QVERIFY(!progress.StatusLabel(step)->isHidden());
        QCOMPARE(progress.StepLabel(step)->palette().color(QPalette::WindowText),
                 QColor(0, 0, 0x80));
    }
    // Each step was painted while it ran, without an event loop; the bar was fed by the archive.
    QCOMPARE(recorder.runningSteps(), runningSteps);
    QVERIFY(recorder.barFilledAt(4));
    QCOMPARE(recorder.barFilledAt(2), backupFirst);

    const QStringList archives = blink.archives();
    if (!backupFirst) {
        QCOMPARE(archives, QStringList{first.ArchivePath.section(u'/', -1)});
        return;
    }
    // The backup of step 2 holds the state before the restore, unsaved edits saved first.
    QCOMPARE(archives.size(), 2);
    QCOMPARE(asker.questions[2].msgKind, MsgKind::Information);
    QVERIFY(asker.questions[2].text.contains(archives.last()));
    const QString newer = blink.backups() + u'/' + archives.last();
    QCOMPARE(entryOf(newer, QStringLiteral("main.c")), mainEdited);
    QCOMPARE(entryOf(newer, QStringLiteral("blink.h")), QByteArray("/* unsaved */\n"));
}

void TstBackupCommands::refusedArchiveChangesNothing_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("chooser cancelled") << false;
    QTest::newRow("not a ZIP archive") << true;
}

void TstBackupCommands::refusedArchiveChangesNothing()
{
    QFETCH(bool, chosen);
    OpenBlink blink;
    const QString junk = blink.dir.filePath(QStringLiteral("junk.zip"));
    Test::writeBytes(junk, "this is no archive");
    TEditor *main = blink.editorOf(QStringLiteral("main.c"));
    main->Edit->SetText(QStringLiteral("unsaved"));

    ScriptedAsker asker;
    // An empty list is the chooser's answer when it is cancelled. With a file chosen, one more OK
    // is needed for the error message.
    asker.answers = {chosen ? QStringList{junk} : QStringList{}};
    if (chosen)
        asker.answers.append(MsgResult::Ok);
    PaintRecorder recorder(Test::Probe(*blink.wb).Backups().ProgressWindow());
    Test::Probe(*blink.wb).Actions().Restore->trigger();

    // Without a backup folder the chooser starts in the project folder.
    QCOMPARE(asker.questions.first().folder, blink.folder);
    QCOMPARE(asker.questions.size(), chosen ? 2 : 1);
    if (chosen)
        QCOMPARE(asker.questions.last().msgKind, MsgKind::Error);
    // No paint at all means that the refusal came before the progress window was shown, so no step
    // was seen to start.
    QVERIFY(recorder.painted.isEmpty());
    QVERIFY(Test::Probe(*blink.wb).Project().IsOpen);
    QCOMPARE(blink.editorOf(QStringLiteral("main.c")), main);
    QVERIFY(main->IsModified());
    QVERIFY(!QFileInfo::exists(blink.backups()));
}

void TstBackupCommands::failedBackupStopsTheRestore()
{
    OpenBlink blink;
    // This backup supplies a readable archive to choose and creates the backup folder into which
    // the blocking files are written.
    const BackupResult first =
        RunBackup(Test::Probe(*blink.wb).Project(), QDateTime(QDate(2007, 3, 5), QTime(14, 3, 27)));
    QVERIFY2(first.Ok, qPrintable(first.MessageHtml));
    TEditor *main = blink.editorOf(QStringLiteral("main.c"));
    main->Edit->SetText(QStringLiteral("edited"));
    // Every archive name of the coming seconds is taken by a file that is no ZIP archive.
    const QDateTime now = QDateTime::currentDateTime();
    // Seconds -1 to 60 give 62 names. The restore has to reach its backup step within that minute,
    // or it would find a free name and succeed.
    for (int second = -1; second <= 60; ++second)
        Test::writeBytes(blink.backups() + u'/' + BackupArchiveName("blink", now.addSecs(second)),
                         "no archive");

    ScriptedAsker asker;
    asker.answers = {QStringList{first.ArchivePath}, MsgResult::Yes, MsgResult::Ok};
    PaintRecorder recorder(Test::Probe(*blink.wb).Backups().ProgressWindow());
    Test::Probe(*blink.wb).Actions().Restore->trigger();

    QCOMPARE(asker.questions.size(), 3);
    QCOMPARE(asker.questions.last().msgKind, MsgKind::Error);
    // Steps 3 and 4 are missing, so the restore ended before Close. There is no closing 0 either:
    // the window went away without another paint after step 2.
    QCOMPARE(recorder.runningSteps(), QList<int>({1, 2}));
    QVERIFY(Test::Probe(*blink.wb).Backups().ProgressWindow().isHidden());
    // The state the user wanted kept is saved and still open, not replaced.
    QCOMPARE(Test::readBytes(main->FullPath), QByteArray("edited"));
    QCOMPARE(blink.editorOf(QStringLiteral("main.c")), main);
    QVERIFY(Test::Probe(*blink.wb).Project().IsOpen);
}

void TstBackupCommands::restoreNeverWritesOutsideTheProject_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("project folder linked elsewhere") << "linked folder";
    QTest::newRow("archive's project file lists a victim, restored twice") << "hostile project";
}

void TstBackupCommands::restoreNeverWritesOutsideTheProject()
{
    QFETCH(QString, kind);
    OpenBlink blink;
    const QString outside = blink.dir.filePath(QStringLiteral("outside"));
    const QString archive = blink.dir.filePath(QStringLiteral("received.zip"));
    QString refused;
    int restores = 1;
    if (kind == "linked folder") {
        // The project's drivers folder is a link to a folder outside; the archive holds its files.
        Test::Probe(*blink.wb).Commands().Unload();
        // rename() refuses an existing target, so `outside` must not have been created before. The
        // project was unloaded first and is loaded again once the link stands in place of the real
        // folder.
        QVERIFY(QFile::rename(blink.folder + "/drivers", outside));
        QVERIFY(QFile::link(outside, blink.folder + "/drivers"));
        QVERIFY(Test::Probe(*blink.wb).Commands().LoadProjectFile(blink.project));
        writeArchive(archive, {{"main.c", "restored main\n"},
                               {"drivers/uart.c", "overwritten\n"},
                               {"drivers/uart.h", "overwritten\n"}});
        refused = "drivers/uart.c (leads through a symbolic link)";
    } else {
        QDir().mkpath(outside);
        Test::writeBytes(outside + "/victim.c", "victim\n");
        QByteArray project = Test::readBytes(blink.project);
        // replace() does nothing when the text is not found, so this line must match the one in
        // the example's project file letter for letter.
        project.replace("<File path=\"main.c\" open=\"1\"/>",
                        "<File path=\"main.c\" open=\"1\"/>"
                        "<File path=\"../outside/victim.c\" open=\"0\"/>");
        writeArchive(archive, {{"blink.qlr", project},
                               {"main.c", "restored main\n"},
                               {"../outside/victim.c", "overwritten\n"}});
        refused = "../outside/victim.c (outside the project folder)";
        // By the second round the project has already been through a restore of this archive,
        // whose project file names the victim as one of its files. Being listed must not get the
        // entry past the check on its location.
        restores = 2;
    }
    const QMap<QString, QByteArray> outsideBefore = snapshot(outside);

    for (int round = 0; round < restores; ++round) {
        ScriptedAsker asker;
        asker.answers = {QStringList{archive}, MsgResult::No, MsgResult::Ok};
        Test::Probe(*blink.wb).Actions().Restore->trigger();
        QCOMPARE(asker.questions.size(), 3);
        QCOMPARE(asker.questions.last().msgKind, MsgKind::Warning);
        QVERIFY2(asker.questions.last().text.contains(refused),
                 qPrintable(asker.questions.last().text));
        QCOMPARE(Test::readBytes(blink.folder + "/main.c"), QByteArray("restored main\n"));
        QCOMPARE(snapshot(outside), outsideBefore);
        QVERIFY(Test::Probe(*blink.wb).Project().IsOpen);
    }
}

// Cancel, clicked while the archive is written, leaves every file wholly old or wholly new, says
// how many were not restored and opens the project again.
void TstBackupCommands::cancelStopsTheRestoreBetweenFiles()
{
    OpenBlink blink;
    QList<std::pair<QString, QByteArray>> entries;
    // 400 files of 64 KiB make 25 MiB, which gives a click time to arrive while they are written.
    // Entry i has its number in its name and is filled with one letter, f27.c with 'b', so the
    // check below can find its bytes by number.
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i)
        entries.append(
            {QStringLiteral("gen/f%1.c").arg(i), QByteArray(64 * 1024, char('a' + i % 26))});
    const QString archive = blink.dir.filePath(QStringLiteral("big.zip"));
    writeArchive(archive, entries);

    ScriptedAsker asker;
    asker.answers = {QStringList{archive}, MsgResult::No, MsgResult::Ok};
    TRestPrjFrm &progress = Test::Probe(*blink.wb).Backups().ProgressWindow();
    // Set when the click is queued, not when it lands, and keeps later moves of the bar from
    // queueing more. That the click took effect is shown by the report.
    bool clicked = false;
    // A click queued from the first move of the bar is handled only when the window's thread
    // runs its event loop while the archive is written.
    connect(progress.Bar(), &QProgressBar::valueChanged, this, [&](int value) {
        if (value > 0 && !clicked) {
            clicked = true;
            // A timer of 0 ms does not fire inside valueChanged but on a later pass of the event
            // loop, which is what the test wants to prove is running.
            QTimer::singleShot(0, progress.CancelButton(), [&] {
                QVERIFY(!progress.CancelButton()->isHidden());
                QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
            });
        }
    });
    Test::Probe(*blink.wb).Actions().Restore->trigger();

    QVERIFY(clicked);
    QCOMPARE(asker.questions.size(), 3);
    const QString report = asker.questions.last().text;
    static const QRegularExpression cancelled(QStringLiteral(
        "^The restore was cancelled: (\\d+) archive entries have not been restored"));
    const QRegularExpressionMatch match = cancelled.match(report);
    QVERIFY2(match.hasMatch(), qPrintable(report));
    const int notRestored = match.captured(1).toInt();
    // Both bounds matter: 0 would mean that the click came too late, 400 that nothing had been
    // written yet.
    QVERIFY(notRestored > 0 && notRestored < kFiles);
    // Hidden files are listed as well, so a temporary file left behind under a dotted name would
    // upset the count below. With 150 entries not restored, 250 files must be there.
    const QStringList written = QDir(blink.folder + "/gen").entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(written.size(), kFiles - notRestored);
    for (const QString &name : written) {
        // Drops the "f" in front and the ".c" at the end: f123.c has 6 characters, so mid(1, 3)
        // gives 123, the index into `entries`.
        const int i = name.mid(1, name.size() - 3).toInt();
        QCOMPARE(Test::readBytes(blink.folder + "/gen/" + name), entries[i].second);
    }
    QCOMPARE(progress.StatusLabel(RestoreStep::Restore)->text(), QStringLiteral("Cancelled"));
    QVERIFY(progress.isHidden());
    QVERIFY(progress.CancelButton()->isHidden());
    QVERIFY(Test::Probe(*blink.wb).Project().IsOpen);
    QCOMPARE(Test::Probe(*blink.wb).Project().FileName, blink.project);
}

// QTEST_MAIN creates the application object that the widgets need. The Q_OBJECT class is defined
// in a .cpp file, so its moc code must be included after it.
QTEST_MAIN(TstBackupCommands)
#include "tst_backupcommands.moc"
