/*
 * Drives the editor tabs through a real tab control and checks what a user would notice: questions
 * asked, tab looks, enabled actions, recent entries and the bytes on disk. A test typically builds
 * a scripted asker and then a Window, queues answers just before the command that will ask, runs
 * it, and compares the recorded questions with the resulting state. A fresh temporary directory is
 * set up before each test row, so files never carry over. The failed-save test starts this same
 * program again as a child with restricted rights, which is why main has two roles.
 */
#include "editor/ui/avrlexer.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "editor/ui/tabclosebutton.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintillabase.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

namespace {

// A page control with its editor operations, as the main window holds them.
struct Window
{
    // The order of the members matters: tabs takes pages, project and parser in its initialiser,
    // so it is declared after them, and it is also destroyed before them.
    QTabWidget pages;
    TProject project;
    NullParserLink parser;
    QAction saveFile, saveAll, saveFileAs, closeFile;
    QMenu recentMenu;
    EditorTabs tabs{&pages, project, parser};

    Window()
    {
        // A QAction starts enabled. Switching all four off first means that an action found
        // enabled later was enabled by the tabs.
        for (QAction *action : {&saveFile, &saveAll, &saveFileAs, &closeFile})
            action->setEnabled(false);
        tabs.SetActions({&saveFile, &saveAll, &saveFileAs, &closeFile});
        tabs.SetRecentFilesMenu(&recentMenu);
        pages.resize(600, 400);
        pages.show();
    }
    // Null when no tab is open, so type() needs an open tab. childSave checks for this before it
    // types.
    TEditor *active() const { return tabs.ActiveEditor(); }
    void type(const QString &text) const { QTest::keyClicks(active()->Edit->TextArea(), text); }
};

// Answers as the scripted asker does and keeps the file dialogs' requests.
struct RecordingAsker : ScriptedAsker
{
    // Holds the file dialogs alone, in call order, while questions also holds message boxes. The
    // two indexes agree only as long as no message box came first.
    QList<FileDialogRequest> requests;
    QStringList OpenFiles(const FileDialogRequest &request) override
    {
        requests << request;
        return ScriptedAsker::OpenFiles(request);
    }
    QString SaveFile(const FileDialogRequest &request) override
    {
        requests << request;
        return ScriptedAsker::SaveFile(request);
    }
};

QString notFound(const QString &path)
{
    return QStringLiteral("File: <b>") + path + QStringLiteral("</b> not found!");
}

// The same text is expected when a read-only file is opened and again when it is saved. It is
// compared whole, including the CR LF breaks.
QString readOnlyQuestion(const QString &path)
{
    return QStringLiteral("The file %1 is marked as read-only.\r\nDo you want to mark it as "
                          "read-write?\r\nIf no, the file will not be saved...")
        .arg(path);
}

// The child side of the failed-save test: opens the file, edits it, saves, and reports through
// its exit code whether the tab stayed modified with the error shown.
int childSave(const QString &path)
{
    // Each failed step returns its own code: 10 for no tab, 11 for wrong questions, 12 for a tab
    // that lost its modified state, 13 for a disabled Save action. The parent accepts only 0.
    ScriptedAsker asker;
    // One Ok is queued, for the error message of the save. Opening the file must not ask anything,
    // or the count below is no longer 1.
    asker.answers = {MsgResult::Ok};
    Window window;
    window.tabs.OpenFileByPath(path);
    if (!window.active())
        return 10;
    window.type(QStringLiteral("edit "));
    window.tabs.SaveFileExecute();
    if (asker.questions.size() != 1 || asker.questions[0].msgKind != MsgKind::Error ||
        !asker.questions[0].text.contains(QStringLiteral("could not be saved"))) {
        // The parent forwards the child's output, so these lines show up in the test log and tell
        // which question came instead.
        for (const ScriptedAsker::Question &question : std::as_const(asker.questions))
            qWarning("asked: %s", qPrintable(question.text));
        return 11;
    }
    if (!window.active()->IsModified() || !window.active()->CloseButton()->modifiedLook())
        return 12;
    if (!window.saveFile.isEnabled())
        return 13;
    return 0;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, and init() runs again before each row.
class TstEditorTabs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newFileNumbering();
    void editShowsModifiedAndSaveWrites();
    void undoAndRedoAcrossTheSavePoint();
    void closeModifiedTab_data();
    void closeModifiedTab();
    void readOnlyFile_data();
    void readOnlyFile();
    void missingFileIsReported();
    void notRegularFileIsReported_data();
    void notRegularFileIsReported();
    void savingKeepsBytesEncodingAndLineEnds_data();
    void savingKeepsBytesEncodingAndLineEnds();
    void failedSaveKeepsOldFileAndModifiedTab_data();
    void failedSaveKeepsOldFileAndModifiedTab();
    void openFileOpensEachChosenFile();
    void recentFiles();
    void markLineAndUnmark_data();
    void markLineAndUnmark();
    void saveAllSavesNewFilesThroughSaveAs_data();
    void saveAllSavesNewFilesThroughSaveAs();
    void openingPutsTheFocusInTheEditor_data();
    void openingPutsTheFocusInTheEditor();
    void saveOverAnOutsideChangeAsks_data();
    void saveOverAnOutsideChangeAsks();
    void saveAsRenamesAndRechoosesHighlighter();
    void closingLastTabDisablesActions();
    void optionsReachOpenAndNewEditors();

private:
    QString file(const QString &name, const QByteArray &bytes = "int x;\r\n");
    // Owns the directory of the current row. Replacing it deletes the previous directory with its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstEditorTabs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A relative name such as "file1" then resolves inside the temporary directory and not where
    // the test was started.
    QDir::setCurrent(m_dir->path());
}

QString TstEditorTabs::file(const QString &name, const QByteArray &bytes)
{
    // The path is absolute, so it can be compared directly with an editor's FullPath.
    const QString path = m_dir->filePath(name);
    Test::writeBytes(path, bytes);
    return path;
}

void TstEditorTabs::newFileNumbering()
{
    ScriptedAsker asker;
    Window w;
    w.tabs.NewSourceExecute();
    w.tabs.NewSourceExecute();
    QCOMPARE(w.pages.count(), 2);
    QCOMPARE(w.tabs.EditorAt(0)->GetCaption(), QStringLiteral("file1"));
    QCOMPARE(w.tabs.EditorAt(1)->GetCaption(), QStringLiteral("file2"));
    QCOMPARE(w.pages.tabText(1), QStringLiteral("file2"));
    QVERIFY(w.active()->IsNew);
    // A new file looks modified before anything is typed, because it does not exist on disk yet.
    // That is also why closing it asks a question.
    QVERIFY(w.active()->CloseButton()->modifiedLook());
    QVERIFY(w.saveFile.isEnabled() && w.saveAll.isEnabled());

    // Closing file1 (answering No) leaves one "file" tab, so the next one is file2 again.
    asker.answers = {MsgResult::No};
    // The button belongs to the first tab while the second is active, so this also shows that a
    // click closes its own tab and not the current one.
    w.tabs.EditorAt(0)->CloseButton()->click();
    QCOMPARE(w.pages.count(), 1);
    w.tabs.NewSourceExecute();
    // A running counter would give file3 here. The remaining tab is itself called file2, so both
    // tabs now have the same caption: the number follows the count of such tabs, not the names in
    // use.
    QCOMPARE(w.active()->GetCaption(), QStringLiteral("file2"));
    QCOMPARE(w.active()->FileName, QStringLiteral("file2"));
}

void TstEditorTabs::editShowsModifiedAndSaveWrites()
{
    ScriptedAsker asker;
    Window w;
    const QString path = file(QStringLiteral("main.c"), "int x;\n");
    // Undo is the window's action here: the editor's own Ctrl+Z must not fire.
    w.tabs.WindowShortcuts = {QKeyCombination(Qt::ControlModifier, Qt::Key_Z).toCombined()};
    w.tabs.OpenFileByPath(path);
    TEditor *editor = w.active();
    QVERIFY(editor);
    QCOMPARE(w.pages.tabText(0), QStringLiteral("main.c"));
    QCOMPARE(editor->FullPath, path);
    QVERIFY(!editor->IsModified());
    QVERIFY(!editor->CloseButton()->modifiedLook());
    QVERIFY(!w.saveFile.isEnabled());
    QVERIFY(w.saveFileAs.isEnabled() && w.closeFile.isEnabled());
    QVERIFY(editor->FileTime.stamp.exists);

    w.type(QStringLiteral("/* */"));
    // If the editor handled this key itself, it would take back the typed text and the checks for
    // a modified tab would fail.
    QTest::keyClick(editor->Edit->TextArea(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(editor->IsModified());
    QVERIFY(editor->CloseButton()->modifiedLook());
    QVERIFY(w.saveFile.isEnabled() && w.saveAll.isEnabled());

    w.tabs.SaveFileExecute();
    QCOMPARE(Test::readBytes(path), QByteArray("/* */int x;\n"));
    QVERIFY(!editor->IsModified());
    QVERIFY(!editor->CloseButton()->modifiedLook());
    QVERIFY(!w.saveFile.isEnabled() && !w.saveAll.isEnabled());
    QVERIFY(asker.questions.isEmpty());
}

void TstEditorTabs::undoAndRedoAcrossTheSavePoint()
{
    ScriptedAsker asker;
    Window w;
    w.tabs.OpenFileByPath(file(QStringLiteral("main.c"), "int x;\n"));
    TEditor *editor = w.active();
    // The two helpers are not opposites. Each wants the editor, the close button and both actions
    // to agree, so a state updated only in part fails both of them.
    const auto marked = [&] {
        return editor->IsModified() && editor->CloseButton()->modifiedLook() &&
               w.saveFile.isEnabled() && w.saveAll.isEnabled();
    };
    const auto unmarked = [&] {
        return !editor->IsModified() && !editor->CloseButton()->modifiedLook() &&
               !w.saveFile.isEnabled() && !w.saveAll.isEnabled();
    };
    w.type(QStringLiteral("a"));
    QVERIFY(marked());
    editor->Edit->Undo();
    QVERIFY(unmarked());
    editor->Edit->Redo();
    QVERIFY(marked());

    // The save point moves with a save: undoing past it leaves the saved text again.
    w.tabs.SaveFileExecute();
    // The disk now holds "aint x;" and the editor "a int x;". The first undo removes the space and
    // matches the disk again. The second removes the "a" as well, which gives "int x;" and so
    // differs from the disk.
    w.type(QStringLiteral(" "));
    QVERIFY(marked());
    editor->Edit->Undo();
    QVERIFY(unmarked());
    editor->Edit->Undo();
    QVERIFY(marked());
    QCOMPARE(editor->Edit->Text(), QStringLiteral("int x;\n"));
    QCOMPARE(Test::readBytes(editor->FullPath), QByteArray("aint x;\n"));

    // A new file has never been saved: back to empty it is still to be saved.
    w.tabs.NewSourceExecute();
    // The pointer must be fetched again, since it still refers to the tab of main.c.
    editor = w.active();
    w.type(QStringLiteral("b"));
    editor->Edit->Undo();
    QVERIFY(editor->IsModified() && editor->CloseButton()->modifiedLook());
}

void TstEditorTabs::closeModifiedTab_data()
{
    // For each answer the row gives the tabs left open and the file's bytes afterwards. Cancel and
    // No both leave "old" on disk and differ only in whether the tab survives.
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<int>("tabsLeft");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("yes saves and closes") << MsgResult::Yes << 0 << QByteArray("new old");
    QTest::newRow("no closes without saving") << MsgResult::No << 0 << QByteArray("old");
    QTest::newRow("cancel keeps the tab") << MsgResult::Cancel << 1 << QByteArray("old");
}

void TstEditorTabs::closeModifiedTab()
{
    QFETCH(MsgResult, answer);
    QFETCH(int, tabsLeft);
    QFETCH(QByteArray, onDisk);
    ScriptedAsker asker;
    Window w;
    const QString path = file(QStringLiteral("a.c"), "old");
    w.tabs.OpenFileByPath(path);
    w.type(QStringLiteral("new "));
    // The answer is queued only now, so it can go to nothing but the close question. Opening and
    // typing must get by without one.
    asker.answers = {answer};
    w.tabs.CloseFileExecute();
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions[0].text,
             QStringLiteral("<b>a.c</b> has been modified\r\nDo you want to save it?"));
    QCOMPARE(asker.questions[0].msgKind, MsgKind::Warning);
    QCOMPARE(asker.questions[0].buttons, MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
    QCOMPARE(w.pages.count(), tabsLeft);
    QCOMPARE(Test::readBytes(path), onDisk);
}

void TstEditorTabs::readOnlyFile_data()
{
    QTest::addColumn<MsgResult>("openAnswer");
    // The answers queued for the save. Their number is also the number of further questions
    // expected, so an empty list means that the save must not ask.
    QTest::addColumn<QVariantList>("saveAnswers");
    QTest::addColumn<bool>("written");
    QTest::newRow("made writable on open") << MsgResult::Yes << QVariantList{} << true;
    QTest::newRow("kept read-only, made writable on save")
        << MsgResult::No << QVariantList{QVariant::fromValue(MsgResult::Yes)} << true;
    QTest::newRow("kept read-only on open and save")
        << MsgResult::No << QVariantList{QVariant::fromValue(MsgResult::No)} << false;
}

void TstEditorTabs::readOnlyFile()
{
    QFETCH(MsgResult, openAnswer);
    QFETCH(QVariantList, saveAnswers);
    QFETCH(bool, written);
    ScriptedAsker asker;
    Window w;
    const QString path = file(QStringLiteral("ro.c"), "old");
    // No write bit is left for anyone, which is what makes the open ask its question.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);

    asker.answers = {openAnswer};
    w.tabs.OpenFileByPath(path);
    QVERIFY(w.active());
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions[0].text, readOnlyQuestion(path));
    QCOMPARE(asker.questions[0].msgKind, MsgKind::Confirmation);

    w.type(QStringLiteral("new "));
    for (const QVariant &answer : saveAnswers)
        asker.answers << answer;
    w.tabs.SaveFileExecute();
    // One question came from the open and the rest from the save. In the first row that is 1 + 0,
    // because the file was already made writable.
    QCOMPARE(asker.questions.size(), 1 + saveAnswers.size());
    if (!saveAnswers.isEmpty())
        QCOMPARE(asker.questions.last().text, readOnlyQuestion(path));
    QCOMPARE(Test::readBytes(path), written ? QByteArray("new old") : QByteArray("old"));
    // After a refused save the tab must stay modified, or the typed text could be lost on closing
    // without a question.
    QCOMPARE(w.active()->IsModified(), !written);
    // Yes changes the permission of the file on disk, and No leaves it as it was.
    QCOMPARE(bool(QFile::permissions(path) & QFileDevice::WriteOwner), written);
}

void TstEditorTabs::missingFileIsReported()
{
    ScriptedAsker asker;
    Window w;
    // The list starts with one entry, so the check below shows both that the failed path is not
    // added and that the existing entry is not lost.
    w.tabs.RecentFiles = {QStringLiteral("/kept.c")};
    const QString path = m_dir->filePath(QStringLiteral("gone.c"));
    asker.answers = {MsgResult::Ok};
    w.tabs.OpenFileByPath(path);
    QCOMPARE(w.pages.count(), 0);
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions[0].text, notFound(path));
    QCOMPARE(asker.questions[0].msgKind, MsgKind::Error);
    QCOMPARE(asker.questions[0].buttons, MsgButton::Ok);
    QCOMPARE(w.tabs.RecentFiles, QStringList{QStringLiteral("/kept.c")});

    // A name that exists but cannot be read shows the error and leaves no page behind.
    const QString folder = m_dir->filePath(QStringLiteral("folder.c"));
    QDir().mkpath(folder);
    asker.answers = {MsgResult::Ok};
    // Init is called directly because OpenFileByPath stops at a folder with a different message,
    // as notRegularFileIsReported shows. This way the error from reading is reached, and Init
    // returns null for it.
    QVERIFY(!TEditor::Init(w.tabs, false, QStringLiteral("folder.c"), folder, true));
    QCOMPARE(asker.questions.size(), 2);
    // Only the beginning is fixed. The text after it may vary, and a mismatch prints the whole
    // message.
    QVERIFY2(asker.questions[1].text.startsWith(QStringLiteral("File: <b>") + folder +
                                                QStringLiteral("</b> cannot be read")),
             qPrintable(asker.questions[1].text));
    QCOMPARE(w.pages.count(), 0);
    // An editor left behind as a child of the tabs would be found here even though it has no page.
    QCOMPARE(w.tabs.findChildren<TEditor *>().size(), 0);
    QVERIFY(!w.saveFileAs.isEnabled() && !w.closeFile.isEnabled());
}

void TstEditorTabs::notRegularFileIsReported_data()
{
    QTest::addColumn<QString>("kind");
    // "fifo" and "folder" become names created in the temporary directory, while the device row is
    // used as a path just as it stands.
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("device") << "/dev/null";
    QTest::newRow("folder") << "folder";
}

void TstEditorTabs::notRegularFileIsReported()
{
    QFETCH(QString, kind);
    QString path = m_dir->filePath(kind);
    // Opening a FIFO for reading normally blocks until a writer appears. A check made only after
    // the open would hang in this row.
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(path));
    else
        path = kind;
    ScriptedAsker asker;
    Window w;
    asker.answers = {MsgResult::Ok};
    w.tabs.OpenFileByPath(path);
    QCOMPARE(w.pages.count(), 0);
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions[0].text,
             QStringLiteral("File: <b>") + path + QStringLiteral("</b> is not a regular file!"));
    QCOMPARE(asker.questions[0].msgKind, MsgKind::Error);
}

