/*
 * Follows a text from the key typed in an editor to its entry on disk and to the entry's removal.
 * The fixture connects the tabs to a JournalKeeper, which watches each editor they open and writes
 * its changed text into the session folder under the editor's Id. The tests type, let the event
 * loop run so that the keeper can act, and read the entry file back. The last test ends the keeper
 * with and without KeepForNextStart, which decides whether the folder outlives it.
 */
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "recovery/orphanedentries.h"
#include "recovery/ui/journalkeeper.h"
#include "shell/regularfile.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

namespace {

// The CRLF line ends let a test see that the entry records the text's format. The final line break
// leaves an empty third line, where type() inserts.
const QByteArray kText("int a;\r\nint b;\r\n");

// An editor tab of main.c and this Quilor's journal, as the main window has them.
struct Journaled
{
    // The order matters: file and root are built from dir, and destruction runs backwards, so the
    // keeper goes before the tabs it watches and the folder goes last.
    QTemporaryDir dir;
    QTabWidget pages;
    TProject project;
    NullParserLink parser;
    QAction saveFile, saveAll, saveFileAs, closeFile;
    EditorTabs tabs{&pages, project, parser};
    std::unique_ptr<JournalKeeper> keeper;
    TEditor *editor = nullptr;
    QString file = dir.filePath(QStringLiteral("main.c"));
    QString root = dir.filePath(QStringLiteral("recovery"));

    Journaled()
    {
        Test::writeBytes(file, kText);
        tabs.SetActions({&saveFile, &saveAll, &saveFileAs, &closeFile});
        keeper = std::make_unique<JournalKeeper>(JournalSession::Create(root));
        // Connected before the file is opened, or the keeper would miss the signal for the first
        // editor and never watch it.
        QObject::connect(&tabs, &EditorTabs::editorOpened, keeper.get(), &JournalKeeper::Watch);
        tabs.OpenFileByPath(file);
        editor = tabs.ActiveEditor();
    }
    QString entryFile() const { return keeper->Session()->EntryPath(editor->Id); }
    std::optional<JournalEntry> entry() const
    {
        // A missing, unreadable or undecodable file gives nullopt, so a test can poll this until a
        // whole entry is there.
        const FileBytes bytes = ReadRegularFile(entryFile(), kMaxJournalEntryBytes);
        return bytes.Failure ? std::nullopt : DecodeJournalEntry(bytes.Bytes);
    }
    void type(const QString &text)
    {
        // An empty range at column 1 of the last line makes this an insertion. After text ending
        // in a line break that is the end of the text; otherwise the new text goes before what the
        // last line holds.
        const int last = editor->Edit->LineCount();
        editor->Edit->ReplaceRange({1, last}, {1, last}, text);
    }
};

} // namespace

