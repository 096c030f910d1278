/*
 * Presses the main window's RunSimulator and Make actions and checks what the Terminal page, the
 * simulator view and the bottom panel make of them. A test first builds a FirmwareProject, then a
 * ScriptedAsker that answers message boxes and records their questions, then a Workbench through
 * open(), and then triggers an action. Builds and runs end asynchronously, so results are awaited
 * through runEnded and buildEnded spies or by polling the terminal text. The long timeouts cover a
 * whole compile before the run starts.
 */
#include "app/ui/mainactions.h"
#include "app/workbench.h"
#include "builder/firmware.h"
#include "builder/processes.h"
#include "builder/ui/bottompanelcontroller.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/buildview.h"
#include "builder/ui/simulatorview.h"
#include "builder/ui/terminalpage.h"
#include "project/ui/projectcommands.h"
#include "shell/apppaths.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace Quilor;

// Run in Simulator pressed on the real main window: the build, quilor-sim, the Terminal page.
class TestSimulatorWiring : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. The settings file is removed here and not per test, so the
    // first window starts from default settings.
    void initTestCase()
    {
        Test::requireToolChain();
        QDir().mkpath(SettingsFolder());
        QFile::remove(SettingsFilePath());
    }
    void runShowsOutputOnTerminalPage();
    void runAgainAsksAndStopEndsLoop();
    void refusedProcessorIsReported();
    void typedLineReachesFirmware();
    void makeWhileRunningKeepsTheTerminal();

private:
    // Returns null on failure because QVERIFY cannot be used in a function that returns a value;
    // the caller must check the pointer before touching the window. The project has to outlive the
    // returned Workbench, which the tests ensure by declaring it first.
    std::unique_ptr<Workbench> open(const Test::FirmwareProject &project)
    {
        auto wb = std::make_unique<Workbench>();
        wb->Window().resize(1000, 700);
        wb->Window().show();
        if (!QTest::qWaitForWindowExposed(&wb->Window()) ||
            !Test::Probe(*wb).Commands().LoadProjectFile(project.project()))
            return nullptr;
        return wb;
    }
};

void TestSimulatorWiring::runShowsOutputOnTerminalPage()
{
    const Test::FirmwareProject project(Test::SimulatorSource("hello"));
    Test::ScriptedAsker asker;
    auto wb = open(project);
    QVERIFY(wb);
    TerminalPage &terminal = Test::Probe(*wb).Terminal();
    QTabWidget *panel = Test::Probe(*wb).Panel().Panel();
    // The tab holds the terminal's parent widget, not the terminal itself, so the index is looked
    // up through the parent. The tab stays hidden until a run needs it.
    QVERIFY(!panel->isTabVisible(panel->indexOf(terminal.parentWidget())));

    // The spy is connected before the trigger, so an early end of the run is counted as well.
    QSignalSpy ended(&Test::Probe(*wb).Simulator(), &SimulatorView::runEnded);
    Test::Probe(*wb).Actions().RunSimulator->trigger();
    QVERIFY(ended.wait(60000));
    // The build came first: its image is what ran.
    QVERIFY(QFile::exists(project.elf()));
    QCOMPARE(panel->currentWidget(), terminal.parentWidget());
    QVERIFY(Test::Probe(*wb).Panel().Controller().IsExpanded());
    const QStringList lines = terminal.Text().split(u'\n');
    QCOMPARE(lines.first(),
             QStringLiteral("quilor-sim --mcu atmega328p --freq 16000000 firmware.elf"));
    QVERIFY2(lines.contains(QStringLiteral("Hello from the simulator")),
             qPrintable(terminal.Text()));
    // The text ends with a line break, so split() yields an empty last element and the last real
    // line is at size() - 2: "a\nb\n" gives "a", "b" and "", and index 1 is "b".
    QVERIFY2(lines.at(lines.size() - 2)
                 .startsWith(u"The firmware slept with interrupts off: the run ended after "),
             qPrintable(terminal.Text()));
    QVERIFY(!terminal.StopButton()->isEnabled());
    QVERIFY(asker.questions.isEmpty());
}

void TestSimulatorWiring::runAgainAsksAndStopEndsLoop()
{
    const Test::FirmwareProject project(Test::SimulatorSource("loop"));
    Test::ScriptedAsker asker;
    auto wb = open(project);
    QVERIFY(wb);
    TerminalPage &terminal = Test::Probe(*wb).Terminal();
    SimulatorView &simulator = Test::Probe(*wb).Simulator();
    // The line breaks on both sides demand a complete line, so a half-received one does not count.
    const auto looping = [&] {
        return terminal.Text().contains(QStringLiteral("\nlooping\n"));
    };
    Test::Probe(*wb).Actions().RunSimulator->trigger();
    QVERIFY(QTest::qWaitFor(looping, 60000));
    QCOMPARE(Test::processesNaming(project.elf()).size(), 1);

    // A second Run asks; "No" leaves the first running, "Yes" starts it anew.
    QSignalSpy ended(&simulator, &SimulatorView::runEnded);
    asker.answers = {MsgResult::No};
    Test::Probe(*wb).Actions().RunSimulator->trigger();
    QCOMPARE(asker.questions.size(), 1);
    QVERIFY(asker.questions[0].text.startsWith(u"The firmware is running in the simulator."));
    QVERIFY(simulator.IsRunning());
    asker.answers = {MsgResult::Yes};
    Test::Probe(*wb).Actions().RunSimulator->trigger();
    // "Yes" first ends the old run, which is the runEnded awaited here; the new run starts after
    // it.
    QVERIFY(ended.wait(10000));
    // Both conditions are needed: looping() alone could be met by text of the first run, and
    // IsRunning() alone says nothing about output. The check after it shows that the page carries
    // no stop line over from the first run.
    QVERIFY(QTest::qWaitFor([&] { return simulator.IsRunning() && looping(); }, 60000));
    QVERIFY(!terminal.Text().contains(QStringLiteral("Stopped after ")));

    QElapsedTimer sinceStop;
    sinceStop.start();
    QTest::mouseClick(terminal.StopButton(), Qt::LeftButton);
    QVERIFY(ended.wait(5000));
    // The wait of 5000 ms merely keeps a hang from blocking the test; the real demand is that the
    // run ends within a second of the click.
    QVERIFY2(sinceStop.elapsed() < 1000, qPrintable(QString::number(sinceStop.elapsed())));
    QVERIFY2(terminal.Text()
                 .split(u'\n')
                 .at(terminal.Text().count(u'\n') - 1)
                 .startsWith(u"Stopped after "),
             qPrintable(terminal.Text()));
    QCOMPARE(Test::processesNaming(project.elf()), QList<qint64>());
    QCOMPARE(asker.questions.size(), 2);
}

