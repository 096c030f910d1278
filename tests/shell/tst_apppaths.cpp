/*
 * Checks which folders hold the settings and cached data. QUILOR_HOME wins over everything;
 * without it a Quilor.xml beside the executable claims both, and otherwise the XDG folders are
 * used. The tests change the environment of the whole process, so init and cleanup, which Qt Test
 * runs around each test function, save the three variables and write them back.
 */
#include "shell/apppaths.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quilor;

class TestAppPaths : public QObject
{
    Q_OBJECT

    QByteArray m_home;
    QByteArray m_config;
    QByteArray m_data;

private slots:
    void init()
    {
        m_home = qgetenv("QUILOR_HOME");
        m_config = qgetenv("XDG_CONFIG_HOME");
        m_data = qgetenv("XDG_DATA_HOME");
    }
    void cleanup()
    {
        qputenv("QUILOR_HOME", m_home);
        qputenv("XDG_CONFIG_HOME", m_config);
        qputenv("XDG_DATA_HOME", m_data);
    }

    void homeOverridesEverything()
    {
        QTemporaryDir home;
        qputenv("QUILOR_HOME", home.path().toLocal8Bit());
        QCOMPARE(SettingsFolder(), home.path());
        QCOMPARE(CacheFolder(), home.path());
        QCOMPARE(SettingsFilePath(), home.path() + QStringLiteral("/Quilor.xml"));
    }

    void portableOrUserFolders()
    {
        QTemporaryDir user;
        // The override would hide both cases tested here.
        qunsetenv("QUILOR_HOME");
        qputenv("XDG_CONFIG_HOME", (user.path() + "/config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (user.path() + "/data").toLocal8Bit());
        // The closing slash in the prefix demands a folder below the configured one, not that
        // folder itself.
        QVERIFY(SettingsFolder().startsWith(user.path() + "/config/"));
        QVERIFY(CacheFolder().startsWith(user.path() + "/data/"));

        // A settings file beside the executable makes its folder hold everything.
        const QString beside = QCoreApplication::applicationDirPath() + "/Quilor.xml";
        Test::writeBytes(beside, "<Configuration/>");
        // Both answers are fetched and the file is removed before anything is compared: a failed
        // QCOMPARE leaves the function at once, and a file left beside the executable would change
        // the result of later runs.
        const QString settings = SettingsFolder();
        const QString cache = CacheFolder();
        QFile::remove(beside);
        QCOMPARE(settings, QCoreApplication::applicationDirPath());
        QCOMPARE(cache, QCoreApplication::applicationDirPath());
    }
};

// applicationDirPath() needs an application object, which this main provides without a GUI.
QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
