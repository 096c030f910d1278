#pragma once

#include "recovery/journalentry.h"
#include "recovery/journalsession.h"

#include <QList>

#include <memory>
#include <vector>

namespace Quilor {

struct OrphanedEntry
{
    QString File; // the entry's file
    JournalEntry Entry;
};

struct DamagedEntry
{
    QString File;    // where it was found
    QString KeptAs;  // its name with ".damaged", empty when it could not be renamed
    QString Problem; // what is wrong with it
};

// What Quilors that are no longer running left in the recovery folder. Their folders stay locked
// while this lives, so a Quilor started meanwhile does not offer the same entries.
struct OrphanedEntries
{
    std::vector<std::unique_ptr<JournalSession>> Sessions;
    QList<OrphanedEntry> Entries; // oldest change first
    QList<DamagedEntry> Damaged;  // already set aside

    // Removes these entries' files, and the folders left without entries (damaged ones stay
    // aside).
    void Remove(const QList<OrphanedEntry> &entries);
    void RemoveAll() { Remove(Entries); }
};

// Takes every session folder in `root` whose writer is gone and reads its entries: a damaged,
// truncated or oversized one is set aside as ".damaged" and reported. Folders of running Quilors
// (ours included) are left alone; a dead folder without entries is removed at once.
OrphanedEntries FindOrphanedEntries(const QString &root);

} // namespace Quilor
