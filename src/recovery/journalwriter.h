#pragma once

#include "recovery/journalentry.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <optional>

namespace Quilor {

// One change to the journal: an entry file written whole, or removed.
struct JournalJob
{
    QString File;
    std::optional<JournalEntry> Entry; // none: the file goes
};

// Writes the journal on a thread of its own, so that a large text costs the user-interface thread
// nothing but the copy it hands over. Jobs are done in the order given; each entry is written
// atomically, so a file holds the old entry or the new one whenever the process dies.
class JournalWriter : public QObject
{
    Q_OBJECT

public:
    explicit JournalWriter(QObject *parent = nullptr);
    // Finishes the jobs given, then ends the thread.
    ~JournalWriter() override;

    // Queues a batch of jobs behind those given before.
    void Submit(QList<JournalJob> jobs);
    // Whether a batch given is not yet done.
    bool Busy() const { return m_done.load() < m_submitted; }
    // Waits until every batch given so far is done.
    void Wait();

    // Does the jobs on the calling thread; what went wrong, one line per job that failed.
    static QStringList Run(const QList<JournalJob> &jobs);

signals:
    // A batch is done (delivered on the thread this object lives on, once Busy() says so).
    void batchDone(const QStringList &errors);

private:
    QThread m_thread;
    QObject *m_worker; // lives on m_thread
    int m_submitted = 0;
    std::atomic<int> m_done = 0;
};

} // namespace Quilor
