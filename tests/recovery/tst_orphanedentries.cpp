/*
 * Checks which journal folders a starting Quilor may take over and what then becomes of their
 * files. Sessions are made under a temporary root, filled through JournalWriter, and then dropped,
 * kept open or owned by a forked child, and FindOrphanedEntries is asked what it sees there. The
 * result keeps the folders it found locked through its Sessions, so a later search sees them again
 * only once those are cleared or destroyed. RemoveAll deletes the offered entries, and their
 * folder too unless damaged entries remain in it.
 */
#include "recovery/journalwriter.h"
#include "recovery/orphanedentries.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quilor;

namespace {

// minutesAgo moves Changed into the past: 5 gives a time 300 seconds ago. The search orders its
// entries by this time.
JournalEntry entryFor(const QString &name, const QByteArray &text, int minutesAgo = 0)
{
    JournalEntry entry;
    entry.Name = name;
    entry.Text = text;
    entry.Changed = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    return entry;
}

// A session folder holding these entries whose writer is gone, as a killed Quilor leaves it.
QString deadSession(const QString &root, const QList<JournalEntry> &entries)
{
    // The session lives only as long as this call. Its destruction at the return frees the lock,
    // while the entries written into the folder stay.
    std::unique_ptr<JournalSession> session = JournalSession::Create(root);
    if (!session)
        qFatal("no session");
    QList<JournalJob> jobs;
    // Entry numbers start at 1, so a single entry becomes e1.entry and leaves e2 and e3 free for
    // files a test adds by hand.
    for (qsizetype i = 0; i < entries.size(); ++i)
        jobs.append({session->EntryPath(quint64(i + 1)), entries[i]});
    // QVERIFY contains a plain return and cannot stand in a function with a result, so a failed
    // setup ends the whole run here.
    if (!JournalWriter::Run(jobs).isEmpty())
        qFatal("entries not written");
    return session->Folder();
}

QStringList namesOf(const QList<OrphanedEntry> &entries)
{
    QStringList names;
    for (const OrphanedEntry &entry : entries)
        names << entry.Entry.Name;
    return names;
}

} // namespace

class TestOrphanedEntries : public QObject
{
    Q_OBJECT

private slots:
    // Oldest change first; a lock held elsewhere, even by this process, keeps its folder hidden.
    void foundOnlyWhileNobodyHoldsThem()
    {
        QTemporaryDir root;
        // The older change is written second, as e2.entry, so the expected order a.c, b.c does not
        // follow the entry numbers.
        deadSession(root.path(), {entryFor("/p/b.c", "new", 1), entryFor("/p/a.c", "old", 5)});
        std::unique_ptr<JournalSession> live = JournalSession::Create(root.path());
        JournalWriter::Run({{live->EntryPath(1), entryFor("/p/live.c", "mine")}});

        OrphanedEntries first = FindOrphanedEntries(root.path());
        QCOMPARE(namesOf(first.Entries), QStringList({"/p/a.c", "/p/b.c"}));
        QCOMPARE(first.Entries[0].Entry.Text, QByteArray("old"));
        // Taken by the first look: a second Quilor starting meanwhile sees nothing.
        QVERIFY(FindOrphanedEntries(root.path()).Entries.isEmpty());
        // Dropping the sessions frees the locks but removes no file, so the next search finds both
        // entries again.
        first.Sessions.clear();
        QCOMPARE(FindOrphanedEntries(root.path()).Entries.size(), 2);
        QVERIFY(QFileInfo::exists(live->EntryPath(1)));
    }

