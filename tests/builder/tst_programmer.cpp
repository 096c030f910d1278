/*
 * Runs the real avrdude against a simulated boot loader and checks both what the user is told and
 * what arrives in the device's memory. initTestCase() copies and builds the blink example once,
 * and the tests share that folder, the loaded project and the avrdude catalogue. A test lets
 * PlanProgram make a plan, hands it to TProgrammer::Start and waits in the event loop until the
 * observer is told of the end. Tests that change the shared image or project put the old state
 * back.
 */
#include "builder/programmer.h"
#include "project/project.h"
#include "project/projectloader.h"
#include "support/stk500device.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Quilor;

// Makes the type known to Qt's meta-type system, so that it can be a column of a QTest table. The
// macro has to stand outside all namespaces.
Q_DECLARE_METATYPE(Quilor::ProgrammerSettings)

namespace {

// Writes down what TProgrammer reports. Output and progress are kept apart from "calls" because
// their number depends on how the reads fall, which lets the tests compare "calls" exactly.
class RecordingObserver : public ProgramObserver
{
public:
    QStringList calls;
    QString output;
    QStringList progress; // "Writing 100", once per change
    ProgramOutcome outcome;
    QString log;
    // The flag that TestProgrammer::run() waits for.
    bool ended = false;
    // Not owned. When set, each piece of output asks for a cancel from inside the programmer's own
    // callback, possibly more than once.
    TProgrammer *cancelOnOutput = nullptr;

    void OpenProgress(const QString &status) override { calls << u"open " + status; }
    void OutputArrived(const QString &text) override
    {
        output += text;
        if (cancelOnOutput)
            cancelOnOutput->CancelClick();
    }
    void ShowProgress(const QString &phase, int percent) override
    {
        progress << phase + u' ' + QString::number(percent);
    }
    void ShowResult(const ProgramOutcome &result, const QString &text) override
    {
        calls << u"result " + result.Outcome.Text;
        outcome = result;
        log = text;
    }
    void ShowError(const QString &text) override { calls << u"error " + text; }
    void ProgramEnded() override
    {
        calls << QStringLiteral("ended");
        ended = true;
    }
};

// The processes whose command line names `port`: avrdude runs left behind.
QStringList processesUsing(const QString &port)
{
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        // Entries of /proc that are not numbers convert to 0 and are skipped, and a process that
        // has just ended fails to open. Arguments in cmdline are separated by zero bytes;
        // comparing whole ones keeps /dev/pts/1 from matching /dev/pts/12.
        if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) &&
            cmdline.readAll().split('\0').contains(port.toLocal8Bit()))
            found << pid;
    }
    return found;
}

} // namespace

class TestProgrammer : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before the other slots and skips them if it fails, so they can rely on a
    // finished build, a loaded project and a catalogue without error.
    void initTestCase();
    void programsTheDevice_data();
    void programsTheDevice();
    void silentDevice_data();
    void silentDevice();
    void cancel();
    void refusedPlans_data();
    void refusedPlans();

private:
    // Runs the plan to its end; the observer has seen it all.
    void run(TProgrammer &programmer, RecordingObserver &seen, const ProgramPlan &plan,
             int timeoutMs = 60000);

    // Holds the copy of the example and what the build writes; it is deleted together with the
    // test object.
    QTemporaryDir m_dir;
    // Shared by all tests and changed in memory by refusedPlans(), which has to restore it.
    TProject m_project;
    AvrdudeCatalog m_catalog;
};

void TestProgrammer::initTestCase()
{
    Test::requireProgram(QStringLiteral("avrdude"));
    Test::requireProgram(QStringLiteral("avr-gcc"));
    // The build writes next to the project file, so it works on a copy and leaves the source tree
    // alone.
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), m_dir.path());
    const QString projectFile = m_dir.filePath(QStringLiteral("blink.qlr"));
    const Test::ProcessResult build = Test::runQuilor({QStringLiteral("--build"), projectFile});
    QVERIFY2(build.exitCode == 0, QByteArray(build.out + build.err).constData());
    QVERIFY(LoadProject(m_project, projectFile));
    m_catalog = ReadAvrdudeCatalog();
    QVERIFY2(m_catalog.Error.isEmpty(), qPrintable(m_catalog.Error));
}

