/*
 * Checks the processor names taken from the tool chain's device specs folder, first with the real
 * installation and then with a made-up folder. The last test hides the tool chain by changing
 * PATH.
 */
#include "builder/knownprocessors.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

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
        for (const char *file : {"specs-b2", "specs-a1", "specs-", "readme", "specsx"})
            Test::writeBytes(dir.filePath(QLatin1StringView(file)), "x");
        // A folder does not count even with the right prefix. Nor do "specs-", which has no name
        // after the prefix, and "specsx", which lacks the hyphen.
        QDir(dir.path()).mkdir(QStringLiteral("specs-folder"));
        QCOMPARE(ProcessorsInDeviceSpecs(dir.path()), (QStringList{"a1", "b2"}));
        QVERIFY(ProcessorsInDeviceSpecs(dir.filePath(QStringLiteral("gone"))).isEmpty());
        QVERIFY(ProcessorsInDeviceSpecs(QString()).isEmpty());
    }

    void withoutAvrGcc()
    {
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nowhere");
        const QStringList names = InstalledProcessors();
        // PATH belongs to the whole process, and a failing QVERIFY leaves the function at once, so
        // it is restored before the check.
        qputenv("PATH", path);
        QVERIFY(names.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestKnownProcessors)

#include "tst_knownprocessors.moc"
