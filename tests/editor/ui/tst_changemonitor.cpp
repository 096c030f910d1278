/*
 * Checks how an open editor reacts when its file changes on disk. The tests write a temporary
 * main.c, open it through EditorTabs and put a ChangeMonitor on those tabs. Usually a separate
 * process then alters the file, and the test spins the event loop until the expected question has
 * been asked. Two tests use a ScriptedAsker, which supplies prepared answers and records the
 * questions; the other one drives the real message box. The outcome is read from the editor's
 * text, its modified state and the paths handed to the recording parser.
 */
#include "editor/filechange.h"
#include "editor/ui/changemonitor.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "editor/ui/tabclosebutton.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "shell/ui/dialogasker.h"
#include "shell/ui/messagebox.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

namespace {

// Remembers which files the parser was handed.
struct RecordingParser : ParserLink
{
    // QueueFile and RefreshFile both append here, so a count covers either way a file reaches the
    // parser. A path handed over twice stands in the list twice, which lets a test count reloads.
    QStringList handed;
    void ClearStatements(bool) override {}
    void LoadCacheFile(const QString &) override {}
    void QueueFile(const QString &path, bool) override { handed << path; }
    void ParseQueue() override {}
    void RefreshFile(const QString &path, bool, bool, bool) override { handed << path; }
    bool IsFileScanned(const QString &) const override { return false; }
};

// What another program does to the open file.
enum class Outside
{
    Rewrite,      // writes other text in place
    RewriteTwice, // writes other text, and once the question was answered, other text again
    Touch,        // a new write time only
    Delete,
    SaveInQuilor, // no other program: the editor saves its own change
};

// Four lines of seven bytes make 28 bytes, while both outside texts have five such lines, 35
// bytes. The first rewrite thus changes the size, but going from the second text to the third does
// not.
const QByteArray kText("int a;\nint b;\nint c;\nint d;\n");
const QByteArray kOutsideText("int a;\nint b;\nint c;\nint d;\nint e;\n");
const QByteArray kSecondOutsideText("int A;\nint B;\nint C;\nint D;\nint E;\n");

// Waits for the program to end, so the change is complete on disk when the test goes on. The wait
// blocks without running the test's event loop, so its timers stay silent meanwhile. A failed
// check returns from this helper alone: the test is marked as failed, but the caller carries on.
void runOutside(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(Test::requireProgram(program), arguments);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
}

// The bytes travel as a command-line argument, decoded here as Latin-1 and encoded by Python as
// UTF-8. Both agree for ASCII, which is all these texts contain; a byte above 127 would arrive as
// two.
void rewrite(const QString &path, const QByteArray &bytes)
{
    runOutside(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys; open(sys.argv[1], 'wb').write(sys.argv[2].encode())"),
                path, QString::fromLatin1(bytes)});
}

// Compared word for word, markup included. outsideChange also uses it to decide which buttons a
// row must show.
QString changedQuestion()
{
    return QStringLiteral("<p>File: <b>main.c</b> has changed. </p>Reload from disk?");
}

// One open file watched by the monitor, as the main window holds it.
struct Watched
{
    // The order of the members matters: tabs is built from pages, project and parser, and monitor
    // from tabs. Destruction runs backwards, so the monitor goes first and nothing outlives what
    // it was built on.
    QTabWidget pages;
    TProject project;
    RecordingParser parser;
    QAction saveFile, saveAll, saveFileAs, closeFile;
    EditorTabs tabs{&pages, project, parser};
    std::unique_ptr<ChangeMonitor> monitor;
    // Not owned here. The tests check it for null before they use it.
    TEditor *editor = nullptr;

    explicit Watched(const QString &path)
    {
        tabs.SetActions({&saveFile, &saveAll, &saveFileAs, &closeFile});
        tabs.OpenFileByPath(path);
        editor = tabs.ActiveEditor();
        monitor = std::make_unique<ChangeMonitor>(tabs);
    }
};

} // namespace

class TstChangeMonitor : public QObject
{
    Q_OBJECT

private slots:
    void outsideChange_data();
    void outsideChange();
    void questionWaitsWhileAnotherBoxIsOpen();
    void reloadOverUnsavedEditsSaysSoAndIsOneUndoStep();
};

