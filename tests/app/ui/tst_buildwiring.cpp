/*
 * Presses the build commands on a complete main window and follows the result from the tool chain
 * back into the interface. Each test makes its own temporary folder and workbench, and most copy
 * the example project into it, so edits and build output stay out of the source tree. Builds run
 * asynchronously: a test starts one, then waits for the end signal or for processes to appear
 * before it looks at the grid, the log, the progress window or the files on disk. The last test
 * ends the program during a running build and checks for leftover processes, settings and recovery
 * entries.
 */
#include "app/ui/mainactions.h"
#include "app/workbench.h"
#include "builder/compiler.h"
#include "builder/processes.h"
#include "builder/ui/bottompanelcontroller.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/buildview.h"
#include "builder/ui/compileprogressform.h"
#include "builder/ui/messagegrid.h"
#include "cli/terminationsignals.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/project.h"
#include "project/ui/projectcommands.h"
#include "recovery/orphanedentries.h"
#include "shell/apppaths.h"
#include "shell/ui/colors.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QToolButton>
#include <csignal>

using namespace Quilor;

namespace {

// Edits made through this widget count as typing: the editor becomes modified and the file on disk
// is untouched until something saves it.
QsciScintilla *textOf(const TEditor *editor)
{
    return qobject_cast<QsciScintilla *>(editor->Edit->TextArea());
}

// Screenshots for a look by eye, when asked for; a window floating over it is drawn centred.
void shoot(QWidget *widget, const char *name, QWidget *floating = nullptr)
{
    // Without this variable nothing is grabbed, so normal runs write no pictures.
    const QString folder = qEnvironmentVariable("QUILOR_SHOTS");
    if (folder.isEmpty())
        return;
    QPixmap shot = widget->grab();
    // grab() renders only the widget and its children; a separate top-level window has to be
    // painted in by hand.
    if (floating) {
        const QPixmap top = floating->grab();
        QPainter painter(&shot);
        painter.drawPixmap((shot.width() - top.width()) / 2, (shot.height() - top.height()) / 2,
                           top);
        painter.setPen(Qt::darkGray);
        // The frame lies just outside the floating window. For a 400 by 200 window over a 1000 by
        // 700 one, the picture starts at 300,250 and the rectangle at 299,249 with size 401 by
        // 201; a one-pixel pen then covers x from 299 to 700, while the picture ends at 699.
        painter.drawRect(QRect(
            QPoint((shot.width() - top.width()) / 2 - 1, (shot.height() - top.height()) / 2 - 1),
            top.size() + QSize(1, 1)));
    }
    shot.save(QDir(folder).filePath(QString::fromLatin1(name) + u".png"));
}

} // namespace

// Builds pressed on the real main window, with its editors and project commands.
class TestBuildWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Test::requireToolChain();
        QDir().mkpath(SettingsFolder());
        // Starts the tests without stored settings from an earlier run.
        QFile::remove(SettingsFilePath());
    }
    void makeFromTheWindow();
    void compileSavesTheActiveEditorOnly();
    void newProjectNotSavedBuildsNothing();
    void exitDuringABuildEndsItAndQuits_data();
    void exitDuringABuildEndsItAndQuits();
};

