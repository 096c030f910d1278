// quilor-sim on its own: real firmware built with avr-gcc, run by the real host, read from its
// three streams.

#include "builder/firmware.h"
#include "builder/simhostlocator.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Quilor;
using namespace Quilor::Test;

namespace {

// Every stderr line is a control line or a log line, and the control lines in order.
QStringList controlLines(const QByteArray &err)
{
    // Splitting after the final newline leaves an empty piece, which is skipped. The prefix is 12
    // characters long, so "quilor-sim: end done" becomes "end done". A stray line only gives a
    // warning here; stderrIsLines is the check that fails a test for it.
    QStringList control;
    for (const QByteArray &line : err.split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.startsWith("quilor-sim: "))
            control << QString::fromUtf8(line.mid(12));
        else if (!line.startsWith("simavr: "))
            qWarning("stray stderr line: %s", line.constData());
    }
    return control;
}

// Tells whether the output consists of whole lines with one of the two known prefixes. A missing
// newline at the end means that the last line was cut short. Empty output passes.
bool stderrIsLines(const QByteArray &err)
{
    if (!err.isEmpty() && !err.endsWith('\n'))
        return false;
    for (const QByteArray &line : err.split('\n')) {
        if (!line.isEmpty() && !line.startsWith("quilor-sim: ") && !line.startsWith("simavr: "))
            return false;
    }
    return true;
}

// The end line's reason and its cycle count.
struct Ending
{
    // Stays empty, with both counts 0, when the last control line is not a well formed end line.
    QString reason;
    qulonglong cycles = 0;
    qulonglong ns = 0;
};

// The port of the control line "gdb-port N", which comes before any halt or end; 0 when none.
int gdbPortOf(const QByteArray &err)
{
    static const QRegularExpression port(QStringLiteral("^gdb-port (\\d+)$"));
    for (const QString &line : controlLines(err)) {
        // The pattern is anchored at both ends, so a line with anything before or after the number
        // is not taken for the port.
        if (const QRegularExpressionMatch match = port.match(line); match.hasMatch())
            return match.captured(1).toInt();
        if (line.startsWith(u"halt ") || line.startsWith(u"end "))
            break;
    }
    return 0;
}

// Looks at the last control line alone, so an end line followed by another control line gives an
// empty reason and fails the caller's comparison. With no control lines the index is -1, for which
// value() returns an empty string. For example, "end limit cycles=12345 ns=771562 pc=0x9c" gives
// limit, 12345 and 771562; the pc is checked for its form but not kept.
Ending endingOf(const QStringList &control)
{
    static const QRegularExpression end(
        QStringLiteral("^end (\\w+) cycles=(\\d+) ns=(\\d+) pc=0x[0-9a-f]+$"));
    const QRegularExpressionMatch match = end.match(control.value(control.size() - 1));
    if (!match.hasMatch())
        return {};
    return {match.captured(1), match.captured(2).toULongLong(), match.captured(3).toULongLong()};
}

} // namespace

// The tests run the host as a separate process and compare its exit code with the reason on its
// last control line: 0 for done, 3 for crashed, 4 for limit and 5 for stopped. Code 2 means that
// it could not start, with an error line in place of an end line. The firmware is built for the
// atmega328p into m_dir, which the tests share.
class TestSimHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void uartBytesExact();
    void endings_data();
    void endings();
    void limitIsDeterministic();
    void cannotStart_data();
    void cannotStart();
    void inputReachesFirmware();
    void twoGdbHostsAtOnce();
    void crashUnderGdbEndsTheRun();

private:
    QString firmware(const char *name, const QStringList &options = {});
    ProcessResult runHost(const QStringList &args);

    QTemporaryDir m_dir;
    QString m_host;
};

void TestSimHost::initTestCase()
{
    requireProgram(QStringLiteral("avr-gcc"));
    m_host = SimHostPath();
    // A failure here makes Qt Test skip the test functions, which all need the host's path.
    QVERIFY2(!m_host.isEmpty(), qPrintable(SimHostMissingMessage()));
}

// Compiles the named source on first use and returns the existing file afterwards. The options
// become part of the file name, so the plain and the debug build of one source do not replace each
// other: uartbytes.elf and uartbytes-g.elf.
QString TestSimHost::firmware(const char *name, const QStringList &options)
{
    // Built once for each set of options.
    const QString output = QLatin1StringView(name) + options.join(QString()) + u".elf";
    if (QFile::exists(m_dir.filePath(output)))
        return m_dir.filePath(output);
    QByteArray messages;
    const QString linked =
        linkFirmware(m_dir.path(), QStringLiteral("sim/%1.c").arg(QLatin1StringView(name)),
                     QStringLiteral("atmega328p"), output,
                     QStringList{QStringLiteral("-DF_CPU=16000000UL")} + options, &messages);
    // Ends the whole program, since the QVERIFY macros return without a value and cannot be used
    // in a function that returns a string.
    if (linked.isEmpty())
        qFatal("%s did not build: %s", name, messages.constData());
    return linked;
}