// In each row the answers and questions have the same length, one answer per question.
// modifiedAfter is true where the editor is left holding text that the disk no longer has: after
// No, and after the deletion.
void TstChangeMonitor::outsideChange_data()
{
    QTest::addColumn<Outside>("outside");
    QTest::addColumn<QList<MsgResult>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QByteArray>("textAfter");
    QTest::addColumn<bool>("modifiedAfter");

    const QString gone =
        QStringLiteral("<p>File: <b>main.c</b></p> has been renamed or deleted...");
    QTest::newRow("rewritten, Yes reloads")
        << Outside::Rewrite << QList<MsgResult>{MsgResult::Yes} << QStringList{changedQuestion()}
        << kOutsideText << false;
    QTest::newRow("rewritten, No keeps the text")
        << Outside::Rewrite << QList<MsgResult>{MsgResult::No} << QStringList{changedQuestion()}
        << kText << true;
    QTest::newRow("two changes within two seconds ask twice")
        << Outside::RewriteTwice << QList<MsgResult>{MsgResult::Yes, MsgResult::Yes}
        << QStringList{changedQuestion(), changedQuestion()} << kSecondOutsideText << false;
    QTest::newRow("deleted: told once")
        << Outside::Delete << QList<MsgResult>{MsgResult::Ok} << QStringList{gone} << kText << true;
    QTest::newRow("touched: nothing asked")
        << Outside::Touch << QList<MsgResult>{} << QStringList{} << kText << false;
    QTest::newRow("saved from the editor: nothing asked")
        << Outside::SaveInQuilor << QList<MsgResult>{} << QStringList{} << QByteArray("x" + kText)
        << false;
}

void TstChangeMonitor::outsideChange()
{
    QFETCH(Outside, outside);
    QFETCH(QList<MsgResult>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QByteArray, textAfter);
    QFETCH(bool, modifiedAfter);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.c"));
    Test::writeBytes(path, kText);

    ScriptedAsker asker;
    for (MsgResult answer : std::as_const(answers))
        asker.answers << answer;
    QTabWidget pages;
    TProject project;
    RecordingParser parser;
    EditorTabs tabs(&pages, project, parser);
    QAction saveFile, saveAll, saveFileAs, closeFile;
    tabs.SetActions({&saveFile, &saveAll, &saveFileAs, &closeFile});
    // A New File tab is never looked at: the monitor passes it on every round.
    tabs.NewSourceExecute();
    tabs.OpenFileByPath(path);
    TEditor *editor = tabs.ActiveEditor();
    QVERIFY(editor && editor->FullPath == path);
    editor->Edit->SetCaretXY({3, 3});
    ChangeMonitor monitor(tabs);

    switch (outside) {
    case Outside::Rewrite:
    case Outside::RewriteTwice:
        rewrite(path, kOutsideText);
        break;
    case Outside::Touch:
        // The fixed time differs from the one the file has just been given, while the bytes stay
        // the same.
        runOutside(QStringLiteral("touch"),
                   {QStringLiteral("-d"), QStringLiteral("@1700000000.25"), path});
        break;
    case Outside::Delete:
        runOutside(QStringLiteral("rm"), {path});
        break;
    case Outside::SaveInQuilor:
        editor->Edit->SetCaretXY({1, 1});
        QTest::keyClicks(editor->Edit->TextArea(), QStringLiteral("x"));
        editor->Edit->SetCaretXY({3, 3});
        tabs.SaveFileExecute();
        break;
    }

    if (!questions.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(asker.questions.size(), 1, 2000);
        // A change offers a choice, Yes or No, while a missing file can only be acknowledged with
        // Ok. The MsgButtons conversion gives both branches of the conditional the same type.
        QCOMPARE(asker.questions[0].buttons, questions[0] == changedQuestion()
                                                 ? (MsgButton::Yes | MsgButton::No)
                                                 : MsgButtons(MsgButton::Ok));
    }
    // The first reload must be in the editor before the file is written again, otherwise both
    // writes could be noticed as a single change and only one question would come.
    if (outside == Outside::RewriteTwice) {
        QCOMPARE(editor->Edit->Text().toLatin1(), kOutsideText);
        rewrite(path, kSecondOutsideText); // the same size, well within two seconds
        QTRY_COMPARE_WITH_TIMEOUT(asker.questions.size(), 2, 2000);
    }
    if (outside == Outside::Touch) // seen, and taken silently
        QTRY_COMPARE_WITH_TIMEOUT(editor->FileTime.stamp, StampOf(path), 2000);
    // Long enough for every file to be looked at many times over, and for a second question.
    QTest::qWait(600);

    // Comparing the whole list catches a missing question, a wrong text and a surplus one alike.
    QStringList asked;
    for (const ScriptedAsker::Question &question : std::as_const(asker.questions))
        asked << question.text;
    QCOMPARE(asked, questions);
    QCOMPARE(editor->Edit->Text().toLatin1(), textAfter);
    QCOMPARE(editor->IsModified(), modifiedAfter);
    QCOMPARE(editor->CloseButton()->modifiedLook(), modifiedAfter);
    QCOMPARE(saveFile.isEnabled(), modifiedAfter);
    QCOMPARE(editor->Edit->CaretXY().line, 3);
    // The count runs from the start of the test, opening included. One Yes must therefore leave
    // the path in the list exactly once, and two must leave it twice.
    if (answers.contains(MsgResult::Yes))
        QCOMPARE(parser.handed.count(path), answers.count(MsgResult::Yes));
}

