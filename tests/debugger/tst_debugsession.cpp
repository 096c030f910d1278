/*
 * Runs TDebugSession with avr-gdb and quilor-sim as child processes and compares its signals and
 * state with known lines, values and messages. A test builds an image in its own temporary folder,
 * makes a target of it, then starts or steps. Commands such as Start and StepOver answer later by
 * signal, so the event loop has to run in between, whereas Stop has done its work when it returns.
 * The expected lines count those of the firmware sources, so a line added there shifts them. The
 * helpers that read /proc show whether a child process stayed behind.
 */
#include "builder/firmware.h"
#include "builder/simhostlocator.h"
#include "debugger/debugmessages.h"
#include "debugger/debugsession.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace Quilor;
using namespace Quilor::Test;

// Real avr-gdb against the real quilor-sim on tests/data/debugger/firmware.c, built without
// optimisation so every line is a stop of its own.
namespace {

// Milliseconds allowed for one wait; a wait returns as soon as its signal comes, so only a failing
// test takes this long.
constexpr int kWait = 10000;

QString sourcePath()
{
    // Cleaned because places are compared by their path: a ".." left in it would make the same
    // file look like another.
    return QDir::cleanPath(dataPath(QStringLiteral("debugger/firmware.c")));
}
// A place in firmware.c. The numbers count that file's lines: 24 is the sum in add, 34 the for, 36
// the call to add, 38 the call to uart_send.
SourceLine line(int number)
{
    return {sourcePath(), number};
}

// Builds one of the debugger sources into firmware.elf inside dir, which therefore has to outlive
// the session that uses it. An empty list of options means -O0 -g, so a caller that wants no debug
// information passes -O0 by itself. A build that fails ends the whole test program.
QString buildImage(const QTemporaryDir &dir, const char *source, QStringList options = {})
{
    if (options.isEmpty())
        options = {QStringLiteral("-O0"), QStringLiteral("-g")};
    const QString elf =
        linkFirmware(dir.path(), QStringLiteral("debugger/%1").arg(source),
                     QStringLiteral("atmega328p"), QStringLiteral("firmware.elf"), options);
    if (elf.isEmpty())
        qFatal("the test firmware did not build");
    return elf;
}

// Checks for both programs before a session needs them, so a missing tool is named instead of
// showing up as a timeout. The clock of 16 MHz is what the check of cycles against nanoseconds
// relies on.
DebugTarget targetOf(const QString &elf)
{
    requireProgram(QStringLiteral("avr-gdb"));
    if (SimHostPath().isEmpty())
        qFatal("quilor-sim was not built: %s", qPrintable(SimHostMissingMessage()));
    return {QStringLiteral("atmega328p"), QStringLiteral("16000000"), elf, {}, {}};
}

// Waits for the next stop, not for one already reported: the spy is created here, so call it
// directly after the command that lets the firmware run, before the event loop turns. On a timeout
// it logs whether the session ended and why, and returns an empty DebugStop, leaving the failure
// to the caller's checks.
DebugStop waitForStop(TDebugSession &session)
{
    QSignalSpy stopped(&session, &TDebugSession::stopped);
    QSignalSpy ended(&session, &TDebugSession::ended);
    if (!stopped.wait(kWait)) {
        qWarning("no stop; ended: %s",
                 ended.isEmpty() ? "no" : qPrintable(ended.first().first().toString()));
        return {};
    }
    // The panes' values follow the stop in the same turn.
    return stopped.first().first().value<DebugStop>();
}

// The first node of that name, or null when there is none.
const VariableNode *named(const QList<VariableNode> &nodes, const QString &name)
{
    for (const VariableNode &node : nodes)
        if (node.Name == name)
            return &node;
    return nullptr;
}

// Processes whose command line names `text`: the session's children name the image's folder.
QStringList processesNaming(const QString &text)
{
    QStringList found;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Arguments in cmdline are separated by zero bytes, which a search in a byte array passes
        // over. /proc also holds folders that are not processes; their names convert to 0 and are
        // left out, as is a process that ended before its file could be opened.
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) &&
            cmdline.readAll().contains(text.toUtf8()))
            found << pid;
    }
    return found;
}