ProcessResult TestSimHost::runHost(const QStringList &args)
{
    return runProgram(QStringList{m_host} + args);
}

void TestSimHost::uartBytesExact()
{
    const ProcessResult run =
        runHost({"--mcu", "atmega328p", "--freq", "16000000", firmware("uartbytes")});
    // CR LF, a tab and a control byte would not survive a channel that converts line ends or
    // filters text. The blank after \x01 ends the hex escape, which would otherwise take in the
    // "e" of "end".
    QCOMPARE(run.out, QByteArray("crlf\r\ntab\there\x01 end"));
    QVERIFY2(stderrIsLines(run.err), run.err.constData());
    QCOMPARE(endingOf(controlLines(run.err)).reason, QStringLiteral("done"));
    QCOMPARE(run.exitCode, 0);
}

void TestSimHost::endings_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("limits");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("exitCode");
    // 0 leaves the count unchecked, for runs that end by themselves.
    QTest::addColumn<qulonglong>("cycles"); // at least, and at most 4 more (one instruction)

    QTest::newRow("slept with interrupts off")
        << "uartbytes" << QStringList() << "done" << 0 << qulonglong(0);
    QTest::newRow("stack outside RAM")
        << "crash" << QStringList() << "crashed" << 3 << qulonglong(0);
    // 16 MHz is 16000 cycles in a millisecond, so 25 ms are 25 x 16000 = 400000 cycles.
    QTest::newRow("limit of simulated ms")
        << "counter" << QStringList{"--limit-ms", "25"} << "limit" << 4 << qulonglong(400000);
    QTest::newRow("limit of cycles")
        << "counter" << QStringList{"--limit-cycles", "12345"} << "limit" << 4 << qulonglong(12345);
    // 1000 ms would be 16000000 cycles, so the limit of 5000 cycles is met first.
    QTest::newRow("the nearer of two limits")
        << "counter" << QStringList{"--limit-cycles", "5000", "--limit-ms", "1000"} << "limit" << 4
        << qulonglong(5000);
}

void TestSimHost::endings()
{
    QFETCH(QString, source);
    QFETCH(QStringList, limits);
    QFETCH(QString, reason);
    QFETCH(int, exitCode);
    QFETCH(qulonglong, cycles);

    const ProcessResult run =
        runHost(QStringList{"--mcu", "atmega328p", "--freq", "16000000"} + limits +
                QStringList{firmware(source.toLatin1().constData())});
    QVERIFY2(stderrIsLines(run.err), run.err.constData());
    const Ending ending = endingOf(controlLines(run.err));
    QCOMPARE(ending.reason, reason);
    QCOMPARE(run.exitCode, exitCode);
    // Rules out two zeros, which would pass the comparison below. That one divides in whole
    // numbers: 5001 cycles are 312562.5 ns and must be reported as 312562.
    QVERIFY(ending.cycles > 0);
    // 16 MHz: a cycle is 62.5 ns.
    QCOMPARE(ending.ns, ending.cycles * 125 / 2);
    // For a limit of 12345, a count from 12345 to 12349 passes.
    if (cycles > 0)
        QVERIFY2(ending.cycles >= cycles && ending.cycles <= cycles + 4,
                 qPrintable(QString::number(ending.cycles)));
}

void TestSimHost::limitIsDeterministic()
{
    const QStringList args{"--mcu",      "atmega328p", "--freq",           "16000000",
                           "--limit-ms", "100",        firmware("counter")};
    // The limit counts simulated time, not the time on the wall, so a slower or busier second run
    // must still stop at the same byte.
    const ProcessResult first = runHost(args);
    const ProcessResult second = runHost(args);
    // 9600 baud, a number every 6 ms or so: some fifteen lines, cut where the limit fell.
    QVERIFY2(first.out.startsWith("0\r\n1\r\n2\r\n"), first.out.constData());
    // Ten lines with one digit take 30 bytes and five with two digits 20, about 50 in all; 40
    // leaves some room and still shows that the run went well past the first three numbers.
    QVERIFY(first.out.size() > 40);
    QCOMPARE(second.out, first.out);
    QCOMPARE(second.exitCode, 4);
}

