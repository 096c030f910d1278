/*
 * Checks how the device specs folder of avr-gcc is found and kept, and how processor names are
 * read from such a folder. Some tests ask the installed tool chain, others use a temporary folder
 * or a changed environment. The environment is shared by the whole process, so the tests that
 * change PATH put it back before their final checks.
 */
#include "builder/knownprocessors.h"
#include "builder/runcaptured.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Quilor;

class TestKnownProcessors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Test::requireToolChain(); }

    void installedToolChain()
    {
        const QString folder = DeviceSpecsFolder();
        QVERIFY(QDir(folder).exists());
        const QStringList names = InstalledProcessors();
        for (const char *name : {"atmega328p", "atmega8", "attiny85", "atxmega128a1"})
            QVERIFY2(names.contains(QLatin1StringView(name)), name);
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
    }

    void folderContents()
    {
        QTemporaryDir dir;
        // Only the files with something after "specs-" give a name. b2 is written before a1, so
        // the expected list also shows the sorting.
        for (const char *file : {"specs-b2", "specs-a1", "specs-", "readme", "specsx"})
            Test::writeBytes(dir.filePath(QLatin1StringView(file)), "x");
        // A folder with a fitting name must not be listed as a processor.
        QDir(dir.path()).mkdir(QStringLiteral("specs-folder"));
        QCOMPARE(ProcessorsInDeviceSpecs(dir.path()), (QStringList{"a1", "b2"}));
        QVERIFY(ProcessorsInDeviceSpecs(dir.filePath(QStringLiteral("gone"))).isEmpty());
        QVERIFY(ProcessorsInDeviceSpecs(QString()).isEmpty());
    }

    void folderKeptPerCompiler_data();
    void folderKeptPerCompiler();

    void withoutAvrGcc()
    {
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nowhere");
        const QStringList names = InstalledProcessors();
        // Restored before the check, because a failing QVERIFY leaves the function at once and
        // later tests would run without their tools.
        qputenv("PATH", path);
        QVERIFY(names.isEmpty());
    }
};

void TestKnownProcessors::folderKeptPerCompiler_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asksAgain");
    QTest::addColumn<bool>("sameFolder");
    QTest::newRow("nothing changed") << "" << false << true;
    QTest::newRow("compiler touched") << "touch" << true << true;
    QTest::newRow("compiler replaced") << "replace" << true << true;
    QTest::newRow("GCC_EXEC_PREFIX moves its search") << "prefix" << true << false;
    QTest::newRow("cache damaged") << "damage" << true << true;
    QTest::newRow("kept folder gone") << "gone" << true << true;
}

// The folder avr-gcc names is asked once per compiler; whatever could change its answer asks
// again. The avr-gcc on the path is a script that counts its runs and starts the real one.
void TestKnownProcessors::folderKeptPerCompiler()
{
    QFETCH(QString, change);
    QFETCH(bool, asksAgain);
    QFETCH(bool, sameFolder);
    // This and the path of the real compiler must be taken before PATH changes: looked up later,
    // avr-gcc would be the script, which would then start itself without end.
    const QString expected = DeviceSpecsFolder();
    QVERIFY(!expected.isEmpty());
    const QByteArray real = ProgramOnPath(QStringLiteral("avr-gcc"));

    QTemporaryDir dir;
    const QString runs = dir.filePath(QStringLiteral("runs"));
    const QString gcc = dir.filePath(QStringLiteral("avr-gcc"));
    const auto writeCompiler = [&](const QByteArray &extra) {
        // Each run appends one empty line to the runs file, so its newlines are the number of
        // runs. exec hands over all arguments unchanged, so the answer is the real compiler's.
        Test::writeBytes(gcc, "#!/bin/sh\n" + extra + "echo >> '" + runs.toUtf8() + "'\nexec '" +
                                  real + "' \"$@\"\n");
        QFile::setPermissions(gcc, QFile::permissions(gcc) | QFileDevice::ExeOwner);
    };
    writeCompiler({});
    const QByteArray path = qgetenv("PATH");
    const QByteArray home = qgetenv("QUILOR_HOME");
    // The script's folder goes first, so it is found before the real avr-gcc. The new home lies in
    // the temporary folder, so each row starts without a cache.
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
    qputenv("QUILOR_HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    const auto runCount = [&] {
        return Test::readBytes(runs).count('\n');
    };

    QCOMPARE(DeviceSpecsFolder(), expected);
    // The second call has to be answered without starting the compiler, which leaves the count at
    // 1.
    QCOMPARE(DeviceSpecsFolder(), expected);
    QCOMPARE(runCount(), 1);
    const QString cache = dir.filePath(QStringLiteral("home/device-specs.cache"));
    if (change == u"touch") {
        // Sets access and modification time to 1000000 seconds after the epoch; the script's
        // contents stay the same, so only its time can give the change away.
        const timespec times[2] = {{1000000, 0}, {1000000, 0}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(gcc).constData(), times, 0) == 0);
    } else if (change == u"replace") {
        // The extra shell comment makes the script longer without changing what it does.
        writeCompiler("# another build\n");
    } else if (change == u"prefix") {
        qputenv("GCC_EXEC_PREFIX", "/nowhere/");
    } else if (change == u"damage") {
        Test::writeBytes(cache, "\xff\n\n\n");
    } else if (change == u"gone") {
        const QByteArray kept = Test::readBytes(cache);
        // Keeps the first line of the cache and changes only what follows to a folder that does
        // not exist, so the first line alone must not be enough to accept the cache.
        Test::writeBytes(cache, kept.left(kept.indexOf('\n') + 1) + "/nowhere\n");
    }
    const QString folder = DeviceSpecsFolder();
    // The environment is put back before the two comparisons, since a failing one returns early
    // and would pass the changes on to the next row.
    qunsetenv("GCC_EXEC_PREFIX");
    qputenv("PATH", path);
    qputenv("QUILOR_HOME", home);
    QCOMPARE(runCount(), asksAgain ? 2 : 1);
    // With the prefix pointing nowhere the right answer is an empty folder, not the one kept from
    // before.
    QCOMPARE(folder, sameFolder ? expected : QString());
}

QTEST_APPLESS_MAIN(TestKnownProcessors)

#include "tst_knownprocessors.moc"
