#include "builder/firmware.h"
#include "builder/processes.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

namespace {} // namespace

class TestRunCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Test::requireToolChain(); }
    void run_data();
    void run();
    void limitGivesTheSameOutput();
    void terminatedLeavesNoSimulator();
    void refused_data();
    void refused();
};

void TestRunCommand::run_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("minimumMs");

    QTest::newRow("prints, then sleeps with interrupts off")
        << Test::SimulatorSource("hello") << QStringList()
        << QByteArray("Hello from the simulator\n") << 0 << 0;
    QTest::newRow("bytes exactly as sent, the last line unfinished")
        << Test::readBytes(Test::dataPath(QStringLiteral("sim/uartbytes.c"))) << QStringList()
        << QByteArray("crlf\r\ntab\there\x01 end") << 0 << 0;
    QTest::newRow("crashes") << Test::readBytes(Test::dataPath(QStringLiteral("sim/crash.c")))
                             << QStringList() << QByteArray() << 3 << 0;
    QTest::newRow("loops until the simulated time is up")
        << Test::SimulatorSource("loop") << QStringList{"--limit-ms", "20"}
        << QByteArray("looping\n") << 0 << 0;
    QTest::newRow("loops until the seconds are up")
        << Test::SimulatorSource("loop") << QStringList{"--seconds", "1"} << QByteArray("looping\n")
        << 0 << 1000;
    QTest::newRow("build fails: nothing runs")
        << QByteArray("int main(void) { return no_such_thing; }\n") << QStringList() << QByteArray()
        << 1 << 0;
}

void TestRunCommand::run()
{
    QFETCH(QByteArray, source);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, out);
    QFETCH(int, exitCode);
    QFETCH(int, minimumMs);
    const Test::FirmwareProject project(source);
    QElapsedTimer timer;
    // The measured time includes the build, which is harmless because just a minimum is checked.
    timer.start();
    const Test::ProcessResult run =
        Test::runQuilor(QStringList{"--run", project.project()} + options);
    // stdout is the firmware's alone; the build and the simulator speak on stderr.
    QVERIFY2(run.out == out, QByteArray(run.out + run.err).constData());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(timer.elapsed() >= minimumMs);
    QCOMPARE(Test::processesNaming(project.elf()), QList<qint64>());
}

void TestRunCommand::limitGivesTheSameOutput()
{
    // A firmware that prints for ever, paced by its clock: the same bytes on every run.
    const Test::FirmwareProject project(
        Test::readBytes(Test::dataPath(QStringLiteral("sim/counter.c"))));
    const QStringList args{"--run", project.project(), "--limit-ms", "100"};
    const Test::ProcessResult first = Test::runQuilor(args);
    const Test::ProcessResult second = Test::runQuilor(args);
    QVERIFY2(first.out.startsWith("0\r\n1\r\n2\r\n"), first.err.constData());
    QCOMPARE(second.out, first.out);
    QCOMPARE(first.exitCode, 0);
    QVERIFY2(second.err.contains("The simulated time is up: the run ended after 1600000 cycles "
                                 "(100.000 ms simulated)."),
             second.err.constData());
}

void TestRunCommand::terminatedLeavesNoSimulator()
{
    const Test::FirmwareProject project(Test::SimulatorSource("loop"));
    QProcess quilor;
    // Started directly instead of through runQuilor(), because the test has to act while the
    // program is still running.
    quilor.start(QStringLiteral(QUILOR_EXECUTABLE), {"--run", project.project()});
    QByteArray out;
    // Waits for the firmware's first output, which proves that the simulator is up. It also stops
    // when the program exits early, so a failed build does not cost the full minute; the process
    // count below then fails.
    QVERIFY(QTest::qWaitFor(
        [&] {
            out += quilor.readAllStandardOutput();
            return out.contains("looping\n") || quilor.state() == QProcess::NotRunning;
        },
        60000));
    const QString elf = project.elf();
    // One simulator must be present first, or the empty list at the end would prove nothing.
    QCOMPARE(Test::processesNaming(elf).size(), 1);
    // On Unix this sends SIGTERM. A process killed by the signal would be reported as CrashExit,
    // so NormalExit below shows that the program caught it and left in order.
    quilor.terminate();
    QVERIFY(quilor.waitForFinished(5000));
    QCOMPARE(quilor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quilor.exitCode(), 1);
    QCOMPARE(Test::processesNaming(elf), QList<qint64>());
}

void TestRunCommand::refused_data()
{
    QTest::addColumn<QByteArray>("cpu");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err"); // the last line on stderr

    QTest::newRow("processor the simulator lacks")
        << QByteArray("atmega8515") << QStringList() << 1
        << QByteArray("quilor: The simulator cannot simulate the processor atmega8515. "
                      "\"quilor-sim --list-cores\" lists the processors it supports.");
    const QByteArray usage = "usage: quilor --run PROJECT.qlr [--seconds N] [--limit-ms N]";
    QTest::newRow("no seconds") << QByteArray() << QStringList{"--seconds", "0"} << 2 << usage;
    QTest::newRow("seconds no number")
        << QByteArray() << QStringList{"--seconds", "1s"} << 2 << usage;
    QTest::newRow("seconds past the clock")
        << QByteArray() << QStringList{"--seconds", "99999999"} << 2 << usage;
    QTest::newRow("no simulated time")
        << QByteArray() << QStringList{"--limit-ms", "0"} << 2 << usage;
    QTest::newRow("simulated time with a sign")
        << QByteArray() << QStringList{"--limit-ms", "+100"} << 2 << usage;
    QTest::newRow("simulated time no number")
        << QByteArray() << QStringList{"--limit-ms", "1e3"} << 2 << usage;
    QTest::newRow("unknown option") << QByteArray() << QStringList{"--target", "all"} << 2 << usage;
}

void TestRunCommand::refused()
{
    QFETCH(QByteArray, cpu);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    // The firmware is valid and endless, so each refusal comes from the processor or the options
    // and not from a failed build.
    const Test::FirmwareProject project("int main(void) { for (;;) { } }\n", cpu);
    const Test::ProcessResult run =
        Test::runQuilor(QStringList{"--run", project.project()} + options);
    // Nothing on stdout, as no firmware got to run.
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.trimmed().split('\n').last(), err);
    QCOMPARE(run.exitCode, exitCode);
}

QTEST_GUILESS_MAIN(TestRunCommand)
#include "tst_runcommand.moc"
