/*
 * Runs the build's CMake install step once into a temporary prefix, then tests the files and
 * programs found there instead of those in the build tree. Qt Test calls initTestCase first. It
 * fills two directories that the later tests share: the install prefix and a data home holding a
 * MIME database built from the installed package file. The table-driven tests take their rows from
 * the matching _data slot, while the program tests start the installed binary and judge it by
 * output, exit code and the files it leaves. The portable test temporarily adds a settings file to
 * the shared prefix and removes it again.
 */
#include "builder/firmware.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace Quilor;

// What `cmake --install` lays out, checked with the desktop's own tools: the validators, and the
// MIME database as a file manager asks it.
class tst_Install : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void installedProgramPrintsVersion();
    void installedProgramFindsItsSimulator();
    void portableInstallOpensTheWindow();
    void validators_data();
    void validators();
    void desktopEntryAndMetainfoAgree();
    void projectFileType_data();
    void projectFileType();

private:
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }

    // Both directories are deleted with the test object, so the installed tree lasts for the whole
    // run and a change one test makes in it is visible to the tests after it.
    QTemporaryDir m_prefix;
    QTemporaryDir m_dataHome;
};

namespace {

// Serves as the base name of the desktop entry, metainfo, MIME package and icon files, and is also
// the expected Icon value and metainfo id, so changing it moves all those expectations together.
const QString kAppId = QStringLiteral("io.github.quilor.Quilor");
const QString kProjectType = QStringLiteral("application/x-quilor-project");

// Width and height from a PNG's header chunk, or (0, 0) when the file is no PNG.
QSize pngSize(const QByteArray &bytes)
{
    // The size check comes first because bytes 16 to 23 are read below without further bounds
    // checks: 8 signature bytes, 4 of chunk length, 4 of chunk name, then two 4-byte numbers make
    // 24. A default-constructed QSize is returned otherwise, which cannot equal an expected side
    // of 16 or more.
    if (bytes.size() < 24 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR")
        return {};
    // PNG stores numbers with the high byte first, so 00 00 01 00 gives 256. The quint8 casts
    // matter where char is signed: the 0x80 that ends a width of 128 would otherwise widen to a
    // negative int and spoil the result.
    const auto big = [&bytes](int at) {
        return int(quint8(bytes[at])) << 24 | int(quint8(bytes[at + 1])) << 16 |
               int(quint8(bytes[at + 2])) << 8 | int(quint8(bytes[at + 3]));
    };
    return {big(16), big(20)};
}

// Returns the value of the first line that starts with the key directly followed by an equals
// sign, so asking for Icon skips a localized Icon[de] line. A missing key gives an empty string.
// The key goes into the pattern unescaped, so it must hold no regular expression characters.
QString keyOf(const QByteArray &desktopEntry, const char *key)
{
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(desktopEntry)).captured(1);
}

} // namespace

