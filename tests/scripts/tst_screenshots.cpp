/*
 * Runs a copy of scripts/screenshots inside a made-up folder tree, with a stub in place of the
 * desktop tool, and compares the arguments the stub wrote down with the expected ones.
 */
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

// scripts/screenshots finds its private screen beside the repository it was started from, on
// any machine, unless WITH_DESKTOP names another.
class tst_Screenshots : public QObject
{
    Q_OBJECT

private slots:
    void desktopToolBesideTheRepository();
};

void tst_Screenshots::desktopToolBesideTheRepository()
{
    const QString bash = Test::requireProgram(QStringLiteral("bash"));
    QTemporaryDir root;
    const QString repo = root.filePath(QStringLiteral("checkout"));
    QVERIFY(QDir().mkpath(repo + QStringLiteral("/scripts")));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("shared/tools"))));
    const QString script = repo + QStringLiteral("/scripts/screenshots");
    // The script is copied so that the repository it starts from is the made-up one, with
    // shared/tools beside it.
    QVERIFY(QFile::copy(QStringLiteral(QUILOR_SOURCE_DIR "/scripts/screenshots"), script));

    // A stand-in for the desktop tool that only tells how it was called.
    const QString called = root.filePath(QStringLiteral("called"));
    const QString tool = root.filePath(QStringLiteral("shared/tools/with-desktop"));
    QFile stub(tool);
    QVERIFY(stub.open(QIODevice::WriteOnly));
    // Writes each argument on a line of its own. Two levels up from shared/tools is the root,
    // where the test reads the file.
    stub.write("#!/usr/bin/env bash\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/../../called\"\n");
    stub.close();
    // A newly written file is not executable, and the script could not start it.
    QVERIFY(stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner));

    const QString out = root.filePath(QStringLiteral("shots"));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A value set on the machine running the test would name another tool and bypass the stub.
    env.remove(QStringLiteral("WITH_DESKTOP"));
    run.setProcessEnvironment(env);
    // The start folder is not the repository, so the tool has to be found from the script's own
    // path.
    run.setWorkingDirectory(root.path());
    run.start(bash, {script, out});
    QVERIFY(run.waitForFinished(60000));
    QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
    QCOMPARE(Test::readBytes(called),
             (script + u'\n' + QStringLiteral("--on-screen\n") + out + u'\n').toUtf8());
}

QTEST_APPLESS_MAIN(tst_Screenshots)

#include "tst_screenshots.moc"