    // Another process's journal stays its own while it runs, and is offered once it is killed.
    void otherProcessKeepsItsEntriesUntilItDies()
    {
        QTemporaryDir root;
        const QString ready = root.filePath(QStringLiteral("ready"));
        // The child creates its session after the fork, so the lock is its own and ends with it.
        const pid_t writer = fork();
        QVERIFY(writer >= 0);
        // The child must not leave this block: it would go on to run the parent's checks and
        // delete the shared folder at the end.
        if (writer == 0) {
            std::unique_ptr<JournalSession> session = JournalSession::Create(root.path());
            JournalWriter::Run({{session->EntryPath(7), entryFor("/p/main.c", "typed")}});
            // Written last, so the parent that sees this file knows the lock is held and the entry
            // is complete.
            Test::writeBytes(ready, "");
            for (;;)
                ::pause();
        }
        // Up to 1000 waits of 10 ms, so the child has about ten seconds to get ready.
        for (int i = 0; i < 1000 && !QFileInfo::exists(ready); ++i)
            QThread::msleep(10);
        QFile::remove(ready);
        const QStringList before = JournalSession::SessionFolders(root.path());
        QCOMPARE(before.size(), 1);
        {
            OrphanedEntries found = FindOrphanedEntries(root.path());
            QVERIFY(found.Entries.isEmpty());
            // RemoveAll on a result without entries must not touch the running child's folder, as
            // the listing below shows.
            found.RemoveAll();
        }
        QCOMPARE(QDir(before[0]).entryList(QDir::Files, QDir::Name),
                 QStringList({"e7.entry", "lock"}));

        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        // waitpid has returned, so the child is gone and its lock with it before this search
        // begins.
        OrphanedEntries found = FindOrphanedEntries(root.path());
        QCOMPARE(namesOf(found.Entries), QStringList{"/p/main.c"});
        found.RemoveAll();
        QVERIFY(JournalSession::SessionFolders(root.path()).isEmpty());
    }

    // Reported once and set aside; the whole entries beside them are still offered, and their
    // folder stays for the damaged ones when those entries go.
    void damagedEntriesAreSetAside()
    {
        QTemporaryDir root;
        const QString folder = deadSession(root.path(), {entryFor("/p/good.c", "fine")});
        // Without its last three bytes the entry has a good beginning but no longer decodes.
        const QByteArray torn = EncodeJournalEntry(entryFor("/p/torn.c", "cut short")).chopped(3);
        Test::writeBytes(folder + QStringLiteral("/e2.entry"), torn);
        Test::writeBytes(folder + QStringLiteral("/e3.entry"), "\x7f"
                                                               "ELF garbage");
        // A write killed before its rename leaves a temporary, which is no entry.
        Test::writeBytes(folder + QStringLiteral("/e1.entry.a1B2c3"), "half");

        OrphanedEntries found = FindOrphanedEntries(root.path());
        QCOMPARE(namesOf(found.Entries), QStringList{"/p/good.c"});
        QCOMPARE(found.Damaged.size(), 2);
        for (const DamagedEntry &damaged : found.Damaged) {
            QCOMPARE(damaged.KeptAs, damaged.File + QStringLiteral(".damaged"));
            QVERIFY(QFileInfo::exists(damaged.KeptAs) && !QFileInfo::exists(damaged.File));
            QVERIFY(!damaged.Problem.isEmpty());
        }
        // Frees the folder without removing anything, so the next search meets it as another start
        // would.
        found.Sessions.clear();

        OrphanedEntries again = FindOrphanedEntries(root.path());
        QVERIFY(again.Damaged.isEmpty());
        QCOMPARE(again.Entries.size(), 1);
        again.RemoveAll();
        // The temporary e1.entry.a1B2c3 is not in this list: the searches and RemoveAll clear it
        // away, but keep the damaged files and the lock.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 QStringList({"e2.entry.damaged", "e3.entry.damaged", "lock"}));
    }

    void deadFolderWithoutEntriesGoes()
    {
        QTemporaryDir root;
        deadSession(root.path(), {});
        QVERIFY(FindOrphanedEntries(root.path()).Entries.isEmpty());
        // Hidden files are listed too, so nothing at all may remain under the root.
        QCOMPARE(
            QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }
};

QTEST_APPLESS_MAIN(TestOrphanedEntries)
#include "tst_orphanedentries.moc"
