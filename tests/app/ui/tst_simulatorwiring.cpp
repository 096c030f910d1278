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
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace Quilor;

// Run in Simulator pressed on the real main window: the build, simavr, the Terminal page.
class TestSimulatorWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Test::requireToolChain();
        Test::requireProgram(QStringLiteral("simavr"));
        QDir().mkpath(SettingsFolder());
        QFile::remove(SettingsFilePath());
    }
    void runShowsOutputOnTerminalPage();
    void runAgainAsksAndStopEndsLoop();
    void refusedProcessorIsReported();
    void makeWhileRunningKeepsTheTerminal();

private:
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
    QVERIFY(!panel->isTabVisible(panel->indexOf(terminal.parentWidget())));

    QSignalSpy ended(&Test::Probe(*wb).Simulator(), &SimulatorView::runEnded);
    Test::Probe(*wb).Actions().RunSimulator->trigger();
    QVERIFY(ended.wait(60000));
    // The build came first: its image is what ran.
    QVERIFY(QFile::exists(project.elf()));
    QCOMPARE(panel->currentWidget(), terminal.parentWidget());
    QVERIFY(Test::Probe(*wb).Panel().Controller().IsExpanded());
    const QStringList lines = terminal.Text().split(u'\n');
    QCOMPARE(lines.first(), QStringLiteral("simavr -m atmega328p -f 16000000 firmware.elf"));
    QVERIFY2(lines.contains(QStringLiteral("Hello from the simulator")),
             qPrintable(terminal.Text()));
    QVERIFY(terminal.Text().endsWith(QStringLiteral("\nsimavr ended with exit code 0.\n")));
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
    QVERIFY(ended.wait(10000));
    QVERIFY(QTest::qWaitFor([&] { return simulator.IsRunning() && looping(); }, 60000));
    QVERIFY(!terminal.Text().contains(QStringLiteral("Stopped: ")));

    QElapsedTimer sinceStop;
    sinceStop.start();
    QTest::mouseClick(terminal.StopButton(), Qt::LeftButton);
    QVERIFY(ended.wait(5000));
    QVERIFY2(sinceStop.elapsed() < 1000, qPrintable(QString::number(sinceStop.elapsed())));
    QVERIFY(
        terminal.Text().endsWith(QStringLiteral("\nStopped: simavr ended with exit code 0.\n")));
    QCOMPARE(Test::processesNaming(project.elf()), QList<qint64>());
    QCOMPARE(asker.questions.size(), 2);
}

void TestSimulatorWiring::refusedProcessorIsReported()
{
    const Test::FirmwareProject project("int main(void) { for (;;) { } }\n", "atmega8515");
    Test::ScriptedAsker asker;
    asker.answers = {MsgResult::Ok};
    auto wb = open(project);
    QVERIFY(wb);
    QSignalSpy ended(&Test::Probe(*wb).Simulator(), &SimulatorView::runEnded);
    Test::Probe(*wb).Actions().RunSimulator->trigger();
    QVERIFY(ended.wait(60000));
    const QString message = QStringLiteral(
        "simavr cannot simulate the processor atmega8515. \"simavr --list-cores\" lists the "
        "processors it supports.");
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions[0].msgKind, MsgKind::Error);
    QCOMPARE(asker.questions[0].text, message.toHtmlEscaped());
    QVERIFY(Test::Probe(*wb).Terminal().Text().endsWith(message + u'\n'));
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
    Test::Probe(*wb).Actions().Make->trigger();
    QVERIFY(built.wait(60000));
    QVERIFY(!panel.IsExpanded());
    QVERIFY(asker.questions.isEmpty());
}

QTEST_MAIN(TestSimulatorWiring)
#include "tst_simulatorwiring.moc"
