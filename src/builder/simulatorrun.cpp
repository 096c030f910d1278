#include "builder/simulatorrun.h"

#include "builder/compiler.h"
#include "builder/devrun.h"
#include "project/project.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace Quilor {

SimulatorRequest SimulatorRequestOf(const TProject &project, int seconds)
{
    return {TProject::GetAnchorValue(project.CpuTypeNode, QStringLiteral("cpu")),
            TProject::GetAnchorValue(project.ClockNode, QStringLiteral("clock")),
            LinkedImagePath(project), seconds};
}

QString RunEndedText(const SimulatorResult &result)
{
    if (result.ExitCode < 0)
        return QStringLiteral("Stopped before simavr started.");
    const QString ended = QStringLiteral("simavr ended with exit code %1.").arg(result.ExitCode);
    switch (result.Ending) {
    case SimulatorEnding::Stopped:
        return QStringLiteral("Stopped: ") + ended;
    case SimulatorEnding::TimeLimit:
        return QStringLiteral("Time is up: ") + ended;
    case SimulatorEnding::Finished:
        break;
    }
    return ended;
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
    worker->disconnect(this);
    while (!worker->wait(10))
        QCoreApplication::sendPostedEvents(worker, QEvent::MetaCall);
    delete worker;
}

bool TSimulatorRun::Start(const SimulatorRequest &request)
{
    if (m_worker)
        return false;
    if (QStandardPaths::findExecutable(ListCoresCommand().first()).isEmpty()) {
        observer().RunRefused(SimulatorMissingMessage());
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
    m_request.ElfPath = QFileInfo(request.ElfPath).absoluteFilePath();
    m_stopRequested = false;
    if (m_cores.isEmpty())
        startWorker(ListCoresCommand(), QFileInfo(m_request.ElfPath).absolutePath(), false,
                    &TSimulatorRun::CoresListed);
    else
        StartSimulator();
    return true;
}

void TSimulatorRun::Stop()
{
    if (m_worker)
        m_stopRequested = true;
}

void TSimulatorRun::startWorker(const QStringList &command, const QString &directory,
                                bool withOutput, void (TSimulatorRun::*terminated)(TDevRun *))
{
    auto *worker = new TDevRun;
    worker->CommandLine = command;
    worker->Directory = directory;
    // simavr ends each UART line with a colour reset after its line feed, so line pieces would
    // hold a line back until the next one: the filter takes the reads as they come.
    if (withOutput) {
        worker->OnRead = [this](TDevRun *, const QString &text) {
            if (!m_closing)
                Deliver(m_filter.Feed(text));
        };
    }
    worker->CheckAbort = [this] {
        return QueryStop();
    };
    worker->OnError = [this](const QString &text) {
        if (!m_closing)
            observer().StatusLine(text);
    };
    connect(worker, &TDevRun::Terminated, this, terminated);
    m_worker = worker;
    worker->start();
}

bool TSimulatorRun::QueryStop()
{
    if (m_stopRequested.load(std::memory_order_relaxed))
        return true;
    if (m_timed && std::chrono::steady_clock::now() >= m_deadline) {
        m_timedOut = true;
        return true;
    }
    return false;
}

void TSimulatorRun::CoresListed(TDevRun *worker)
{
    m_worker = nullptr;
    if (m_stopRequested) {
        observer().RunEnded({-1, SimulatorEnding::Stopped});
        return;
    }
    m_cores = ParseCoreList(worker->Result.Output);
    if (m_cores.isEmpty()) {
        observer().RunRefused(NoCoreListMessage());
        return;
    }
    StartSimulator();
}

void TSimulatorRun::StartSimulator()
{
    // The names are simavr's, compared as it compares them.
    if (!m_cores.contains(m_request.Cpu)) {
        observer().RunRefused(UnknownCoreMessage(m_request.Cpu));
        return;
    }
    m_filter = SimulatorOutputFilter();
    m_timedOut = false;
    m_timed = m_request.Seconds > 0;
    m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_request.Seconds);
    startWorker(SimulatorCommand(m_request.Cpu, m_request.Clock, m_request.ElfPath),
                QFileInfo(m_request.ElfPath).absolutePath(), true,
                &TSimulatorRun::SimulatorTerminated);
}

void TSimulatorRun::SimulatorTerminated(TDevRun *worker)
{
    m_worker = nullptr;
    Deliver(m_filter.Finish());
    SimulatorResult result;
    result.ExitCode = worker->Result.ExitCode;
    result.Ending = m_stopRequested ? SimulatorEnding::Stopped
                    : m_timedOut    ? SimulatorEnding::TimeLimit
                                    : SimulatorEnding::Finished;
    observer().RunEnded(result);
}

void TSimulatorRun::Deliver(const QList<SimulatorOutput> &pieces)
{
    for (const SimulatorOutput &piece : pieces) {
        if (piece.Stream == SimulatorStream::Uart)
            observer().UartOutput(piece.Text);
        else
            observer().StatusLine(piece.Text);
    }
}

} // namespace Quilor