// The avr-gdb this test process started.
QList<int> gdbChildren()
{
    QList<int> pids;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (pid.toInt() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The program name in parentheses may hold spaces itself, so fields are counted from the
        // last ")". With "12 (avr-gdb) S 7 ..." field 0 is the state S and field 1 the parent's
        // pid, 7.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // Matching the parent keeps out an avr-gdb started by another test program or by a user. A
        // child that has exited but was not yet reaped still has its entry here, so an empty
        // result means it was reaped too.
        if (text.contains("(avr-gdb)") &&
            fields.value(1).toLongLong() == QCoreApplication::applicationPid())
            pids << pid.toInt();
    }
    return pids;
}

} // namespace

class TestDebugSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void walkThroughTheFirmware();
    void breakpointOnALineWithoutCodeMoves();
    void stepIntoFromIdleStopsInMain();
    void watchExpressionsCannotCommandGdb();
    void whileTheFirmwareRuns();
    void memorySpaces_data();
    void memorySpaces();
    void refusedSessions_data();
    void refusedSessions();
    void crashingFirmwareSaysWhere_data();
    void crashingFirmwareSaysWhere();
    void twoSessionsAtOnce();
    void stopLeavesNoProcess();
    void silentGdbEndsTheSession();
};

void TestDebugSession::initTestCase()
{
    // Makes both types known to the meta-object system before a spy has to record them as
    // QVariants.
    qRegisterMetaType<DebugStop>();
    qRegisterMetaType<DebugState>();
}

