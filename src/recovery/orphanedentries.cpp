/*
 * Collects the entries left in session folders whose lock can be taken, and deletes them on
 * request. Each folder is claimed, its files are read and decoded, and those that fail are renamed
 * and listed with the reason. A session with a readable entry moves into the result, which keeps
 * its lock; another is cleared at once.
 */
#include "recovery/orphanedentries.h"

#include "shell/regularfile.h"

#include <QFile>

#include <algorithm>

namespace Quilor {

void OrphanedEntries::Remove(const QList<OrphanedEntry> &entries)
{
    // A copy, because RemoveAll passes Entries itself and the loop below shrinks that list.
    const QList<OrphanedEntry> removed = entries;
    for (const OrphanedEntry &entry : removed) {
        QFile::remove(entry.File);
        Entries.removeIf([&](const OrphanedEntry &e) { return e.File == entry.File; });
    }
    for (const std::unique_ptr<JournalSession> &session : Sessions) {
        if (session->EntryFiles().isEmpty())
            session->RemoveEntries();
    }
}

OrphanedEntries FindOrphanedEntries(const QString &root)
{
    OrphanedEntries found;
    for (const QString &folder : JournalSession::SessionFolders(root)) {
        std::unique_ptr<JournalSession> session = JournalSession::TryTake(folder);
        if (!session)
            continue;
        qsizetype entries = 0;
        for (const QString &file : session->EntryFiles()) {
            const FileBytes read = ReadRegularFile(file, kMaxJournalEntryBytes);
            QString problem;
            std::optional<JournalEntry> entry;
            if (read.Failure)
                problem = ReadFailureText(*read.Failure, kMaxJournalEntryBytes, read.ErrorText);
            else
                entry = DecodeJournalEntry(read.Bytes, &problem);
            if (entry) {
                found.Entries.append({file, *entry});
                ++entries;
            } else {
                found.Damaged.append({file, JournalSession::SetAside(file), problem});
            }
        }
        // Unless it is moved into the result, the session is destroyed at the end of this pass,
        // which releases its lock.
        if (entries == 0)
            session->RemoveEntries();
        else
            found.Sessions.push_back(std::move(session));
    }
    // Entries with equal times keep the order they were read in: by folder name, then by file
    // name.
    std::stable_sort(found.Entries.begin(), found.Entries.end(),
                     [](const OrphanedEntry &a, const OrphanedEntry &b) {
                         return a.Entry.Changed < b.Entry.Changed;
                     });
    return found;
}

} // namespace Quilor