void TestSimHost::cannotStart_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // a part of the error line

    const QString missing = m_dir.filePath(QStringLiteral("missing.elf"));
    const QString notElf = m_dir.filePath(QStringLiteral("source.elf"));
    // C source under an ELF name: the file can be read but is no image. It also serves the rows
    // with a wrong processor or option, where the host must report that mistake and not the bad
    // image.
    writeBytes(notElf, "int main(void) { return 0; }\n");
    QTest::newRow("unknown processor")
        << QStringList{"--mcu", "atmega9999", "--freq", "16000000", notElf}
        << "unknown processor \"atmega9999\"";
    QTest::newRow("missing firmware")
        << QStringList{"--mcu", "atmega328p", "--freq", "16000000", missing} << "cannot read";
    QTest::newRow("not an ELF image")
        << QStringList{"--mcu", "atmega328p", "--freq", "16000000", notElf} << "not an AVR ELF";
    QTest::newRow("no frequency") << QStringList{"--mcu", "atmega328p", notElf}
                                  << "no frequency given";
    QTest::newRow("frequency not a number")
        << QStringList{"--mcu", "atmega328p", "--freq", "16MHz", notElf} << "bad frequency";
    QTest::newRow("unknown option")
        << QStringList{"--mcu", "atmega328p", "--freq", "1", "--fast", notElf}
        << "unknown option --fast";
    // TCP ports end at 65535.
    QTest::newRow("gdb port out of range")
        << QStringList{"--mcu", "atmega328p", "--freq", "1", "--gdb", "70000", notElf}
        << "bad gdb port";
    // Given real firmware, so that the UART is the one thing wrong with the call.
    QTest::newRow("UART that the processor lacks")
        << QStringList{"--mcu",
                       "atmega328p",
                       "--freq",
                       "16000000",
                       "--uart",
                       "3:" + m_dir.filePath(QStringLiteral("u3")),
                       firmware("uartbytes")}
        << "no UART3";
}

void TestSimHost::cannotStart()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    const ProcessResult run = runHost(args);
    QCOMPARE(run.exitCode, 2);
    // Standard output carries the firmware's bytes, and no firmware has run.
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(stderrIsLines(run.err), run.err.constData());
    const QStringList control = controlLines(run.err);
    // The error must be the sole control line: no end line follows it.
    QCOMPARE(control.size(), 1);
    QVERIFY2(control.first().startsWith(u"error: ") && control.first().contains(message),
             qPrintable(control.first()));
}

void TestSimHost::inputReachesFirmware()
{
    // Every byte value that a text channel might eat: NUL, CR, LF, 0xFF, a UTF-8 sequence cut.
    const QByteArray input("typed\0\r\n\xff\xe2\x82 more", 17);
    QProcess host;
    host.start(m_host, {"--mcu", "atmega328p", "--freq", "16000000", firmware("echo")});
    QVERIFY(host.waitForStarted());
    // Sent in two parts. The first six bytes, "typed" and the NUL, must come back while standard
    // input is still open, so a host that waited for the end of its input would fail.
    host.write(input.left(6));
    QByteArray echoed;
    // The echo may arrive in pieces. Ten seconds without a new one end the loop, and the
    // comparison then shows what did arrive.
    while (echoed.size() < 6 && host.waitForReadyRead(10000))
        echoed += host.readAllStandardOutput();
    QCOMPARE(echoed, input.left(6));
    host.write(input.mid(6));
    while (echoed.size() < input.size() && host.waitForReadyRead(10000))
        echoed += host.readAllStandardOutput();
    QCOMPARE(echoed, input);

    // On Unix this sends SIGTERM. The host must catch it, write its end line and leave with its
    // own code; death by the signal would show as CrashExit.
    host.terminate();
    QVERIFY(host.waitForFinished(10000));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 5);
    const QByteArray err = host.readAllStandardError();
    QVERIFY2(stderrIsLines(err), err.constData());
    QCOMPARE(endingOf(controlLines(err)).reason, QStringLiteral("stopped"));
}