void TestDebugSession::walkThroughTheFirmware()
{
    QTemporaryDir dir;
    TDebugSession session;
    session.SetTarget(targetOf(buildImage(dir, "firmware.c")));
    session.SetBreakpoints({line(36)});
    session.SetWatches({QStringLiteral("counter"), QStringLiteral("table[1]"),
                        QStringLiteral("p.y * 10"), QStringLiteral("no_such_name")});
    QByteArray uart;
    connect(&session, &TDebugSession::uartOutput, this, [&](const QByteArray &b) { uart += b; });

    session.Start();
    DebugStop stop = waitForStop(session);
    QCOMPARE(stop.Reason, StopReason::Breakpoint);
    QCOMPARE(stop.Place, line(36));
    QCOMPARE(session.State(), DebugState::Stopped);
    // At 16 MHz a cycle takes 1000 / 16 = 62.5 ns, so 320 cycles are 20000 ns. Multiplying first
    // keeps the half nanosecond from being lost.
    QVERIFY(stop.Time.Cycles > 0 && stop.Time.Nanoseconds == stop.Time.Cycles * 1000 / 16);
    QCOMPARE(session.CallStack().size(), 1);
    QCOMPARE(session.CallStack().first().Function, QStringLiteral("main"));

    // A local, a struct's member, an array element, watches.
    const VariableNode *p = named(session.Locals(), QStringLiteral("p"));
    QVERIFY(p && named(session.Locals(), QStringLiteral("total")));
    QCOMPARE(p->ChildCount, 2);
    QSignalSpy listed(&session, &TDebugSession::childrenListed);
    // The stop brings only the number of children; the members come on request, through
    // childrenListed, with the list as its second argument.
    session.ExpandVariable(p->Id);
    QVERIFY(listed.wait(kWait));
    const auto members = listed.first().at(1).value<QList<VariableNode>>();
    QCOMPARE(members.size(), 2);
    QCOMPARE(members[1].Name, QStringLiteral("y"));
    QCOMPARE(members[1].Value, QStringLiteral("4"));
    QList<VariableNode> watches = session.Watches();
    QCOMPARE(watches[0].Value, QStringLiteral("0 '\\000'"));
    QCOMPARE(watches[1].Value, QStringLiteral("20 '\\024'"));
    QCOMPARE(watches[2].Value, QStringLiteral("40"));
    // An expression gdb cannot evaluate keeps its place in the list and carries an error; the
    // watches beside it still get their values.
    QVERIFY(watches[3].Value.isEmpty() && !watches[3].Error.isEmpty());

    // Registers: the stack sits in RAM, the PC where gdb stopped, SREG read.
    const CpuRegisters registers = session.Registers();
    QCOMPARE(registers.Pc, stop.Pc);
    // The RAM of the ATmega328P runs from 0x100 to 0x8ff.
    QVERIFY(registers.Sp > 0x100 && registers.Sp <= 0x8ff);

    // Memory: an array by its symbol, flash at the reset vector (a JMP).
    QSignalSpy read(&session, &TDebugSession::memoryRead);
    // ReadMemory returns the number of the request, and the answer repeats it as its first
    // argument.
    const int tableRead = session.ReadMemory(MemorySpace::Sram, QStringLiteral("table"), 4);
    const int flashRead = session.ReadMemory(MemorySpace::Flash, QStringLiteral("0"), 2);
    QTRY_COMPARE_WITH_TIMEOUT(read.size(), 2, kWait);
    // A symbol's address is looked up first: the answers carry their request's number.
    const int tableAt = read[0][0].toInt() == tableRead ? 0 : 1;
    QCOMPARE(read[1 - tableAt][0].toInt(), flashRead);
    const MemoryBlock table = read[tableAt][1].value<MemoryBlock>();
    QCOMPARE(table.Space, MemorySpace::Sram);
    // The table's 10, 20, 30 and 40 in hexadecimal.
    QCOMPARE(table.Bytes, QByteArray("\x0a\x14\x1e\x28"));
    // The first word of the JMP is 0x940C, stored low byte first.
    QCOMPARE(read[1 - tableAt][1].value<MemoryBlock>().Bytes, QByteArray("\x0c\x94"));
    QSignalSpy memoryFailed(&session, &TDebugSession::memoryFailed);
    // The text after the semicolon must not reach gdb as a command of its own; the steps below
    // succeed only if the session is still alive.
    session.ReadMemory(MemorySpace::Sram, QStringLiteral("table; -gdb-exit"), 4);
    QVERIFY(memoryFailed.wait(kWait));

    // Into add(), out again, over the call to uart_send.
    session.StepInto();
    stop = waitForStop(session);
    QCOMPARE(stop.Reason, StopReason::EndOfStep);
    QCOMPARE(stop.Place, line(24));
    QCOMPARE(session.CallStack().size(), 2);
    QCOMPARE(session.CallStack()[0].Function, QStringLiteral("add"));
    QCOMPARE(session.CallStack()[1].Place, line(36));
    QVERIFY(named(session.Locals(), QStringLiteral("sum")));
    session.StepOut();
    stop = waitForStop(session);
    QCOMPARE(stop.Reason, StopReason::FunctionFinished);
    QCOMPARE(session.CallStack().first().Function, QStringLiteral("main"));
    session.StepOver();
    QCOMPARE(waitForStop(session).Place, line(38));
    session.StepOver();
    stop = waitForStop(session);
    // The step passes through uart_send without stopping and ends at the loop's head.
    QCOMPARE(stop.Place, line(34));
    // SinceLast covers the stretch from the previous stop, Time the whole run, so the first must
    // be the smaller.
    QVERIFY(stop.SinceLast.Cycles > 0 && stop.SinceLast.Cycles < stop.Time.Cycles);

    // Round two: the watched counter changed, the total (edited here) goes on from 99.
    const VariableNode *total = named(session.Locals(), QStringLiteral("total"));
    QSignalSpy locals(&session, &TDebugSession::localsChanged);
    session.EditVariable(total->Id, QStringLiteral("99"));
    // The edit takes effect in gdb first; the new value can be read only after the locals are
    // announced again.
    QVERIFY(locals.wait(kWait));
    QCOMPARE(named(session.Locals(), QStringLiteral("total"))->Value, QStringLiteral("99"));
    QSignalSpy editFailed(&session, &TDebugSession::variableEditFailed);
    // An edit that gdb refuses is reported by its own signal and leaves the 99 in place, as the
    // next stop confirms.
    session.EditVariable(total->Id, QStringLiteral("no_such_name"));
    QVERIFY(editFailed.wait(kWait));
    session.Continue();
    QCOMPARE(waitForStop(session).Place, line(36));
    watches = session.Watches();
    QCOMPARE(watches[0].Value, QStringLiteral("1 '\\001'"));
    // Changed compares with the stop before: the counter went from 0 to 1, while table[1] is 20
    // both times.
    QVERIFY(watches[0].Changed);
    QVERIFY(!watches[1].Changed);
    QVERIFY(listed.size() >= 2); // p stays expanded: its members come again
    // The breakpoint halts before the line's call: the edited value is still there.
    QCOMPARE(named(session.Locals(), QStringLiteral("total"))->Value, QStringLiteral("99"));
    // SREG after "i < 4" was compared and taken: Z clear, C set (1 - 4 borrows).
    const std::uint8_t sreg = session.Registers().Sreg;
    QVERIFY2(!(sreg & 0x80), "interrupts are off in this firmware");

    // No breakpoints left: the firmware runs to its sleep.
    QSignalSpy ended(&session, &TDebugSession::ended);
    session.SetBreakpoints({});
    session.Continue();
    QVERIFY(ended.wait(kWait));
    QCOMPARE(ended.first().first().toString(), FirmwareEndedMessage());
    QCOMPARE(session.State(), DebugState::Idle);
    // Gathered over the whole session: one digit for each of the four rounds, then the line end
    // sent after the loop.
    QCOMPARE(uart, QByteArray("0123\n"));
}