// Goes through one whole cycle: a failing make, a jump from its error to the source, a repaired
// make and a reload of the project. Each stage uses the state the one before it left, so the order
// matters.
void TestBuildWiring::makeFromTheWindow()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("blink"));
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
    const QString mainC = folder + QStringLiteral("/main.c");

    Test::ScriptedAsker asker;
    auto wb = std::make_unique<Workbench>();
    TMainForm *form = &wb->Window();
    form->resize(1000, 700);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(Test::Probe(*wb).Commands().LoadProjectFile(folder + QStringLiteral("/blink.qlr")));
    QVERIFY(Test::Probe(*wb).Project().IsOpen);
    EditorTabs &editors = Test::Probe(*wb).Editors();
    TEditor *mainEditor = editors.FindEditor(mainC);
    QVERIFY(mainEditor);

    // The error is typed into the editor: Make saves it first.
    textOf(mainEditor)->insertAt(QStringLiteral("    count = no_such_thing;\n"), 19, 0);
    // The spy is set up before the click so that the end of the build can't be missed. It serves
    // both builds of this test, since wait() returns only on a new signal.
    QSignalSpy ended(&Test::Probe(*wb).Builds(), &BuildView::buildEnded);
    // The pointer rests on the button: its hint shows, and the build keeps the caret and path
    // panels of the status bar.
    QToolButton *makeButton = form->findChild<QToolButton *>("MakeBtn");
    QStatusTipEvent hover(makeButton->statusTip());
    QCoreApplication::sendEvent(makeButton, &hover);
    makeButton->click();
    QVERIFY(ended.wait(60000));
    QVERIFY(Test::readBytes(mainC).contains("no_such_thing"));
    const auto panel = [form](int n) {
        return form->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(n));
    };
    QVERIFY(panel(1)->isVisible() && panel(1)->text().startsWith(u" Ln "));
    const QString activeFile = editors.ActiveEditor()->FullPath;
    QVERIFY2(panel(2)->isVisible() && panel(2)->text().endsWith(activeFile),
             qPrintable(panel(2)->text()));
    QCOMPARE(panel(0)->text(), QStringLiteral("Make (make all)"));

    TCompileProgressForm *progress = Test::Probe(*wb).Builds().ProgressForm();
    QVERIFY(progress && progress->isVisible());
    QCOMPARE(progress->lblStatus->text(), QStringLiteral("Done, with errors."));
    QCOMPARE(progress->lblStatus->palette().color(QPalette::Window), QColor(255, 191, 191));
    QVERIFY(Test::Probe(*wb).Panel().Controller().IsExpanded());
    QCOMPARE(Test::Probe(*wb).Panel().Panel()->currentWidget(),
             form->findChild<QWidget *>("CompileSheet"));
    // Row 0 is never searched, so 0 can mean not found.
    int errorRow = 0;
    // Messages occupy rows 1 to RowCount() - 2. With a count of 2, as after the clean build below,
    // the loop does not run at all.
    for (int row = 1; row < Test::Probe(*wb).Panel().Grid().RowCount() - 1 && !errorRow; ++row) {
        const BuildMessage m = Test::Probe(*wb).Panel().Grid().Message(row);
        if (m.Kind == MessageKind::Error && m.File == u"main.c" && m.Line == 20)
            errorRow = row;
    }
    // A failed search prints the build log, which tells a missing tool or different compiler
    // wording from a grid fault.
    QVERIFY2(errorRow, qPrintable(Test::Probe(*wb).Panel().Log().text()));
    shoot(form, "build-failed-window", progress);

    // The click opens main.c anew (its tab was closed) and marks the line in the error colour.
    editors.SetActive(mainEditor);
    // CloseFile acts on the active editor, hence SetActive before it. From here the old mainEditor
    // pointer is not used again until it is assigned the reopened editor.
    Test::Probe(*wb).Actions().CloseFile->trigger();
    QVERIFY(!editors.FindEditor(mainC));
    QTableView *grid = Test::Probe(*wb).Panel().Grid().Table();
    // The grid's message rows count from 1 and the table's view rows from 0, so message row 1 is
    // clicked at view row 0. The small offsets put the pointer inside the cell rather than on its
    // edge.
    QTest::mouseClick(
        grid->viewport(), Qt::LeftButton, {},
        QPoint(grid->columnViewportPosition(2) + 4, grid->rowViewportPosition(errorRow - 1) + 8));
    // The jump also closes the window of the finished build.
    QVERIFY(!Test::Probe(*wb).Builds().ProgressForm());
    mainEditor = editors.ActiveEditor();
    QVERIFY(mainEditor && mainEditor->FullPath == mainC);
    // The editor's own caret lines count from 1, like the compiler's, so no shift is needed here.
    QCOMPARE(mainEditor->Edit->CaretXY().line, 20);
    const auto colours = mainEditor->Edit->SpecialLineColors(20);
    QVERIFY(colours);
    // Compared with the configured value rather than a fixed colour, so a new default does not
    // break the test.
    QCOMPARE(colours->background, ColorFromValue(Test::Probe(*wb).Config().ErrorLineColor));
    shoot(form, "build-failed-jump");

    // Fixed in the editor, made again: a clean run with its flash size and the panel collapsed.
    QsciScintilla *text = textOf(mainEditor);
    // From the start of line index 19 to the start of index 20 is exactly the inserted line with
    // its line break. The reopened file contains it because the first make had saved the editor.
    text->setSelection(19, 0, 20, 0);
    text->removeSelectedText();
    form->findChild<QToolButton *>("MakeBtn")->click();
    QVERIFY(ended.wait(60000));
    // Fetched anew: the form of the first build has been closed, and the old pointer must not be
    // used.
    progress = Test::Probe(*wb).Builds().ProgressForm();
    QVERIFY(progress);
    QCOMPARE(progress->lblStatus->text(), QStringLiteral("Done."));
    // Wants a number of at least two digits without a leading zero, so 0 bytes does not pass as a
    // flash size.
    QVERIFY(QRegularExpression(QStringLiteral("^[1-9][0-9]+ bytes$"))
                .match(progress->lblFile->text())
                .hasMatch());
    QVERIFY(!Test::Probe(*wb).Panel().Controller().IsExpanded());
    // A count of 2 means no messages: the error from the first build is gone.
    QCOMPARE(Test::Probe(*wb).Panel().Grid().RowCount(), 2);
    // A click in an editor closes the finished build's window.
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
    QVERIFY(!Test::Probe(*wb).Builds().ProgressForm());

    // Opening a project empties the build output and collapses the panel (expanded here with
    // a click on its " Log " tab).
    QVERIFY(!Test::Probe(*wb).Panel().Log().text().isEmpty());
    // The tab is found through its page, so the click still hits it if the tabs are reordered.
    QTabBar *tabs = Test::Probe(*wb).Panel().Panel()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      tabs->tabRect(Test::Probe(*wb).Panel().Panel()->indexOf(
                                        form->findChild<QWidget *>("LogSheet")))
                          .center());
    QVERIFY(Test::Probe(*wb).Panel().Controller().IsExpanded());
    QVERIFY(Test::Probe(*wb).Commands().LoadProjectFile(folder + QStringLiteral("/blink.qlr")));
    QVERIFY(Test::Probe(*wb).Panel().Log().text().isEmpty());
    QVERIFY(!Test::Probe(*wb).Panel().Controller().IsExpanded());
    wb.reset();
}

