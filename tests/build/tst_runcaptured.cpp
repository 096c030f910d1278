/*
 * Runs small shell snippets through RunCaptured and checks the collected text, the pieces handed
 * out on the way and the end of the run. Most tests go through runShell, which gathers the result
 * and both callback streams in a Run. Its results end with a space and the exit code, or with " 1"
 * after a cancel. The cancel tests also check that the processes started are really gone.
 */
#include "build/processes.h"
#include "build/runcaptured.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Quilor;

namespace {

// What one run left behind: the whole text with the exit code at its end, and the arguments of the
// piece and error callbacks in call order.
struct Run
{
    QString result;
    QStringList pieces;
    QStringList errors;
};

// Runs a shell snippet as the child under test; `abortAfterMs` >= 0 asks to stop after that long.
Run runShell(const QString &script, int abortAfterMs = -1, PieceEnd pieceEnd = PieceEnd::LineEnd)
{
    Run run;
    QElapsedTimer clock;
    clock.start();
    CheckAbortCallback abort;
    // Without a time limit the callback stays empty. The lambda refers to the local clock, which
    // works because RunCaptured returns before this function does.
    if (abortAfterMs >= 0)
        abort = [&](bool &flag) {
            flag = clock.elapsed() >= abortAfterMs;
        };
    RunCaptured(
        {QStringLiteral("sh"), QStringLiteral("-c"), script}, QString(), true, run.result, abort,
        [&](const QString &piece) { run.pieces << piece; },
        [&](const QString &error) { run.errors << error; }, pieceEnd);
    return run;
}

} // namespace

class TestRunCaptured : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Test::requireProgram(QStringLiteral("sh")); }
    void output_data();
    void output();
    void piecesLackOneLineEnd();
    void piecesAtEveryRead();
    void missingProgram_data();
    void missingProgram();
    void workingDirectory();
    void lateGrandchildOutputIsRead();
    void cancel_data();
    void cancel();
    void largeOutput();
};

void TestRunCaptured::output_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("result");

    // The words keep this order only if both streams are read as one.
    QTest::newRow("stdout and stderr interleaved")
        << "printf 'out1 '; printf 'err1 ' >&2; printf 'out2 '; printf 'err2' >&2"
        << "out1 err1 out2 err2 0";
    QTest::newRow("exit 2 without output") << "exit 2"
                                           << " 2";
    // What follows the zero byte is lost up to the end of that read: "cd" goes, while "ef" comes
    // 0.2 seconds later in a read of its own and is kept.
    QTest::newRow("zero byte cuts its read") << "printf 'ab\\000cd'; sleep 0.2; printf 'ef\\n'"
                                             << "abef\n 0";
    // The 15 ASCII characters put the first three-byte quote on bytes 16 to 18, across a 16-byte
    // boundary.
    QTest::newRow("UTF-8 split across reads")
        << "printf '0123456789abcde\\342\\200\\230x\\342\\200\\231'"
        << QString::fromUtf8("0123456789abcde\u2018x\u2019 0");
}

void TestRunCaptured::output()
{
    QFETCH(QString, script);
    QFETCH(QString, result);
    const Run run = runShell(script);
    QCOMPARE(run.result, result);
    QVERIFY(run.errors.isEmpty());
}

void TestRunCaptured::piecesLackOneLineEnd()
{
    // Written in one go: the pieces depend on where the reads end, but each is the text since the
    // last one less exactly one final CR or LF, and nothing after the last line end of a read.
    const Run run = runShell(QStringLiteral("printf 'a\\r\\nb\\r\\n'"));
    QCOMPARE(run.result, QStringLiteral("a\r\nb\r\n 0"));
    QVERIFY(!run.pieces.isEmpty());
    // Walks the result and skips one line end after each piece. Reads ending after each line give
    // "a\r" and "b\r", moving at from 0 to 3 to 6; a single read gives "a\r\nb\r" and goes
    // straight to 6.
    qsizetype at = 0;
    for (const QString &piece : run.pieces) {
        QCOMPARE(run.result.mid(at, piece.size()), piece);
        at += piece.size();
        QVERIFY(run.result[at] == u'\r' || run.result[at] == u'\n');
        ++at;
    }
    QCOMPARE(at, 6);
}

void TestRunCaptured::piecesAtEveryRead()
{
    // A progress bar grows without a line end: each read is handed on as it comes, whole.
    const Run run = runShell(QStringLiteral("printf 'Writing | #'; sleep 0.2; printf '#\\r\\n'"),
                             -1, PieceEnd::EveryRead);
    // The sleep keeps the two writes in separate reads. Unlike with LineEnd, the final CR LF stays
    // in the piece.
    QCOMPARE(run.pieces, (QStringList{"Writing | #", "#\r\n"}));
    QCOMPARE(run.result, QStringLiteral("Writing | ##\r\n 0"));
}