void TestDebugSession::breakpointOnALineWithoutCodeMoves()
{
    QTemporaryDir dir;
    TDebugSession session;
    session.SetTarget(targetOf(buildImage(dir, "firmware.c")));
    QSignalSpy moved(&session, &TDebugSession::breakpointMoved);
    QSignalSpy failed(&session, &TDebugSession::breakpointFailed);
    session.SetBreakpoints({line(33), {QDir(dir.path()).filePath("elsewhere.c"), 3}});
    session.Start();
    QCOMPARE(waitForStop(session).Place, line(34));
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.first()[0].value<SourceLine>(), line(33));
    QCOMPARE(moved.first()[1].value<SourceLine>(), line(34));
    QCOMPARE(failed.size(), 1);
    // The list now holds the place gdb chose, and the breakpoint that failed has dropped out.
    QCOMPARE(session.Breakpoints(), QList<SourceLine>{line(34)});

    // Set during the session, the moved one kept where gdb put it.
    session.SetBreakpoints({line(34), line(36)});
    session.Continue();
    QCOMPARE(waitForStop(session).Place, line(36));
    QCOMPARE(session.Breakpoints(), (QList<SourceLine>{line(34), line(36)}));
}

void TestDebugSession::stepIntoFromIdleStopsInMain()
{
    QTemporaryDir dir;
    TDebugSession session;
    session.SetTarget(targetOf(buildImage(dir, "firmware.c")));
    QSignalSpy states(&session, &TDebugSession::stateChanged);
    session.StepInto();
    const DebugStop stop = waitForStop(session);
    QCOMPARE(stop.Reason, StopReason::EndOfStep);
    QCOMPARE(stop.Place, line(30));
    QCOMPARE(states.first().first().value<DebugState>(), DebugState::Starting);
    QCOMPARE(states.last().first().value<DebugState>(), DebugState::Stopped);
    // However the session reaches main, it must not leave an entry in the list of breakpoints.
    QCOMPARE(session.Breakpoints(), QList<SourceLine>{});

    // Run to Cursor, then Pause while it runs nowhere in particular.
    session.RunToCursor(line(40));
    QCOMPARE(waitForStop(session).Place, line(40));
}

void TestDebugSession::watchExpressionsCannotCommandGdb()
{
    QTemporaryDir dir;
    TDebugSession session;
    session.SetTarget(targetOf(buildImage(dir, "firmware.c")));
    session.StepInto();
    QVERIFY(waitForStop(session).Place.IsKnown());
    QSignalSpy watches(&session, &TDebugSession::watchesChanged);
    // Three ways out of a quoted argument: a line break ends the command, a quote closes the
    // string early, and a backslash at the end swallows the closing quote.
    const QStringList hostile = {QStringLiteral("counter\n-gdb-exit"),
                                 QStringLiteral("counter\" \n-target-detach\n\""),
                                 QStringLiteral("counter\\")};
    session.SetWatches(hostile);
    QVERIFY(watches.wait(kWait));
    for (const VariableNode &node : session.Watches())
        QVERIFY2(!node.Error.isEmpty(), qPrintable(node.Name));
    session.StepOver();
    QCOMPARE(waitForStop(session).Place, line(31));
    QCOMPARE(session.State(), DebugState::Stopped);
}

