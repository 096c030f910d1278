#pragma once

#include "builder/simulator.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>

namespace Quilor {

class TDevRun;
class TProject;

struct SimulatorRequest
{
    QString Cpu;     // the project's processor
    QString Clock;   // the project's clock in Hz
    QString ElfPath; // the linked image
    int Seconds = 0; // stop after this long; 0: run until simavr ends by itself
};

enum class SimulatorEnding
{
    Finished,  // simavr ended by itself: the firmware slept with interrupts off, or it failed
    TimeLimit, // the request's seconds had passed
    Stopped,   // Stop() was called
};

struct SimulatorResult
{
    // simavr's own exit code, also when it was ended (it ends with 0 on SIGTERM); -1 when it was
    // stopped before it started.
    int ExitCode = -1;
    SimulatorEnding Ending = SimulatorEnding::Finished;
};

// A run of the image the project's makefile links, with the project's processor and clock.
SimulatorRequest SimulatorRequestOf(const TProject &project, int seconds = 0);

// "simavr ended with exit code N.", with how it came to end when it was ended.
QString RunEndedText(const SimulatorResult &result);

// Whoever shows a simulator run: the Terminal page or the command line. Calls come on the thread
// that owns the TSimulatorRun.
class SimulatorObserver
{
public:
    virtual ~SimulatorObserver() = default;
    // The firmware's UART text as it arrives; "\n" ends a line.
    virtual void UartOutput(const QString &text) { Q_UNUSED(text); }
    // One of simavr's own lines.
    virtual void StatusLine(const QString &text) { Q_UNUSED(text); }
    // The run cannot be made; plain text (escape it for rich text). Ends the run.
    virtual void RunRefused(const QString &message) { Q_UNUSED(message); }
    virtual void RunEnded(const SimulatorResult &result) { Q_UNUSED(result); }
};

// Runs a linked image in simavr on the build's child-process runner: idle -> listing simavr's
// processors (once per object) -> simulating -> idle. A Start that returns true is concluded by
// exactly one RunRefused or RunEnded.
class TSimulatorRun : public QObject
{
    Q_OBJECT

public:
    explicit TSimulatorRun(SimulatorObserver *observer = nullptr, QObject *parent = nullptr);
    ~TSimulatorRun() override;

    void SetObserver(SimulatorObserver *observer) { m_observer = observer; }

    // False when a run is in progress (nothing is told), or when the request is refused at once
    // (told through RunRefused): simavr is not installed, the clock is no number, the image is
    // missing.
    bool Start(const SimulatorRequest &request);
    // Ends simavr's whole process group; RunEnded follows.
    void Stop();
    bool IsRunning() const { return m_worker != nullptr; }

private:
    void startWorker(const QStringList &command, const QString &directory, bool withOutput,
                     void (TSimulatorRun::*terminated)(TDevRun *));
    void CoresListed(TDevRun *worker);
    void StartSimulator();
    void SimulatorTerminated(TDevRun *worker);
    void Deliver(const QList<SimulatorOutput> &pieces);
    bool QueryStop();
    SimulatorObserver &observer() { return m_observer ? *m_observer : m_silent; }

    SimulatorObserver *m_observer;
    SimulatorObserver m_silent;
    SimulatorRequest m_request;
    QStringList m_cores;
    SimulatorOutputFilter m_filter;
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
