/*
 * Runs real builds of a copied example project and checks what the user sees: the progress window,
 * the message grid, the log, and which page of the bottom panel comes up. Each test makes a
 * BlinkWindow, changes main.c or the makefile on disk, then starts the compiler and waits for the
 * view's buildEnded signal. The view passes the outcome on to the panel and the progress form, and
 * the tests read both back through the fixture. Source edits have to be on disk before the build
 * starts, and the event loop has to run for the build to end.
 */
#include "builder/compiler.h"
#include "builder/ui/bottompanelcontroller.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/buildview.h"
#include "builder/ui/compileprogressform.h"
#include "builder/ui/messagegrid.h"
#include "project/project.h"
#include "project/projectloader.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <Qsci/qsciscintilla.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Quilor;

namespace {

// The status background expected for a build that failed, whether or not its messages were
// recognised.
const QColor kFailedBackground(255, 191, 191);

// What a jump request carried, reduced to the parts the tests compare.
struct Jump
{
    QString file;
    int line = 0;
};

// The window's side of a build, keeping the log text it was handed.
class LogKeepingView : public BuildView
{
public:
    using BuildView::BuildView;

    void MessagesReady(const QList<BuildMessage> &messages, QString log) override
    {
        // The copy has to come before the call below, which moves the text away and leaves nothing
        // dependable in log.
        handedLog = log;
        BuildView::MessagesReady(messages, std::move(log));
    }

    QString handedLog;
};

// A copy of examples/blink built in a window: editors over the bottom panel with the grid, the
// log and the progress window driven by the real build driver.
struct BlinkWindow
{
    // The order matters: the example is copied before the project is loaded from the copy, the
    // compiler is built on the loaded project, and the view needs both the compiler and the panel.
    // Failures end in qFatal because a constructor cannot make a test function return the way
    // QVERIFY does.
    BlinkWindow()
    {
        window.resize(800, 600);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *splitter = new QSplitter(Qt::Vertical, &window);
        layout->addWidget(splitter);
        new QPlainTextEdit(splitter);
        panel = new BuildPanel(splitter);
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), dir.path());
        if (!LoadProject(project, path("blink.qlr")))
            qFatal("cannot load examples/blink");
        compiler = std::make_unique<TCompiler>(project);
        view = std::make_unique<LogKeepingView>(*compiler, *panel, nullptr, &window);
        QObject::connect(&panel->Grid(), &MessageGrid::jumpRequested, &window,
                         [this](const BuildMessage &m) {
                             // Line is optional, so this relies on the grid asking for a jump just
                             // for messages that have a line.
                             jumps.append({m.File, *m.Line});
                         });
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not shown");
    }

    QString path(const QString &relative) const { return dir.filePath(relative); }

    // Main.c with `line` put in before its line `before` (from 1).
    void insertLine(int before, const QByteArray &line)
    {
        QList<QByteArray> lines = original.split('\n');
        lines.insert(before - 1, line);
        Test::writeBytes(path("main.c"), lines.join('\n'));
    }
    void useOwnMakefile(const QByteArray &text)
    {
        // With the node unchecked the build runs the blink.qlm written here, so a test can choose
        // the recipe, its output and its exit code.
        project.MakefileNode->ImageIndex = ImageTag::Unchecked;
        Test::writeBytes(path("blink.qlm"), text);
    }

    // Builds and waits for the end, up to a minute. A build that does not start gives false at
    // once, without the wait. The wait counts a buildEnded that arrives while it runs the event
    // loop, so it suits builds that end after StartBuild has returned.
    bool build(BuildKind kind)
    {
        QSignalSpy ended(view.get(), &BuildView::buildEnded);
        return compiler->StartBuild(kind) && ended.wait(60000);
    }

    // Null once the progress window has been closed, which the tests use to see that it is gone.
    TCompileProgressForm *form() const { return view->ProgressForm(); }
    // Looks the page up by its object name at any depth, and gives null when there is none.
    QWidget *sheet(const char *name) const { return window.findChild<QWidget *>(name); }
    QColor statusBackground() const { return form()->lblStatus->palette().color(QPalette::Window); }
    QColor statusText() const { return form()->lblStatus->palette().color(QPalette::WindowText); }

    // Members are destroyed from the last to the first: the view goes before the compiler it
    // refers to, the compiler before the project, and the folder on disk goes last.
    QTemporaryDir dir;
    TProject project;
    // Read from the source tree, so it stays unchanged whatever a test writes into the copy.
    QByteArray original =
        Test::readBytes(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink/main.c"));
    QWidget window;
    BuildPanel *panel = nullptr;
    std::unique_ptr<TCompiler> compiler;
    std::unique_ptr<LogKeepingView> view;
    QList<Jump> jumps;
};

// Screenshots for a look by eye, when asked for.
void shoot(QWidget *widget, const char *name)
{
    // An unset variable gives an empty string and no picture is taken. The folder has to exist
    // already, as saving does not create it.
    const QString folder = qEnvironmentVariable("QUILOR_SHOTS");
    if (!folder.isEmpty())
        widget->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + u".png"));
}

} // namespace

