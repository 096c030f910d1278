/*
 * Tests the simulator support from its text helpers up to whole runs of real firmware. The
 * data-driven tests feed fixed strings to the parsers, the clock check, the command builder and
 * the ending text, and need no process. The run tests compile a C source through Firmware, hand
 * its request to a TSimulatorRun and turn the event loop in waitDone until the Recorder holds
 * either a result or a refusal. Each run test declares firmware, recorder and run in that order,
 * so the run is destroyed first, while its observer and image still exist.
 */
#include "builder/firmware.h"
#include "builder/processes.h"
#include "builder/runcaptured.h"
#include "builder/simhostlocator.h"
#include "builder/simulatorrun.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace Quilor;

// Lets the optional travel through QTest::addColumn and QFETCH in the control test. The macro
// specialises a Qt template, so it has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::optional<SimHostControl>)

namespace {

// Keeps what a run reports so that tests can compare it afterwards. UART bytes are appended
// because output may come in several pieces, while a refusal or a result is simply stored.
class Recorder : public SimulatorObserver
{
public:
    QByteArray uart;
    QStringList status;
    QString refused;
    std::optional<SimulatorResult> result;
    // Called after the new bytes are in `uart`, so a callback can judge the whole output so far.
    // It may be left empty, since calling an empty std::function would throw and UartBytes checks
    // first.
    std::function<void()> onUart;

    void UartBytes(const QByteArray &bytes) override
    {
        uart += bytes;
        if (onUart)
            onUart();
    }
    void StatusLine(const QString &text) override { status << text; }
    void RunRefused(const QString &message) override { refused = message; }
    void RunEnded(const SimulatorResult &ended) override { result = ended; }
    bool done() const { return result || !refused.isEmpty(); }
};

// Builds one test program in its own temporary directory. The directory goes away with this
// object, so it must outlive every run that uses `elf`.
class Firmware
{
public:
    // Only the last part of the name goes into the output: "simulator/hello" is compiled to
    // "hello.elf" directly in the temporary directory, which has no subdirectories. A failed build
    // aborts the whole test program, because a QVERIFY here would leave just the constructor and
    // let the test go on without an image.
    explicit Firmware(const QString &name)
    {
        QByteArray messages;
        // `name` is a file under tests/data, without ".c".
        elf = Test::linkFirmware(dir.path(), name + u".c", QStringLiteral("atmega328p"),
                                 QFileInfo(name).fileName() + u".elf", {"-DF_CPU=16000000UL"},
                                 &messages);
        if (elf.isEmpty())
            qFatal("cannot build %s: %s", qPrintable(name), messages.constData());
    }
    // `seconds` limits real time and `limitMs` simulated time; zero sets no limit, so a looping
    // program then runs until it is stopped. The 16000000 has to agree with the F_CPU the source
    // was compiled with.
    SimulatorRequest request(int seconds = 0, qint64 limitMs = 0) const
    {
        return {QStringLiteral("atmega328p"), QStringLiteral("16000000"), elf, seconds, limitMs};
    }

    QTemporaryDir dir;
    QString elf;
};

// qWaitFor processes events while it polls, which lets a run make progress and report. It returns
// false on a timeout, so callers verify it before they read the result.
bool waitDone(const Recorder &recorder, int ms = 30000)
{
    return QTest::qWaitFor([&] { return recorder.done(); }, ms);
}

} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots, and a failure here keeps them from running, so a
    // missing host gives one clear message instead of a failure in every run test.
    void initTestCase()
    {
        Test::requireProgram(QStringLiteral("avr-gcc"));
        QVERIFY2(!SimHostPath().isEmpty(), qPrintable(SimHostMissingMessage()));
    }
    void listedCores();
    void coreList_data();
    void coreList();
    void control_data();
    void control();
    void clock_data();
    void clock();
    void command();
    void endedText_data();
    void endedText();
    void firmwarePrintsAndSleeps();
    void inputReachesFirmware();
    void endings_data();
    void endings();
    void timeLimitEndsLoop();
    void stopEndsLoop();
    void destroyedWhileRunning();
    void refused_data();
    void refused();
    void simulatorMissing();
};