void TstEditorTabs::savingKeepsBytesEncodingAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("afterTyping");
    // A lone E9 byte is not valid UTF-8, so this text has to be kept as Latin-1. The typed degree
    // sign then becomes the single byte B0, and Return gives CR LF as in the rest of the file.
    QTest::newRow("latin-1 CR LF") << QByteArray("/* \xE9t\xE9 */\r\nchar c;\r\n")
                                   << QByteArray("x\xB0\r\n/* \xE9t\xE9 */\r\nchar c;\r\n");
    // The byte order mark stays in front: typed text goes after it, not before it. In UTF-8 the
    // degree sign takes two bytes, C2 B0.
    QTest::newRow("utf-8 BOM LF") << QByteArray("\xEF\xBB\xBF// \xC3\xA9\nint i;\n")
                                  << QByteArray("\xEF\xBB\xBFx\xC2\xB0\n// \xC3\xA9\nint i;\n");
    // With no line end to copy, Return writes a plain LF, and pure ASCII text takes the typed sign
    // as UTF-8.
    QTest::newRow("no line end at all") << QByteArray("int i;") << QByteArray("x\xC2\xB0\nint i;");
    // The lengths are given because a QByteArray made from a plain literal ends at the first NUL.
    // The text has 6 + 1 + 6 + 1 = 14 bytes, and the typed "x", degree sign and LF add 4, which
    // makes 18.
    QTest::newRow("NUL bytes") << QByteArray("int a;\0int b;\n", 14)
                               << QByteArray("x\xC2\xB0\nint a;\0int b;\n", 18);
}

