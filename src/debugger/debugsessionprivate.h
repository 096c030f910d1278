#pragma once

// The insides of TDebugSession, shared by the files that implement it: starting, ending and
// talking to gdb (debugsession.cpp) and what a stop shows (debugsessionstops.cpp).
#include "debugger/debugsession.h"

#include "builder/buildfirst.h"
#include "builder/simhostlocator.h"
#include "builder/simulator.h"
#include "builder/simulatorrun.h"
#include "debugger/debugmessages.h"
#include "debugger/micommandqueue.h"
#include "debugger/miparser.h"
#include "debugger/mirecords.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <optional>

namespace Quilor {

namespace DebugSessionInternal {

using Clock = std::chrono::steady_clock;
constexpr auto kAnswerTime = std::chrono::seconds(5);
constexpr int kRegisterCount = 35; // r0..r31, SREG, SP, PC in bytes

// A group of commands whose results are all needed before the session reports: `Done` runs once
// the last of them is answered (handlers may add more to the group before that).
struct Batch
{
    int Open = 0;
    std::function<void()> Done;
};
using BatchPtr = std::shared_ptr<Batch>;

inline QByteArray LocationArguments(const SourceLine &line)
{
    return "--source " + MiQuote(line.File) + " --line " + QByteArray::number(line.Line);
}

inline SourceLine Cleaned(SourceLine line)
{
    line.File = QDir::cleanPath(line.File);
    return line;
}

struct Watch
{
    QString Expression;
    VariableNode Node; // Id empty: no variable object (not created yet, or gdb refused it)
};

struct PlacedBreakpoint
{
    SourceLine Asked;
    SourceLine At;
    QByteArray Number;
};

} // namespace DebugSessionInternal

struct TDebugSession::Private
{
    using BatchPtr = DebugSessionInternal::BatchPtr;
    using Clock = DebugSessionInternal::Clock;
    using PlacedBreakpoint = DebugSessionInternal::PlacedBreakpoint;
    using Watch = DebugSessionInternal::Watch;

    explicit Private(TDebugSession &session) : q(session) {}

    // Starting and ending.
    void start(std::optional<SourceLine> firstStop, bool atMain);
    void afterBuild();
    void startGdb(int port);
    void connectGdb(int port);
    void finish(const QString &message);
    void setState(DebugState next);
    QString refusal() const;
    void simulatorEnded(int exitCode);
    void reportCrash(std::uint32_t pc);

    // Talking to gdb.
    void send(const QByteArray &command, MiCommandQueue::Handler handler = {});
    void sendIn(const BatchPtr &batch, const QByteArray &command, MiCommandQueue::Handler handler);
    void gdbOutput();
    void record(const MiRecord &record);
    void simulatorLines();
    void execute(const QByteArray &command);
    void watchdog();

    // A stop and what it shows.
    void stoppedRecord(const MiValue &results);
    void refresh();
    void refreshVariables(const BatchPtr &batch);
    void listLocals(const BatchPtr &batch, int level);
    void createWatch(const BatchPtr &batch, int index);
    void listChildren(const BatchPtr &batch, const QString &id);
    void applyChanges(const MiValue &changelist);
    void reportStop();
    void reportVariables();
    void clearVariables();

    void applyBreakpoints();
    void readMemory(int request, const QString &expression, int length);

    TDebugSession &q;
    BuildFirst *make = nullptr;
    DebugTarget target;
    DebugTarget running; // the target of the session in progress
    DebugState state = DebugState::Idle;
    QStringList knownCores;

    QProcess *sim = nullptr;
    QProcess *gdb = nullptr;
    QByteArray simPending;
    MiLineSplitter gdbLines;
    MiCommandQueue queue;
    // What gdb printed for the command it is answering (gdb answers one command at a time).
    QString consoleText;
    QTimer watch;
    Clock::time_point startedAt;
    std::optional<Clock::time_point> stopAwaitedSince;
    std::optional<SimHostControl> simEnd;
    std::optional<SimHostControl> spaces; // the sizes of flash, data space and EEPROM
    QString simError;
    QString gdbError;

    std::optional<SourceLine> firstStop;
    bool firstStopAtMain = false;
    bool executing = false; // an exec command was sent: the next *stopped is ours
    bool pauseAsked = false;
    bool quietPause = false; // paused to change breakpoints: continue right away

    int halts = 0;
    int haltsReported = 0;
    SimulatedTime lastHalt;
    SimulatedTime lastReported;

    DebugStop lastStop;
    DebugStop pendingStop;
    QList<StackFrame> frames;
    CpuRegisters registers;
    int frameLevel = 0;
    QString localsKey;
    QList<VariableNode> locals;
    QList<Watch> watches;
    QSet<QString> expanded;
    QHash<QString, QList<VariableNode>> children;
    QSet<QString> changed;

    QList<SourceLine> wantedBreakpoints;
    QList<PlacedBreakpoint> placed;
    int nextMemoryRequest = 1;
};

} // namespace Quilor
