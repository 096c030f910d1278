#pragma once

#include "builder/runcaptured.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace Quilor {

// Runs one command through RunCaptured on its own thread. Pieces of output and read errors are
// handed to the thread that created the object (the UI thread), and the worker waits while they
// run there.
//
// Usage: create, set the fields, connect `Terminated`, call start(). `Terminated` comes on the
// creating thread once the run has ended, with Result complete; with `FreeOnTerminate` the object
// deletes itself afterwards, so the owner must not touch it once its handler has returned.
class TDevRun : public QThread
{
    Q_OBJECT

public:
    explicit TDevRun(QObject *parent = nullptr);
    ~TDevRun() override;

    QString ErrorText;
    QString LineText;
    QString ReadText;
    std::function<void(TDevRun *sender, const QString &text)> OnLine;
    // Each read's text as it came (see RunExtras::onRead); may be left empty.
    std::function<void(TDevRun *sender, const QString &text)> OnRead;
    // Each line the kept output leaves out (see RunExtras::onLeftOutLine), on the worker thread;
    // may be left empty.
    std::function<void(QByteArrayView line)> OnLeftOutLine;
    // The child's output as raw bytes, each read as it came (see RunExtras::onOutputBytes); may
    // be left empty.
    std::function<void(TDevRun *sender, const QByteArray &bytes)> OnBytes;
    // When set, the child's stderr is kept apart and each of its lines comes here (see
    // RunExtras::onErrorLine).
    std::function<void(TDevRun *sender, const QByteArray &line)> OnErrorLine;
    // When set, the child's stdin: what is written to it reaches the child.
    std::shared_ptr<RunInput> Input;
    CheckAbortCallback CheckAbort; // called on the worker thread
    QStringList CommandLine;
    QString Directory;
    CapturedRun Result; // the output and the exit code, once the run has ended
    // The process every process of the run is below, once the child has started; -1 before.
    std::atomic<qint64> RunRoot = -1;
    // Called on the worker thread once the run has ended, before `Terminated`: work on the whole
    // output that would stall the UI thread goes here. May be left empty.
    std::function<void(CapturedRun &result)> OnRunEnded;
    // Shows a read error to the user; called on the creating thread. The UI makes it a message
    // box titled "Error".
    std::function<void(const QString &text)> OnError;
    bool FreeOnTerminate = true;

signals:
    void Terminated(Quilor::TDevRun *sender);

protected:
    void run() override; // Execute

private:
    void NotifyLine(const QString &text);
    void DeliverLine();
    void NotifyRead(const QString &text);
    void HandOver(const std::function<void()> &deliver);
    void ReportError(const QString &text);
    void ShowErrorBox();
};

} // namespace Quilor