void TstEditorTabs::savingKeepsBytesEncodingAndLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, afterTyping);
    ScriptedAsker asker;
    Window w;
    const QString path = file(QStringLiteral("t.c"), bytes);
    w.tabs.OpenFileByPath(path);
    // Saving an untouched file must give back the same bytes, so no line end or encoding is
    // normalised on the way through the editor.
    w.tabs.SaveFileExecute();
    QCOMPARE(Test::readBytes(path), bytes);

    // Typed text takes the file's encoding, and Return its line end.
    w.type(QStringLiteral("x\u00B0"));
    // Return is sent as a key so that the editor chooses the line end itself.
    QTest::keyClick(w.active()->Edit->TextArea(), Qt::Key_Return);
    w.tabs.SaveFileExecute();
    QCOMPARE(Test::readBytes(path), afterTyping);
}

void TstEditorTabs::failedSaveKeepsOldFileAndModifiedTab_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("full disk") << true;
    QTest::newRow("read-only folder") << false;
}

void TstEditorTabs::failedSaveKeepsOldFileAndModifiedTab()
{
    QFETCH(bool, fullDisk);
    // A temporary directory is private to its owner. The child may run as another user, who needs
    // to read and enter it to reach the file.
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
    const QString folder = m_dir->filePath(QStringLiteral("src"));
    QDir().mkpath(folder);
    // 9 bytes times 1000 makes 9000, well above the 4096 bytes the child may write in the full
    // disk row. A shorter text could be saved without hitting the limit.
    const QByteArray old = QByteArray("int old;\n").repeated(1000);
    const QString path = folder + QStringLiteral("/big.c");
    Test::writeBytes(path, old);
    // The file itself stays readable and writable for the child's user. Otherwise the read-only
    // question would come up and childSave would see something other than the one error it
    // expects.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther |
                                    QFileDevice::WriteOther);
    // Without write permission on the folder nothing can be created, renamed or removed in it,
    // although big.c itself can still be written.
    if (!fullDisk)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);

    // The restrictions need a process of their own: a lowered hard limit or a dropped root
    // identity would stay with the test program and spoil the tests after this one.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs in the child between fork and exec, so it keeps to plain system calls. The ignored
    // signal, the limit and the user id all survive the exec. The group is changed before the
    // user, because after setuid there is no right left to change it.
    child.setChildProcessModifier([fullDisk] {
        if (fullDisk) {
            // Writes past 4 KiB fail with EFBIG instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit are both set, so the child cannot raise it again.
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
        } else if (geteuid() == 0) {
            // Root writes into any folder: the save runs as an ordinary user.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(20);
        }
    });
    // Starts this same program with two arguments, which main recognises and passes on to
    // childSave.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child-save"), path});
    QVERIFY(child.waitForFinished(60000));
    // The exit code means something only after a normal end, so a crash is ruled out first.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The owner gets write permission back, because the temporary directory could not delete big.c
    // from a folder closed to writing.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(Test::readBytes(path), old);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("big.c")});
}

