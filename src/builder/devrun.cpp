/*
 * Runs one command on a worker thread and passes what it prints to callbacks on the thread that
 * owns the object. run() turns the callbacks that are set into RunExtras, blocks in RunCaptured,
 * then lets OnRunEnded work on Result before the thread finishes and Terminated goes out. The text
 * fields need no lock: the worker writes one, then waits in a blocking queued call while the
 * owner's thread reads it. That thread must therefore keep its event loop running during a run.
 */
#include "builder/devrun.h"

namespace Quilor {

TDevRun::TDevRun(QObject *parent) : QThread(parent)
{
    // One queued hand-over for both, so the owner's handler always runs before the deletion.
    connect(this, &QThread::finished, this, [this] {
        emit Terminated(this);
        // Read after the handlers have run, so a directly connected handler can still change it.
        if (FreeOnTerminate)
            deleteLater();
    });
}

TDevRun::~TDevRun()
{
    // A QThread must not be destroyed while its thread runs.
    wait();
}

void TDevRun::run()
{
    RunExtras extras;
    if (OnRead)
        extras.onRead = [this](const QString &text) {
            NotifyRead(text);
        };
    if (OnBytes)
        extras.onOutputBytes = [this](QByteArrayView bytes) {
            // The view is only borrowed, while the callback takes a QByteArray. Capturing the copy
            // by reference is sound because HandOver returns only after the delivery has run.
            const QByteArray copy = bytes.toByteArray();
            HandOver([this, &copy] { OnBytes(this, copy); });
        };
    if (OnErrorLine)
        extras.onErrorLine = [this](QByteArrayView line) {
            const QByteArray copy = line.toByteArray();
            HandOver([this, &copy] { OnErrorLine(this, copy); });
        };
    extras.input = Input;
    // Passed on without a hand-over, so it runs on the worker.
    extras.onLeftOutLine = OnLeftOutLine;
    extras.onStarted = [this](qint64 keeper) {
        RunRoot = keeper;
    };
    Result = RunCaptured(
        CommandLine, Directory, CheckAbort, [this](const QString &text) { NotifyLine(text); },
        [this](const QString &text) { ReportError(text); }, extras);
    if (OnRunEnded)
        OnRunEnded(Result);
}

void TDevRun::NotifyRead(const QString &text)
{
    ReadText = text;
    QMetaObject::invokeMethod(
        this, [this] { OnRead(this, ReadText); }, Qt::BlockingQueuedConnection);
}

void TDevRun::HandOver(const std::function<void()> &deliver)
{
    QMetaObject::invokeMethod(this, deliver, Qt::BlockingQueuedConnection);
}

void TDevRun::NotifyLine(const QString &text)
{
    // Stored even without OnLine; only the costly thread switch is skipped then.
    LineText = text;
    if (OnLine)
        QMetaObject::invokeMethod(
            this, [this] { DeliverLine(); }, Qt::BlockingQueuedConnection);
}

void TDevRun::DeliverLine()
{
    OnLine(this, LineText);
}

void TDevRun::ReportError(const QString &text)
{
    ErrorText = text;
    QMetaObject::invokeMethod(
        this, [this] { ShowErrorBox(); }, Qt::BlockingQueuedConnection);
}

void TDevRun::ShowErrorBox()
{
    if (OnError)
        OnError(ErrorText);
}

} // namespace Quilor