// Takes only a plan without an error. A failed check here leaves this helper but not its caller,
// which goes on with an observer that may have seen nothing and then fails in its own checks.
void TestProgrammer::run(TProgrammer &programmer, RecordingObserver &seen, const ProgramPlan &plan,
                         int timeoutMs)
{
    QVERIFY2(plan.Error.isEmpty(), qPrintable(plan.Error));
    QVERIFY(programmer.Start(plan));
    QVERIFY(programmer.IsBusy());
    // The wait keeps the event loop turning, which the run needs to deliver its output and its
    // end.
    QTRY_VERIFY_WITH_TIMEOUT(seen.ended, timeoutMs);
    QVERIFY(!programmer.IsBusy());
}

void TestProgrammer::programsTheDevice_data()
{
    QTest::addColumn<QByteArray>("eepromImage"); // empty: leave the EEPROM alone
    QTest::newRow("flash") << QByteArray();
    // Two data records: 01 02 03 04 at address 0 and 55 AA at address 0x10. The gap between them
    // shows that bytes the image does not name stay erased.
    QTest::newRow("flash and EEPROM")
        << QByteArray(":0400000001020304F2\r\n:0200100055AAEF\r\n:00000001FF\r\n");
}

void TestProgrammer::programsTheDevice()
{
    QFETCH(QByteArray, eepromImage);
    const QString eepromFile = m_dir.filePath(QStringLiteral("blink_eeprom.hex"));
    // What the build made holds no data; the crafted image does.
    QVERIFY(!EepromImageHasData(m_project));
    // Kept so that the built image can be put back after the run.
    const QByteArray built = Test::readBytes(eepromFile);
    if (!eepromImage.isEmpty()) {
        Test::writeBytes(eepromFile, eepromImage);
        QVERIFY(EepromImageHasData(m_project));
    }

    Test::Stk500Device device;
    QVERIFY2(!device.portName().isEmpty(), qPrintable(device.error()));
    // The programmer reports through this pointer, so the observer is declared first and is
    // destroyed after it.
    RecordingObserver seen;
    TProgrammer programmer(&seen);
    const ProgramPlan plan = PlanProgram(m_project, {"arduino", device.portName(), 0, {}},
                                         m_catalog, !eepromImage.isEmpty());
    run(programmer, seen, plan);
    // Restored before the checks below, since the first one to fail leaves the function and later
    // tests would find the crafted image.
    Test::writeBytes(eepromFile, built);

    QCOMPARE(seen.calls, (QStringList{"open Programming...", "result Done.", "ended"}));
    QVERIFY2(seen.outcome.ErrorLine.isEmpty(), qPrintable(seen.log));
    QVERIFY(seen.log.endsWith(u" 0"));
    // The pieces handed on during the run, joined together, are the beginning of the final log.
    QVERIFY(seen.log.startsWith(seen.output));
    // Written page by page, then read back for avrdude's verify.
    QVERIFY2(seen.progress.contains(u"Writing 100") && seen.progress.last() == u"Reading 100",
             qPrintable(seen.progress.join(u',')));
    // The bar moves while it grows: its 50 marks cannot come in one read of 16 bytes.
    QList<int> writing;
    for (const QString &step : std::as_const(seen.progress)) {
        // "Writing " is 8 characters long, so "Writing 100" gives 100.
        if (step.startsWith(u"Writing "))
            writing << step.sliced(8).toInt();
    }
    QCOMPARE(writing.count(100), eepromImage.isEmpty() ? 1 : 2); // one bar per image
    // A jump from 0 straight to 100 would mean that the output was held back until the bar was
    // complete.
    QVERIFY(std::any_of(writing.begin(), writing.end(), [](int p) { return p > 0 && p < 100; }));

    const QByteArray hex =
        Test::parseIntelHex(Test::readBytes(m_dir.filePath(QStringLiteral("blink.hex"))));
    // More than 400 bytes take at least four pages, so the write goes beyond a single page.
    QVERIFY(hex.size() > 400);
    const QByteArray flash = device.flash();
    QCOMPARE(flash.left(hex.size()), hex);
    // Whole pages of 128 bytes: the last one filled up with the erased value.
    const int pages = int((hex.size() + 127) / 128);
    QCOMPARE(device.flashBytesReceived(), pages * 128);
    QCOMPARE(flash.mid(hex.size()), QByteArray(flash.size() - hex.size(), char(0xff)));

    // Starts as an erased EEPROM. Without an image it stays so, which shows that nothing was
    // written there.
    QByteArray eeprom(device.eeprom().size(), char(0xff));
    if (!eepromImage.isEmpty()) {
        eeprom.replace(0, 4, QByteArray("\x01\x02\x03\x04"));
        eeprom.replace(0x10, 2, QByteArray("\x55\xaa"));
    }
    QCOMPARE(device.eeprom(), eeprom);
}