class TestBuildView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Test::requireToolChain(); }
    void errorThenFixed();
    void outcomes_data();
    void outcomes();
    void cancel_data();
    void cancel();
};

void TestBuildView::errorThenFixed()
{
    // One window sees a failed build, a click on its error, and then a good build, so the second
    // half also shows that the first run's state is cleared.
    BlinkWindow w;
    w.insertLine(20, "    count = no_such_thing;");
    QVERIFY(w.build(BuildKind::Make));

    QVERIFY(w.form() && w.form()->isVisible());
    QCOMPARE(w.form()->lblStatus->text(), QStringLiteral("Done, with errors."));
    QVERIFY(w.form()->lblStatus->font().bold());
    QCOMPARE(w.statusBackground(), kFailedBackground);
    QCOMPARE(w.form()->lblErr->text(), QString::number(w.compiler->ErrorCount));
    QCOMPARE(w.form()->btnClose->text(), QStringLiteral("Close"));
    QVERIFY(w.panel->Controller().IsExpanded());
    QCOMPARE(w.panel->Panel()->currentWidget(), w.sheet("CompileSheet"));
    QCOMPARE(w.panel->Log().text(), w.view->handedLog);

    // Zero can stand for "not found" because row 0 is the header. The search covers rows 1 to
    // RowCount() - 2, leaving out the empty last row, and stops at the first match.
    int errorRow = 0;
    for (int row = 1; row < w.panel->Grid().RowCount() - 1 && !errorRow; ++row) {
        const BuildMessage m = w.panel->Grid().Message(row);
        if (m.Kind == MessageKind::Error && m.File == u"main.c" &&
            m.Message.contains(u"no_such_thing"))
            errorRow = row;
    }
    QVERIFY2(errorRow, qPrintable(w.view->handedLog));
    QCOMPARE(w.panel->Grid().Message(errorRow).Line, 20);
    // The two extra rows are the header and the empty last row.
    QCOMPARE(w.panel->Grid().RowCount(), int(w.compiler->Messages.size()) + 2);
    shoot(w.form(), "build-failed-progress");
    shoot(&w.window, "build-failed-panel");

    // A click on the error closes the finished progress window and jumps to the line.
    const QPoint centre(w.panel->Grid().Table()->columnViewportPosition(2) + 4,
                        w.panel->Grid().Table()->rowViewportPosition(errorRow - 1) + 8);
    // The table's own rows do not count the header, hence errorRow - 1 in the position above; the
    // offsets put the click just inside the file column's cell.
    QTest::mouseClick(w.panel->Grid().Table()->viewport(), Qt::LeftButton, {}, centre);
    QVERIFY(!w.form());
    QCOMPARE(w.jumps.size(), 1);
    QCOMPARE(w.jumps[0].file, QStringLiteral("main.c"));
    QCOMPARE(w.jumps[0].line, 20);
    // The file name as the tool wrote it is relative to the project's folder.
    QCOMPARE(QDir(w.project.Folder).filePath(w.jumps[0].file), w.path("main.c"));

    // Putting the original back removes the error, and the same compiler and view then build
    // again.
    Test::writeBytes(w.path("main.c"), w.original);
    QVERIFY(w.build(BuildKind::Make));
    QCOMPARE(w.form()->lblStatus->text(), QStringLiteral("Done."));
    QVERIFY(w.form()->lblStatus->font().bold());
    QCOMPARE(w.form()->Label5->text(), QStringLiteral("Flash:"));
    QVERIFY(w.form()->Label5->font().bold());
    // The exact size depends on the tool chain, so just the form is checked: two digits or more
    // without a leading zero. "0 bytes" would not match.
    QVERIFY2(QRegularExpression(QStringLiteral("^[1-9][0-9]+ bytes$"))
                 .match(w.form()->lblFile->text())
                 .hasMatch(),
             qPrintable(w.form()->lblFile->text()));
    QCOMPARE(w.form()->lblFile->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QCOMPARE(w.form()->lblErr->text(), QStringLiteral("0"));
    QVERIFY(!w.panel->Controller().IsExpanded());
    // Header and empty row: the messages of the failed run are gone.
    QCOMPARE(w.panel->Grid().RowCount(), 2);

    // Once the run has ended, the button closes the window.
    w.form()->btnClose->click();
    QVERIFY(!w.form());
}

void TestBuildView::outcomes_data()
{
    QTest::addColumn<QByteArray>("line20");   // put into main.c before line 20
    QTest::addColumn<QByteArray>("makefile"); // the project's own makefile, when given
    QTest::addColumn<QString>("status");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("compilePage");
    QTest::addColumn<int>("caretLine"); // from 1, 0: not looked at
    QTest::addColumn<bool>("flash");

    // An unused variable brings a warning but does not stop the build, so there is still a flash
    // size to show.
    QTest::newRow("warnings") << QByteArray("    int unused;") << QByteArray()
                              << "Done, with warnings." << QColor(255, 225, 136) << true << 0
                              << true;
    // Nothing the grammar knows, and a failure: the log shows make's last line.
    QTest::newRow("unknown errors")
        << QByteArray() << QByteArray("all:\n\t@echo one\n\t@echo two\n\t@exit 3\n")
        << "Done, with unknown errors." << kFailedBackground << false << 3 << false;
}

void TestBuildView::outcomes()
{
    QFETCH(QByteArray, line20);
    QFETCH(QByteArray, makefile);
    QFETCH(QString, status);
    QFETCH(QColor, background);
    QFETCH(bool, compilePage);
    QFETCH(int, caretLine);
    QFETCH(bool, flash);
    BlinkWindow w;
    // An empty value leaves that part of the project as it is, so each row changes one thing.
    if (!line20.isEmpty())
        w.insertLine(20, line20);
    if (!makefile.isEmpty())
        w.useOwnMakefile(makefile);
    QVERIFY(w.build(BuildKind::Make));
    QCOMPARE(w.form()->lblStatus->text(), status);
    QCOMPARE(w.statusBackground(), background);
    QVERIFY(w.panel->Controller().IsExpanded());
    QCOMPARE(w.panel->Panel()->currentWidget(), w.sheet(compilePage ? "CompileSheet" : "LogSheet"));
    QCOMPARE(w.form()->Label5->text(), flash ? QStringLiteral("Flash:") : QStringLiteral("File:"));
    if (caretLine) {
        int line = -1;
        int column = -1;
        w.panel->Log().getCursorPosition(&line, &column);
        QCOMPARE(line + 1, caretLine);
        QCOMPARE(column, 0);
        QVERIFY2(w.panel->Log().text(line).startsWith(u"make: ***"),
                 qPrintable(w.panel->Log().text(line)));
    }
}

void TestBuildView::cancel_data()
{
    // Three ways to stop a build, with one expected result for them all.
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("window closed") << "close";
}

void TestBuildView::cancel()
{
    QFETCH(QString, how);
    BlinkWindow w;
    // The echoed name gives the form a file to show, and the sleep keeps the build running long
    // enough to be cancelled.
    w.useOwnMakefile("all:\n\t@echo main.c; sleep 60\n");
    // The spy is made here and not through build(), which would wait for the end before the test
    // could cancel.
    QSignalSpy ended(w.view.get(), &BuildView::buildEnded);
    QVERIFY(w.compiler->StartBuild(BuildKind::Make));
    QVERIFY(w.form() && w.form()->isVisible());
    QCOMPARE(w.form()->btnClose->text(), QStringLiteral("Cancel"));
    QCOMPARE(w.form()->windowTitle(), QStringLiteral("  Progress"));
    // A dialog of the window: a title and nothing to minimise or maximise, above its window but
    // never above the questions asked meanwhile; its button has the focus once the window is
    // clicked (it does not take the keyboard from the main window by itself).
    const Qt::WindowFlags flags = w.form()->windowFlags();
    QCOMPARE(w.form()->windowType(), Qt::Dialog);
    QCOMPARE(w.form()->parentWidget(), &w.window);
    QVERIFY(!(flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowStaysOnTopHint)));
    QVERIFY(flags & Qt::WindowTitleHint);
    // focusWidget() tells which child gets the keyboard once the window is active, so this holds
    // while the main window still has it.
    QCOMPARE(w.form()->focusWidget(), w.form()->btnClose);
    // Polls until the echoed name has come through, which also proves that the recipe is running
    // before it is cancelled.
    QTRY_COMPARE(w.form()->lblFile->text(), QStringLiteral("main.c"));
    QCOMPARE(w.form()->lblStatus->text(), QStringLiteral("Compiling..."));

    // A click in the grid leaves a running build's window alone.
    QTest::mouseClick(w.panel->Grid().Table()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // In errorThenFixed a click in the grid closes the window, because that run had ended.
    QVERIFY(w.form());

    QElapsedTimer clock;
    clock.start();
    if (how == u"button")
        w.form()->btnClose->click();
    else if (how == u"esc")
        QTest::keyClick(w.form()->btnClose, Qt::Key_Escape);
    else
        w.form()->close();
    // Both limits are well under the recipe's 60 seconds, so passing means the build ended without
    // sitting out the sleep.
    QVERIFY(ended.wait(20000));
    QVERIFY(clock.elapsed() < 10000);
    // The window stays to show the outcome.
    QVERIFY(w.form() && w.form()->isVisible());
    QCOMPARE(w.form()->lblStatus->text(), QStringLiteral("Aborted"));
    QCOMPARE(w.statusText(), QColor(Qt::red));
    QVERIFY(w.form()->lblStatus->font().bold());
    QCOMPARE(w.form()->btnClose->text(), QStringLiteral("Close"));
    QVERIFY(w.panel->Controller().IsExpanded());
    QCOMPARE(w.panel->Panel()->currentWidget(), w.sheet("LogSheet"));

    // The button that cancelled the run now closes the window, and Return works it too.
    QTest::keyClick(w.form()->btnClose, Qt::Key_Return);
    QVERIFY(!w.form());
}

QTEST_MAIN(TestBuildView)

#include "tst_buildview.moc"
