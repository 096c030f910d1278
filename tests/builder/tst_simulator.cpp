/*
 * Checks the simulator support from its plain functions up to whole runs of simavr. The first
 * tests cover the core list parser, the output filter, the clock check and the command line,
 * mostly from data rows. The others build real firmware with avr-gcc, start it through
 * TSimulatorRun and let a Recorder collect the callbacks while waitDone() runs the event loop. A
 * run is over once the Recorder has either a result or a refusal. Tests that end a run early also
 * look for simulator processes left behind.
 */
#include "builder/firmware.h"
#include "builder/processes.h"
#include "builder/runcaptured.h"
#include "builder/simulatorrun.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace Quilor;

Q_DECLARE_METATYPE(SimulatorOutput)

namespace {

// Keeps what a run reports. The run holds a plain pointer to it, so it is declared before the run
// and destroyed after it.
class Recorder : public SimulatorObserver
{
public:
    QString uart;
    QStringList status;
    QString refused;
    std::optional<SimulatorResult> result;
    // Called after the new text has been added to uart, so the callback can already read it there.
    std::function<void()> onUart;

    void UartOutput(const QString &text) override
    {
        uart += text;
        if (onUart)
            onUart();
    }
    void StatusLine(const QString &text) override { status << text; }
    void RunRefused(const QString &message) override { refused = message; }
    void RunEnded(const SimulatorResult &ended) override { result = ended; }
    // A refusal is recognised by its message, so one with an empty message would leave waitDone()
    // waiting until its time is up.
    bool done() const { return result || !refused.isEmpty(); }
};

// Builds one test program into a temporary directory of its own. The image goes away with the
// object, so it has to outlive the runs that use it.
class Firmware
{
public:
    explicit Firmware(const QString &name)
    {
        QByteArray messages;
        // F_CPU is the same 16 MHz that request() passes to the simulator, so delays computed at
        // compile time fit the simulated clock.
        elf = Test::linkFirmware(dir.path(), u"simulator/" + name + u".c",
                                 QStringLiteral("atmega328p"), name + u".elf",
                                 {"-DF_CPU=16000000UL"}, &messages);
        if (elf.isEmpty())
            qFatal("cannot build %s: %s", qPrintable(name), messages.constData());
    }
    // With 0 seconds a looping program goes on until it is stopped, which stopEndsLoop() and
    // destroyedWhileRunning() rely on.
    SimulatorRequest request(int seconds = 0) const
    {
        return {QStringLiteral("atmega328p"), QStringLiteral("16000000"), elf, seconds};
    }

    QTemporaryDir dir;
    QString elf;
};

// Handles events while it waits, so the run can make progress. Returns false if neither a result
// nor a refusal came within the given milliseconds.
bool waitDone(const Recorder &recorder, int ms = 30000)
{
    return QTest::qWaitFor([&] { return recorder.done(); }, ms);
}

} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *tool : {"avr-gcc", "simavr"})
            Test::requireProgram(QString::fromLatin1(tool));
    }
    void listedCores();
    void coreList_data();
    void coreList();
    void filter_data();
    void filter();
    void clock_data();
    void clock();
    void command();
    void firmwarePrintsAndSleeps();
    void timeLimitEndsLoop();
    void stopEndsLoop();
    void destroyedWhileRunning();
    void refused_data();
    void refused();
    void simulatorMissing();
};

void TestSimulator::listedCores()
{
    // As the run sees it: through the runner.
    const QStringList cores =
        ParseCoreList(RunCaptured(ListCoresCommand(), QString(), {}, {}, {}).Output);
    for (const char *core : {"atmega328p", "atmega128L", "attiny85", "at90usb162"})
        QVERIFY2(cores.contains(QString::fromLatin1(core)), core);
    QVERIFY(!cores.contains(QStringLiteral("1")));
    // A loose lower bound, so that the test does not depend on the exact list of the installed
    // simavr.
    QVERIFY(cores.size() > 30);
}