// "answerCommands" is how many commands the device answers before it falls silent; "maxSeconds" is
// how long the run may take to end.
void TestProgrammer::silentDevice_data()
{
    QTest::addColumn<int>("answerCommands");
    QTest::addColumn<int>("maxSeconds");
    // Told to try once, avrdude gives up on a silent boot loader within seconds, not a minute.
    QTest::newRow("silent from the start: avrdude gives up") << 0 << 10;
    // In mid-write avrdude would retry for many minutes; the run is ended after three reports.
    QTest::newRow("silent in mid-write: the run is ended") << 20 << 40;
}

void TestProgrammer::silentDevice()
{
    QFETCH(int, answerCommands);
    QFETCH(int, maxSeconds);
    Test::Stk500Device::Options options;
    options.answerCommands = answerCommands;
    Test::Stk500Device device(options);
    RecordingObserver seen;
    TProgrammer programmer(&seen);
    QElapsedTimer clock;
    clock.start();
    // The time limit is enforced by the wait inside run(), so a run that hangs fails there.
    run(programmer, seen,
        PlanProgram(m_project, {"arduino", device.portName(), 0, {}}, m_catalog, false),
        maxSeconds * 1000);
    const qint64 seconds = clock.elapsed() / 1000;
    qInfo("ended after %lld s", seconds);

    QCOMPARE(seen.outcome.Outcome.Text, QStringLiteral("Programming failed."));
    // Both rows expect the same line, whether avrdude gave up by itself or was ended.
    QCOMPARE(seen.outcome.ErrorLine, QStringLiteral("avrdude error: programmer is not responding"));
    // The log starts with the command; the outcome's line is the error line in it.
    QVERIFY2(seen.log.startsWith(u"avrdude -p m328p -c arduino -P " + device.portName() +
                                 u" -x attempts=1 -U flash:w:blink.hex:i\n"),
             qPrintable(seen.log));
    const QStringList lines = seen.log.split(u'\n');
    const int line = seen.outcome.Outcome.LogLine;
    QVERIFY(line > 1 && line <= lines.size());
    QCOMPARE(lines[line - 1].trimmed(), seen.outcome.ErrorLine);
    // A leftover avrdude would still hold the port and disturb the next attempt.
    QCOMPARE(processesUsing(device.portName()), QStringList());
}

