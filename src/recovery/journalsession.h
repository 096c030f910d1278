#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace Quilor {

// The journal folder of one Quilor: a sub-folder of the recovery folder holding a lock file and
// one entry file per journaled text. The lock (flock) is held as long as this object lives, and
// the system lets go of it when the process ends however it ends, so a folder whose lock can be
// taken belongs to a Quilor that is no longer running.
class JournalSession
{
public:
    // A new folder of our own inside `root` (created when missing), already locked when it gets
    // its name, so no other Quilor ever sees it unlocked. Null, with the reason in `error`, when
    // it cannot be made.
    static std::unique_ptr<JournalSession> Create(const QString &root, QString *error = nullptr);
    // Takes the lock of an existing folder; null while its writer still runs (or the folder is
    // none of ours).
    static std::unique_ptr<JournalSession> TryTake(const QString &folder);
    // The folders in `root` that may be sessions, in name order.
    static QStringList SessionFolders(const QString &root);

    ~JournalSession();
    JournalSession(const JournalSession &) = delete;
    JournalSession &operator=(const JournalSession &) = delete;

    const QString &Folder() const { return m_folder; }
    // The entry file for a key (an editor's id) inside Folder().
    QString EntryPath(quint64 key) const;
    // The entry files now in the folder, in name order.
    QStringList EntryFiles() const;
    // Sets a damaged entry aside: it keeps its name with ".damaged" added and is no entry any
    // more. The new name, empty when the rename failed.
    static QString SetAside(const QString &entryFile);
    // Removes the entries and any temporary a killed write left; the folder itself goes with its
    // lock unless damaged entries stay in it.
    void RemoveEntries();

private:
    JournalSession(QString folder, int lockFd);

    QString m_folder;
    int m_lockFd;
};

} // namespace Quilor
