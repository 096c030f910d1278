#pragma once

#include "builder/simulator.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>

namespace Quilor {

class RunInput;
class TDevRun;
class TProject;

struct SimulatorRequest
{
    QString Cpu;        // the project's processor
    QString Clock;      // the project's clock in Hz
    QString ElfPath;    // the linked image
    int Seconds = 0;    // stop after this long on the wall clock; 0: no such limit
    qint64 LimitMs = 0; // stop after this much simulated time; 0: no such limit
};

enum class SimulatorEnding
{
    Done,      // the firmware slept with interrupts off
    Crashed,   // the firmware crashed (a bad opcode, the stack outside the RAM)
    Limit,     // the request's simulated time was up
    TimeLimit, // the request's seconds had passed
    Stopped,   // Stop() was called, or a signal from outside ended the simulator
    Failed,    // the simulator could not run the firmware, or ended without saying how
};

struct SimulatorResult
{
    // The simulator's own exit code; -1 when it was stopped before it started.
    int ExitCode = -1;
    SimulatorEnding Ending = SimulatorEnding::Failed;
    quint64 Cycles = 0; // since reset, as the simulator said at its end
    quint64 Ns = 0;     // simulated nanoseconds since reset
    quint32 Pc = 0;     // the byte address the CPU was at
    QString Error;      // why it could not run the firmware (Failed), as it said
};

// A run of the image the project's makefile links, with the project's processor and clock.
SimulatorRequest SimulatorRequestOf(const TProject &project, int seconds = 0, qint64 limitMs = 0);

// How the run ended, in a sentence: the reason, the cycles and the simulated time.
QString RunEndedText(const SimulatorResult &result);

// Whoever shows a simulator run: the Terminal page or the command line. Calls come on the thread
// that owns the TSimulatorRun.
class SimulatorObserver
{
public:
    virtual ~SimulatorObserver() = default;
    // The bytes the firmware wrote to its UART, exactly, as they arrive.
    virtual void UartBytes(const QByteArray &bytes) { Q_UNUSED(bytes); }
    // One of the simulator's log lines ("simavr: ...").
    virtual void StatusLine(const QString &text) { Q_UNUSED(text); }
    // The run cannot be made; plain text (escape it for rich text). Ends the run.
    virtual void RunRefused(const QString &message) { Q_UNUSED(message); }
    virtual void RunEnded(const SimulatorResult &result) { Q_UNUSED(result); }
};

// Runs a linked image in quilor-sim on the build's child-process runner: idle -> listing the
// simulator's processors (once per object) -> simulating -> idle. A Start that returns true is
// concluded by exactly one RunRefused or RunEnded.
class TSimulatorRun : public QObject
{
    Q_OBJECT

public:
    explicit TSimulatorRun(SimulatorObserver *observer = nullptr, QObject *parent = nullptr);
    ~TSimulatorRun() override;

    void SetObserver(SimulatorObserver *observer) { m_observer = observer; }

    // False when a run is in progress (nothing is told), or when the request is refused at once
    // (told through RunRefused): the simulator host is missing, the clock is no number, the
    // image is missing.
    bool Start(const SimulatorRequest &request);
    // Ends the simulator's whole process group; RunEnded follows.
    void Stop();
    bool IsRunning() const { return m_worker != nullptr; }
    // Feeds bytes into the firmware's UART; false when no firmware runs to take them.
    bool SendInput(const QByteArray &bytes);

private:
    void startWorker(const QStringList &command, const QString &directory, bool simulating,
                     void (TSimulatorRun::*terminated)(TDevRun *));
    void CoresListed(TDevRun *worker);
    void StartSimulator();
    void SimulatorTerminated(TDevRun *worker);
    void ErrorLine(const QByteArray &line);
    bool QueryStop();
    SimulatorObserver &observer() { return m_observer ? *m_observer : m_silent; }

    SimulatorObserver *m_observer;
    SimulatorObserver m_silent;
    SimulatorRequest m_request;
    QString m_host;
    QStringList m_cores;
    QString m_coresOf; // the host the cores were listed by
    std::optional<SimHostControl> m_end;
    QString m_error;
    std::shared_ptr<RunInput> m_input;
    TDevRun *m_worker = nullptr;
    bool m_closing = false;
    // Shared with the worker thread: set here, read there before every read. The deadline is
    // written only while no worker runs.
    std::atomic<bool> m_stopRequested = false;
    std::atomic<bool> m_timedOut = false; // set there
    bool m_timed = false;
    std::chrono::steady_clock::time_point m_deadline;
};

} // namespace Quilor
