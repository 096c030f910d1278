/*
 * Plays a start of Quilor beside the journal of one that was killed, from the question to the user
 * to the state of tabs, files and entries afterwards. leftBehind writes the old entries and frees
 * their lock, and offer() runs OfferRecovery with the fixture's tabs and keeper. A ScriptedAsker
 * replies from a queue and records each question, so answers must be queued before the call that
 * asks. The digest stored in an entry, matching the file on disk or not, decides whether the
 * change monitor and a save raise questions later.
 */
#include "editor/filechange.h"
#include "editor/ui/changemonitor.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "recovery/journalwriter.h"
#include "recovery/orphanedentries.h"
#include "recovery/ui/journalkeeper.h"
#include "recovery/ui/recoveryoffer.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <QAction>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

namespace {

const QByteArray kDisk("int a;\nint b;\n");
// The disk text with one line added, so a test can tell by the contents alone which of the two a
// file or an editor holds.
const QByteArray kTyped("int a;\nint b;\nint typed;\n");

// The digest comes from MakeSnapshot, so it can be compared with those the program makes of files.
// The stamp only fills the call; nothing but the digest is used.
QByteArray digestOf(const QByteArray &bytes)
{
    return MakeSnapshot(FileStamp{true, 1, bytes.size(), true}, bytes).digest;
}

// A Quilor starting up beside the journal folder another one left.
struct Restart
{
    // Declared first and so destroyed last: the paths below are built from it, and the keeper at
    // the end must go before the tabs it watches.
    QTemporaryDir dir;
    QTabWidget pages;
    TProject project;
    NullParserLink parser;
    QAction saveFile, saveAll, saveFileAs, closeFile;
    EditorTabs tabs{&pages, project, parser};
    QString root = dir.filePath(QStringLiteral("recovery"));
    QString file = dir.filePath(QStringLiteral("main.c"));
    std::unique_ptr<JournalKeeper> keeper;

    Restart()
    {
        Test::writeBytes(file, kDisk);
        tabs.SetActions({&saveFile, &saveAll, &saveFileAs, &closeFile});
        keeper = std::make_unique<JournalKeeper>(JournalSession::Create(root));
        // Connected before any recovery, so that the editors which the offer opens are journaled
        // in this session from the start.
        QObject::connect(&tabs, &EditorTabs::editorOpened, keeper.get(), &JournalKeeper::Watch);
    }
    JournalEntry entry(const QString &name, const QByteArray &text, const QByteArray &basedOn)
    {
        // basedOn is the digest of the file the text was made from. It is empty for a text that
        // was never saved.
        return {name, text, {}, basedOn, QDateTime::currentDateTime(), {}};
    }
    // What a killed Quilor leaves: its entries, and its lock free.
    void leftBehind(const QList<JournalEntry> &entries)
    {
        // The lock is held until this function returns. Only then can the offer find the folder.
        const std::unique_ptr<JournalSession> dead = JournalSession::Create(root);
        QList<JournalJob> jobs;
        for (qsizetype i = 0; i < entries.size(); ++i)
            jobs.append({dead->EntryPath(quint64(i + 1)), entries[i]});
        // A failure here returns from this helper only; the calling test still runs on, though it
        // is marked as failed.
        QCOMPARE(JournalWriter::Run(jobs), QStringList());
    }
    // The result is a temporary, so the folders are locked only during the call. This session's
    // own entries are not counted, since the keeper holds their lock.
    qsizetype entriesLeft() { return FindOrphanedEntries(root).Entries.size(); }
    void offer() { OfferRecovery(root, tabs, *keeper, {}); }
};

} // namespace