// Asks the real host for its processors, so it checks the command, the runner's output format and
// the parser together.
void TestSimulator::listedCores()
{
    // As the run sees it: through the runner.
    const QStringList cores =
        ParseCoreList(RunCaptured(ListCoresCommand(SimHostPath()), QString(), {}, {}, {}).Output);
    for (const char *core : {"atmega328p", "atmega128L", "attiny85", "at90usb162"})
        QVERIFY2(cores.contains(QString::fromLatin1(core)), core);
    // A bare number would mean that a count or the runner's exit code had slipped in as a
    // processor name.
    QVERIFY(!cores.contains(QStringLiteral("1")));
    // refused() uses this processor as one the simulator lacks, so its absence is a precondition
    // of that row.
    QVERIFY(!cores.contains(QStringLiteral("atmega8515")));
    QVERIFY(cores.size() > 30);
}

void TestSimulator::coreList_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("cores");
    QTest::newRow("nothing") << "" << QStringList();
    QTest::newRow("program not started") << "2: unable to run program file." << QStringList();
    QTest::newRow("one a line, the runner's exit code after them")
        << "a1\nb2\nc_3\n 0" << QStringList{"a1", "b2", "c_3"};
    // Only "a1" survives: "-m", "9x" and "<b>" do not begin with a letter, the second "a1" is a
    // repeat, "é" is not ASCII and "two words" contains a space.
    QTest::newRow("odd lines skipped, repeats once") << "a1\n-m\n9x\n<b>\na1\né\ntwo words\n"
                                                     << QStringList{"a1"};
}

void TestSimulator::coreList()
{
    QFETCH(QString, output);
    QFETCH(QStringList, cores);
    QCOMPARE(ParseCoreList(output), cores);
}

void TestSimulator::control_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<std::optional<SimHostControl>>("control");
    using Kind = SimHostControl::Kind;
    // Leaves the fields a row does not set at their defaults. As control() compares all of them, a
    // parser that fills a field foreign to the line's kind is caught too.
    const auto make = [](Kind kind) {
        SimHostControl control;
        control.kind = kind;
        return control;
    };
    SimHostControl port = make(Kind::GdbPort);
    port.Port = 40123;
    QTest::newRow("gdb port") << QByteArray("quilor-sim: gdb-port 40123")
                              << std::optional<SimHostControl>(port);
    // The numbers fit a 16 MHz clock: 203 cycles of 62.5 ns are 12687.5 ns, cut to 12687.
    SimHostControl halt = make(Kind::Halt);
    halt.Cycles = 203;
    halt.Ns = 12687;
    QTest::newRow("halt") << QByteArray("quilor-sim: halt cycles=203 ns=12687")
                          << std::optional<SimHostControl>(halt);
    SimHostControl end = make(Kind::End);
    end.Reason = QStringLiteral("crashed");
    // This is 2^64 - 1, which a parser going through a signed 64-bit number could not return.
    end.Cycles = 18446744073709551615u;
    end.Ns = 67437;
    end.Pc = 0x8a;
    QTest::newRow("end, the largest cycle count")
        << QByteArray("quilor-sim: end crashed cycles=18446744073709551615 ns=67437 pc=0x8a")
        << std::optional<SimHostControl>(end);
    // EepromBytes is not set, so the row also relies on its default being 0.
    SimHostControl memory = make(Kind::Memory);
    memory.FlashBytes = 32768;
    memory.DataBytes = 2304;
    QTest::newRow("memory, no EEPROM")
        << QByteArray("quilor-sim: memory flash=32768 data=2304 eeprom=0")
        << std::optional<SimHostControl>(memory);
    SimHostControl error = make(Kind::Error);
    error.Text = QStringLiteral("unknown processor \"x\"");
    QTest::newRow("error") << QByteArray("quilor-sim: error: unknown processor \"x\"")
                           << std::optional<SimHostControl>(error);
    // The prefix counts only at the very start of a line. Here it follows "simavr: ", so an
    // otherwise valid end line remains plain log text.
    QTest::newRow("log line") << QByteArray("simavr: quilor-sim: end done cycles=1 ns=1 pc=0x0")
                              << std::optional<SimHostControl>();
    QTest::newRow("unknown reason") << QByteArray("quilor-sim: end exploded cycles=1 ns=1 pc=0x0")
                                    << std::optional<SimHostControl>();
    // A line must match as a whole; valid fields followed by something else give no control at
    // all.
    QTest::newRow("more after the fields")
        << QByteArray("quilor-sim: halt cycles=1 ns=1 extra") << std::optional<SimHostControl>();
}