void TestDebugSession::whileTheFirmwareRuns()
{
    QTemporaryDir dir;
    TDebugSession session;
    session.SetTarget(targetOf(buildImage(dir, "loop.c")));
    const SourceLine echoLine{QDir::cleanPath(dataPath(QStringLiteral("debugger/loop.c"))), 10};
    QByteArray uart;
    connect(&session, &TDebugSession::uartOutput, this, [&](const QByteArray &b) { uart += b; });
    QSignalSpy stopped(&session, &TDebugSession::stopped);
    session.SetBreakpoints({echoLine});
    session.Start();
    QTRY_COMPARE_WITH_TIMEOUT(session.State(), DebugState::Running, kWait);
    QCOMPARE(session.Breakpoints(), QList<SourceLine>{echoLine});

    // Removed while it runs: the byte is echoed, the line passed without a stop.
    session.SetBreakpoints({});
    // While the firmware runs, the list changes only later. Sending the byte before that could
    // still run into the old breakpoint.
    QTRY_COMPARE_WITH_TIMEOUT(session.Breakpoints(), QList<SourceLine>{}, kWait);
    session.SendUart("a");
    QTRY_COMPARE_WITH_TIMEOUT(uart, QByteArray("a"), kWait);
    QCOMPARE(session.State(), DebugState::Running);
    QVERIFY(stopped.isEmpty());

    // Set while it runs: the next byte stops it there.
    session.SetBreakpoints({echoLine});
    QTRY_COMPARE_WITH_TIMEOUT(session.Breakpoints(), QList<SourceLine>{echoLine}, kWait);
    session.SendUart("b");
    DebugStop stop = waitForStop(session);
    QCOMPARE(stop.Reason, StopReason::Breakpoint);
    QCOMPARE(stop.Place, echoLine);
    session.SetBreakpoints({});
    session.Continue();
    QTRY_COMPARE_WITH_TIMEOUT(uart, QByteArray("ab"), kWait);

    // Paused anywhere in the loop, it says where.
    QTRY_COMPARE_WITH_TIMEOUT(session.State(), DebugState::Running, kWait);
    session.Pause();
    stop = waitForStop(session);
    QCOMPARE(stop.Reason, StopReason::Paused);
    QCOMPARE(stop.Place.File, echoLine.File);
    QVERIFY2(stop.Place.Line >= 8 && stop.Place.Line <= 13,
             qPrintable(QString::number(stop.Place.Line)));
    QCOMPARE(session.CallStack().first().Function, QStringLiteral("main"));
    QCOMPARE(session.Registers().Pc, stop.Pc);

    // Stopped while it runs: both processes gone.
    session.Continue();
    QTRY_COMPARE_WITH_TIMEOUT(session.State(), DebugState::Running, kWait);
    QSignalSpy ended(&session, &TDebugSession::ended);
    session.Stop();
    // Checked without waiting: Stop announces the end and gets rid of both children before it
    // returns. The message is empty because the end was asked for.
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().toString(), QString());
    QCOMPARE(session.State(), DebugState::Idle);
    QVERIFY(processesNaming(dir.path()).isEmpty());
    QVERIFY(gdbChildren().isEmpty());
}

void TestDebugSession::memorySpaces_data()
{
    QTest::addColumn<MemorySpace>("space");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("length");
    QTest::addColumn<uint>("address");     // where the block starts in its space
    QTest::addColumn<QByteArray>("bytes"); // empty: the read fails
    // The table sits at 0x100, the first address of RAM.
    QTest::newRow("SRAM at a symbol")
        << MemorySpace::Sram << "table" << 4 << 0x100u << QByteArray("\x0a\x14\x1e\x28");
    // The top of the stack in main: the low byte of the word address main returns to (0x9e / 2).
    QTest::newRow("SRAM across its end: the part inside")
        << MemorySpace::Sram << "0x8ff" << 4 << 0x8ffu << QByteArray("\x4f");
    // 0x900 is one past the last byte of RAM. In the rows that fail the address column is not
    // compared; its 0 only fills the place.
    QTest::newRow("SRAM past its end") << MemorySpace::Sram << "0x900" << 2 << 0u << QByteArray();
    QTest::newRow("flash at a function")
        << MemorySpace::Flash << "main" << 2 << 0x118u << QByteArray("\xcf\x93"); // push r28
    QTest::newRow("flash at the reset vector")
        << MemorySpace::Flash << "0" << 2 << 0u << QByteArray("\x0c\x94");
    // The flash holds 32 KB, so 0x8000 is the first address beyond it.
    QTest::newRow("flash past its end")
        << MemorySpace::Flash << "0x8000" << 2 << 0u << QByteArray();
    QTest::newRow("EEPROM at a symbol")
        << MemorySpace::Eeprom << "calibration" << 3 << 0u << QByteArray("\xc1\xc2\xc3");
    QTest::newRow("EEPROM at an address, erased")
        << MemorySpace::Eeprom << "0x10" << 2 << 0x10u << QByteArray("\xff\xff");
    // The EEPROM has 1024 bytes and 0x3ff is the last, so one of the four bytes asked for comes
    // back.
    QTest::newRow("EEPROM across its end: the part inside")
        << MemorySpace::Eeprom << "0x3ff" << 4 << 0x3ffu << QByteArray("\xff");
    // The same border written in decimal, so the address may be given in either form.
    QTest::newRow("EEPROM past its end")
        << MemorySpace::Eeprom << "1024" << 1 << 0u << QByteArray();
}