void TestSimulatorWiring::refusedProcessorIsReported()
{
    const Test::FirmwareProject project("int main(void) { for (;;) { } }\n", "atmega8515");
    Test::ScriptedAsker asker;
    // The answer is queued before the run, since the error box appears while the test is waiting
    // for runEnded. That signal comes for a refused run too.
    asker.answers = {MsgResult::Ok};
    auto wb = open(project);
    QVERIFY(wb);
    QSignalSpy ended(&Test::Probe(*wb).Simulator(), &SimulatorView::runEnded);
    Test::Probe(*wb).Actions().RunSimulator->trigger();
    QVERIFY(ended.wait(60000));
    const QString message = QStringLiteral(
        "The simulator cannot simulate the processor atmega8515. \"quilor-sim --list-cores\" "
        "lists the processors it supports.");
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions[0].msgKind, MsgKind::Error);
    // The box gets HTML, so the quotes around the command arrive there as &quot;, while the
    // terminal shows the plain message.
    QCOMPARE(asker.questions[0].text, message.toHtmlEscaped());
    QVERIFY(Test::Probe(*wb).Terminal().Text().endsWith(message + u'\n'));
}

void TestSimulatorWiring::typedLineReachesFirmware()
{
    const Test::FirmwareProject project(
        Test::readBytes(Test::dataPath(QStringLiteral("sim/echo.c"))));
    Test::ScriptedAsker asker;
    auto wb = open(project);
    QVERIFY(wb);
    TerminalPage &terminal = Test::Probe(*wb).Terminal();
    Test::Probe(*wb).Actions().RunSimulator->trigger();
    QVERIFY(QTest::qWaitFor([&] { return terminal.InputLine()->isEnabled(); }, 60000));
    // Typed before the simulator has started, a line would be lost: wait for its log.
    QVERIFY(QTest::qWaitFor([&] { return terminal.Text().contains(u"simavr: "); }, 60000));
    terminal.InputLine()->setText(QStringLiteral("ping"));
    QTest::keyClick(terminal.InputLine(), Qt::Key_Return);
    QVERIFY2(QTest::qWaitFor([&] { return terminal.Text().contains(u"\nping\n"); }, 10000),
             qPrintable(terminal.Text()));
    QTest::mouseClick(terminal.StopButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !Test::Probe(*wb).Simulator().IsRunning(); }, 10000));
    QCOMPARE(Test::processesNaming(project.elf()), QList<qint64>());
}

// F7 while the firmware runs: the build's clean outcome would collapse the panel, hiding the
// Terminal page and its Stop button.
void TestSimulatorWiring::makeWhileRunningKeepsTheTerminal()
{
    const Test::FirmwareProject project(Test::SimulatorSource("loop"));
    Test::ScriptedAsker asker;
    auto wb = open(project);
    QVERIFY(wb);
    TerminalPage &terminal = Test::Probe(*wb).Terminal();
    Test::Probe(*wb).Actions().RunSimulator->trigger();
    QVERIFY(QTest::qWaitFor([&] { return terminal.Text().contains(u"\nlooping\n"); }, 60000));

    // The firmware is already looping, so the build that preceded the run is over and this spy
    // sees just the builds started by Make.
    QSignalSpy built(&Test::Probe(*wb).Builds(), &BuildView::buildEnded);
    Test::Probe(*wb).Actions().Make->trigger();
    QVERIFY(built.wait(60000));
    QVERIFY(Test::Probe(*wb).Simulator().IsRunning());
    BottomPanelController &panel = Test::Probe(*wb).Panel().Controller();
    QVERIFY(panel.IsExpanded());
    QCOMPARE(Test::Probe(*wb).Panel().Panel()->currentWidget(), terminal.parentWidget());
    QVERIFY(terminal.StopButton()->isVisible() && terminal.StopButton()->isEnabled());

    // Once the run has ended, a clean build collapses the panel again.
    QSignalSpy ended(&Test::Probe(*wb).Simulator(), &SimulatorView::runEnded);
    QTest::mouseClick(terminal.StopButton(), Qt::LeftButton);
    QVERIFY(ended.wait(5000));
    // The same spy serves again: wait() needs a new buildEnded and is not satisfied by the one
    // recorded earlier.
    Test::Probe(*wb).Actions().Make->trigger();
    QVERIFY(built.wait(60000));
    QVERIFY(!panel.IsExpanded());
    QVERIFY(asker.questions.isEmpty());
}

QTEST_MAIN(TestSimulatorWiring)
#include "tst_simulatorwiring.moc"
