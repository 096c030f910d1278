#include "builder/processes.h"
#include "builder/runcaptured.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Quilor;

namespace {

struct Run
{
    QString result;
    RunEnd end = RunEnd::NotStarted;
    QStringList pieces;
    QStringList errors;
};

// Runs a shell snippet as the child under test; `abortAfterMs` >= 0 asks to stop after that long.
// The result is the output as the log shows it, with the exit code.
Run runShell(const QString &script, int abortAfterMs = -1, qsizetype keptBytes = kKeptOutputBytes,
             QStringList *leftOut = nullptr)
{
    Run run;
    QElapsedTimer clock;
    clock.start();
    CheckAbortCallback abort;
    if (abortAfterMs >= 0)
        abort = [&] {
            return clock.elapsed() >= abortAfterMs;
        };
    const CapturedRun captured = RunCaptured(
        {QStringLiteral("sh"), QStringLiteral("-c"), script}, QString(), abort,
        [&](const QString &piece) { run.pieces << piece; },
        [&](const QString &error) { run.errors << error; },
        {{}, keptBytes, [leftOut](QByteArrayView line) {
             if (leftOut)
                 *leftOut << QString::fromUtf8(line);
         }});
    run.result = captured.TextWithExitCode();
    run.end = captured.End;
    return run;
}

} // namespace

class TestRunCaptured : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Test::requireProgram(QStringLiteral("sh"));
        Test::requireProgram(QStringLiteral("setsid"));
    }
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
    void outputPastTheKeptSize_data();
    void outputPastTheKeptSize();
    void flood_data();
    void flood();
    void leftoversEndWithTheRun_data();
    void leftoversEndWithTheRun();
    void extras();
    void streamsApartWithInput();
    void inputAfterTheRun();
};

void TestRunCaptured::output_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("result");

    QTest::newRow("stdout and stderr interleaved")
        << "printf 'out1 '; printf 'err1 ' >&2; printf 'out2 '; printf 'err2' >&2"
        << "out1 err1 out2 err2\n 0";
    QTest::newRow("exit 2 without output") << "exit 2"
                                           << " 2";
    QTest::newRow("zero byte kept as a replacement")
        << "printf 'ab\\000cd'; sleep 0.2; printf 'ef\\n'" << QString::fromUtf8("ab\uFFFDcdef\n 0");
    QTest::newRow("input is empty") << "read x; echo \"got [$x] $?\""
                                    << "got [] 1\n 0";
    QTest::newRow("last line without a line end") << "printf 'all good, no newline'"
                                                  << "all good, no newline\n 0";
    QTest::newRow("UTF-8 split across reads")
        << "printf '0123456789abcde\\342\\200\\230x\\342\\200\\231'"
        << QString::fromUtf8("0123456789abcde\u2018x\u2019\n 0");
}

void TestRunCaptured::output()
{
    QFETCH(QString, script);
    QFETCH(QString, result);
    const Run run = runShell(script);
    QCOMPARE(run.result, result);
    QCOMPARE(run.end, RunEnd::Exited);
    QVERIFY(run.errors.isEmpty());
    // The log's own way to the same text, built in the output's storage.
    CapturedRun again =
        RunCaptured({QStringLiteral("sh"), QStringLiteral("-c"), script}, QString(), {}, {}, {});
    QCOMPARE(std::move(again).TextWithExitCode(), result);
}

