/*
 * Runs --makefile in a temporary folder, once on a copy of the blink example and then on arguments
 * that name no usable project. The good case goes on to build with the written makefile; the bad
 * ones must leave the folder empty.
 */
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

class tst_MakefileCommand : public QObject
{
    Q_OBJECT

private slots:
    void blinkBuildsWithTheRealToolChain();
    void unusableProject_data();
    void unusableProject();
};

void tst_MakefileCommand::blinkBuildsWithTheRealToolChain()
{
    const QString make = Test::requireProgram("make");
    Test::requireProgram("avr-gcc");
    Test::requireProgram("avr-objcopy");
    QTemporaryDir dir;
    // The build writes beside the sources, so it works on a copy and the example folder stays
    // unchanged.
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), dir.path());

    const Test::ProcessResult written = Test::runQuilor({"--makefile", "blink.qlr"}, dir.path());
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.out, dir.filePath("blink.qlm").toUtf8() + '\n');

    QProcess build;
    build.setWorkingDirectory(dir.path());
    // Merged so that the failure message below also holds what the compiler wrote to stderr.
    build.setProcessChannelMode(QProcess::MergedChannels);
    build.start(make, {"-f", "blink.qlm", "all"});
    QVERIFY(build.waitForFinished(120000));
    QVERIFY2(build.exitCode() == 0, build.readAll().constData());
    for (const char *output :
         {"blink.elf", "blink.hex", "blink_eeprom.hex", "blink.map", "blink.lst", "drivers/uart.o"})
        QVERIFY2(QFileInfo(dir.filePath(output)).size() > 0, output);
}

void tst_MakefileCommand::unusableProject_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("missing") << QStringList{"--makefile", "no-such.qlr"};
    QTest::newRow("a folder") << QStringList{"--makefile", "."};
    QTest::newRow("no argument") << QStringList{"--makefile"};
}

void tst_MakefileCommand::unusableProject()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const Test::ProcessResult result = Test::runQuilor(args, dir.path());
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.out.isEmpty());
    // One newline means a one-line message.
    QCOMPARE(result.err.count('\n'), 1);
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_APPLESS_MAIN(tst_MakefileCommand)
#include "tst_makefilecommand.moc"
