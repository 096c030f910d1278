#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// What a real window on the offscreen platform has loaded once it runs: nothing a session that
// never prints needs, no network library (the single-instance socket is a plain one), and no ZIP
// library before a backup or restore.
class tst_WindowStart : public QObject
{
    Q_OBJECT

private slots:
    void loadsNoPrintSystem();
};

void tst_WindowStart::loadsNoPrintSystem()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString runtime = dir.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner));
    // No header scan offer: its question would keep the window from its event loop.
    Quilor::Test::writeBytes(home + QStringLiteral("/Quilor.xml"),
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>"
                             "<ScanAvrLibc>FALSE</ScanAvrLibc></Configuration>\n");
    Quilor::Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"),
                           dir.filePath(QStringLiteral("blink")));

    QProcess window;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILOR_HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/xdg-config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    window.setProcessEnvironment(env);
    window.start(QStringLiteral(QUILOR_EXECUTABLE),
                 {QStringLiteral("--new-window"), dir.filePath(QStringLiteral("blink/blink.qlr"))});
    QVERIFY(window.waitForStarted());
    // Made before the window; a second start that comes forward is answered from its event loop.
    const QDir sockets(runtime + QStringLiteral("/quilor"));
    QTRY_VERIFY_WITH_TIMEOUT(
        !sockets.entryList({QStringLiteral("window-*")}, QDir::System).isEmpty(), 20000);
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(QUILOR_EXECUTABLE), QStringList{});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    const QByteArray maps =
        Quilor::Test::readBytes(QStringLiteral("/proc/%1/maps").arg(window.processId()));
    ::kill(pid_t(window.processId()), SIGTERM);
    QVERIFY(window.waitForFinished(20000));

    QVERIFY(maps.contains("libQt6Widgets.so"));
    for (const char *library : {"libcupsprintersupport.so", "libcups.so", "libQt6Network.so",
                                "libgssapi_krb5.so", "libzip.so", "libcrypto.so"})
        QVERIFY2(!maps.contains(library), library);
}

QTEST_GUILESS_MAIN(tst_WindowStart)

#include "tst_windowstart.moc"