void TestSimulator::control()
{
    QFETCH(QByteArray, line);
    QFETCH(std::optional<SimHostControl>, control);
    const std::optional<SimHostControl> parsed = ParseSimHostControl(line);
    // Presence is compared first, because reading through an empty optional is undefined. Rows
    // that expect nothing end at the check below.
    QCOMPARE(parsed.has_value(), control.has_value());
    if (!control)
        return;
    QCOMPARE(parsed->kind, control->kind);
    QCOMPARE(parsed->Port, control->Port);
    QCOMPARE(parsed->Reason, control->Reason);
    QCOMPARE(parsed->Cycles, control->Cycles);
    QCOMPARE(parsed->Ns, control->Ns);
    QCOMPARE(parsed->Pc, control->Pc);
    QCOMPARE(parsed->FlashBytes, control->FlashBytes);
    QCOMPARE(parsed->DataBytes, control->DataBytes);
    QCOMPARE(parsed->EepromBytes, control->EepromBytes);
    QCOMPARE(parsed->Text, control->Text);
}

void TestSimulator::clock_data()
{
    QTest::addColumn<QString>("clock");
    QTest::addColumn<bool>("valid");
    QTest::newRow("16 MHz") << "16000000" << true;
    QTest::newRow("1 Hz") << "1" << true;
    // The largest unsigned 32-bit value, 2^32 - 1; the next row is one more and must be refused.
    QTest::newRow("largest") << "4294967295" << true;
    QTest::newRow("too large") << "4294967296" << false;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("with unit") << "16MHz" << false;
    QTest::newRow("sign") << "+8000000" << false;
    QTest::newRow("option") << "-v" << false;
    // QChar::isDigit accepts these digits, so a check built on it would let them through. Only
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
    QCOMPARE(SimulatorCommand("/b/quilor-sim", "atmega328p", "16000000", "/p/blink.elf"),
             (QStringList{"/b/quilor-sim", "--mcu", "atmega328p", "--freq", "16000000",
                          "/p/blink.elf"}));
    // The limit goes in front of the image, which stays the last argument.
    QCOMPARE(SimulatorCommand("/b/quilor-sim", "atmega328p", "16000000", "/p/blink.elf", 250),
             (QStringList{"/b/quilor-sim", "--mcu", "atmega328p", "--freq", "16000000",
                          "--limit-ms", "250", "/p/blink.elf"}));
    // A file name that begins with a dash would read as an option, so it gets "./" in front.
    QCOMPARE(SimulatorCommand("quilor-sim", "attiny85", "1000000", "-v.elf").last(),
             QStringLiteral("./-v.elf"));
}

void TestSimulator::endedText_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");
    // Matches the result built in endedText(): 100000 ns are 0.100 ms, which is 1600 cycles at 16
    // MHz.
    const QString after = QStringLiteral(" after 1600 cycles (0.100 ms simulated).");
    QTest::newRow("done") << int(SimulatorEnding::Done) << 0 << QString()
                          << "The firmware slept with interrupts off: the run ended" + after;
    QTest::newRow("crashed") << int(SimulatorEnding::Crashed) << 3 << QString()
                             << "The firmware crashed at PC 0x008a" + after;
    QTest::newRow("limit") << int(SimulatorEnding::Limit) << 4 << QString()
                           << "The simulated time is up: the run ended" + after;
    // This row and the next share exit code 5, so the text has to follow the ending and not the
    // code.
    QTest::newRow("seconds") << int(SimulatorEnding::TimeLimit) << 5 << QString()
                             << "Time is up: the run ended" + after;
    QTest::newRow("stopped") << int(SimulatorEnding::Stopped) << 5 << QString()
                             << "Stopped" + after;
    // Exit code -1 marks a run whose simulator never started, so the text leaves out cycles and
    // time although the result carries them.
    QTest::newRow("stopped before the start") << int(SimulatorEnding::Stopped) << -1 << QString()
                                              << "Stopped before the simulator started.";
    QTest::newRow("could not start") << int(SimulatorEnding::Failed) << 2 << "bad ELF"
                                     << "The simulator could not run the firmware: bad ELF.";
    // With no error text to quote, the exit code is all that can be told.
    QTest::newRow("ended without a word") << int(SimulatorEnding::Failed) << 139 << QString()
                                          << "The simulator ended with exit code 139.";
}