class TestRecoveryOffer : public QObject
{
    Q_OBJECT

private slots:
    // Each text comes back modified in an editor of its file (opened, or gone since, or never
    // saved); a save writes it there; the old entries go once this Quilor journals the texts.
    void recoverOpensEachTextModified()
    {
        Restart r;
        const QString gone = r.dir.filePath(QStringLiteral("gone.h"));
        // Three cases in one journal: a file still on disk, a file that no longer exists, and a
        // text without any file.
        r.leftBehind({r.entry(r.file, kTyped, digestOf(kDisk)),
                      r.entry(gone, "#define GONE\n", digestOf("old")),
                      r.entry(QStringLiteral("unnamed 2"), "int fresh;\n", {})});
        Test::ScriptedAsker asker;
        asker.answers << RecoveryChoice::Recover;
        r.offer();
        QCOMPARE(asker.questions.size(), 1);
        // One question covers all entries and names them one to a line, oldest change first.
        QCOMPARE(asker.questions[0].text, r.file + u'\n' + gone + QStringLiteral("\nunnamed 2"));
        QCOMPARE(r.tabs.Count(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(r.tabs.EditorAt(i)->IsModified());
        TEditor *main = r.tabs.FindEditor(r.file);
        QCOMPARE(main->Edit->Utf8Text(), kTyped);
        TEditor *goneEditor = r.tabs.FindEditor(gone);
        // The editor keeps the path of the missing file instead of becoming a new text, so the
        // save below writes the file again under its old name.
        QVERIFY(goneEditor && !goneEditor->IsNew);
        QVERIFY(r.tabs.EditorAt(2)->IsNew);
        QCOMPARE(r.tabs.EditorAt(2)->Edit->Utf8Text(), QByteArray("int fresh;\n"));

        QCOMPARE(r.entriesLeft(), 0);
        // Checked without waiting: the old entries are already gone, so the new ones must be on
        // disk when the offer returns, or a crash at this point would lose the texts.
        for (int i = 0; i < 3; ++i)
            QVERIFY(QFileInfo::exists(r.keeper->Session()->EntryPath(r.tabs.EditorAt(i)->Id)));

        QVERIFY(main->Save());
        QCOMPARE(Test::readBytes(r.file), kTyped);
        QVERIFY(goneEditor->Save());
        QCOMPARE(Test::readBytes(gone), QByteArray("#define GONE\n"));
        // One undo step: the file as it was on disk.
        main->Edit->Undo();
        // The recovered text was put in as a change on top of the disk contents, and the save in
        // between did not clear that undo step.
        QCOMPARE(main->Edit->Utf8Text(), kDisk);
    }

    // The file changed on disk after the entry was made: the change monitor says so, and a save
    // asks before it writes over the newer file.
    void newerFileOnDiskIsNotOverwrittenUnasked()
    {
        Restart r;
        // This digest belongs to other contents than those on disk, as if main.c had been
        // rewritten after the entry was made.
        r.leftBehind({r.entry(r.file, kTyped, digestOf("int older;\n"))});
        Test::ScriptedAsker asker;
        asker.answers << RecoveryChoice::Recover;
        r.offer();
        TEditor *main = r.tabs.FindEditor(r.file);
        QVERIFY(main);

        // Queued before the monitor exists, because it asks by itself once the wait below runs the
        // event loop.
        asker.answers << MsgResult::No;
        ChangeMonitor monitor(r.tabs);
        // The first question was the offer and the second is the monitor's.
        QTRY_COMPARE_WITH_TIMEOUT(asker.questions.size(), 2, 2000);
        QCOMPARE(asker.questions[1].text,
                 QStringLiteral("<p>File: <b>main.c</b> has changed on disk. Your unsaved "
                                "changes in Quilor will be lost. </p>Reload from disk?"));
        // With No the recovered text stays in the editor.
        QCOMPARE(main->Edit->Utf8Text(), kTyped);
        // Keeping the text does not settle the matter: the save asks again, and No makes it return
        // false and leave the file alone.
        asker.answers << MsgResult::No;
        QVERIFY(!main->Save());
        QCOMPARE(
            asker.questions[2].text,
            QStringLiteral("The file on disk is newer than the text in Quilor. Overwrite it?"));
        QCOMPARE(Test::readBytes(r.file), kDisk);
    }

    // The same disk bytes as the entry was made from: nothing to say.
    void unchangedFileRaisesNoQuestion()
    {
        Restart r;
        r.leftBehind({r.entry(r.file, kTyped, digestOf(kDisk))});
        Test::ScriptedAsker asker;
        asker.answers << RecoveryChoice::Recover;
        r.offer();
        ChangeMonitor monitor(r.tabs);
        // Gives the monitor time in the event loop to raise a question. The count then still
        // stands at 1, for the offer alone.
        QTest::qWait(200);
        QCOMPARE(asker.questions.size(), 1);
        QVERIFY(r.tabs.ActiveEditor()->Save());
        QCOMPARE(Test::readBytes(r.file), kTyped);
    }

    // Each row gives the replies in order, the number of questions they lead to, and the entries
    // still to be found afterwards.
    void discardAsksFirstAndLaterKeeps_data()
    {
        QTest::addColumn<QList<Test::Answer>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<qsizetype>("left");
        using A = Test::Answer;
        QTest::newRow("Later") << QList<A>{RecoveryChoice::Later} << 1 << qsizetype(1);
        // The offer and its confirmation make two questions, and the entry is gone.
        QTest::newRow("Discard, confirmed")
            << QList<A>{RecoveryChoice::Discard, MsgResult::Yes} << 2 << qsizetype(0);
        // Offer, confirmation, and the offer once more after the No make three questions. Later
        // then ends it with the entry still there.
        QTest::newRow("Discard, not confirmed, then Later")
            << QList<A>{RecoveryChoice::Discard, MsgResult::No, RecoveryChoice::Later} << 3
            << qsizetype(1);
    }
    void discardAsksFirstAndLaterKeeps()
    {
        QFETCH(QList<Test::Answer>, answers);
        QFETCH(int, questions);
        QFETCH(qsizetype, left);
        Restart r;
        r.leftBehind({r.entry(r.file, kTyped, digestOf(kDisk))});
        Test::ScriptedAsker asker;
        asker.answers = answers;
        r.offer();
        QCOMPARE(asker.questions.size(), questions);
        // Only the rows that begin with Discard get as far as the confirmation.
        if (questions > 1) {
            QCOMPARE(asker.questions[1].msgKind, MsgKind::Confirmation);
            QCOMPARE(asker.questions[1].text,
                     QStringLiteral("Discard the unsaved changes to 1 file? They cannot be "
                                    "recovered afterwards."));
        }
        // In none of the rows is a tab opened or the file on disk touched.
        QCOMPARE(r.tabs.Count(), 0);
        QCOMPARE(r.entriesLeft(), left);
        QCOMPARE(Test::readBytes(r.file), kDisk);
    }

    // Reported without the window when nothing whole is left; the entry stays aside.
    void damagedEntryIsReportedNotOffered()
    {
        Restart r;
        std::unique_ptr<JournalSession> dead = JournalSession::Create(r.root);
        const QString entryFile = dead->EntryPath(1);
        // The replacement is as long as the original, so the entry keeps its size and layout and
        // only its text is wrong. The message expected below names exactly that.
        Test::writeBytes(entryFile,
                         EncodeJournalEntry(r.entry(r.file, kTyped, {})).replace("typed", "TYPED"));
        // Frees the lock, since the offer passes over a folder that is still held.
        dead.reset();
        Test::ScriptedAsker asker;
        asker.answers << MsgResult::Ok;
        r.offer();
        QCOMPARE(asker.questions.size(), 1);
        QCOMPARE(asker.questions[0].msgKind, MsgKind::Warning);
        // The warning ends with the name under which the file is kept and the reason, so the user
        // can find it.
        QVERIFY2(asker.questions[0].text.endsWith(
                     u"<br>" + entryFile + QStringLiteral(".damaged: the entry's text is damaged")),
                 qPrintable(asker.questions[0].text));
        QVERIFY(QFileInfo::exists(entryFile + QStringLiteral(".damaged")));
        QCOMPARE(r.tabs.Count(), 0);
    }

    // A running Quilor's entries are its own: nothing is asked and nothing goes.
    void runningQuilorsEntriesAreNotOffered()
    {
        Restart r;
        // Stays in scope to the end of the test, so its lock is held during the offer.
        const std::unique_ptr<JournalSession> running = JournalSession::Create(r.root);
        QCOMPARE(JournalWriter::Run({{running->EntryPath(1), r.entry(r.file, kTyped, {})}}),
                 QStringList());
        Test::ScriptedAsker asker;
        // No answer is queued, because no question is expected.
        r.offer();
        QCOMPARE(asker.questions.size(), 0);
        QVERIFY(QFileInfo::exists(running->EntryPath(1)));
    }
};

// The tabs and editors are widgets, so these tests need a full application object and its event
// loop.
QTEST_MAIN(TestRecoveryOffer)
#include "tst_recoveryoffer.moc"