// A failure here makes Qt Test skip the remaining tests, which could not run without the installed
// tree and the MIME database.
void tst_Install::initTestCase()
{
    for (const char *tool : {"desktop-file-validate", "appstreamcli", "update-mime-database",
                             "xdg-mime", "mimetype", "man"})
        Test::requireProgram(QString::fromLatin1(tool));
    QVERIFY(m_prefix.isValid() && m_dataHome.isValid());
    const Test::ProcessResult install = Test::runProgram(
        {QStringLiteral(QUILOR_CMAKE_COMMAND), QStringLiteral("--install"),
         QStringLiteral(QUILOR_BUILD_DIR), QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(install.exitCode == 0, QByteArray(install.out + install.err).constData());

    // The MIME package alone in a scratch data home, as a package's trigger would register it.
    const QString packages = m_dataHome.filePath(QStringLiteral("mime/packages"));
    // QFile::copy does not create missing directories, so the packages folder has to exist first.
    QVERIFY(QDir().mkpath(packages));
    QVERIFY(QFile::copy(installed(QStringLiteral("share/mime/packages/") + kAppId + ".xml"),
                        packages + u'/' + kAppId + ".xml"));
    // The tool takes the mime directory, not its packages subfolder, and writes the generated
    // database beside that subfolder. It must run after the copy, or the database would lack the
    // project type.
    const Test::ProcessResult update = Test::runProgram(
        {QStringLiteral("update-mime-database"), m_dataHome.filePath(QStringLiteral("mime"))});
    QVERIFY2(update.exitCode == 0, QByteArray(update.out + update.err).constData());
}

void tst_Install::layout_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("pngSide"); // 0: not a picture

    QTest::newRow("program") << QStringLiteral("bin/quilor") << 0;
    QTest::newRow("simulator host") << QStringLiteral("libexec/quilor/quilor-sim") << 0;
    QTest::newRow("window program") << QStringLiteral("libexec/quilor/quilor-window") << 0;
    QTest::newRow("desktop entry") << "share/applications/" + kAppId + ".desktop" << 0;
    QTest::newRow("metainfo") << "share/metainfo/" + kAppId + ".metainfo.xml" << 0;
    QTest::newRow("mime package") << "share/mime/packages/" + kAppId + ".xml" << 0;
    QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/" + kAppId + ".svg" << 0;
    // Both %1 markers take the same number, so 48 yields the 48x48 folder, and the side doubles as
    // the width and height that layout() expects inside the picture.
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QTest::addRow("icon %d", side)
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(side) + kAppId + ".png"
            << side;
    }
    QTest::newRow("manual page") << QStringLiteral("share/man/man1/quilor.1.gz") << 0;
    QTest::newRow("help") << QStringLiteral("share/doc/quilor/help/index.html") << 0;
}

void tst_Install::layout()
{
    QFETCH(QString, path);
    QFETCH(int, pngSide);
    // An empty file counts as missing, which catches an install rule that produces only a
    // placeholder of the right name.
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
    if (pngSide > 0)
        QCOMPARE(pngSize(Test::readBytes(file.filePath())), QSize(pngSide, pngSide));
}