void TestRunCaptured::piecesLackOneLineEnd()
{
    // Written in one go: the pieces depend on where the reads end, but each is the text since the
    // last one less exactly one final CR or LF, and nothing after the last line end of a read.
    const Run run = runShell(QStringLiteral("printf 'a\\r\\nb\\r\\n'"));
    QCOMPARE(run.result, QStringLiteral("a\r\nb\r\n 0"));
    QVERIFY(!run.pieces.isEmpty());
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
    QStringList reads;
    RunExtras extras;
    extras.onRead = [&](const QString &text) {
        reads << text;
    };
    const CapturedRun run =
        RunCaptured({QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("printf 'Writing | #'; sleep 0.2; printf '#\\r\\n'")},
                    QString(), {}, {}, {}, extras);
    QCOMPARE(reads, (QStringList{"Writing | #", "#\r\n"}));
    QCOMPARE(run.TextWithExitCode(), QStringLiteral("Writing | ##\r\n 0"));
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
    int callbacks = 0;
    const CapturedRun run = RunCaptured(
        command, directory,
        [&] {
            ++callbacks;
            return false;
        },
        [&](const QString &) { ++callbacks; }, [&](const QString &) { ++callbacks; });
    QCOMPARE(run.Output, QStringLiteral("2: unable to run program file."));
    QCOMPARE(run.End, RunEnd::NotStarted);
    QCOMPARE(run.ExitCode, -1);
    QCOMPARE(run.TextWithExitCode(), run.Output);
    QCOMPARE(callbacks, 0);
}

void TestRunCaptured::workingDirectory()
{
    QTemporaryDir dir;
    const CapturedRun run =
        RunCaptured({QStringLiteral("pwd")}, dir.path(), {}, {}, [](const QString &) {});
    QCOMPARE(run.Output, dir.path() + u'\n');
    QCOMPARE(run.ExitCode, 0);
}

void TestRunCaptured::lateGrandchildOutputIsRead()
{
    // The direct child ends first; what it left running is still read for a grace period.
    const Run run = runShell(QStringLiteral("(sleep 0.3; echo late) & echo early; exit 4"));
    QCOMPARE(run.result, QStringLiteral("early\nlate\n 4"));
}

void TestRunCaptured::leftoversEndWithTheRun_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("result");
    // A background job that would hold the pipe for 25 s, and one that let go of it at once.
    QTest::newRow("holds the pipe") << "(sleep 25; echo late) & echo $!"
                                    << "";
    QTest::newRow("lets go of the pipe") << "sleep 77 >/dev/null 2>&1 & echo $!"
                                         << "";
    // Out of the run's session and process group, where no signal to the group reaches.
    QTest::newRow("own session, holds the pipe") << "setsid sleep 25 & echo $!"
                                                 << "";
    QTest::newRow("own session, lets go of the pipe") << "setsid sleep 77 >/dev/null 2>&1 & echo $!"
                                                      << "";
    QTest::newRow("own session, its parent gone")
        << "sh -c 'setsid sh -c \"sleep 66 & echo \\$!; wait\"' & sleep 0.2; kill $!; wait"
        << "";
}

void TestRunCaptured::leftoversEndWithTheRun()
{
    QFETCH(QString, script);
    QElapsedTimer clock;
    clock.start();
    const Run run = runShell(script);
    QVERIFY2(clock.elapsed() < kOrphanOutputGraceMs + 2000,
             qPrintable(QString::number(clock.elapsed())));
    QVERIFY(run.result.endsWith(QStringLiteral("\n 0")));
    const qint64 pid = run.result.section(u'\n', 0, 0).toLongLong();
    QVERIFY(pid > 0);
    QTRY_VERIFY(Test::processGone(pid));
}

void TestRunCaptured::cancel_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("silent child") << "echo started; exec sleep 30";
    QTest::newRow("grandchild holds the pipe") << "sleep 30 & echo $!; wait";
    QTest::newRow("child ignores SIGTERM") << "trap '' TERM; echo $$; while :; do sleep 1; done";
    QTest::newRow("grandchild in its own session") << "setsid sleep 30 & echo $!; wait";
    // The pipe has broken, but the child lives on.
    QTest::newRow("child closes its output") << "echo $$; exec >&- 2>&-; exec sleep 30";
}

