/*
 * Runs a firmware image in the simulator host, with up to two child processes one after the other.
 * The first lists the processors the host knows and is left out when the list of the same host is
 * already held; the second simulates. Each has its own TDevRun, whose Terminated signal leads to
 * the next step, and m_worker is set while one is under way. Stop and the deadline act through
 * flags that the worker polls with QueryStop. The host's end and error lines are kept until
 * SimulatorTerminated joins them with the exit code for the observer.
 */
#include "builder/simulatorrun.h"

#include "builder/compiler.h"
#include "builder/devrun.h"
#include "builder/simhostlocator.h"
#include "project/project.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Quilor {

namespace {

QString simulatedTime(quint64 ns)
{
    // Three decimals, so 1234567 ns reads "1.235 ms".
    return QStringLiteral("%1 ms").arg(double(ns) / 1e6, 0, 'f', 3);
}

SimulatorEnding endingOf(const QString &reason)
{
    if (reason == u"done")
        return SimulatorEnding::Done;
    if (reason == u"crashed")
        return SimulatorEnding::Crashed;
    if (reason == u"limit")
        return SimulatorEnding::Limit;
    // The pattern in ParseSimHostControl lets only four words through, so what remains here is
    // "stopped".
    return SimulatorEnding::Stopped;
}

} // namespace

SimulatorRequest SimulatorRequestOf(const TProject &project, int seconds, qint64 limitMs)
{
    // The values go in by position, so their order must stay that of SimulatorRequest's fields.
    return {TProject::GetAnchorValue(project.CpuTypeNode, QStringLiteral("cpu")),
            TProject::GetAnchorValue(project.ClockNode, QStringLiteral("clock")),
            LinkedImagePath(project), seconds, limitMs};
}

QString RunEndedText(const SimulatorResult &result)
{
    // CoresListed reports a stop during the listing with exit code -1. This test has to come
    // before the switch, which would speak of cycles although nothing was simulated.
    if (result.ExitCode < 0)
        return QStringLiteral("Stopped before the simulator started.");
    const QString after = QStringLiteral(" after %1 cycles (%2 simulated).")
                              .arg(result.Cycles)
                              .arg(simulatedTime(result.Ns));
    switch (result.Ending) {
    case SimulatorEnding::Done:
        return QStringLiteral("The firmware slept with interrupts off: the run ended") + after;
    case SimulatorEnding::Crashed:
        // Padded to at least four hex digits: 0x1a4 is shown as 0x01a4.
        return QStringLiteral("The firmware crashed at PC 0x%1")
                   .arg(result.Pc, 4, 16, QChar(u'0')) +
               after;
    case SimulatorEnding::Limit:
        return QStringLiteral("The simulated time is up: the run ended") + after;
    case SimulatorEnding::TimeLimit:
        return QStringLiteral("Time is up: the run ended") + after;
    case SimulatorEnding::Stopped:
        return QStringLiteral("Stopped") + after;
    case SimulatorEnding::Failed:
        break;
    }
    // The host's own error line says more than an exit code, so the code is shown only when there
    // was none.
    if (!result.Error.isEmpty())
        return QStringLiteral("The simulator could not run the firmware: %1.").arg(result.Error);
    return QStringLiteral("The simulator ended with exit code %1.").arg(result.ExitCode);
}

TSimulatorRun::TSimulatorRun(SimulatorObserver *observer, QObject *parent)
    : QObject(parent), m_observer(observer)
{}

TSimulatorRun::~TSimulatorRun()
{
    if (!m_worker)
        return;
    // The worker may be waiting for this thread to take a piece: let it through (the handlers see
    // m_closing) until the child has been ended.
    m_closing = true;
    m_stopRequested = true;
    TDevRun *worker = m_worker;
    // Once disconnected, the worker's end cannot call CoresListed or SimulatorTerminated on an
    // object half destroyed.
    worker->disconnect(this);
    // Each round waits 10 ms at most, then delivers the queued calls meant for the worker and no
    // other object's events. The worker is deleted only after wait() says it has finished, as its
    // callbacks use this object.
    while (!worker->wait(10))
        QCoreApplication::sendPostedEvents(worker, QEvent::MetaCall);
    delete worker;
}

bool TSimulatorRun::Start(const SimulatorRequest &request)
{
    // One run at a time. This refusal is told by the return value alone; the ones below also tell
    // the observer why.
    if (m_worker)
        return false;
    m_host = SimHostPath();
    if (m_host.isEmpty()) {
        observer().RunRefused(SimHostMissingMessage());
        return false;
    }
    if (!IsClockValue(request.Clock)) {
        observer().RunRefused(BadClockMessage(request.Clock));
        return false;
    }
    if (!QFileInfo(request.ElfPath).isFile()) {
        observer().RunRefused(QStringLiteral("The linked image %1 is missing.")
                                  .arg(QFileInfo(request.ElfPath).fileName()));
        return false;
    }
    m_request = request;
    // Made absolute so that it no longer depends on the current directory: the worker is handed
    // the image's own directory.
    m_request.ElfPath = QFileInfo(request.ElfPath).absoluteFilePath();
    // A stop left over from the run before would end this one at the worker's first query.
    m_stopRequested = false;
    // The list belongs to one host path, so another host, through QUILOR_SIM for instance, is
    // asked anew.
    if (m_cores.isEmpty() || m_coresOf != m_host)
        startWorker(ListCoresCommand(m_host), QFileInfo(m_request.ElfPath).absolutePath(), false,
                    &TSimulatorRun::CoresListed);
    else
        StartSimulator();
    // True means that the checks above passed. The processor is checked in StartSimulator, whose
    // refusal goes to the observer, and with a list already held that happens before this return.
    return true;
}