void TestSimHost::twoGdbHostsAtOnce()
{
    const QString gdb = requireProgram(QStringLiteral("avr-gdb"));
    const QString elf = firmware("uartbytes", {"-g"});
    // Destroying a QProcess kills the process if it still runs, so a check that fails and returns
    // early leaves no host behind.
    std::unique_ptr<QProcess> hosts[2];
    int ports[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        hosts[i] = std::make_unique<QProcess>();
        // waitForReadyRead() watches the current read channel. The port is announced on standard
        // error, while standard output stays silent as long as the firmware is halted.
        hosts[i]->setReadChannel(QProcess::StandardError);
        hosts[i]->start(m_host, {"--mcu", "atmega328p", "--freq", "16000000", "--gdb", "0", elf});
        QByteArray err;
        // A read can stop in the middle of the number, so the loop also waits for a newline at the
        // end: "gdb-port 45" might be the start of 45123.
        while (!err.contains("quilor-sim: gdb-port ") || !err.endsWith('\n')) {
            QVERIFY2(hosts[i]->waitForReadyRead(10000), err.constData());
            err += hosts[i]->readAllStandardError();
        }
        ports[i] = gdbPortOf(err);
        QVERIFY2(ports[i] > 0, err.constData());
    }
    // Both hosts were given port 0 and still run at this point, so each must have found a port of
    // its own.
    QVERIFY(ports[0] != ports[1]);

    // Both sessions at once: each host halted at reset until its gdb continues it.
    std::unique_ptr<QProcess> gdbs[2];
    // Both gdb processes are started before either is waited for, so the sessions overlap. The
    // first continue runs to main, the second to the end of the firmware. The option -nx keeps the
    // user's gdb start files out of the test.
    for (int i = 0; i < 2; ++i) {
        gdbs[i] = std::make_unique<QProcess>();
        gdbs[i]->start(gdb, {"-batch", "-nx", "-ex",
                             QStringLiteral("target remote 127.0.0.1:%1").arg(ports[i]), "-ex",
                             "print/x $pc", "-ex", "break main", "-ex", "continue", "-ex",
                             "continue", elf});
    }
    for (int i = 0; i < 2; ++i) {
        QVERIFY(gdbs[i]->waitForFinished(30000));
        const QByteArray said = gdbs[i]->readAllStandardOutput();
        // The program counter is still 0, so no instruction ran before gdb attached.
        QVERIFY2(said.contains("$1 = 0x0"), said.constData());
        QVERIFY2(said.contains("Breakpoint 1, main ()"), said.constData());
        QVERIFY(hosts[i]->waitForFinished(10000));
        QCOMPARE(hosts[i]->readAllStandardOutput(), QByteArray("crlf\r\ntab\there\x01 end"));
        // Holds what came after the port line, which the loop above has already taken out of the
        // buffer.
        const QByteArray err = hosts[i]->readAllStandardError();
        QVERIFY2(stderrIsLines(err), err.constData());
        const QStringList control = controlLines(err);
        // The breakpoint, then the step gdb makes off it before it continues.
        QVERIFY2(!control
                      .filter(QRegularExpression(QStringLiteral("^halt cycles=[1-9]\\d* "
                                                                "ns=[1-9]\\d*$")))
                      .isEmpty(),
                 err.constData());
        QCOMPARE(endingOf(control).reason, QStringLiteral("done"));
        QCOMPARE(hosts[i]->exitCode(), 0);
    }
}

void TestSimHost::crashUnderGdbEndsTheRun()
{
    // libsimavr only halts the CPU at a crash while gdb is attached, and tells gdb nothing: gdb
    // would wait for ever for its continue to end.
    const QString elf = firmware("crash", {"-g"});
    QProcess host;
    host.setReadChannel(QProcess::StandardError);
    host.start(m_host, {"--mcu", "atmega328p", "--freq", "16000000", "--gdb", "0", elf});
    QByteArray err;
    while (!err.contains("quilor-sim: gdb-port ") || !err.endsWith('\n')) {
        QVERIFY2(host.waitForReadyRead(10000), err.constData());
        err += host.readAllStandardError();
    }
    const int port = gdbPortOf(err);
    QVERIFY(port > 0);
    QProcess gdb;
    // No breakpoint is set, so the single continue runs straight into the crash.
    gdb.start(requireProgram(QStringLiteral("avr-gdb")),
              {"-batch", "-nx", "-ex", QStringLiteral("target remote 127.0.0.1:%1").arg(port),
               "-ex", "continue", elf});
    // This wait is the heart of the test: gdb leaves only when its continue ends, which takes a
    // host that stops at the crash.
    QVERIFY(gdb.waitForFinished(30000));
    QVERIFY(host.waitForFinished(10000));
    // Added to the part read earlier, so the checks below see the whole of standard error.
    err += host.readAllStandardError();
    QVERIFY2(stderrIsLines(err), err.constData());
    QCOMPARE(endingOf(controlLines(err)).reason, QStringLiteral("crashed"));
    QCOMPARE(host.exitCode(), 3);
}

// The tests only run other processes, so an application object without a display is enough.
QTEST_GUILESS_MAIN(TestSimHost)
#include "tst_simhost.moc"