void TestSimulator::endedText()
{
    QFETCH(int, ending);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QFETCH(QString, text);
    // Every row gets the same cycles, nanoseconds and PC. Only the crash text shows the PC, padded
    // to four hex digits: 0x8a becomes 0x008a.
    SimulatorResult result{exitCode, SimulatorEnding(ending), 1600, 100000, 0x8a, error};
    QCOMPARE(RunEndedText(result), text);
}

void TestSimulator::firmwarePrintsAndSleeps()
{
    const Firmware hello(QStringLiteral("simulator/hello"));
    Recorder recorder;
    TSimulatorRun run(&recorder);
    QVERIFY(run.Start(hello.request()));
    // No event has been processed since Start, so the run must count as running from the moment
    // Start returns true.
    QVERIFY(run.IsRunning());
    QVERIFY(waitDone(recorder));
    QVERIFY(!run.IsRunning());
    QCOMPARE(recorder.refused, QString());
    QCOMPARE(recorder.uart, QByteArray("Hello from the simulator\n"));
    QCOMPARE(recorder.result->ExitCode, 0);
    QCOMPARE(recorder.result->Ending, SimulatorEnding::Done);
    QVERIFY(recorder.result->Cycles > 0);
    // The log lines, not the control lines.
    QVERIFY2(recorder.status.contains(QStringLiteral("simavr: Loaded 26 .data")) &&
                 recorder.status.filter(QStringLiteral("quilor-sim")).isEmpty(),
             qPrintable(recorder.status.join(u'|')));

    // Again on the same object: the processor list is kept, the output starts afresh.
    recorder = Recorder();
    // Assigning a new Recorder keeps the object's address, so the pointer the run was given is
    // still valid.
    QVERIFY(run.Start(hello.request()));
    QVERIFY(waitDone(recorder));
    QCOMPARE(recorder.uart, QByteArray("Hello from the simulator\n"));
}

void TestSimulator::inputReachesFirmware()
{
    const Firmware echo(QStringLiteral("sim/echo"));
    Recorder recorder;
    TSimulatorRun run(&recorder);
    // Without a running simulator input is turned down, not kept for later; the echo compared
    // below would otherwise begin with "before".
    QVERIFY(!run.SendInput("before"));
    // The explicit length is needed because of the zero byte: without it the array would end after
    // "ab". The 0xff and the line ending check that bytes pass through unchanged.
    const QByteArray typed("ab\0\xff\r\n", 6);
    // The echo may arrive in pieces, so the run is stopped only once all 6 bytes are back. Stop is
    // called from inside the observer's callback here, which the run has to allow.
    recorder.onUart = [&] {
        if (recorder.uart.size() >= typed.size())
            run.Stop();
    };
    QVERIFY(run.Start(echo.request()));
    // Accepted once the simulator is up: the processor list comes first.
    QVERIFY(QTest::qWaitFor([&] { return run.SendInput(typed); }, 30000));
    QVERIFY(waitDone(recorder));
    QCOMPARE(recorder.uart, typed);
    QCOMPARE(recorder.result->Ending, SimulatorEnding::Stopped);
    QVERIFY(!run.SendInput("after"));
}

void TestSimulator::endings_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<qint64>("limitMs");
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("crash") << "sim/crash" << qint64(0) << int(SimulatorEnding::Crashed) << 3;
    QTest::newRow("simulated time")
        << "simulator/loop" << qint64(30) << int(SimulatorEnding::Limit) << 4;
}

void TestSimulator::endings()
{
    QFETCH(QString, source);
    QFETCH(qint64, limitMs);
    QFETCH(int, ending);
    QFETCH(int, exitCode);
    const Firmware firmware(source);
    Recorder recorder;
    TSimulatorRun run(&recorder);
    QVERIFY(run.Start(firmware.request(0, limitMs)));
    QVERIFY(waitDone(recorder));
    QCOMPARE(int(recorder.result->Ending), ending);
    QCOMPARE(recorder.result->ExitCode, exitCode);
    // A limit of 30 ms must give at least 30 × 1000000 ns. The comparison is not exact because the
    // run may pass the limit slightly before it ends; the crash row has no limit and skips this.
    if (limitMs > 0)
        QVERIFY(recorder.result->Ns >= quint64(limitMs) * 1000000);
}

