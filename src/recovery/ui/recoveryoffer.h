#pragma once

#include <QString>

#include <functional>

namespace Quilor {

class EditorTabs;
class JournalKeeper;

// What the offer needs of the project commands.
struct RecoveryServices
{
    // The project the user had open last (the first recent project); empty when none.
    std::function<QString()> lastProject;
    std::function<bool(const QString &projectFile)> openProject;
};

// At start-up: the texts that Quilors no longer running left in the journal folder `root` are
// offered back in "Recover Unsaved Changes" (damaged entries are reported and kept aside first).
// Recover opens each in an editor marked modified with its journaled text, the last project
// first when no project is open and the texts belonged to it; the texts recovered join this
// Quilor's journal before their old entries go. Discard removes them after a confirmation; Later
// keeps them for the next start. An entry whose file cannot be opened stays in the journal.
void OfferRecovery(const QString &root, EditorTabs &tabs, JournalKeeper &keeper,
                   const RecoveryServices &services);

} // namespace Quilor