void TstChangeMonitor::questionWaitsWhileAnotherBoxIsOpen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.c"));
    Test::writeBytes(path, kText);
    QWidget window;
    DialogAsker dialogs(&window);
    setAsker(&dialogs);
    // Declared after dialogs, so it runs before dialogs is destroyed and no pointer to a dead
    // asker stays installed.
    const auto restore = qScopeGuard([] { setAsker(nullptr); });
    TMyMsgBox &box = *dialogs.MyMsgBox;
    Watched w(path);
    QVERIFY(w.editor);

    // The reload question, when it comes, is answered Yes.
    QString reloadQuestion;
    QTimer answerer;
    answerer.setInterval(20);
    // Both questions appear in the same box, so the text is checked before Yes is clicked. The
    // timer is started only after the first question has been observed.
    connect(&answerer, &QTimer::timeout, &box, [&] {
        if (box.isVisible() && box.Text->text().contains(QStringLiteral("main.c"))) {
            reloadQuestion = box.Text->text();
            box.YesBtn->click();
        }
    });

    // Another program changes the file while the user is looking at another question.
    QString shownFirst, shownLater;
    bool stillOpen = false;
    // ShowBox blocks in an event loop of its own, and this zero timer fires inside it. The values
    // are only recorded here: a failing QVERIFY would leave the lambda before NoBtn is clicked,
    // and the box would stay open.
    QTimer::singleShot(0, &box, [&] {
        shownFirst = box.Text->text();
        rewrite(path, kOutsideText);
        // Seen within a tick, and due several times over.
        QTest::qWait(4 * ChangeMonitor::QuestionDelay);
        shownLater = box.Text->text();
        stillOpen = box.isVisible();
        answerer.start();
        box.NoBtn->click();
    });
    const MsgResult answer = asker().ShowBox(QStringLiteral("Erase the device first?"),
                                             MsgKind::Confirmation, MsgButton::Yes | MsgButton::No);
    // The first question must get its own No. A Yes would mean that the reload question had taken
    // over the box.
    QCOMPARE(answer, MsgResult::No);
    QVERIFY(stillOpen);
    QVERIFY(shownFirst.contains(QStringLiteral("Erase the device")));
    QCOMPARE(shownLater, shownFirst);

    // Once the box is closed, the question comes on its own and its answer counts.
    QTRY_COMPARE_WITH_TIMEOUT(w.editor->Edit->Text().toLatin1(), kOutsideText, 3000);
    QVERIFY(reloadQuestion.contains(QStringLiteral("has changed")));
    QVERIFY(!w.editor->IsModified());
}

void TstChangeMonitor::reloadOverUnsavedEditsSaysSoAndIsOneUndoStep()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.c"));
    Test::writeBytes(path, kText);
    ScriptedAsker asker;
    Watched w(path);
    QVERIFY(w.editor);
    QTest::keyClicks(w.editor->Edit->TextArea(), QStringLiteral("x"));
    const QString edited = w.editor->Edit->Text();

    // The answer must be in place before the file changes, because the question is asked from
    // within the wait below.
    asker.answers = {MsgResult::Yes};
    rewrite(path, kOutsideText);
    QTRY_COMPARE_WITH_TIMEOUT(asker.questions.size(), 1, 2000);
    QCOMPARE(asker.questions[0].text,
             QStringLiteral("<p>File: <b>main.c</b> has changed on disk. Your unsaved changes in "
                            "Quilor will be lost. </p>Reload from disk?"));
    QCOMPARE(w.editor->Edit->Text().toLatin1(), kOutsideText);
    QVERIFY(!w.editor->IsModified());

    // Undo brings the edited text back in one step, and it is unsaved again.
    w.editor->Edit->Undo();
    QCOMPARE(w.editor->Edit->Text(), edited);
    QVERIFY(w.editor->IsModified());
    // Redo returns to the text read from disk, which must count as unmodified again. The next
    // question depends on that state.
    w.editor->Edit->Redo();
    QCOMPARE(w.editor->Edit->Text().toLatin1(), kOutsideText);
    QVERIFY(!w.editor->IsModified());

    // Back at the text as read, nothing unsaved is lost: the plain question.
    asker.answers = {MsgResult::No};
    rewrite(path, kSecondOutsideText);
    QTRY_COMPARE_WITH_TIMEOUT(asker.questions.size(), 2, 2000);
    QCOMPARE(asker.questions[1].text, changedQuestion());
}

// The class is declared in a source file, so its moc output has to be included below; without it
// the program would not link.
QTEST_MAIN(TstChangeMonitor)
#include "tst_changemonitor.moc"