void TestSimulator::coreList_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("cores");
    QTest::newRow("nothing") << "" << QStringList();
    QTest::newRow("program not started") << "2: unable to run program file." << QStringList();
    // Names are taken from the indented lines below the heading, with spaces or tabs. The first
    // line that is not indented ends the list, so the indented "y" after it is left out.
    QTest::newRow("list, prose after it, exit code")
        << "Supported AVR cores:\n       a1 b2 \n\tc_3\nnot a core: x\n y\n 1"
        << QStringList{"a1", "b2", "c_3"};
    // Skipped are a word with a leading dash, one that starts with a digit, one with angle
    // brackets and one outside ASCII. The second a1 is dropped as a repeat.
    QTest::newRow("odd words skipped, repeats once")
        << "Supported AVR cores:\n  a1 -m 9x <b> a1 é\n"
        << QStringList{"a1"};
}

void TestSimulator::coreList()
{
    QFETCH(QString, output);
    QFETCH(QStringList, cores);
    QCOMPARE(ParseCoreList(output), cores);
}

void TestSimulator::filter_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QList<SimulatorOutput>>("output");
    const auto uart = [](const char *text) {
        return SimulatorOutput{SimulatorStream::Uart, QString::fromUtf8(text)};
    };
    const auto status = [](const char *text) {
        return SimulatorOutput{SimulatorStream::Status, QString::fromUtf8(text)};
    };

    // What simavr 1.6 writes: the UART line on stderr, unbuffered; its status lines on stdout,
    // buffered until it ends.
    QTest::newRow("line, then status lines at the end")
        << "\x1b[32mHello from the simulator.\n\x1b[0mLoaded 242 .text at address 0x0\n"
           "Loaded 26 .data\n"
        << QList<SimulatorOutput>{uart("Hello from the simulator\n"),
                                  status("Loaded 242 .text at address 0x0"),
                                  status("Loaded 26 .data")};
    // The last dot before the line end stands for the firmware's LF and is replaced by a real one.
    // The dot before it, from the CR, stays: "a.b.." becomes "a.b." and a line end.
    QTest::newRow("unprintable characters and CR LF show as dots")
        << "\x1b[32ma.b..\n\x1b[0m" << QList<SimulatorOutput>{uart("a.b.\n")};
    // The first 256 characters have no dot before the line end, so that line end is not the
    // firmware's and is dropped. The text goes on with "yz" in the next coloured stretch.
    QTest::newRow("a line longer than simavr's buffer")
        << "\x1b[32m" + QString(256, u'x') + "\n\x1b[0m\x1b[32myz.\n\x1b[0m"
        << QList<SimulatorOutput>{{SimulatorStream::Uart, QString(256, u'x')}, uart("yz\n")};
    QTest::newRow("the firmware's escape is a dot, its UTF-8 passes")
        << "\x1b[32mx.[31mé.\n\x1b[0m" << QList<SimulatorOutput>{uart("x.[31mé\n")};
    QTest::newRow("lines in a row, status after a stop")
        << "\x1b[32mone.\n\x1b[0m\x1b[32mtwo.\n\x1b[0msignal caught, simavr terminating\n"
        << QList<SimulatorOutput>{uart("one\n"), uart("two\n"),
                                  status("signal caught, simavr terminating")};
    // Colour 32 marks UART text; text in another colour is a status line.
    QTest::newRow("other sequences removed, status in another colour")
        << "\x1b[1;31mavr_make_mcu_by_name: AVR 'x' not known\x1b[K\x1b[0m\n"
        << QList<SimulatorOutput>{status("avr_make_mcu_by_name: AVR 'x' not known")};
    // Both streams share one pipe, so UART text can land inside a status line. The two halves are
    // then reported as separate lines, in the order they came.
    QTest::newRow("status cut into by a UART line")
        << "Loaded 242 .te\x1b[32mok.\n\x1b[0mxt\n"
        << QList<SimulatorOutput>{status("Loaded 242 .te"), uart("ok\n"), status("xt")};
    // Finish() has to hand out "Loaded" although no line end came, and drop the begun escape
    // sequence.
    QTest::newRow("unfinished sequence and a last line without its end")
        << "\x1b[32mab.\n\x1b[0mLoaded\x1b[3"
        << QList<SimulatorOutput>{uart("ab\n"), status("Loaded")};
}