void TestRunCaptured::cancel()
{
    QFETCH(QString, script);
    QElapsedTimer clock;
    clock.start();
    const Run run = runShell(script, 500);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(run.end, RunEnd::Cancelled);
    QVERIFY(run.result.endsWith(QStringLiteral(" 1")));
    const QByteArray tag = QTest::currentDataTag();
    if (tag != "silent child") {
        const qint64 pid = run.result.section(u'\n', 0, 0).toLongLong();
        QVERIFY(pid > 0);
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
    QCOMPARE(run.result.size(), size + 3); // and the exit code on its own line
    QVERIFY(
        run.result.startsWith(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789abcdefghijkl")));
    QVERIFY(run.result.endsWith(QStringLiteral(" 0")));
    qsizetype delivered = 0;
    for (const QString &piece : run.pieces)
        delivered += piece.size() + 1;
    QVERIFY(delivered > 0 && delivered <= size);
}

void TestRunCaptured::outputPastTheKeptSize_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("leftOut"); // the lines left out, each whole, in order
    // 100 numbered lines of 10 bytes, 300 bytes kept: lines 0-14 and 85-99 are kept, and the
    // tail's first line, cut by the gap, goes too.
    QString lines;
    QStringList leftOut;
    for (int n = 0; n < 100; ++n) {
        if (n == 15)
            lines += QStringLiteral("[\u2026 710 bytes of output left out \u2026]\n");
        if (n < 15 || n > 85)
            lines += QStringLiteral("line %1\n").arg(n, 4, 10, QChar(u'0'));
        else
            leftOut << QStringLiteral("line %1").arg(n, 4, 10, QChar(u'0'));
    }
    lines += QStringLiteral(" 0");
    QTest::newRow("line by line")
        << "i=0; while [ $i -lt 100 ]; do printf 'line %04d\\n' $i; i=$((i+1)); done" << lines
        << leftOut;
    // Reads larger than the kept tail itself.
    QTest::newRow("in one write")
        << "awk 'BEGIN { for (i = 0; i < 100; ++i) printf \"line %04d\\n\", i }'" << lines
        << leftOut;
    QTest::newRow("one long line")
        << "head -c 1000 /dev/zero | tr '\\000' a"
        << QString(150, u'a') + QStringLiteral("\n[\u2026 700 bytes of output left out \u2026]\n") +
               QString(150, u'a') + QStringLiteral("\n 0")
        << QStringList{QString(700, u'a')};
    // 21-byte lines: both kept halves end inside a line, whose rest is left out with the lines
    // between.
    QTest::newRow("cut inside lines")
        << "awk 'BEGIN { for (i = 0; i < 40; ++i) printf \"row %02d is twenty-two\\n\", i }'"
        << QStringLiteral("row 00 is twenty-two\nrow 01 is twenty-two\nrow 02 is twenty-two\n"
                          "row 03 is twenty-two\nrow 04 is twenty-two\nrow 05 is twenty-two\n"
                          "row 06 is twenty-two\n[\u2026 546 bytes of output left out \u2026]\n"
                          "row 33 is twenty-two\nrow 34 is twenty-two\nrow 35 is twenty-two\n"
                          "row 36 is twenty-two\nrow 37 is twenty-two\nrow 38 is twenty-two\n"
                          "row 39 is twenty-two\n 0")
        << [] {
               QStringList rows;
               for (int n = 7; n <= 32; ++n)
                   rows << QStringLiteral("row %1 is twenty-two").arg(n, 2, 10, QChar(u'0'));
               return rows;
           }();
}

void TestRunCaptured::outputPastTheKeptSize()
{
    QFETCH(QString, script);
    QFETCH(QString, result);
    QFETCH(QStringList, leftOut);
    QStringList seen;
    QCOMPARE(runShell(script, -1, 300, &seen).result, result);
    QCOMPARE(seen, leftOut);
}

void TestRunCaptured::flood_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("output");
    QString numbered;
    for (int n = 0; n < 100000; ++n)
        numbered +=
            QString::number(n) + (n % 3 == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    QTest::newRow("numbered lines") << "awk 'BEGIN { for (i = 0; i < 100000; ++i) printf \"%d%s\", "
                                       "i, i % 3 ? \"\\n\" : \"\\r\\n\" }'; exit 3"
                                    << numbered;
    QTest::newRow("zero bytes") << "head -c 300000 /dev/zero; echo end; exit 3"
                                << QString(300000, QChar::ReplacementCharacter) +
                                       QStringLiteral("end\n");
}

void TestRunCaptured::flood()
{
    // Output faster than it is read: every byte in order, the exit code, and pieces that each
    // end just before a line end of the output, in order, the last one before its last line end.
    QFETCH(QString, script);
    QFETCH(QString, output);
    QStringList pieces;
    const CapturedRun run =
        RunCaptured({QStringLiteral("sh"), QStringLiteral("-c"), script}, QString(), {},
                    [&](const QString &piece) { pieces << piece; }, {});
    QCOMPARE(run.Output.size(), output.size());
    QVERIFY(run.Output == output);
    QCOMPARE(run.ExitCode, 3);
    QVERIFY(!pieces.isEmpty());
    qsizetype from = 0;
    for (const QString &piece : std::as_const(pieces)) {
        const qsizetype at = output.indexOf(piece, from);
        QVERIFY2(at >= 0, qPrintable(piece.left(40)));
        from = at + piece.size();
        QVERIFY(output[from] == u'\r' || output[from] == u'\n');
    }
    QVERIFY(output.endsWith(pieces.last() + u'\n'));
}

void TestRunCaptured::extras()
{
    // Each read as it came, the colour reset after a line end included; and the child's own
    // exit code after a stop it handled (the log still shows 1).
    QString reads;
    QElapsedTimer clock;
    clock.start();
    RunExtras extras;
    extras.onRead = [&](const QString &text) {
        reads += text;
    };
    const CapturedRun run = RunCaptured(
        {QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("trap 'exit 5' TERM; printf 'line\\n\\033[0m'; "
                        "while :; do sleep 0.05; done")},
        QString(), [&] { return !reads.isEmpty() && clock.elapsed() > 300; }, {}, {}, extras);
    QCOMPARE(reads, QStringLiteral("line\n\x1b[0m"));
    QCOMPARE(run.Output, reads);
    QCOMPARE(run.End, RunEnd::Cancelled);
    QCOMPARE(run.ExitCode, 5);
    QCOMPARE(run.ShownExitCode(), 1);
}

void TestRunCaptured::streamsApartWithInput()
{
    // The child echoes what it is sent as raw bytes (a zero byte and invalid UTF-8 among them)
    // and speaks on stderr meanwhile, its last line without a line end.
    QByteArray bytes;
    QList<QByteArray> errorLines;
    RunExtras extras;
    extras.onOutputBytes = [&](QByteArrayView piece) {
        bytes += piece;
    };
    extras.onErrorLine = [&](QByteArrayView line) {
        errorLines << line.toByteArray();
    };
    extras.input = std::make_shared<RunInput>();
    const QByteArray sent("ab\0\xff\xc3\n", 6);
    bool written = false;
    const CapturedRun run = RunCaptured(
        {QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("echo first >&2; head -c 6; printf 'crlf\\r\\nlast' >&2")},
        QString(),
        [&] {
            // Asked before every read: the input is attached by then.
            if (!written)
                written = extras.input->Write(sent);
            return false;
        },
        {}, {}, extras);
    QVERIFY(written);
    QCOMPARE(bytes, sent);
    QCOMPARE(errorLines, (QList<QByteArray>{"first", "crlf", "last"}));
    QCOMPARE(run.End, RunEnd::Exited);
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(!run.Output.contains(u"first"), qPrintable(run.Output));
}

void TestRunCaptured::inputAfterTheRun()
{
    // Written before the start and after the end, the input goes nowhere, and says so; closed,
    // it ends, and the child sees its end.
    RunExtras extras;
    extras.input = std::make_shared<RunInput>();
    QVERIFY(!extras.input->Write("early"));
    bool written = false;
    const CapturedRun run = RunCaptured(
        {QStringLiteral("cat")}, QString(),
        [&] {
            if (!written) {
                written = extras.input->Write("typed");
                extras.input->Close();
            }
            return false;
        },
        {}, {}, extras);
    QVERIFY(written);
    QCOMPARE(run.Output, QStringLiteral("typed"));
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(!extras.input->Write("late"));
}

QTEST_APPLESS_MAIN(TestRunCaptured)

#include "tst_runcaptured.moc"