void TSimulatorRun::Stop()
{
    // This only asks: the worker finds the flag at its next query, and the end is reported later
    // through RunEnded.
    if (m_worker)
        m_stopRequested = true;
}

bool TSimulatorRun::SendInput(const QByteArray &bytes)
{
    // m_input exists from StartSimulator to SimulatorTerminated, so input is refused with false
    // while the processors are being listed.
    return m_input && m_input->Write(bytes);
}

void TSimulatorRun::startWorker(const QStringList &command, const QString &directory,
                                bool simulating, void (TSimulatorRun::*terminated)(TDevRun *))
{
    auto *worker = new TDevRun;
    worker->CommandLine = command;
    worker->Directory = directory;
    // A listing gets no byte or line handlers: CoresListed reads its whole output from the
    // worker's Result.
    if (simulating) {
        worker->OnBytes = [this](TDevRun *, const QByteArray &bytes) {
            if (!m_closing)
                observer().UartBytes(bytes);
        };
        worker->OnErrorLine = [this](TDevRun *, const QByteArray &line) {
            if (!m_closing)
                ErrorLine(line);
        };
        worker->Input = m_input;
    }
    worker->CheckAbort = [this] {
        return QueryStop();
    };
    worker->OnError = [this](const QString &text) {
        if (!m_closing)
            observer().StatusLine(text);
    };
    // Connected, and m_worker set, before the start, so that even a child that ends at once finds
    // its handler in place.
    connect(worker, &TDevRun::Terminated, this, terminated);
    m_worker = worker;
    worker->start();
}

void TSimulatorRun::ErrorLine(const QByteArray &line)
{
    // Text that is no control line goes to the observer. End and error lines are kept for
    // SimulatorTerminated, and the other kinds are dropped.
    const std::optional<SimHostControl> control = ParseSimHostControl(line);
    if (!control) {
        observer().StatusLine(QString::fromUtf8(line));
    } else if (control->kind == SimHostControl::Kind::End) {
        m_end = control;
    } else if (control->kind == SimHostControl::Kind::Error) {
        m_error = control->Text;
    }
}

bool TSimulatorRun::QueryStop()
{
    if (m_stopRequested.load(std::memory_order_relaxed))
        return true;
    // m_timedOut keeps the reason, since the host's end line cannot tell a deadline from a stop by
    // the user. The steady clock is not moved when the system time is set.
    if (m_timed && std::chrono::steady_clock::now() >= m_deadline) {
        m_timedOut = true;
        return true;
    }
    return false;
}

void TSimulatorRun::CoresListed(TDevRun *worker)
{
    // Cleared before the observer is called, so a Start from within its handler is not turned
    // away.
    m_worker = nullptr;
    // Looked at before the output: a listing cut short may lack names and must not be kept as the
    // host's list.
    if (m_stopRequested) {
        observer().RunEnded({-1, SimulatorEnding::Stopped});
        return;
    }
    m_cores = ParseCoreList(worker->Result.Output);
    m_coresOf = m_host;
    if (m_cores.isEmpty()) {
        observer().RunRefused(NoCoreListMessage());
        return;
    }
    StartSimulator();
}

void TSimulatorRun::StartSimulator()
{
    // The names are libsimavr's, compared as it compares them.
    if (!m_cores.contains(m_request.Cpu)) {
        observer().RunRefused(UnknownCoreMessage(m_request.Cpu));
        return;
    }
    // What the last run left must go, or a run that ends without an end line would be reported
    // with old figures.
    m_end.reset();
    m_error.clear();
    m_input = std::make_shared<RunInput>();
    m_timedOut = false;
    m_timed = m_request.Seconds > 0;
    // Counted from here, so the time spent on listing does not shorten the run. With Seconds at 0
    // the deadline is already past, but m_timed keeps QueryStop from looking at it.
    m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_request.Seconds);
    startWorker(SimulatorCommand(m_host, m_request.Cpu, m_request.Clock, m_request.ElfPath,
                                 m_request.LimitMs),
                QFileInfo(m_request.ElfPath).absolutePath(), true,
                &TSimulatorRun::SimulatorTerminated);
}

void TSimulatorRun::SimulatorTerminated(TDevRun *worker)
{
    m_worker = nullptr;
    m_input.reset();
    SimulatorResult result;
    result.ExitCode = worker->Result.ExitCode;
    // The cycles, time and PC come from the end line alone and stay valid when the ending is
    // replaced below.
    if (m_end) {
        result.Ending = endingOf(m_end->Reason);
        result.Cycles = m_end->Cycles;
        result.Ns = m_end->Ns;
        result.Pc = m_end->Pc;
    }
    result.Error = m_error;
    // Ended from here, the simulator says "stopped": how it came to that is known here.
    if (m_stopRequested)
        result.Ending = SimulatorEnding::Stopped;
    else if (m_timedOut)
        result.Ending = SimulatorEnding::TimeLimit;
    observer().RunEnded(result);
}

} // namespace Quilor