// Leaves two editors modified and compiles one. The other must stay modified, its file unchanged,
// and no question may be asked about it.
void TestBuildWiring::compileSavesTheActiveEditorOnly()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("blink"));
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
    const QString mainC = folder + QStringLiteral("/main.c");
    const QString blinkH = folder + QStringLiteral("/blink.h");
    // Read before the edit, as the baseline for the comparison after the build.
    const QByteArray header = Test::readBytes(blinkH);

    Test::ScriptedAsker asker;
    auto wb = std::make_unique<Workbench>();
    TMainForm *form = &wb->Window();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(Test::Probe(*wb).Commands().LoadProjectFile(folder + QStringLiteral("/blink.qlr")));
    EditorTabs &editors = Test::Probe(*wb).Editors();
    TEditor *mainEditor = editors.FindEditor(mainC);
    TEditor *headerEditor = editors.FindEditor(blinkH);
    QVERIFY(mainEditor && headerEditor);
    textOf(headerEditor)->insertAt(QStringLiteral("/* edited */\n"), 0, 0);
    textOf(mainEditor)->insertAt(QStringLiteral("    count = no_such_thing;\n"), 19, 0);
    // Compile works on the active editor; with the header in front the test would compile the
    // wrong file.
    editors.SetActive(mainEditor);

    QSignalSpy ended(&Test::Probe(*wb).Builds(), &BuildView::buildEnded);
    form->findChild<QToolButton *>("CompileBtn")->click();
    QVERIFY(ended.wait(60000));
    QCOMPARE(Test::Probe(*wb).Compiler().CurrentFile, QStringLiteral("main.c"));
    QVERIFY(Test::readBytes(mainC).contains("no_such_thing"));
    QCOMPARE(Test::readBytes(blinkH), header);
    QVERIFY(headerEditor->IsModified());
    QCOMPARE(Test::Probe(*wb).Builds().ProgressForm()->lblStatus->text(),
             QStringLiteral("Done, with errors."));
    // Row 1 is the first message in the grid.
    QCOMPARE(Test::Probe(*wb).Panel().Grid().Message(1).File, QStringLiteral("main.c"));
    // No link, so no flash size.
    QCOMPARE(Test::Probe(*wb).Builds().ProgressForm()->Label5->text(), QStringLiteral("File:"));
    QVERIFY(asker.questions.isEmpty());
}