void TstEditorTabs::openFileOpensEachChosenFile()
{
    RecordingAsker asker;
    Window w;
    // The names are deliberately not in alphabetical order, so tabs sorted by name would fail the
    // comparison below.
    const QStringList chosen{file(QStringLiteral("b.c")), file(QStringLiteral("a.h")),
                             file(QStringLiteral("c.s"))};
    // One answer that holds the whole list, because the dialog is shown once for all three files.
    asker.answers = {chosen};
    w.tabs.OpenFileExecute();
    QCOMPARE(asker.questions[0].text, QStringLiteral("Open File"));
    QCOMPARE(asker.requests[0].defaultSuffix, QStringLiteral("c"));
    QCOMPARE(w.pages.count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(w.tabs.EditorAt(i)->FullPath, chosen[i]);
        QVERIFY(w.tabs.EditorAt(i)->Edit->Highlighter());
    }
    QCOMPARE(w.active(), w.tabs.EditorAt(2));
    // The newest entry comes first, so the list is the reverse of the order of opening.
    QCOMPARE(w.tabs.RecentFiles, (QStringList{chosen[2], chosen[1], chosen[0]}));

    // Cancelled: nothing opens.
    asker.answers = {QStringList()};
    w.tabs.OpenFileExecute();
    QCOMPARE(w.pages.count(), 3);
}