void TestProgrammer::cancel()
{
    Test::Stk500Device::Options options;
    // A device that never answers keeps the run from succeeding before the cancel takes effect.
    options.answerCommands = 0;
    Test::Stk500Device device(options);
    RecordingObserver seen;
    TProgrammer programmer(&seen);
    seen.cancelOnOutput = &programmer;
    QElapsedTimer clock;
    clock.start();
    run(programmer, seen,
        PlanProgram(m_project, {"arduino", device.portName(), 0, {}}, m_catalog, false), 10000);
    QCOMPARE(seen.outcome.Outcome.Text, QStringLiteral("Aborted"));
    // Stricter than the 10 seconds given to run(): a cancel must end the run promptly, not just at
    // some time.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(processesUsing(device.portName()), QStringList());
}

// Each row breaks one requirement of a plan and names the exact text the user gets to read.
void TestProgrammer::refusedPlans_data()
{
    QTest::addColumn<ProgrammerSettings>("programmer");
    QTest::addColumn<QString>("processor");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    const QString choose = QStringLiteral("choose one in Options \u2192 Programmer\u2026.");
    QTest::newRow("unknown programmer")
        << ProgrammerSettings{"nosuch", "/dev/ttyACM0", 0, {}} << "atmega328p"
        << "blink"
        << "avrdude does not know the programmer \"nosuch\": " + choose;
    QTest::newRow("no programmer") << ProgrammerSettings{} << "atmega328p"
                                   << "blink"
                                   << "No programmer is chosen: " + choose;
    // The port is missing here as well, yet the processor is reported, so that check comes first.
    QTest::newRow("unknown processor")
        << ProgrammerSettings{"arduino", "", 0, {}} << "atmega999"
        << "blink"
        << "avrdude does not know the processor \"atmega999\", so it cannot program it.";
    QTest::newRow("no port for a serial programmer")
        << ProgrammerSettings{"arduino", "", 0, {}} << "atmega328p"
        << "blink"
        << QStringLiteral("Choose the port the programmer is on: Options \u2192 Programmer\u2026");
    // The expected text comes from the option check itself, given the option alone; the value
    // after "-U" must not alter it.
    QTest::newRow("refused option")
        << ProgrammerSettings{"arduino", "/dev/ttyACM0", 0, {"-U", "lfuse:w:0:m"}} << "atmega328p"
        << "blink" << CheckProgrammerOptions({"-U"});
    // A USB programmer needs no port.
    QTest::newRow("image missing") << ProgrammerSettings{"usbasp", "", 0, {}} << "atmega328p"
                                   << "other"
                                   << "other.hex is missing: build the project first.";
}

void TestProgrammer::refusedPlans()
{
    QFETCH(ProgrammerSettings, programmer);
    QFETCH(QString, processor);
    QFETCH(QString, name);
    QFETCH(QString, error);
    // The processor and the name are changed in the shared project, so both old values are kept.
    const QString oldProcessor =
        TProject::GetAnchorValue(m_project.CpuTypeNode, QStringLiteral("cpu"));
    const QString oldName = m_project.Name;
    m_project.SetAnchorValue(m_project.CpuTypeNode, QStringLiteral("cpu"), processor);
    m_project.Name = name;
    const ProgramPlan plan = PlanProgram(m_project, programmer, m_catalog, false);
    // Put back right after planning and before the first check, because a failing check would
    // leave the changed values to later tests.
    m_project.SetAnchorValue(m_project.CpuTypeNode, QStringLiteral("cpu"), oldProcessor);
    m_project.Name = oldName;

    QCOMPARE(plan.Error, error);
    QVERIFY(plan.Command.isEmpty());
    RecordingObserver seen;
    TProgrammer driver(&seen);
    // Starting a refused plan returns false and reports the error once. No progress is opened and
    // no end is announced, so a caller must not wait for ProgramEnded.
    QVERIFY(!driver.Start(plan));
    QCOMPARE(seen.calls, QStringList{u"error " + error});
}

// Creates a QCoreApplication without a GUI, which gives run() the event loop it waits in.
QTEST_GUILESS_MAIN(TestProgrammer)
#include "tst_programmer.moc"