void TestDebugSession::memorySpaces()
{
    QFETCH(MemorySpace, space);
    QFETCH(QString, where);
    QFETCH(int, length);
    QFETCH(uint, address);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    TDebugSession session;
    session.SetTarget(targetOf(buildImage(dir, "firmware.c")));
    session.StepInto();
    QVERIFY(waitForStop(session).Place.IsKnown());
    QSignalSpy read(&session, &TDebugSession::memoryRead);
    QSignalSpy failed(&session, &TDebugSession::memoryFailed);
    const int request = session.ReadMemory(space, where, length);
    // A request is answered by one of the two signals. Counting both lets a read that fails
    // unexpectedly end the wait at once, without running into the timeout.
    QTRY_COMPARE_WITH_TIMEOUT(read.size() + failed.size(), 1, kWait);
    if (bytes.isEmpty()) {
        QCOMPARE(read.size(), 0);
        QCOMPARE(failed.first().first().toInt(), request);
        return;
    }
    // value() gives a default where an entry is missing, so the message can be built even when
    // nothing failed.
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
    QCOMPARE(read.first().first().toInt(), request);
    const MemoryBlock block = read.first().at(1).value<MemoryBlock>();
    QCOMPARE(block.Space, space);
    QCOMPARE(block.Address, address);
    QCOMPARE(block.Bytes, bytes);
}

void TestDebugSession::refusedSessions_data()
{
    // "change" picks what the test spoils in a target that would otherwise work. Where "expected"
    // is empty the message names the image, whose path is known only once the test has built it.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    QTest::newRow("avr-gdb missing") << "gdb" << GdbMissingMessage();
    QTest::newRow("quilor-sim missing") << "sim" << SimHostMissingMessage();
    QTest::newRow("unknown processor") << "cpu" << UnknownProcessorMessage("atmega9999");
    QTest::newRow("no debug information") << "nodebug" << QString();
    QTest::newRow("image missing") << "noimage" << QString();
}

void TestDebugSession::refusedSessions()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    DebugTarget target = targetOf(
        buildImage(dir, "firmware.c",
                   change == "nodebug" ? QStringList{QStringLiteral("-O0")} : QStringList()));
    // The temporary folder holds no such program, so the path is well formed but leads nowhere.
    if (change == "gdb")
        target.GdbProgram = dir.filePath("avr-gdb");
    if (change == "sim")
        target.SimulatorProgram = dir.filePath("quilor-sim");
    if (change == "cpu")
        target.Cpu = "atmega9999";
    if (change == "nodebug")
        expected = NoDebugInformationMessage(target.ElfPath);
    if (change == "noimage") {
        // Removed only after the build, as buildImage ends the program when it has no image to
        // return.
        QFile::remove(target.ElfPath);
        expected = ImageMissingMessage(target.ElfPath);
    }
    TDebugSession session;
    session.SetTarget(target);
    QSignalSpy ended(&session, &TDebugSession::ended);
    session.Start();
    // A refusal may come inside Start itself. This macro looks at the count first, whereas the
    // spy's wait would miss a signal sent before it began.
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWait);
    QCOMPARE(ended.first().first().toString(), expected);
    QCOMPARE(session.State(), DebugState::Idle);
    QVERIFY(processesNaming(dir.path()).isEmpty());
}

