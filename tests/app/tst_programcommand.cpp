#include "builder/avrdude.h"
#include "builder/processes.h"
#include "shell/apppaths.h"
#include "shell/settings.h"
#include "support/stk500device.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace Quilor;

// quilor --program on a copy of examples/blink, against a device double that avrdude programs
// over a pseudo-terminal.
class TestProgramCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Test::requireToolChain();
        Test::requireProgram(QStringLiteral("avrdude"));
        QDir().mkpath(SettingsFolder());
    }
    void init()
    {
        QFile::remove(SettingsFilePath());
        m_dir = std::make_unique<QTemporaryDir>();
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), m_dir->path());
    }
    void programs_data();
    void programs();
    void unopenablePortFails();
    void refused_data();
    void refused();
    void unreadableSettingsEndTheCommand_data();
    void unreadableSettingsEndTheCommand();

private:
    QString project() const { return m_dir->filePath(QStringLiteral("blink.qlr")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProgramCommand::programs_data()
{
    QTest::addColumn<bool>("fromSettings");
    QTest::newRow("programmer and port from the settings") << true;
    QTest::newRow("programmer and port as options") << false;
}

void TestProgramCommand::programs()
{
    QFETCH(bool, fromSettings);
    Test::Stk500Device device;
    QVERIFY2(!device.portName().isEmpty(), qPrintable(device.error()));
    QStringList args{QStringLiteral("--program"), project()};
    if (fromSettings) {
        Settings settings;
        StoreProgrammerSettings(settings, {"arduino", device.portName(), 0, {}});
        QVERIFY(WriteSettingsFile(SettingsFilePath(), settings));
    } else {
        // The options win over what the settings say.
        Settings settings;
        StoreProgrammerSettings(settings, {"nosuch", "/dev/null", 0, {}});
        QVERIFY(WriteSettingsFile(SettingsFilePath(), settings));
        args << "--programmer"
             << "arduino"
             << "--port" << device.portName();
    }
    // Nothing was built: the build comes first.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("blink.hex"))));
    const Test::ProcessResult run = Test::runQuilor(args);
    QVERIFY2(run.exitCode == 0, QByteArray(run.out + run.err).constData());
    // The build's size, then the programming's outcome: one "Done." for the whole command.
    QVERIFY2(run.out.startsWith("Flash: ") && run.out.endsWith("\nDone.\n") &&
                 run.out.count("Done.") == 1,
             run.out.constData());
    const QByteArray command = "avrdude -p m328p -c arduino -P " + device.portName().toLatin1() +
                               " -x attempts=1 -U flash:w:blink.hex:i\n";
    QVERIFY(run.err.contains(command));
    QVERIFY(run.err.contains("Writing | ##################################################"));

    const QByteArray hex =
        Test::parseIntelHex(Test::readBytes(m_dir->filePath(QStringLiteral("blink.hex"))));
    QVERIFY(hex.size() > 400);
    QCOMPARE(device.flash().left(hex.size()), hex);
}

// avrdude gives up at once on a port it cannot open (a device that stops answering in mid-write
// is the programmer test's): the command fails with avrdude's reason as its last line.
void TestProgramCommand::unopenablePortFails()
{
    const QString port = m_dir->filePath(QStringLiteral("no-such-port"));
    const Test::ProcessResult run =
        Test::runQuilor({"--program", project(), "--programmer", "arduino", "--port", port});
    QCOMPARE(run.exitCode, 1);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QVERIFY2(lines.size() > 2, run.out.constData());
    QCOMPARE(lines[lines.size() - 2], "Programming failed.");
    const QByteArray reason = "avrdude OS error: cannot open port " + port.toLocal8Bit() + ": ";
    QVERIFY2(lines.last().startsWith(reason), run.out.constData());
    QCOMPARE(Test::processesNaming(port), QList<qint64>());
}

void TestProgramCommand::refused_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err"); // the last line on stderr

    QTest::newRow("unknown programmer")
        << QStringList{"--programmer", "nosuch", "--port", "/dev/null"} << 1
        << QByteArray("quilor: avrdude does not know the programmer \"nosuch\": choose one in "
                      "Options \u2192 Programmer\u2026.");
    QTest::newRow("no port") << QStringList{"--programmer", "arduino"} << 1
                             << QByteArray("quilor: Choose the port the programmer is on: "
                                           "Options \u2192 Programmer\u2026");
    const QByteArray usage = "usage: quilor --program PROJECT.qlr [--programmer ID] "
                             "[--port PORT] [--baud N] [--eeprom]";
    QTest::newRow("baud no number") << QStringList{"--baud", "fast"} << 2 << usage;
    QTest::newRow("option without value") << QStringList{"--port"} << 2 << usage;
    QTest::newRow("unknown option") << QStringList{"--seconds", "1"} << 2 << usage;
}

void TestProgramCommand::refused()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    const Test::ProcessResult run = Test::runQuilor(QStringList{"--program", project()} + options);
    // Trimming drops the final newline, without which the last piece of the split would be empty.
    // Earlier stderr lines are not compared.
    QCOMPARE(run.err.trimmed().split('\n').last(), err);
    QCOMPARE(run.exitCode, exitCode);
    // Settings no build can mend are refused before the build.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("blink.hex"))));
}

void TestProgramCommand::unreadableSettingsEndTheCommand_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("why");
    QTest::newRow("a FIFO nobody writes") << "fifo" << QByteArray("not a regular file");
    QTest::newRow("a link to a device that never ends")
        << "zero" << QByteArray("not a regular file");
    QTest::newRow("garbled") << "garbled" << QByteArray("not a settings file");
}

// The programmer could be the wrong one with guessed settings: the command stops at once.
void TestProgramCommand::unreadableSettingsEndTheCommand()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, why);
    const QString settings = SettingsFilePath();
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    else if (kind == u"zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), settings));
    else
        Test::writeBytes(settings, "<Configuration><iah>");

    QProcess quilor;
    QElapsedTimer clock;
    clock.start();
    quilor.start(QStringLiteral(QUILOR_EXECUTABLE),
                 {"--program", project(), "--programmer", "arduino", "--port", "/dev/null"});
    // A reader that blocks on the FIFO never ends by itself.
    const bool ended = quilor.waitForFinished(30000);
    if (!ended)
        quilor.kill();
    qInfo("ended after %lld ms", clock.elapsed());
    QVERIFY(ended);
    QCOMPARE(quilor.exitCode(), 2);
    QCOMPARE(quilor.readAllStandardError(), "quilor: the settings file " +
                                                QFile::encodeName(settings) +
                                                " cannot be read: " + why + ".\n");
    // The file is the window's to set aside; the command leaves it as it was.
    QVERIFY(QFileInfo(settings).isSymLink() || QFileInfo::exists(settings));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("blink.hex"))));
}

QTEST_GUILESS_MAIN(TestProgramCommand)
#include "tst_programcommand.moc"