void TestRunCaptured::missingProgram_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("directory");
    QTest::newRow("no such program") << QStringList{"quilor-no-such-program", "x"} << QString();
    QTest::newRow("no such directory") << QStringList{"sh", "-c", "echo hi"} << "/nonexistent/dir";
}

void TestRunCaptured::missingProgram()
{
    QFETCH(QStringList, command);
    QFETCH(QString, directory);
    QString result;
    // One counter for all three callbacks: a program that cannot start reports through the result
    // alone, without even the usual exit code.
    int callbacks = 0;
    RunCaptured(
        command, directory, true, result, [&](bool &) { ++callbacks; },
        [&](const QString &) { ++callbacks; }, [&](const QString &) { ++callbacks; });
    QCOMPARE(result, QStringLiteral("2: unable to run program file."));
    QCOMPARE(callbacks, 0);
}

void TestRunCaptured::workingDirectory()
{
    QTemporaryDir dir;
    QString result;
    // With false as the third argument the result is the bare output, with no exit code. The abort
    // and piece callbacks may be empty.
    RunCaptured({QStringLiteral("pwd")}, dir.path(), false, result, {}, {}, [](const QString &) {});
    QCOMPARE(result, dir.path() + u'\n');
}

void TestRunCaptured::lateGrandchildOutputIsRead()
{
    // The direct child ends first; the run goes on while anything still holds the pipe.
    const Run run = runShell(QStringLiteral("(sleep 0.3; echo late) & echo early; exit 4"));
    // The 4 is the direct child's code, yet it stands after the output that came 0.3 seconds
    // later.
    QCOMPARE(run.result, QStringLiteral("early\nlate\n 4"));
}

void TestRunCaptured::cancel_data()
{
    QTest::addColumn<QString>("script");
    // Its input neither delivers data nor ends: only the cancel stops it.
    QTest::newRow("child waits for input") << "read x; echo got $x";
    QTest::newRow("silent child") << "echo started; exec sleep 30";
    // This and the following rows print a process ID as their first line, for cancel() to look up:
    // $! is the background sleep, $$ the shell itself.
    QTest::newRow("grandchild holds the pipe") << "sleep 30 & echo $!; wait";
    QTest::newRow("child ignores SIGTERM") << "trap '' TERM; echo $$; while :; do sleep 1; done";
    // The pipe has broken, but the child lives on.
    QTest::newRow("child closes its output") << "echo $$; exec >&- 2>&-; exec sleep 30";
}

void TestRunCaptured::cancel()
{
    QFETCH(QString, script);
    QElapsedTimer clock;
    clock.start();
    const Run run = runShell(script, 500);
    // Far below the 30 seconds the sleeping scripts would take, so a run that merely waited for
    // them fails here.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(run.result.endsWith(QStringLiteral(" 1")));
    const QByteArray tag = QTest::currentDataTag();
    if (tag == "child waits for input")
        QCOMPARE(run.result, QStringLiteral(" 1"));
    if (tag == "grandchild holds the pipe" || tag == "child ignores SIGTERM" ||
        tag == "child closes its output") {
        // Text that is no number converts to 0, which the next check rejects.
        const qint64 pid = run.result.section(u'\n', 0, 0).toLongLong();
        QVERIFY(pid > 0);
        // Retries for a while, as a process may need a moment to disappear after the run has
        // returned.
        QTRY_VERIFY(Test::processGone(pid));
    }
}

void TestRunCaptured::largeOutput()
{
    constexpr qsizetype size = 10 * 1024 * 1024;
    const Run run =
        runShell(QStringLiteral("yes 'abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqr"
                                "stuvwxyz0123456789abcd' | head -c %1")
                     .arg(size));
    // The two extra characters are " 0". The shell reports the code of head, the last command in
    // the pipe, not that of yes.
    QCOMPARE(run.result.size(), size + 2);
    QVERIFY(
        run.result.startsWith(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789abcdefghijkl")));
    QVERIFY(run.result.endsWith(QStringLiteral(" 0")));
    qsizetype delivered = 0;
    // The 1 stands for the line end cut from each piece. A line is 77 bytes with its end, so the
    // output stops 54 characters into a line; the sum may therefore fall short of size but not
    // exceed it.
    for (const QString &piece : run.pieces)
        delivered += piece.size() + 1;
    QVERIFY(delivered > 0 && delivered <= size);
}

QTEST_APPLESS_MAIN(TestRunCaptured)

#include "tst_runcaptured.moc"
