#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// Real quilor windows on the offscreen platform: a second start hands its project to the window
// that runs under the same settings folder and display, and ends.
class tst_SecondInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void handsTheProjectToTheRunningWindow();
    void keepsAWindowOfItsOwn_data();
    void keepsAWindowOfItsOwn();
    void replacesTheSocketAKilledWindowLeft();

private:
    // A window started in `home` (the test's own by default); it is ended at cleanup.
    QProcess &startWindow(const QStringList &args, const QString &home = {});
    // Waits until the window of the test's home listens.
    bool waitForListener();
    // Starts quilor, waits for its end and gives its exit code; -1 when it still runs after
    // `waitMs` (it has a window of its own then, which cleanup ends).
    int runSecond(const QStringList &args, int waitMs = 15000);
    // The first recent project in the settings the window of the test's home wrote at its end.
    QString recentProjectAfterEnd(QProcess &window);
    QProcessEnvironment environment(const QString &home) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_home;
    QString m_runtime;
    std::vector<std::unique_ptr<QProcess>> m_windows;
};

void tst_SecondInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_home = m_dir->filePath(QStringLiteral("home"));
    m_runtime = m_dir->filePath(QStringLiteral("run"));
    for (const char *name : {"home", "other-home", "run"})
        QVERIFY(QDir(m_dir->path()).mkdir(QString::fromLatin1(name)));
    QVERIFY(QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner));
    // No header scan offer at the first start: its question would hold every request back.
    const QByteArray settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<Configuration><ScanAvrLibc>FALSE</ScanAvrLibc></Configuration>\n";
    for (const char *home : {"home", "other-home"})
        Quilor::Test::writeBytes(m_dir->filePath(QString::fromLatin1(home) + "/Quilor.xml"),
                                 settings);
    for (const char *project : {"one", "two"})
        Quilor::Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"),
                               m_dir->filePath(QString::fromLatin1(project)));
}

void tst_SecondInstance::cleanup()
{
    for (const auto &window : m_windows) {
        if (window->state() != QProcess::NotRunning) {
            window->kill();
            window->waitForFinished();
        }
    }
    m_windows.clear();
    m_dir.reset();
}

QProcessEnvironment tst_SecondInstance::environment(const QString &home) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILOR_HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/xdg-config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    return env;
}

QProcess &tst_SecondInstance::startWindow(const QStringList &args, const QString &home)
{
    auto window = std::make_unique<QProcess>();
    window->setProcessEnvironment(environment(home.isEmpty() ? m_home : home));
    window->setWorkingDirectory(m_dir->path());
    window->setProcessChannelMode(QProcess::ForwardedChannels);
    window->start(QStringLiteral(QUILOR_EXECUTABLE), args);
    window->waitForStarted();
    m_windows.push_back(std::move(window));
    return *m_windows.back();
}

bool tst_SecondInstance::waitForListener()
{
    const QDir sockets(m_runtime + QStringLiteral("/quilor"));
    return QTest::qWaitFor(
        [&] { return !sockets.entryList({QStringLiteral("window-*")}, QDir::System).isEmpty(); },
        15000);
}

int tst_SecondInstance::runSecond(const QStringList &args, int waitMs)
{
    QProcess &second = startWindow(args);
    if (!second.waitForFinished(waitMs))
        return -1;
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
}

QString tst_SecondInstance::recentProjectAfterEnd(QProcess &window)
{
    // The signal ends the window as Exit does, writing the settings.
    ::kill(static_cast<pid_t>(window.processId()), SIGTERM);
    if (!window.waitForFinished(15000))
        return QStringLiteral("(still running)");
    const QString settings =
        QString::fromUtf8(Quilor::Test::readBytes(m_home + QStringLiteral("/Quilor.xml")));
    const qsizetype start = settings.indexOf(QStringLiteral("<RecentProjects>\n    <Item>"));
    if (start < 0)
        return {};
    const qsizetype from = settings.indexOf(u'>', settings.indexOf(QStringLiteral("<Item"), start));
    return settings.mid(from + 1, settings.indexOf(u'<', from) - from - 1);
}

void tst_SecondInstance::handsTheProjectToTheRunningWindow()
{
    QProcess &first = startWindow({QStringLiteral("one/blink.qlr")});
    QVERIFY(waitForListener());

    // A relative name means the second start's folder, not the running window's.
    QCOMPARE(runSecond({QStringLiteral("two/blink.qlr")}), 0);
    // Without a project the window only comes forward.
    QCOMPARE(runSecond({}), 0);
    // The command-line modes never hand off: this one writes its makefile itself.
    QCOMPARE(runSecond({QStringLiteral("--makefile"), QStringLiteral("one/blink.qlr")}), 0);
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("one/blink.qlm"))));

    QTRY_COMPARE_WITH_TIMEOUT(first.state(), QProcess::Running, 1000);
    QCOMPARE(recentProjectAfterEnd(first), m_dir->filePath(QStringLiteral("two/blink.qlr")));
}

void tst_SecondInstance::keepsAWindowOfItsOwn_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("otherHome");

    QTest::newRow("--new-window") << QStringList{"--new-window", "two/blink.qlr"} << false;
    QTest::newRow("--new-window after the project")
        << QStringList{"two/blink.qlr", "--new-window"} << false;
    QTest::newRow("another settings folder") << QStringList{"two/blink.qlr"} << true;
    // The window that shows what is wrong with the name is this start's own.
    QTest::newRow("missing project") << QStringList{"three/blink.qlr"} << false;
    QTest::newRow("not a project file") << QStringList{"two/main.c"} << false;
}

void tst_SecondInstance::keepsAWindowOfItsOwn()
{
    QFETCH(QStringList, args);
    QFETCH(bool, otherHome);
    QProcess &first = startWindow({QStringLiteral("one/blink.qlr")});
    QVERIFY(waitForListener());

    QProcess &second =
        startWindow(args, otherHome ? m_dir->filePath(QStringLiteral("other-home")) : QString());
    QVERIFY2(!second.waitForFinished(3000), "the second start ended instead of showing a window");
    QCOMPARE(recentProjectAfterEnd(first), m_dir->filePath(QStringLiteral("one/blink.qlr")));
}

void tst_SecondInstance::replacesTheSocketAKilledWindowLeft()
{
    QProcess &killed = startWindow({});
    QVERIFY(waitForListener());
    killed.kill();
    QVERIFY(killed.waitForFinished());

    QProcess &first = startWindow({QStringLiteral("one/blink.qlr")});
    QVERIFY2(!first.waitForFinished(3000), "a killed window's socket stopped the next start");
    QCOMPARE(runSecond({QStringLiteral("two/blink.qlr")}), 0);
    QCOMPARE(recentProjectAfterEnd(first), m_dir->filePath(QStringLiteral("two/blink.qlr")));
}

QTEST_GUILESS_MAIN(tst_SecondInstance)
#include "tst_secondinstance.moc"
