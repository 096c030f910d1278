/*
 * Runs batches of file writes and removals on one background thread, in the order they were
 * submitted. Submit and Wait belong to the owner's thread, which alone uses the plain count of
 * batches given; the worker raises the atomic count of batches done, and Busy compares the two.
 */
#include "recovery/journalwriter.h"

#include "shell/atomicfile.h"

#include <QFile>
#include <QFileInfo>

namespace Quilor {

JournalWriter::JournalWriter(QObject *parent) : QObject(parent), m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("JournalWriter"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

JournalWriter::~JournalWriter()
{
    // quit() may end the event loop with calls still queued, so the queue is emptied first.
    Wait();
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

QStringList JournalWriter::Run(const QList<JournalJob> &jobs)
{
    QStringList errors;
    for (const JournalJob &job : jobs) {
        QString error;
        if (job.Entry) {
            // A failed job adds its line and the rest still run.
            if (!WriteFileAtomically(job.File, EncodeJournalEntry(*job.Entry), &error))
                errors << job.File + QStringLiteral(": ") + error;
        } else if (QFileInfo::exists(job.File) && !QFile::remove(job.File)) {
            errors << job.File + QStringLiteral(": cannot be removed");
        }
    }
    return errors;
}

void JournalWriter::Submit(QList<JournalJob> jobs)
{
    ++m_submitted;
    QMetaObject::invokeMethod(
        m_worker,
        [this, jobs = std::move(jobs)] {
            const QStringList errors = Run(jobs);
            // Counted before the signal is posted, so a slot told of the last batch finds Busy()
            // false.
            ++m_done;
            // Posted to this object: it is dropped unsent if the writer is gone by then.
            QMetaObject::invokeMethod(
                this, [this, errors] { emit batchDone(errors); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void JournalWriter::Wait()
{
    if (!Busy())
        return;
    // Runs after every batch queued before it.
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
}

} // namespace Quilor