void tst_Install::installedProgramPrintsVersion()
{
    const Test::ProcessResult version =
        Test::runProgram({installed(QStringLiteral("bin/quilor")), QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out, QByteArray("Quilor " QUILOR_PROJECT_VERSION "\n"));
}

void tst_Install::installedProgramFindsItsSimulator()
{
    // Nothing points the installed program at the build's host: it finds its own.
    const Test::FirmwareProject project(Test::SimulatorSource("hello"));
    QProcess quilor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A value inherited from the caller's environment would otherwise reach the program and could
    // hide a failure to locate the installed simulator.
    environment.remove(QStringLiteral("QUILOR_SIM"));
    quilor.setProcessEnvironment(environment);
    quilor.start(installed(QStringLiteral("bin/quilor")), {"--run", project.project()});
    QVERIFY(quilor.waitForFinished(120000));
    // Standard error is fetched before the checks so that it can serve as the failure message for
    // the exit code.
    const QByteArray err = quilor.readAllStandardError();
    QCOMPARE(quilor.readAllStandardOutput(), QByteArray("Hello from the simulator\n"));
    QVERIFY2(quilor.exitCode() == 0, err.constData());
}

// `bin/quilor` hands the window to the program in libexec/, which keeps a portable install's
// settings beside `bin/quilor`, where the user put them, and takes a later start's request.
void tst_Install::portableInstallOpensTheWindow()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // Working on a copy keeps whatever the window writes beside the project out of the source
    // tree.
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), scratch.filePath("blink"));
    const QString project = scratch.filePath(QStringLiteral("blink/blink.qlr"));
    const QString runtime = scratch.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner));
    // No header scan offer: its question would keep the window from its event loop.
    const QString settings = installed(QStringLiteral("bin/Quilor.xml"));
    Test::writeBytes(settings, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<Configuration><ScanAvrLibc>FALSE</ScanAvrLibc></Configuration>\n");
    // QVERIFY and QCOMPARE return from the function on failure, so the removal hangs on a guard.
    // The QProcess objects are declared later and therefore destroyed earlier, which kills a
    // window still running before its settings file is deleted.
    const auto removeSettings = qScopeGuard([&] { QFile::remove(settings); });

    QProcess window;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUILOR_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Pointing these at the scratch folder keeps the run away from the user's own configuration,
    // data and cache.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(name), scratch.filePath(QString::fromLatin1(name)));
    window.setProcessEnvironment(env);
    window.start(installed(QStringLiteral("bin/quilor")), {project});
    QVERIFY(window.waitForStarted());
    // The window listens for later starts once it runs its event loop.
    const QDir sockets(runtime + QStringLiteral("/quilor"));
    // Sockets are listed under QDir::System, and a folder that does not exist yet simply gives an
    // empty list. The listing is repeated every 50 ms, giving up after 400 sleeps, which is 20
    // seconds.
    for (int waited = 0; sockets.entryList({QStringLiteral("window-*")}, QDir::System).isEmpty();
         waited += 50) {
        QVERIFY2(waited < 20000 && window.state() == QProcess::Running,
                 window.readAllStandardError().constData());
        QThread::msleep(50);
    }
    // A second start hands off to it, which the window answers from its event loop.
    QProcess second;
    // The same environment gives both starts the same runtime directory, which is where the second
    // one can reach the first one's socket.
    second.setProcessEnvironment(env);
    second.start(installed(QStringLiteral("bin/quilor")), QStringList{});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    // The signal ends the window as Exit does, writing the settings.
    ::kill(pid_t(window.processId()), SIGTERM);
    // The signal went to the process that start() created, and the exit code is read from that
    // same process, so bin/quilor must either become the window program or pass both on. Waiting
    // also ensures the settings are read only after the process has ended.
    QVERIFY(window.waitForFinished(20000));
    QCOMPARE(window.exitCode(), 0);
    // The seeded file did not mention the project, so finding its path shows that the window wrote
    // to the file beside the program.
    QVERIFY(Test::readBytes(settings).contains(project.toUtf8()));
}

void tst_Install::validators_data()
{
    QTest::addColumn<QStringList>("command");

    QTest::newRow("desktop entry")
        << QStringList{QStringLiteral("desktop-file-validate"),
                       installed("share/applications/" + kAppId + ".desktop")};
    QTest::newRow("metainfo") << QStringList{
        QStringLiteral("appstreamcli"), QStringLiteral("validate"), QStringLiteral("--no-net"),
        installed("share/metainfo/" + kAppId + ".metainfo.xml")};
    // The -l option makes man read the given path instead of searching for a page by name, and
    // --warnings turns on the formatter messages that validators() looks for.
    QTest::newRow("manual page") << QStringList{
        QStringLiteral("man"), QStringLiteral("--warnings"),
        QStringLiteral("-E"),  QStringLiteral("UTF-8"),
        QStringLiteral("-l"),  QStringLiteral("-Tutf8"),
        QStringLiteral("-Z"),  installed(QStringLiteral("share/man/man1/quilor.1.gz"))};
}

void tst_Install::validators()
{
    QFETCH(QStringList, command);
    const Test::ProcessResult check = Test::runProgram(command);
    QVERIFY2(check.exitCode == 0, QByteArray(check.out + check.err).constData());
    // The validators print their hints with a zero exit, troff its warnings on stderr.
    const QRegularExpression hint(QStringLiteral("^[EWI]: "), QRegularExpression::MultilineOption);
    QVERIFY2(!hint.match(QString::fromUtf8(check.out + check.err)).hasMatch(),
             check.out.constData());
    QVERIFY2(!check.err.contains("warning"), check.err.constData());
}