void TstEditorTabs::recentFiles()
{
    ScriptedAsker asker;
    Window w;
    QStringList paths;
    // One file more than the list holds. After all are opened f11.c is first, f2.c is last and
    // f1.c has dropped out.
    for (int i = 1; i <= 11; ++i)
        paths << file(QStringLiteral("f%1.c").arg(i));
    for (const QString &path : std::as_const(paths))
        w.tabs.OpenFileByPath(path);
    QCOMPARE(w.tabs.RecentFiles.size(), 10);
    QCOMPARE(w.tabs.RecentFiles.first(), paths[10]);
    QVERIFY(!w.tabs.RecentFiles.contains(paths[0]));

    // An open file comes forward instead of opening twice; its entry stays where it is.
    const QString third = w.tabs.RecentFiles[2];
    w.tabs.OpenFileByPath(third);
    // Still 11 tabs: the file was found among the open ones and no twelfth page was added.
    QCOMPARE(w.pages.count(), 11);
    QCOMPARE(w.active()->FullPath, third);

    // The menu lists the entries in order; a path holding '&' opens as it is.
    const QString ampersand = file(QStringLiteral("a&b.h"));
    w.tabs.OpenFileByPath(ampersand);
    // These actions are fetched once and used again after the tab is closed, so the test relies on
    // closing a file not replacing the menu's actions.
    const QList<QAction *> items = w.recentMenu.actions();
    QCOMPARE(items.size(), 10);
    // A single '&' in an action's text marks a shortcut letter and would not be shown, so the menu
    // text doubles it. The path to open must keep the single one.
    QCOMPARE(items[0]->text(), QString(ampersand).replace(u'&', QStringLiteral("&&")));
    // With the tab closed, the entry has to open the file again and cannot merely bring a page
    // forward.
    w.tabs.CloseFileExecute();
    items[0]->trigger();
    QCOMPARE(w.active()->FullPath, ampersand);
    QVERIFY(asker.questions.isEmpty());
}

void TstEditorTabs::markLineAndUnmark_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("stillMarked");
    QTest::newRow("caret within the line keeps it") << "same line" << true;
    QTest::newRow("caret to another line removes it") << "other line" << false;
    QTest::newRow("any key removes it") << "key" << false;
}