void TestSimulator::timeLimitEndsLoop()
{
    const Firmware loop(QStringLiteral("simulator/loop"));
    Recorder recorder;
    TSimulatorRun run(&recorder);
    QElapsedTimer clock;
    // Started before the run, so the measured time also covers listing the processors and starting
    // the host. That is why up to 4 seconds are allowed for a limit of 1 second.
    clock.start();
    QVERIFY(run.Start(loop.request(1)));
    QVERIFY(waitDone(recorder));
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 1000 && elapsed < 4000, qPrintable(QString::number(elapsed)));
    // Output printed before the limit must still arrive although the host is ended from outside.
    QCOMPARE(recorder.uart, QByteArray("looping\n"));
    QCOMPARE(recorder.result->Ending, SimulatorEnding::TimeLimit);
    // The host's exit status when a signal ends it.
    QCOMPARE(recorder.result->ExitCode, 5);
    // The image lies in a temporary directory of its own, so a process naming it can only belong
    // to this test. An empty list shows that the run left none behind.
    QCOMPARE(Test::processesNaming(loop.elf), QList<qint64>());
}

void TestSimulator::stopEndsLoop()
{
    const Firmware loop(QStringLiteral("simulator/loop"));
    Recorder recorder;
    TSimulatorRun run(&recorder);
    QElapsedTimer sinceStop;
    // Stopping on the first output makes sure that the firmware is really executing. The timer
    // starts after Stop, so the check below measures only how long the ending takes.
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
    const Firmware loop(QStringLiteral("simulator/loop"));
    Recorder recorder;
    // Held by pointer so that the run can be destroyed in mid-test, while the recorder and the
    // image live on.
    auto run = std::make_unique<TSimulatorRun>(&recorder);
    QVERIFY(run->Start(loop.request()));
    QVERIFY(QTest::qWaitFor([&] { return !recorder.uart.isEmpty(); }, 30000));
    // Proves that the search finds the host while it runs; otherwise the empty list at the end
    // would mean nothing.
    QCOMPARE(Test::processesNaming(loop.elf).size(), 1);
    run.reset();
    // No events are processed after the reset, so the destructor itself must have ended the
    // process before it returned.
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
        "The simulator cannot simulate the processor %1. \"quilor-sim --list-cores\" lists the "
        "processors it supports.");
    QTest::newRow("processor libsimavr lacks")
        << "atmega8515"
        << "16000000" << true << true << unknown.arg("atmega8515");
    // Processor names are compared with letter case, so the capital spelling of a supported one is
    // refused.
    QTest::newRow("processor in other letter case")
        << "ATMEGA328P"
        << "16000000" << true << true << unknown.arg("ATMEGA328P");
    QTest::newRow("clock with a unit")
        << "atmega328p"
        << "16MHz" << true << false << "The clock \"16MHz\" is not a frequency in Hz.";
    // The message names only the file, not its directory, which differs from one test run to the
    // next.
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
    const Firmware hello(QStringLiteral("simulator/hello"));
    Recorder recorder;
    TSimulatorRun run(&recorder);
    const QString image = elf ? hello.elf : hello.dir.filePath(QStringLiteral("missing.elf"));
    QCOMPARE(run.Start({cpu, clock, image}), started);
    // A refusal can come before Start returns or only after the processor list has been read;
    // waiting covers both cases.
    QVERIFY(waitDone(recorder));
    QCOMPARE(recorder.refused, message);
    QVERIFY(!recorder.result);
    QVERIFY(!run.IsRunning());
}

void TestSimulator::simulatorMissing()
{
    const Firmware hello(QStringLiteral("simulator/hello"));
    // This test program is not beside quilor-sim: without QUILOR_SIM nothing finds it.
    const QByteArray host = qgetenv("QUILOR_SIM");
    qunsetenv("QUILOR_SIM");
    Recorder recorder;
    TSimulatorRun run(&recorder);
    const bool started = run.Start(hello.request());
    // Restored before the first check, because a failing QVERIFY leaves the function at once and
    // later tests would then run without the variable.
    qputenv("QUILOR_SIM", host);
    QVERIFY(!started);
    // Compared without waiting: when the host is not found, the refusal must be delivered before
    // Start returns.
    QCOMPARE(recorder.refused, QStringLiteral("The simulator host quilor-sim was not found beside "
                                              "quilor. Reinstall Quilor, or build it again with "
                                              "cmake --build."));
}

// Creates a QCoreApplication, enough for the event loop the runs need, so no display is required.
QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
