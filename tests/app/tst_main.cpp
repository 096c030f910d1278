/*
 * Starts the built executable as a child process with no display variables set and checks its exit
 * code, stdout and stderr. Both tests are table-driven: Qt Test runs the _data function first,
 * then the matching test once per row, and each row starts processes of its own. One table covers
 * the options answered with usage or version text, the other the arguments that the command-line
 * modes refuse.
 */
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// The program's own options, answered without a display: no window may be needed to read them.
class tst_Main : public QObject
{
    Q_OBJECT

private slots:
    void optionsWithoutDisplay_data();
    void optionsWithoutDisplay();
    void modeRefusesArguments_data();
    void modeRefusesArguments();
};

namespace {

struct Run
{
    // Stays -1 when the process did not finish normally, so a row expecting 0 or 2 cannot pass by
    // accident.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runWithoutDisplay(const QStringList &args)
{
    QProcess quilor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is kept. QT_QPA_PLATFORM goes too, since a value such as
    // "offscreen" would let a window open without a display and hide the dependency.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    quilor.setProcessEnvironment(env);
    quilor.start(QStringLiteral(QUILOR_EXECUTABLE), args);
    // waitForFinished is also false when the program could not be started, and exitCode means
    // nothing after a crash, so both cases give the default Run.
    if (!quilor.waitForFinished(30000) || quilor.exitStatus() != QProcess::NormalExit)
        return {};
    return {quilor.exitCode(), quilor.readAllStandardOutput(), quilor.readAllStandardError()};
}

} // namespace

void tst_Main::optionsWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a pattern for the whole of stdout
    QTest::addColumn<QString>("err"); // and of stderr

    // A regular expression, hence the escaped brackets and dot. The dot in (.*\n)+ stops at a
    // newline, so at least one more line must follow the first and the text must end in a newline.
    const QString usage =
        QStringLiteral("Usage: quilor \\[--new-window\\] \\[PROJECT\\.qlr\\]\n(.*\n)+");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << "";
    QTest::newRow("--help after a project")
        << QStringList{"blink.qlr", "--help"} << 0 << usage << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "Quilor \\d+\\.\\d+\\.\\d+\n"
                               << "";
    // For an unknown option the usage moves to stderr behind the error line, and stdout must stay
    // empty.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                    << "quilor: unknown option --bogus\n" + usage;
    QTest::newRow("unknown option after a project")
        << QStringList{"blink.qlr", "--verbose"} << 2 << ""
        << "quilor: unknown option --verbose\n" + usage;
}

void tst_Main::optionsWithoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run run = runWithoutDisplay(args);
    // QTEST looks up the row's "exitCode" column itself, so that one needs no QFETCH.
    QTEST(run.exitCode, "exitCode");
    const auto matches = [](const QString &pattern, const QByteArray &text) {
        // Anchoring makes the pattern cover the whole text; an empty pattern therefore accepts
        // only empty output.
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
            .match(QString::fromUtf8(text))
            .hasMatch();
    };
    QVERIFY2(matches(out, run.out), run.out.constData());
    QVERIFY2(matches(err, run.err), run.err.constData());
}

// Arguments a mode cannot take are refused before anything is read, with the mode's line of the
// usage --help prints.
void tst_Main::modeRefusesArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("usage"); // the mode's line, after "quilor "

    // Plain text here, not a pattern: the brackets are compared as they stand.
    const QString build = "--build PROJECT.qlr [--target all|rebuild|clean|FILE.o] [--jobs N]";
    QTest::newRow("makefile: unknown option")
        << QStringList{"--makefile", "--bogus"} << "--makefile PROJECT.qlr";
    QTest::newRow("makefile: two projects")
        << QStringList{"--makefile", "a.qlr", "b.qlr"} << "--makefile PROJECT.qlr";
    QTest::newRow("build: unknown option") << QStringList{"--build", "a.qlr", "--bogus"} << build;
    QTest::newRow("build: two projects") << QStringList{"--build", "a.qlr", "b.qlr"} << build;
    QTest::newRow("build: target without value")
        << QStringList{"--build", "a.qlr", "--target"} << build;
    QTest::newRow("run: unknown option") << QStringList{"--run", "a.qlr", "--bogus"}
                                         << "--run PROJECT.qlr [--seconds N] [--limit-ms N]";
    QTest::newRow("program: flag given a value")
        << QStringList{"--program", "a.qlr", "--eeprom=yes"}
        << "--program PROJECT.qlr [--programmer ID] [--port PORT] [--baud N] [--eeprom]";
    QTest::newRow("symbols: no file") << QStringList{"--symbols"} << "--symbols FILE...";
    QTest::newRow("symbols: unknown option")
        << QStringList{"--symbols", "a.c", "--bogus"} << "--symbols FILE...";
}

void tst_Main::modeRefusesArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, usage);
    const Run run = runWithoutDisplay(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(QString::fromUtf8(run.err), "usage: quilor " + usage + "\n");
    const Run help = runWithoutDisplay({"--help"});
    // Seven spaces, the width of "Usage: ", put the mode's line under the first one in the help.
    const QString line = "       quilor " + usage + '\n';
    QVERIFY2(QString::fromUtf8(help.out).contains(line), help.out.constData());
}

QTEST_APPLESS_MAIN(tst_Main)

#include "tst_main.moc"