void TstEditorTabs::markLineAndUnmark()
{
    QFETCH(QString, action);
    QFETCH(bool, stillMarked);
    ScriptedAsker asker;
    Window w;
    QByteArray text;
    for (int i = 1; i <= 50; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    w.tabs.OpenFileByPath(file(QStringLiteral("m.c"), text));
    TEditor *editor = w.active();
    editor->Edit->SetCaretXY({4, 2});
    const QColor error(255, 225, 225);
    editor->MarkLine(30, error);
    // Marking moves the caret to another line, which is just what removes a mark. Handling pending
    // events first makes sure that no late caret notice clears the new mark.
    QApplication::processEvents();
    QCOMPARE(editor->Edit->CaretXY(), (TextPosition{1, 30}));
    QCOMPARE(editor->MarkedLine, 30);
    const std::optional<LineColors> colors = editor->Edit->SpecialLineColors(30);
    QVERIFY(colors);
    QCOMPARE(colors->background, error);
    QCOMPARE(colors->foreground, QColor(0, 30, 30));
    QVERIFY(!editor->Edit->SpecialLineColors(29));

    // The third case presses Shift alone, which neither moves the caret nor changes the text, so
    // the key press itself must have removed the mark.
    if (action == u"same line")
        editor->Edit->SetCaretXY({4, 30});
    else if (action == u"other line")
        editor->Edit->SetCaretXY({4, 31});
    else
        QTest::keyClick(editor->Edit->TextArea(), Qt::Key_Shift);
    QApplication::processEvents();
    // Lines count from 1, which leaves 0 free to mean that no line is marked.
    QCOMPARE(editor->MarkedLine, stillMarked ? 30 : 0);
    QCOMPARE(bool(editor->Edit->SpecialLineColors(30)), stillMarked);
}

void TstEditorTabs::saveAllSavesNewFilesThroughSaveAs_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("every text saved") << false;
    // The user may have meant to stop there: nothing after the new text is saved.
    QTest::newRow("Cancel in the Save As stops it") << true;
}

void TstEditorTabs::saveAllSavesNewFilesThroughSaveAs()
{
    QFETCH(bool, cancel);
    ScriptedAsker asker;
    Window w;
    const QString a = file(QStringLiteral("a.c"), "a");
    const QString b = file(QStringLiteral("b.c"), "b");
    // The new file is placed between two modified ones. When its Save As is cancelled, a.c is
    // already saved and b.c is not yet reached, which shows where the run stopped.
    w.tabs.OpenFileByPath(a);
    w.type(QStringLiteral("1"));
    w.tabs.NewSourceExecute();
    w.type(QStringLiteral("new"));
    w.tabs.OpenFileByPath(b);
    w.type(QStringLiteral("2"));
    const QString named = m_dir->filePath(QStringLiteral("named.c"));
    // An empty name stands for a cancelled dialog.
    asker.answers = {cancel ? QString() : named};
    w.tabs.SaveAllExecute();
    QCOMPARE(asker.questions.size(), 1);
    // The asker records a file dialog as its title, a bar and the proposed name.
    QCOMPARE(asker.questions[0].text, QStringLiteral("Save File As|file1"));
    QCOMPARE(Test::readBytes(a), QByteArray("1a"));
    QCOMPARE(Test::readBytes(b), cancel ? QByteArray("b") : QByteArray("2b"));
    QCOMPARE(QFileInfo::exists(named), !cancel);
    // Saving must not leave another tab in front: b.c was active before and still is.
    QCOMPARE(w.active()->FullPath, b);
    QCOMPARE(w.tabs.EditorAt(1)->GetCaption(),
             cancel ? QStringLiteral("file1") : QStringLiteral("named.c"));
    QCOMPARE(w.tabs.AnyModified(), cancel);
    QCOMPARE(w.saveAll.isEnabled(), cancel);
    // Save follows the active tab, here b.c. It stays enabled after Cancel because b.c was never
    // written.
    QCOMPARE(w.saveFile.isEnabled(), cancel);
}