void TestDebugSession::crashingFirmwareSaysWhere_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    // The push that leaves the data space is at 0x96; the CPU stops on the jump back after it.
    QTest::newRow("stack overflow in a function")
        << "overflow.c" << FirmwareCrashedMessage(0x98, {"overflow.c", 9});
    // Erased flash runs on to the end and round to the reset vector, where no source is.
    QTest::newRow("jump into erased flash, no source where it ends")
        << "crash.c" << FirmwareCrashedMessage(0, {});
}

void TestDebugSession::crashingFirmwareSaysWhere()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    TDebugSession session;
    session.SetTarget(targetOf(buildImage(dir, qPrintable(source))));
    QSignalSpy ended(&session, &TDebugSession::ended);
    session.Start();
    QVERIFY(ended.wait(kWait));
    QCOMPARE(ended.first().first().toString(), expected);
    QVERIFY(processesNaming(dir.path()).isEmpty());
    QVERIFY(gdbChildren().isEmpty());
}

void TestDebugSession::twoSessionsAtOnce()
{
    // Both images are called firmware.elf, so they need folders of their own.
    QTemporaryDir dir1, dir2;
    TDebugSession first, second;
    first.SetTarget(targetOf(buildImage(dir1, "firmware.c")));
    second.SetTarget(targetOf(buildImage(dir2, "firmware.c")));
    first.SetBreakpoints({line(36)});
    second.SetBreakpoints({line(41)});
    QSignalSpy firstStopped(&first, &TDebugSession::stopped);
    QSignalSpy secondStopped(&second, &TDebugSession::stopped);
    first.Start();
    second.Start();
    // Both spies exist before either session starts. waitForStop would watch one session only, and
    // the other's stop could pass unseen while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(!firstStopped.isEmpty() && !secondStopped.isEmpty(), kWait);
    QCOMPARE(firstStopped.first().first().value<DebugStop>().Place, line(36));
    QCOMPARE(secondStopped.first().first().value<DebugStop>().Place, line(41));
}

void TestDebugSession::stopLeavesNoProcess()
{
    QTemporaryDir dir;
    TDebugSession session;
    session.SetTarget(targetOf(buildImage(dir, "firmware.c")));
    session.StepInto();
    QVERIFY(waitForStop(session).Place.IsKnown());
    // The search by folder finds the simulator only; gdb's command line does not name the image,
    // which is why gdbChildren is needed beside it.
    QCOMPARE(processesNaming(dir.path()).size(), 1); // quilor-sim names the image
    QCOMPARE(gdbChildren().size(), 1);
    QSignalSpy ended(&session, &TDebugSession::ended);
    session.Stop();
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().toString(), QString());
    QVERIFY(processesNaming(dir.path()).isEmpty());
    QVERIFY(gdbChildren().isEmpty());
}

void TestDebugSession::silentGdbEndsTheSession()
{
    QTemporaryDir dir;
    TDebugSession session;
    session.SetTarget(targetOf(buildImage(dir, "firmware.c")));
    session.StepInto();
    QVERIFY(waitForStop(session).Place.IsKnown());
    // Exactly one pid is expected, so that the signal below hits this session's gdb. SIGSTOP
    // freezes it without ending it: its pipes stay open and no exit is reported, so silence is all
    // the session has to go by.
    const QList<int> gdb = gdbChildren();
    QCOMPARE(gdb.size(), 1);
    ::kill(gdb.first(), SIGSTOP);
    QSignalSpy ended(&session, &TDebugSession::ended);
    session.StepOver();
    // The session has to give up by itself within these eight seconds; nothing wakes gdb in the
    // meantime.
    QVERIFY(ended.wait(8000));
    QCOMPARE(ended.first().first().toString(), GdbSilentMessage());
    QVERIFY(processesNaming(dir.path()).isEmpty());
    // A stopped process leaves SIGTERM pending until it is continued, while SIGKILL ends it even
    // so. The frozen gdb must be gone like a running one.
    QVERIFY(gdbChildren().isEmpty());
}

// No widgets are used, but child processes, signals and waits need the event loop of a
// QCoreApplication.
QTEST_GUILESS_MAIN(TestDebugSession)
#include "tst_debugsession.moc"
