/*
 * Decides when an editor's text is written to the journal and when its entry is removed. Edits
 * mark an editor dirty and start a timer; when it fires, dueJobs compares each watched editor with
 * its flags and the resulting batch goes to the writer. A write that comes due while the writer is
 * busy is remembered and tried again from batchDone. WriteNow and KeepForNextStart bypass the
 * timer and write on the calling thread.
 */
#include "recovery/ui/journalkeeper.h"

#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"

#include <QDateTime>

namespace Quilor {

namespace {

// The entry of an unsaved project written when a signal ends the program; editors count from 1.
constexpr quint64 kProjectKey = kNoEditor;

} // namespace

JournalKeeper::JournalKeeper(std::unique_ptr<JournalSession> session, QObject *parent)
    : QObject(parent), MaxTextBytes(kMaxTextFileBytes), m_session(std::move(session))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(WriteDelay);
    connect(&m_timer, &QTimer::timeout, this, &JournalKeeper::writeDue);
    connect(&m_writer, &JournalWriter::batchDone, this, &JournalKeeper::batchDone);
}

JournalKeeper::~JournalKeeper()
{
    // A batch still running could otherwise write an entry after the folder was cleared.
    m_writer.Wait();
    if (m_session && !m_keeping)
        m_session->RemoveEntries();
}

void JournalKeeper::Watch(TEditor *editor)
{
    if (!m_session)
        return;
    const EditorId id = editor->Id;
    m_watched[id] = Watched{editor};
    connect(editor->Edit, &EditControl::textChanged, this, [this, id] { changed(id); });
    // Saved, reloaded or undone to the saved text: the entry goes without waiting.
    connect(editor->Edit, &EditControl::modifiedChanged, this, [this](bool modified) {
        // Put off to the event loop, so the editor is looked at after the code that changed its
        // state has returned.
        if (!modified)
            QTimer::singleShot(0, this, &JournalKeeper::writeDue);
    });
    // Only the id is captured: by the time destroyed is emitted, the TEditor part of the object is
    // gone.
    connect(editor, &QObject::destroyed, this, [this, id] { forget(id); });
}

void JournalKeeper::changed(EditorId id)
{
    const auto it = m_watched.find(id);
    if (it == m_watched.end())
        return;
    it->second.dirty = true;
    it->second.changedMs = QDateTime::currentMSecsSinceEpoch();
    // A running timer is not restarted: changes at 0 and 900 ms both go into the write at 1000 ms.
    // Restarting it would let steady typing put the write off without end.
    if (!m_timer.isActive())
        m_timer.start();
}

void JournalKeeper::writeDue()
{
    if (m_writer.Busy()) {
        m_writeWaiting = true;
        return;
    }
    if (QList<JournalJob> jobs = dueJobs(); !jobs.isEmpty())
        m_writer.Submit(std::move(jobs));
}

void JournalKeeper::batchDone(const QStringList &errors)
{
    // Reported on the first failure of a row: after failure, failure, success, failure the signal
    // has been sent for the first and the last.
    if (!errors.isEmpty() && !m_failed)
        emit writeFailed(errors.join(u'\n'));
    m_failed = !errors.isEmpty();
    if (m_writeWaiting) {
        m_writeWaiting = false;
        writeDue();
    }
}

// The flags change here, when a job is made and not when it is done, so the caller must carry out
// the jobs returned.
QList<JournalJob> JournalKeeper::dueJobs()
{
    QList<JournalJob> jobs;
    for (auto &[id, watched] : m_watched) {
        const TEditor *editor = watched.editor;
        if (!editor)
            continue;
        const QString file = m_session->EntryPath(id);
        // The length is asked before the text is copied. Once an overlong text is short enough
        // again, hasEntry is false and it gets a new entry even if not dirty.
        if (!editor->IsModified() || editor->Edit->Utf8Length() > MaxTextBytes) {
            if (watched.hasEntry)
                jobs.append({file, std::nullopt});
            watched.hasEntry = false;
            watched.dirty = false;
            continue;
        }
        // A modified editor without an entry is written even if no change was seen, as when it was
        // already modified when Watch was called. entryOf then uses the current time.
        if (!watched.dirty && watched.hasEntry)
            continue;
        jobs.append({file, entryOf(*editor, watched, editor->Edit->Utf8Text())});
        watched.hasEntry = true;
        watched.dirty = false;
    }
    return jobs;
}

JournalEntry JournalKeeper::entryOf(const TEditor &editor, const Watched &watched,
                                    QByteArray text) const
{
    JournalEntry entry;
    entry.Name = editor.IsNew ? UnnamedEntryName(editor.GetCaption()) : editor.FullPath;
    entry.Text = std::move(text);
    entry.Format = editor.Edit->Format();
    if (!editor.IsNew)
        entry.BasedOn = editor.KnownFile.digest;
    entry.Changed = watched.changedMs > 0 ? QDateTime::fromMSecsSinceEpoch(watched.changedMs)
                                          : QDateTime::currentDateTime();
    if (editor.InProject && ProjectFile)
        entry.Project = ProjectFile();
    return entry;
}

void JournalKeeper::forget(EditorId id)
{
    const auto it = m_watched.find(id);
    if (it == m_watched.end())
        return;
    const bool hadEntry = it->second.hasEntry;
    m_watched.erase(it);
    // Queued behind earlier batches, so a write of the same entry still on its way is done first
    // and then removed.
    if (hadEntry && !m_keeping)
        m_writer.Submit({{m_session->EntryPath(id), std::nullopt}});
}

QStringList JournalKeeper::WriteNow()
{
    if (!m_session)
        return {QStringLiteral("the recovery journal has no folder")};
    m_timer.stop();
    m_writeWaiting = false;
    // Older batches must finish first, or one could replace the newer text written below.
    m_writer.Wait();
    // On this thread: the caller goes on only once the texts are safe.
    return JournalWriter::Run(dueJobs());
}

QStringList JournalKeeper::KeepForNextStart(const std::optional<JournalEntry> &project)
{
    // Set before anything is written; from here on neither forget nor the destructor removes
    // entries.
    m_keeping = true;
    QStringList errors = WriteNow();
    if (m_session && project)
        errors += JournalWriter::Run({{m_session->EntryPath(kProjectKey), *project}});
    return errors;
}

} // namespace Quilor