class TestJournalKeeper : public QObject
{
    Q_OBJECT

private slots:
    // The entry holds what a recovery needs: the name, the text, its format, the file's digest.
    void changeIsWrittenWithinTwoSeconds()
    {
        Journaled j;
        // Opening a file without changing it makes no entry.
        QVERIFY(!QFileInfo::exists(j.entryFile()));
        QElapsedTimer clock;
        clock.start();
        j.type(QStringLiteral("int c;\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(j.entry(), 2000);
        // The clock started before the typing, so this bounds the whole way from the key to a
        // readable entry, while the wait above counts only from its own start.
        QVERIFY(clock.elapsed() <= 2000);
        const JournalEntry entry = *j.entry();
        QCOMPARE(entry.Name, j.file);
        QCOMPARE(entry.Text, kText + "int c;\r\n");
        QVERIFY(entry.Format.crlf);
        // The digest ties the text to the file contents it was made from, so that a recovery can
        // tell whether the file has changed since.
        QCOMPARE(entry.BasedOn, j.editor->KnownFile.digest);
        QVERIFY(!entry.BasedOn.isEmpty());
        QVERIFY(qAbs(entry.Changed.msecsTo(QDateTime::currentDateTime())) < 5000);
    }

    // Typing that never pauses is still journaled, and the entry follows the typing.
    void steadyTypingIsJournaledWhileItGoesOn()
    {
        Journaled j;
        QElapsedTimer clock;
        clock.start();
        bool seenWhileTyping = false;
        for (int key = 0; clock.elapsed() < 2500; ++key) {
            j.type(QStringLiteral("x"));
            // The wait runs the event loop, which gives the keeper its chance to work between
            // keys. At 50 ms a key the loop makes at most about 50 of them.
            QTest::qWait(50);
            seenWhileTyping = seenWhileTyping || j.entry().has_value();
        }
        QVERIFY(seenWhileTyping);
        // The last keys may not be written yet when the loop ends, so the entry gets time to catch
        // up.
        QTRY_COMPARE_WITH_TIMEOUT(j.entry()->Text, j.editor->Edit->Utf8Text(), 2000);
    }

    void entryGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("saved") << "save";
        QTest::newRow("read again from disk") << "reload";
        QTest::newRow("undone to the saved text") << "undo";
        QTest::newRow("closed, its changes discarded") << "close";
    }
    void entryGoes()
    {
        QFETCH(QString, how);
        Journaled j;
        Test::ScriptedAsker asker;
        j.type(QStringLiteral("int c;\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(j.entry(), 2000);
        // The path is taken now because it is built from the editor's Id, and closing the tab ends
        // that editor.
        const QString entryFile = j.entryFile();
        if (how == u"save") {
            QVERIFY(j.editor->Save());
        } else if (how == u"reload") {
            j.tabs.ReloadEditor(j.editor);
        } else if (how == u"undo") {
            j.editor->Edit->Undo();
        } else {
            // Queued beforehand, because the question comes up inside the call to close.
            asker.answers << MsgResult::No;
            j.tabs.CloseFileExecute();
            QCOMPARE(j.tabs.Count(), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(entryFile), 500);
    }

    void textNeverSavedIsUnnamed()
    {
        Journaled j;
        j.tabs.NewSourceExecute();
        // type() and entryFile() work on this member, so it has to follow the new tab.
        j.editor = j.tabs.ActiveEditor();
        j.type(QStringLiteral("int fresh;\n"));
        QTRY_VERIFY_WITH_TIMEOUT(j.entry(), 2000);
        QCOMPARE(j.entry()->Name, QStringLiteral("unnamed 1"));
        QVERIFY(j.entry()->BasedOn.isEmpty());
    }

    // Over the limit the entry goes (it would not be read back), and under it again it returns.
    void journaledOnlyUnderTheSizeLimit()
    {
        Journaled j;
        // The file's 16 bytes and the 8 typed first make 24, under the limit. The next 100 make
        // 124, over it, and the undo returns to 24.
        j.keeper->MaxTextBytes = 100;
        j.type(QStringLiteral("int c;\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(j.entry(), 2000);
        j.type(QString(100, u'x'));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(j.entryFile()), 2000);
        j.editor->Edit->Undo();
        QTRY_VERIFY_WITH_TIMEOUT(j.entry(), 2000);
        QCOMPARE(j.entry()->Text, kText + "int c;\r\n");
    }

    // An orderly end takes the journal along; after a signal it stays, written to the last key,
    // with the project's text, for the next start.
    void endOfTheProgram()
    {
        Journaled j;
        const QString folder = j.keeper->Session()->Folder();
        j.type(QStringLiteral("int c;\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(j.entry(), 2000);
        j.keeper.reset();
        QVERIFY(!QFileInfo::exists(folder));

        Journaled k;
        k.type(QStringLiteral("int last;\r\n"));
        JournalEntry project;
        project.Name = k.dir.filePath(QStringLiteral("p.qlr"));
        project.Text = "<Project/>";
        project.Changed = QDateTime::currentDateTime();
        // No event loop runs between the key and this call, so it must bring the editor's entry up
        // to date itself before it returns. The empty list means that no write failed.
        QCOMPARE(k.keeper->KeepForNextStart(project), QStringList());
        QCOMPARE(k.entry()->Text, kText + "int last;\r\n");
        // Frees the lock, without which the search below would pass over the folder. The same
        // reset removed the folder above, where nothing had asked to keep it.
        k.keeper.reset();
        OrphanedEntries left = FindOrphanedEntries(k.root);
        QStringList names;
        for (const OrphanedEntry &entry : left.Entries)
            names << entry.Entry.Name;
        // The search gives entries by time of change, so they are sorted to compare by name:
        // main.c before p.qlr.
        names.sort();
        QCOMPARE(names, QStringList({k.file, project.Name}));
    }
};

QTEST_MAIN(TestJournalKeeper)
#include "tst_journalkeeper.moc"