void TstEditorTabs::openingPutsTheFocusInTheEditor_data()
{
    QTest::addColumn<QString>("how");
    for (const char *how : {"New File", "Open File", "recent entry", "drop",
                            "a project file shown (tree, grid, Globals)",
                            "an open file shown (tree, grid, Globals)", "an open file opened"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

void TstEditorTabs::openingPutsTheFocusInTheEditor()
{
    QFETCH(QString, how);
    ScriptedAsker asker;
    Window w;
    const QString open = file(QStringLiteral("open.c"));
    const QString other = file(QStringLiteral("other.c"));
    const QString project = file(QStringLiteral("project.c"));
    // The file is in the project but not open in a tab, so ShowFile has to open it first and
    // cannot just switch to it.
    w.project.IsOpen = true;
    w.project.FileList.push_back(std::make_unique<ProjectFileEntry>());
    w.project.FileList.back()->Path = project;
    w.tabs.OpenFileByPath(open);
    w.tabs.OpenFileByPath(other);
    // Away from the text, as in the project tree.
    QWidget *elsewhere = w.pages.tabBar();
    elsewhere->setFocus();
    // Confirms the starting point. Without it the test could pass although the opening never moved
    // the focus.
    QCOMPARE(w.pages.focusWidget(), elsewhere);

    if (how == u"New File") {
        w.tabs.NewSourceExecute();
    } else if (how == u"Open File") {
        asker.answers = {QStringList{project}};
        w.tabs.OpenFileExecute();
    } else if (how == u"recent entry") {
        // The list is assigned directly, so the menu is rebuilt before its first entry is
        // triggered.
        w.tabs.RecentFiles = {project};
        w.tabs.RebuildRecentFiles();
        w.recentMenu.actions().constFirst()->trigger();
    } else if (how == u"drop") {
        emit w.active()->Edit->filesDropped({project});
    } else if (how.startsWith(u"a project file")) {
        QVERIFY(w.tabs.ShowFile(project));
    } else if (how.startsWith(u"an open file shown")) {
        QVERIFY(w.tabs.ShowFile(open));
    } else {
        w.tabs.OpenFileByPath(open);
    }
    // other.c was active before, so a different path shows that the command really changed the
    // page.
    QVERIFY(w.active() && w.active()->FullPath != other);
    // The focus widget of the page control is asked for, not that of the application, so the
    // result does not depend on the window being active on the desktop.
    QCOMPARE(w.pages.focusWidget(), w.active()->Edit->TextArea());
}

void TstEditorTabs::saveOverAnOutsideChangeAsks_data()
{
    QTest::addColumn<QByteArray>("outside"); // what another program wrote after the open
    QTest::addColumn<bool>("byClosing");     // the save comes from the close question's Yes
    // The answers are in the order of the questions. When closing, the first Yes goes to the
    // question whether to save, and the second answer to the one about overwriting.
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("tabsLeft");
    const auto yes = QVariant::fromValue(MsgResult::Yes);
    const auto no = QVariant::fromValue(MsgResult::No);
    QTest::newRow("Yes overwrites")
        << QByteArray("other") << false << QVariantList{yes} << true << true << 1;
    QTest::newRow("No leaves file and text")
        << QByteArray("other") << false << QVariantList{no} << true << false << 1;
    // Writing the same bytes can change the file's time but not its content, and that alone must
    // not lead to a question.
    QTest::newRow("the same bytes written again: no question")
        << QByteArray("old") << false << QVariantList{} << false << true << 1;
    QTest::newRow("closing, No keeps the tab")
        << QByteArray("other") << true << QVariantList{yes, no} << true << false << 1;
    QTest::newRow("closing, Yes writes and closes")
        << QByteArray("other") << true << QVariantList{yes, yes} << true << true << 0;
}

void TstEditorTabs::saveOverAnOutsideChangeAsks()
{
    QFETCH(QByteArray, outside);
    QFETCH(bool, byClosing);
    QFETCH(QVariantList, answers);
    QFETCH(bool, asked);
    QFETCH(bool, written);
    QFETCH(int, tabsLeft);
    ScriptedAsker asker;
    Window w;
    const QString path = file(QStringLiteral("a.c"), "old");
    w.tabs.OpenFileByPath(path);
    w.type(QStringLiteral("new "));
    // Another program writes while nothing watches (or the user said No to the reload).
    QTest::qWait(10);
    Test::writeBytes(path, outside);

    for (const QVariant &answer : answers)
        asker.answers << answer;
    if (byClosing)
        w.tabs.CloseFileExecute();
    else
        w.tabs.SaveFileExecute();
    const QString question =
        QStringLiteral("The file on disk is newer than the text in Quilor. Overwrite it?");
    // Each queued answer must be used by exactly one question, neither more nor fewer.
    QCOMPARE(asker.questions.size(), answers.size());
    // The size is tested first because last() must not be called on an empty list, which is the
    // case in the row without a question.
    QCOMPARE(asker.questions.size() > 0 && asker.questions.last().text == question, asked);
    if (asked) {
        QCOMPARE(asker.questions.last().msgKind, MsgKind::Confirmation);
        QCOMPARE(asker.questions.last().buttons, MsgButton::Yes | MsgButton::No);
    }
    // Either the editor's text replaces the outside text completely or the outside text stays
    // untouched. The two are never mixed.
    QCOMPARE(Test::readBytes(path), written ? QByteArray("new old") : outside);
    QCOMPARE(w.pages.count(), tabsLeft);
    if (tabsLeft == 1) {
        QCOMPARE(w.active()->Edit->Text(), QStringLiteral("new old"));
        QCOMPARE(w.active()->IsModified(), !written);
    }
    if (!written) {
        // Told once is not enough to lose it later: the next save asks again.
        asker.answers = {MsgResult::Yes};
        // Each row that ends unwritten also keeps its tab, so there is an active editor to save. A
        // No must therefore not take the outside version as the known one.
        w.tabs.SaveFileExecute();
        QCOMPARE(asker.questions.last().text, question);
        QCOMPARE(Test::readBytes(path), QByteArray("new old"));
    }
}

void TstEditorTabs::saveAsRenamesAndRechoosesHighlighter()
{
    RecordingAsker asker;
    Window w;
    const QString path = file(QStringLiteral("notes.txt"), "<a/>");
    w.tabs.OpenFileByPath(path);
    // A .txt file has no highlighter, so finding one after the save as .xml shows that it was
    // chosen anew.
    QVERIFY(!w.active()->Edit->Highlighter());
    const QString xml = m_dir->filePath(QStringLiteral("notes.xml"));
    asker.answers = {xml};
    // The spies are created after the file is opened, so they hold only what the Save As sends.
    QSignalSpy panels(&w.tabs, &EditorTabs::statusPanelChanged);
    QSignalSpy currentFile(&w.tabs, &EditorTabs::currentFileChanged);
    w.tabs.SaveFileAsExecute();
    // The status bar's path and the Globals page's file follow at once.
    const auto panel2 =
        std::find_if(panels.crbegin(), panels.crend(), [](const QList<QVariant> &args) {
            return args[0].value<StatusPanel>() == StatusPanel::FilePath;
        });
    // The search above runs from the newest signal backwards, since several panels share one
    // signal and the path may not have been the last one sent.
    QVERIFY(panel2 != panels.crend());
    QCOMPARE(panel2->at(1).toString(), u' ' + xml);
    QVERIFY(!currentFile.isEmpty());
    QCOMPARE(currentFile.last().at(0).toString(), xml);
    QCOMPARE(asker.questions[0].text, QStringLiteral("Save File As|notes.txt"));
    QCOMPARE(asker.requests[0].defaultSuffix, QStringLiteral("c"));
    // FileName holds the whole path after a Save As, while the tab shows only the last part of it.
    QCOMPARE(w.active()->FileName, xml);
    QCOMPARE(w.active()->FullPath, xml);
    QCOMPARE(w.pages.tabText(0), QStringLiteral("notes.xml"));
    QVERIFY(w.active()->Edit->Highlighter());
    QCOMPARE(Test::readBytes(xml), QByteArray("<a/>"));
    // Save As writes a second file and leaves the first one in place.
    QCOMPARE(Test::readBytes(path), QByteArray("<a/>"));

    // Cancelling the dialog changes nothing.
    asker.answers = {QString()};
    w.tabs.SaveFileAsExecute();
    QCOMPARE(w.active()->FileName, xml);
}

void TstEditorTabs::closingLastTabDisablesActions()
{
    ScriptedAsker asker;
    Window w;
    QSignalSpy panels(&w.tabs, &EditorTabs::statusPanelChanged);
    QSignalSpy updates(&w.tabs, &EditorTabs::updateActionsRequested);
    w.tabs.OpenFileByPath(file(QStringLiteral("a.c")));
    w.tabs.OpenFileByPath(file(QStringLiteral("b.c")));
    QCOMPARE(w.pages.currentIndex(), 1);
    const QString b = w.active()->FullPath;
    // Changes a.c while b.c is in front, so the tab in the background is the modified one.
    w.tabs.EditorAt(0)->Edit->SetText(QStringLiteral("changed"));
    // b.c is unchanged and no answer is queued, so it has to close without a question.
    w.tabs.CloseFileExecute();
    QCOMPARE(w.pages.count(), 1);
    QVERIFY(w.saveAll.isEnabled()); // a.c is still modified
    QVERIFY(w.saveFileAs.isEnabled() && w.closeFile.isEnabled());

    asker.answers = {MsgResult::No};
    w.tabs.CloseFileExecute();
    QCOMPARE(w.pages.count(), 0);
    QVERIFY(!w.saveFileAs.isEnabled() && !w.closeFile.isEnabled());
    QVERIFY(!w.saveAll.isEnabled() && !w.saveFile.isEnabled());
    // The last request for an update carries a null editor, which tells receivers that no tab is
    // left. The last status text is empty for the same reason.
    QCOMPARE(updates.last().at(0).value<TEditor *>(), nullptr);
    QCOMPARE(panels.last().at(1).toString(), QString());

    // With no tab the commands do nothing.
    w.tabs.SaveFileExecute();
    w.tabs.SaveFileAsExecute();
    w.tabs.CloseFileExecute();
    // A closed file must not be found any more. Its path was noted earlier because the editor it
    // came from is gone.
    QVERIFY(!w.tabs.FindEditor(b));
}

void TstEditorTabs::optionsReachOpenAndNewEditors()
{
    ScriptedAsker asker;
    Window w;
    const int ctrlS = QKeyCombination(Qt::ControlModifier, Qt::Key_S).toCombined();
    w.tabs.WindowShortcuts = {ctrlS};
    w.tabs.OpenFileByPath(file(QStringLiteral("a.c")));
    TEditor *open = w.active();
    // The cast is not checked, so this helper is only for editors whose highlighter is an
    // AvrLexer, such as those of the .c files used here.
    const auto mode = [](TEditor *e) {
        return qobject_cast<AvrLexer *>(e->Edit->Highlighter())->mode();
    };
    QCOMPARE(mode(open), AvrLexer::Mode::CWithAssembler);

    EditorOptions options;
    options.tabWidth = 3;
    // The user bound the window's Save key to an editor command: the window keeps it.
    options.keyBindings = {{QsciScintillaBase::SCI_SELECTALL, ctrlS, 0}};
    w.tabs.SetEditorOptions(options);
    w.tabs.SetHighlightInlineAsm(false);
    QCOMPARE(open->Edit->Options().tabWidth, 3);
    QCOMPARE(mode(open), AvrLexer::Mode::C);
    // Had the editor taken the key, it would have selected the whole text. The file is not empty,
    // so that would leave a selection behind.
    QTest::keyClick(open->Edit->TextArea(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!open->Edit->HasSelection());

    w.tabs.OpenFileByPath(file(QStringLiteral("b.c")));
    TEditor *fresh = w.active();
    QVERIFY(fresh != open);
    // The options are kept complete, including the clashing key binding. The window's shortcut
    // takes precedence without the binding being removed from them.
    QCOMPARE(fresh->Edit->Options(), options);
    QCOMPARE(mode(fresh), AvrLexer::Mode::C);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Checked before Qt Test sees the arguments, because --child-save is not one of its options.
    // The application object above is needed in both roles, since the child opens an editor too.
    if (argc == 3 && qstrcmp(argv[1], "--child-save") == 0)
        return childSave(QString::fromLocal8Bit(argv[2]));
    TstEditorTabs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editortabs.moc"