// The names a desktop joins up: the entry launches the program with the file and names the
// icon and type that are installed; the metainfo points at the entry and knows this version.
void tst_Install::desktopEntryAndMetainfoAgree()
{
    const QByteArray entry =
        Test::readBytes(installed("share/applications/" + kAppId + ".desktop"));
    QCOMPARE(keyOf(entry, "Exec"), QStringLiteral("quilor %f"));
    QCOMPARE(keyOf(entry, "Icon"), kAppId);
    // The value is a list with semicolons between types. Splitting it compares whole entries, so a
    // longer type name that merely begins with this one does not pass.
    QVERIFY(keyOf(entry, "MimeType").split(u';').contains(kProjectType));
    QCOMPARE(keyOf(entry, "GenericName"), QStringLiteral("AVR IDE"));
    QCOMPARE(keyOf(entry, "Categories"), QStringLiteral("Development;IDE;Electronics;"));

    const QByteArray metainfo =
        Test::readBytes(installed("share/metainfo/" + kAppId + ".metainfo.xml"));
    QVERIFY(metainfo.contains(("<id>" + kAppId + "</id>").toUtf8()));
    QVERIFY(metainfo.contains(
        ("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>").toUtf8()));
    // Only the first release element is captured, so the current version has to head the list,
    // with version as the element's first attribute.
    const QRegularExpression newest(QStringLiteral("<release version=\"([^\"]+)\""));
    QCOMPARE(newest.match(QString::fromUtf8(metainfo)).captured(1),
             QStringLiteral(QUILOR_PROJECT_VERSION));
}

void tst_Install::projectFileType_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("type");

    const QByteArray project =
        Test::readBytes(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink/blink.qlr"));
    // The same bytes appear under three names, so the last two of these rows pass only if the type
    // is recognized from the content, even against a misleading .xml extension.
    QTest::newRow("project") << QStringLiteral("blink.qlr") << project << kProjectType;
    QTest::newRow("renamed, no extension")
        << QStringLiteral("blink copy") << project << kProjectType;
    QTest::newRow("renamed to .xml") << QStringLiteral("blink.xml") << project << kProjectType;
    // Another tool's XML with a root of the same name is not a Quilor project.
    QTest::newRow("MSBuild project as .xml")
        << QStringLiteral("app.xml")
        << QByteArray("<?xml version=\"1.0\"?>\n<Project Sdk=\"Microsoft.NET.Sdk\">\n</Project>\n")
        << QStringLiteral("application/xml");
}

// Writes the row's content under its name in a fresh folder, then runs xdg-mime through env, which
// drops the session variables and sets the data directories. The lookup thus sees the database
// built in initTestCase together with the system's own under /usr/share.
void tst_Install::projectFileType()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, type);
    QTemporaryDir folder;
    const QString file = folder.filePath(fileName);
    Test::writeBytes(file, content);
    // No desktop session: xdg-mime asks the shared MIME database itself, not a desktop's service.
    const Test::ProcessResult query = Test::runProgram(
        {QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("XDG_CURRENT_DESKTOP"),
         QStringLiteral("-u"), QStringLiteral("DESKTOP_SESSION"), QStringLiteral("-u"),
         QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("-u"),
         QStringLiteral("GNOME_DESKTOP_SESSION_ID"), QStringLiteral("-u"),
         QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("-u"),
         QStringLiteral("DISPLAY"), "XDG_DATA_HOME=" + m_dataHome.path(),
         QStringLiteral("XDG_DATA_DIRS=/usr/share"), QStringLiteral("xdg-mime"),
         QStringLiteral("query"), QStringLiteral("filetype"), file});
    QVERIFY2(query.exitCode == 0, query.err.constData());
    // The tool ends its answer with a newline, which has to go before the comparison.
    QCOMPARE(QString::fromUtf8(query.out).trimmed(), type);
}

// No application object is created, so the tests have no event loop and depend on the blocking
// waitFor calls of QProcess.
QTEST_APPLESS_MAIN(tst_Install)

#include "tst_install.moc"