// Declining the first save of a new project has to stop the build before anything starts or is
// written.
void TestBuildWiring::newProjectNotSavedBuildsNothing()
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // Makes the empty temporary folder the current one, so that a file written by relative path
    // would show up in the emptiness check at the end.
    QDir::setCurrent(dir.path());
    Test::ScriptedAsker asker;
    auto wb = std::make_unique<Workbench>();
    Test::Probe(*wb).Actions().NewProject->trigger();
    QVERIFY(Test::Probe(*wb).Project().IsNew);
    // The build commands are offered at once; pressing one asks for the first save.
    QVERIFY(Test::Probe(*wb).Actions().Make->isEnabled());
    // A single answer is enough, as exactly one question is expected.
    asker.answers = {MsgResult::No};
    // StartBuild returns false when the save is declined, and the checks after it confirm that
    // neither a running build nor a progress window is left behind.
    QVERIFY(!Test::Probe(*wb).Compiler().StartBuild(BuildKind::Make));
    QCOMPARE(asker.questions.size(), 1);
    QVERIFY(asker.questions[0].text.startsWith(u"First, you have to save this New Project."));
    QVERIFY(!Test::Probe(*wb).Compiler().IsBusy());
    QVERIFY(!Test::Probe(*wb).Builds().ProgressForm());
    QVERIFY(QDir(dir.path()).isEmpty());
    // The workbench goes first, then the current folder is put back, so that the temporary folder
    // is no longer in use when it is removed.
    wb.reset();
    QDir::setCurrent(before);
}

namespace {

// The processes working in `folder` (make and what it started run in the project's folder),
// but for this one.
QList<qint64> processesIn(const QString &folder)
{
    QList<qint64> pids;
    // The cwd entries under /proc resolve to real paths. If the temporary folder were reached
    // through a symbolic link, the unresolved path would never match.
    const QString wanted = QDir(folder).canonicalPath();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        // Entries that are not processes, such as self or sys, fail the conversion and are
        // skipped.
        const qint64 pid = entry.toLongLong(&number);
        if (number && pid != QCoreApplication::applicationPid() && !Test::processGone(pid) &&
            QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath() == wanted)
            pids << pid;
    }
    return pids;
}

} // namespace

void TestBuildWiring::exitDuringABuildEndsItAndQuits_data()
{
    QTest::addColumn<bool>("bySignal");
    QTest::newRow("Ctrl+Q in the progress window, unsaved changes not kept") << false;
    QTest::newRow("a kill: no question at all") << true;
}