void TestSimulator::filter()
{
    QFETCH(QString, raw);
    QFETCH(QList<SimulatorOutput>, output);
    SimulatorOutputFilter whole;
    QList<SimulatorOutput> got = whole.Feed(raw);
    got += whole.Finish();
    QCOMPARE(got, output);

    // Cut anywhere (the runner reads 16 bytes at a time), the same text in the same order.
    SimulatorOutputFilter pieces;
    QList<SimulatorOutput> cut;
    // The colour sequence is five characters long, so steps of three always cut it. The filter
    // must keep its place in a sequence between calls, and still report the same entries as for
    // the whole text.
    for (qsizetype i = 0; i < raw.size(); i += 3)
        cut += pieces.Feed(QStringView(raw).mid(i, 3));
    cut += pieces.Finish();
    QCOMPARE(cut, output);
}

void TestSimulator::clock_data()
{
    QTest::addColumn<QString>("clock");
    QTest::addColumn<bool>("valid");
    QTest::newRow("16 MHz") << "16000000" << true;
    QTest::newRow("1 Hz") << "1" << true;
    // The largest value of an unsigned 32-bit number; the next row is one more.
    QTest::newRow("largest") << "4294967295" << true;
    QTest::newRow("too large") << "4294967296" << false;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("with unit") << "16MHz" << false;
    QTest::newRow("sign") << "+8000000" << false;
    QTest::newRow("option") << "-v" << false;
    // These are digits to Unicode, so a check by character class would let them through. Only
    // ASCII digits may pass.
    QTest::newRow("Arabic-Indic digits") << "١٦٠٠٠٠٠٠" << false;
}

void TestSimulator::clock()
{
    QFETCH(QString, clock);
    QFETCH(bool, valid);
    QCOMPARE(IsClockValue(clock), valid);
}

void TestSimulator::command()
{
    QCOMPARE(SimulatorCommand("atmega328p", "16000000", "/p/blink.elf"),
             (QStringList{"simavr", "-m", "atmega328p", "-f", "16000000", "/p/blink.elf"}));
    // A file name with a leading dash would be read as an option. The "./" in front names the same
    // file without that risk.
    QCOMPARE(SimulatorCommand("attiny85", "1000000", "-v.elf").last(), QStringLiteral("./-v.elf"));
}

void TestSimulator::firmwarePrintsAndSleeps()
{
    const Firmware hello(QStringLiteral("hello"));
    Recorder recorder;
    TSimulatorRun run(&recorder);
    QVERIFY(run.Start(hello.request()));
    QVERIFY(run.IsRunning());
    QVERIFY(waitDone(recorder));
    QVERIFY(!run.IsRunning());
    QCOMPARE(recorder.refused, QString());
    QCOMPARE(recorder.uart, QStringLiteral("Hello from the simulator\n"));
    QCOMPARE(recorder.result->ExitCode, 0);
    QCOMPARE(recorder.result->Ending, SimulatorEnding::Finished);
    QVERIFY2(recorder.status.contains(QStringLiteral("Loaded 26 .data")),
             qPrintable(recorder.status.join(u'|')));

    // Again on the same object: the processor list is kept, the output starts afresh.
    recorder = Recorder();
    QVERIFY(run.Start(hello.request()));
    QVERIFY(waitDone(recorder));
    QCOMPARE(recorder.uart, QStringLiteral("Hello from the simulator\n"));
}

void TestSimulator::timeLimitEndsLoop()
{
    const Firmware loop(QStringLiteral("loop"));
    Recorder recorder;
    TSimulatorRun run(&recorder);
    // Started before the run, so the time also covers the processor check and the launch of
    // simavr. That is why the upper bound is well above the limit of one second.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(run.Start(loop.request(1)));
    QVERIFY(waitDone(recorder));
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 1000 && elapsed < 4000, qPrintable(QString::number(elapsed)));
    QCOMPARE(recorder.uart, QStringLiteral("looping\n"));
    QCOMPARE(recorder.result->Ending, SimulatorEnding::TimeLimit);
    // simavr ends normally on SIGTERM.
    QCOMPARE(recorder.result->ExitCode, 0);
    // The image path lies in this test's own temporary directory, so simulators started by others
    // are not counted.
    QCOMPARE(Test::processesNaming(loop.elf), QList<qint64>());
}

