/*
 * Checks what happens to an open file when something else changes it on disk. The one table-driven
 * test opens a temporary file in EditorTabs, starts a ChangeMonitor, lets a separate process
 * rewrite, touch or delete the file, or saves it from the editor, and then waits with QTest
 * functions that keep events running. ScriptedAsker holds the prepared answers and records the
 * questions, and RecordingParser records the paths handed on, so the outcome shows in both as well
 * as in the editor and the Save action.
 */
#include "editor/filechange.h"
#include "editor/ui/changemonitor.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "editor/ui/tabclosebutton.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <QAction>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

namespace {

// Remembers which files the parser was handed.
struct RecordingParser : ParserLink
{
    // Filled by QueueFile and RefreshFile alike, so hand-overs of a path can be counted whichever
    // way was used.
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

const QByteArray kText("int a;\nint b;\nint c;\nint d;\n");
const QByteArray kOutsideText("int a;\nint b;\nint c;\nint d;\nint e;\n");
// As long as kOutsideText, 35 bytes, and different just in letter case, so the size does not give
// the second change away.
const QByteArray kSecondOutsideText("int A;\nint B;\nint C;\nint D;\nint E;\n");

// Waits for the program to end, so the change is on disk when this returns. A failed check marks
// the test as failed but returns from this helper alone.
void runOutside(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(Test::requireProgram(program), arguments);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
}

void rewrite(const QString &path, const QByteArray &bytes)
{
    // Mode 'wb' truncates and refills the existing file instead of putting a new one in its place.
    // The text is encoded as UTF-8, which gives the same bytes as long as it is ASCII.
    runOutside(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys; open(sys.argv[1], 'wb').write(sys.argv[2].encode())"),
                path, QString::fromLatin1(bytes)});
}

QString changedQuestion()
{
    return QStringLiteral("<p>File: <b>main.c</b> has changed. </p>Reload from disk?");
}

} // namespace

class TstChangeMonitor : public QObject
{
    Q_OBJECT

private slots:
    void outsideChange_data();
    void outsideChange();
};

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
    // After No the text differs from the disk, so it has to count as modified and Save has to be
    // enabled.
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
    // The next check confirms that -1 gave the opened file and not the New File tab.
    TEditor *editor = tabs.EditorAt(-1);
    QVERIFY(editor && editor->FullPath == path);
    // Away from the top, so the line check at the end can show that a reload keeps the caret's
    // line.
    editor->Edit->SetCaretXY({3, 3});
    ChangeMonitor monitor(tabs);

    switch (outside) {
    case Outside::Rewrite:
    case Outside::RewriteTwice:
        rewrite(path, kOutsideText);
        break;
    case Outside::Touch:
        // A fixed time instead of the current one, so the stamp differs from that of the file just
        // written while its text stays the same.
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
        QCOMPARE(asker.questions[0].buttons, questions[0] == changedQuestion()
                                                 ? (MsgButton::Yes | MsgButton::No)
                                                 : MsgButtons(MsgButton::Ok));
    }
    if (outside == Outside::RewriteTwice) {
        // The first reload has to be complete before the second write, or both writes could be
        // taken for one change.
        QCOMPARE(editor->Edit->Text().toLatin1(), kOutsideText);
        rewrite(path, kSecondOutsideText); // the same size, well within two seconds
        QTRY_COMPARE_WITH_TIMEOUT(asker.questions.size(), 2, 2000);
    }
    if (outside == Outside::Touch) // seen, and taken silently
        QTRY_COMPARE_WITH_TIMEOUT(editor->FileTime.stamp, StampOf(path), 2000);
    // Long enough for every file to be looked at many times over, and for a second question.
    QTest::qWait(600);

    QStringList asked;
    for (const ScriptedAsker::Question &question : std::as_const(asker.questions))
        asked << question.text;
    // Compares whole lists, so a missing, extra or differently worded question fails.
    QCOMPARE(asked, questions);
    QCOMPARE(editor->Edit->Text().toLatin1(), textAfter);
    QCOMPARE(editor->IsModified(), modifiedAfter);
    QCOMPARE(editor->CloseButton()->modifiedLook(), modifiedAfter);
    QCOMPARE(saveFile.isEnabled(), modifiedAfter);
    QCOMPARE(editor->Edit->CaretXY().line, 3);
    // Each Yes must hand the file to the parser once, so two reloads give 2. Opening the file must
    // add nothing to this count. Rows without a Yes do not look at the parser.
    if (answers.contains(MsgResult::Yes))
        QCOMPARE(parser.handed.count(path), answers.count(MsgResult::Yes));
}

QTEST_MAIN(TstChangeMonitor)
#include "tst_changemonitor.moc"