// Both rows share one build that would run for a minute. They differ in how the end is requested,
// and so in the number of questions asked and in what the recovery folder holds afterwards.
void TestBuildWiring::exitDuringABuildEndsItAndQuits()
{
    QFETCH(bool, bySignal);
    // Removed so that the file found at the end must have been written by this exit.
    QFile::remove(SettingsFilePath());
    // A project whose own makefile takes a minute to make.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("blink"));
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
    const QString projectFile = folder + QStringLiteral("/blink.qlr");
    QByteArray project = Test::readBytes(projectFile);
    // Switches the project from the generated makefile to its own, the blink.qlm written below.
    // Its recipe line needs the tab.
    project.replace("<makefile>1</makefile>", "<makefile>0</makefile>");
    Test::writeBytes(projectFile, project);
    Test::writeBytes(folder + QStringLiteral("/blink.qlm"), "all:\n\tsleep 60\n");

    Test::ScriptedAsker asker;
    auto wb = std::make_unique<Workbench>();
    TMainForm *form = &wb->Window();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(Test::Probe(*wb).Commands().LoadProjectFile(projectFile));
    TMainActions &a = Test::Probe(*wb).Actions();
    // Checked as enabled first, so that finding them disabled later shows the effect of the
    // running build.
    const QList<QAction *> builds = {a.Compile, a.Make, a.Build, a.Clean};
    for (QAction *action : builds)
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));

    a.Make->trigger();
    QVERIFY(Test::Probe(*wb).Compiler().IsBusy());
    // Busy is set at once, but the process appears a little later, so this has to be polled. It
    // also ensures there is something to end when the exit comes.
    QTRY_VERIFY(!processesIn(folder).isEmpty());
    // A second build cannot be asked for while this one runs.
    for (QAction *action : builds)
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    QVERIFY(!form->findChild<QToolButton *>("MakeBtn")->isEnabled());
    // Nor can the project be closed or replaced under it.
    for (QAction *action :
         {a.OpenProject, a.NewProject, a.CloseProject, form->RecentProjectsMenu()->menuAction()})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));

    // The window's keys work while the progress window has the focus: Ctrl+S saves.
    TCompileProgressForm *progress = Test::Probe(*wb).Builds().ProgressForm();
    QVERIFY(progress);
    progress->activateWindow();
    QTRY_VERIFY(progress->isActiveWindow());
    TEditor *editor = Test::Probe(*wb).Editors().ActiveEditor();
    textOf(editor)->insertAt(QStringLiteral("/* saved */"), 0, 0);
    // Sent to a button of the progress window, so the save works only if the main window's
    // shortcuts reach that window too.
    QTest::keyClick(progress->btnClose, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(Test::readBytes(editor->FullPath).startsWith("/* saved */"));
    QVERIFY(Test::Probe(*wb).Compiler().IsBusy());

    // An unsaved editor asks on Exit (its changes not kept here) and goes into the journal on a
    // signal; the program ends in seconds.
    textOf(editor)->insertAt(QStringLiteral("/* */"), 0, 0);
    // Must exist and be connected before the raise below: with no handler in place SIGTERM would
    // kill the test program itself.
    TerminationSignals termination;
    connect(&termination, &TerminationSignals::received, wb.get(), &Workbench::Terminate);
    // Only Ctrl+Q gets an answer prepared; the signal case must not ask at all.
    if (!bySignal)
        asker.answers << QVariant(QVariantList{false});
    QElapsedTimer elapsed;
    elapsed.start();
    // The zero timers fire once exec() is running. A quit requested before that would have no
    // effect and the loop would go on.
    if (bySignal)
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    else
        QTimer::singleShot(0, progress, [progress] {
            QTest::keyClick(progress->btnClose, Qt::Key_Q, Qt::ControlModifier);
        });
    // If the program does not quit, the guard ends the loop after 30 seconds with code 99, and the
    // comparison with 0 fails instead of the test hanging.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    QCOMPARE(QCoreApplication::exec(), 0);
    // The recipe sleeps for 60 seconds, so finishing within 5 shows that the build was ended, not
    // waited for.
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(asker.questions.size(), bySignal ? 0 : 1);
    QVERIFY(!Test::Probe(*wb).Compiler().IsBusy());
    // Looks for make's children as well as make, since a sleep left behind would still have this
    // working folder.
    QVERIFY(processesIn(folder).isEmpty());
    QVERIFY(!Test::Probe(*wb).Builds().ProgressForm());
    if (!bySignal) {
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    }
    // The settings were written as at any close.
    QVERIFY(QFile::exists(SettingsFilePath()));
    // Copied before the reset, after which the editor pointer must not be used.
    const QString edited = editor->FullPath;
    wb.reset();
    // The signal left the text for the next start; Exit, its changes given up, left nothing.
    OrphanedEntries left = FindOrphanedEntries(RecoveryFolder());
    QCOMPARE(left.Entries.size(), bySignal ? 1 : 0);
    if (bySignal)
        QCOMPARE(left.Entries[0].Entry.Name, edited);
    // Clears the entry the signal case leaves; otherwise a later search would find it again, and
    // the Ctrl+Q case expects none.
    left.RemoveAll();
}

QTEST_MAIN(TestBuildWiring)

#include "tst_buildwiring.moc"