void TestSimulator::stopEndsLoop()
{
    const Firmware loop(QStringLiteral("loop"));
    Recorder recorder;
    TSimulatorRun run(&recorder);
    QElapsedTimer sinceStop;
    // Stops the run from inside its own callback, so TSimulatorRun must cope with Stop() while it
    // is still delivering output.
    recorder.onUart = [&] {
        run.Stop();
        sinceStop.start();
    };
    QVERIFY(run.Start(loop.request()));
    QVERIFY(waitDone(recorder));
    QVERIFY2(sinceStop.elapsed() < 1000, qPrintable(QString::number(sinceStop.elapsed())));
    QCOMPARE(recorder.result->Ending, SimulatorEnding::Stopped);
    QCOMPARE(Test::processesNaming(loop.elf), QList<qint64>());
}

void TestSimulator::destroyedWhileRunning()
{
    const Firmware loop(QStringLiteral("loop"));
    Recorder recorder;
    // Held by pointer so that the test can destroy the run while simavr is still working.
    auto run = std::make_unique<TSimulatorRun>(&recorder);
    QVERIFY(run->Start(loop.request()));
    // UART output shows that the firmware itself is running, not just the processor check before
    // it.
    QVERIFY(QTest::qWaitFor([&] { return !recorder.uart.isEmpty(); }, 30000));
    // Shows that the search does find the simulator, without which the empty list below would
    // prove nothing.
    QCOMPARE(Test::processesNaming(loop.elf).size(), 1);
    run.reset();
    // Checked at once and without waiting: the destructor must not return before the process is
    // gone.
    QCOMPARE(Test::processesNaming(loop.elf), QList<qint64>());
}

void TestSimulator::refused_data()
{
    QTest::addColumn<QString>("cpu");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<bool>("elf");
    QTest::addColumn<bool>("started"); // the processor check comes after Start has returned
    QTest::addColumn<QString>("message");

    const QString unknown = QStringLiteral(
        "simavr cannot simulate the processor %1. \"simavr --list-cores\" lists the processors it "
        "supports.");
    QTest::newRow("processor simavr lacks")
        << "atmega8515"
        << "16000000" << true << true << unknown.arg("atmega8515");
    // Processor names are compared with their letter case, so this one is refused although simavr
    // knows "atmega328p".
    QTest::newRow("processor in other letter case")
        << "ATMEGA328P"
        << "16000000" << true << true << unknown.arg("ATMEGA328P");
    QTest::newRow("clock with a unit")
        << "atmega328p"
        << "16MHz" << true << false << "The clock \"16MHz\" is not a frequency in Hz.";
    QTest::newRow("no image") << "atmega328p"
                              << "16000000" << false << false
                              << "The linked image missing.elf is missing.";
}

void TestSimulator::refused()
{
    QFETCH(QString, cpu);
    QFETCH(QString, clock);
    QFETCH(bool, elf);
    QFETCH(bool, started);
    QFETCH(QString, message);
    const Firmware hello(QStringLiteral("hello"));
    Recorder recorder;
    TSimulatorRun run(&recorder);
    const QString image = elf ? hello.elf : hello.dir.filePath(QStringLiteral("missing.elf"));
    // False means the request was turned down at once. True only means that the processor check
    // has begun, and the refusal then arrives through the event loop.
    QCOMPARE(run.Start({cpu, clock, image, 0}), started);
    QVERIFY(waitDone(recorder));
    QCOMPARE(recorder.refused, message);
    // A refused run reports no result, so an observer gets one or the other.
    QVERIFY(!recorder.result);
    QVERIFY(!run.IsRunning());
}

void TestSimulator::simulatorMissing()
{
    // Built before PATH is changed, as the build needs avr-gcc.
    const Firmware hello(QStringLiteral("hello"));
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toLocal8Bit());
    Recorder recorder;
    TSimulatorRun run(&recorder);
    const bool started = run.Start(hello.request());
    // Put back before the first check, because a failing QVERIFY returns from the function and
    // would leave later tests without their programs.
    qputenv("PATH", path);
    QVERIFY(!started);
    // Compared without waitDone(), so the refusal must have been reported before Start() returned.
    QCOMPARE(recorder.refused, QStringLiteral("simavr was not found. Install the Debian package "
                                              "simavr (apt-get install simavr)."));
}

// The runs need an event loop and therefore an application object, but no display.
QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
