#pragma once

#include "project/projectnode.h"
#include "recovery/journalsession.h"
#include "recovery/journalwriter.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Quilor {

class TEditor;

// Keeps the recovery journal of this Quilor: an entry for every editor with unsaved changes,
// written on the writer's thread at most WriteDelay after a change (changes meanwhile join the
// same write; a change during a write waits for it to end), and removed once the editor is saved,
// reloaded, undone to its saved text or closed. The copy of a text is the only work a change
// costs this thread, and it is made once per write, not per key.
class JournalKeeper : public QObject
{
    Q_OBJECT

public:
    static constexpr int WriteDelay = 1000; // ms from the first change to the write it joins

    // Without a session (the folder could not be made) nothing is journaled.
    explicit JournalKeeper(std::unique_ptr<JournalSession> session, QObject *parent = nullptr);
    // An orderly end: the entries and the session's folder go, unless KeepForNextStart ran.
    ~JournalKeeper() override;

    void Watch(TEditor *editor);
    // The project file an editor of the project belongs to; empty while none is open.
    std::function<QString()> ProjectFile;
    // A text longer than this (in UTF-8) is journaled only while it is not.
    qint64 MaxTextBytes;

    // Writes what is due now, before it returns; what could not be written.
    QStringList WriteNow();
    // The program ends without its questions (a signal): everything due is written, with the
    // text of an unsaved project when there is one, and the journal stays for the next start to
    // offer. What could not be written.
    QStringList KeepForNextStart(const std::optional<JournalEntry> &project);

    const JournalSession *Session() const { return m_session.get(); }

signals:
    // The journal could not be written (a full disk): the texts are not safe from a crash.
    void writeFailed(const QString &error);

private:
    struct Watched
    {
        QPointer<TEditor> editor;
        bool dirty = false;    // changed since its entry was handed to the writer
        bool hasEntry = false; // an entry is written or on its way
        qint64 changedMs = 0;  // the last change
    };

    void changed(EditorId id);
    void writeDue();
    QList<JournalJob> dueJobs();
    JournalEntry entryOf(const TEditor &editor, const Watched &watched, QByteArray text) const;
    void forget(EditorId id);
    void batchDone(const QStringList &errors);

    std::unique_ptr<JournalSession> m_session;
    JournalWriter m_writer;
    QTimer m_timer;
    std::map<EditorId, Watched> m_watched;
    bool m_keeping = false;
    bool m_writeWaiting = false; // a write came due while the writer was busy
    bool m_failed = false;       // the last write failed; reported once until one succeeds
};

} // namespace Quilor
