/*
 * Checks the short text request that a second start of the program sends to the running one, from
 * its bytes to the opened project. The table test feeds ParseInstanceRequest() with good and bad
 * input and encodes the good ones back. Two tests hand requests to Workbench::OpenRequested()
 * while there are unsaved edits or an open dialog. The last one connects to a listening
 * SingleInstance as a different user. The projects used are two copies of the blink example, made
 * once in initTestCase() and shared by the tests.
 */
#include "app/instancerequest.h"
#include "app/singleinstance.h"
#include "app/workbench.h"
#include "project/project.h"
#include "project/ui/projectcommands.h"
#include "shell/apppaths.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

// The line a second start sends the running window, and what the window does with it.
class tst_InstanceRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and each data row, but after initTestCase().
    void init();
    void parsesOnlyOneWellFormedRequest_data();
    void parsesOnlyOneWellFormedRequest();
    void requestedProjectKeepsUnsavedEdits();
    void requestWaitsForTheDialog();
    void refusesAnotherUser();

private:
    QTemporaryDir m_dir;
    // Project files of the two copies. The expected paths in the data rows and the requests both
    // come from here.
    QString m_one;
    QString m_two;
};

void tst_InstanceRequest::init()
{
    // Settings saved by the test before must not carry over, for example a project to open at the
    // start.
    QDir().mkpath(SettingsFolder());
    QFile::remove(SettingsFilePath());
}

void tst_InstanceRequest::initTestCase()
{
    // Both names are folders until the copies are made; the project file is added to them
    // afterwards.
    m_one = m_dir.filePath(QStringLiteral("one"));
    m_two = m_dir.filePath(QStringLiteral("two"));
    // An existing folder with the extension of a project file, for the row that must tell the two
    // apart.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.qlr"));
    for (const QString &folder : {m_one, m_two})
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
    m_one += QStringLiteral("/blink.qlr");
    m_two += QStringLiteral("/blink.qlr");
}

// Rows that must be refused carry an empty path and token, which are not compared. Where it can, a
// bad row differs from a good one in a single point, so that it fails for the reason in its name.
void tst_InstanceRequest::parsesOnlyOneWellFormedRequest_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("projectFile");
    QTest::addColumn<QByteArray>("token");

    const QByteArray two = m_two.toUtf8();
    QTest::newRow("raise") << QByteArray("raise\n") << true << "" << QByteArray();
    QTest::newRow("open") << "open " + two + '\n' << true << m_two << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << "" << QByteArray();
    QTest::newRow("no line end") << "open " + two << false << "" << QByteArray();
    QTest::newRow("second line") << "open " + two + "\nraise\n" << false << "" << QByteArray();
    QTest::newRow("carriage return") << "open " + two + "\r\n" << false << "" << QByteArray();
    QTest::newRow("unknown verb") << "exec " + two + '\n' << false << "" << QByteArray();
    QTest::newRow("verb case") << "OPEN " + two + '\n' << false << "" << QByteArray();
    QTest::newRow("relative path")
        << QByteArray("open two/blink.qlr\n") << false << "" << QByteArray();
    // The path is cut before "/two/" and led through "one/.." back to the same project. The file
    // exists, so the step itself is what has to be refused.
    QTest::newRow("dot-dot step") << "open " + two.left(two.lastIndexOf("/two/")) +
                                         "/one/../two/blink.qlr\n"
                                  << false << "" << QByteArray();
    QTest::newRow("missing file") << "open " + two + "x\n" << false << "" << QByteArray();
    QTest::newRow("a folder named .qlr") << "open " + m_dir.filePath("folder.qlr").toUtf8() + '\n'
                                         << false << "" << QByteArray();
    // "blink.qlr" has 9 characters, so this leaves the folder with its slash and names main.c in
    // it.
    QTest::newRow("not a project file") << "open " + two.left(two.size() - 9) + "main.c\n"
                                        << false << "" << QByteArray();
    // The byte is added as a QByteArray of length 1, because a C string literal would end at the
    // NUL.
    QTest::newRow("NUL inside") << "open " + two + QByteArray(1, '\0') + '\n'
                                << false << "" << QByteArray();
    // The bytes ff and fe do not occur in UTF-8 at all.
    QTest::newRow("invalid UTF-8")
        << QByteArray("open /tmp/\xff\xfe.qlr\n") << false << "" << QByteArray();
    // The letters alone use up the whole limit, so the text around them takes the request over it.
    QTest::newRow("too long") << "open /" + QByteArray(kMaxInstanceRequestBytes, 'a') + ".qlr\n"
                              << false << "" << QByteArray();
    const QByteArray id = "launcher-42_TIME1234";
    // The token has a line of its own, ahead of the verb.
    QTest::newRow("token, then open") << "activation " + id + "\nopen " + two + '\n'
                                      << true << m_two << id;
    QTest::newRow("token, then raise") << "activation " + id + "\nraise\n" << true << "" << id;
    QTest::newRow("token alone") << "activation " + id + '\n' << false << "" << QByteArray();
    QTest::newRow("two tokens") << "activation " + id + "\nactivation " + id + "\nraise\n"
                                << false << "" << QByteArray();
    QTest::newRow("token with a blank")
        << QByteArray("activation a b\nraise\n") << false << "" << QByteArray();
    // One byte more than a token may have.
    QTest::newRow("token too long")
        << "activation " + QByteArray(kMaxActivationTokenBytes + 1, 'a') + "\nraise\n"
        << false << "" << QByteArray();
    QTest::newRow("empty token") << QByteArray("activation \nraise\n") << false << ""
                                 << QByteArray();
}

void tst_InstanceRequest::parsesOnlyOneWellFormedRequest()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, projectFile);
    QFETCH(QByteArray, token);
    const std::optional<InstanceRequest> request = ParseInstanceRequest(bytes);
    QCOMPARE(request.has_value(), valid);
    // A refused request has no fields to look at, so a bad row ends here.
    if (request) {
        QCOMPARE(request->projectFile, projectFile);
        QCOMPARE(request->activationToken, token);
        // Encoding has to give back the very bytes that were parsed, so writer and reader cannot
        // drift apart unnoticed.
        QCOMPARE(EncodeInstanceRequest(*request), bytes);
    }
}

// The request opens the project the way Open Project does: the close question comes first, and
// Cancel keeps the project with its edits.
void tst_InstanceRequest::requestedProjectKeepsUnsavedEdits()
{
    ScriptedAsker asker;
    Workbench wb;
    TProject &project = Test::Probe(wb).Project();
    QVERIFY(Test::Probe(wb).Commands().LoadProjectFile(m_one));
    // Setting the flag is enough to make the project count as unsaved; no file is touched.
    project.SetModified(true);

    // The project already open needs no question.
    wb.OpenRequested(m_one);
    QVERIFY(asker.questions.isEmpty());

    asker.answers = {false}; // the save-modified list's Cancel
    wb.OpenRequested(m_two);
    // The count is still 1 in total, as the request for the project already open asked nothing.
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(project.FileName, m_one);
    QVERIFY(project.IsOpen && project.IsModified);

    // A list means that the dialog was accepted, with one flag for each item offered. A plain
    // false, as above, means Cancel.
    asker.answers = {QVariantList{false}}; // saving nothing
    wb.OpenRequested(m_two);
    QCOMPARE(project.FileName, m_two);
    QVERIFY(project.IsOpen && !project.IsModified);
}

// While a dialog is up the request waits, and only the latest one is served; coming forward does
// not replace a project still waiting.
void tst_InstanceRequest::requestWaitsForTheDialog()
{
    ScriptedAsker asker;
    Workbench wb;
    TProject &project = Test::Probe(wb).Project();
    QDialog dialog(&wb.Window());
    dialog.setWindowModality(Qt::ApplicationModal);
    // show() returns at once, where exec() would hold the test until the dialog is closed.
    dialog.show();

    wb.OpenRequested(m_one);
    wb.OpenRequested(m_two);
    // An empty path asks the window to come forward and names no project.
    wb.OpenRequested(QString());
    // The event loop runs for half a second, so a project opened too early would show up in the
    // next check.
    QTest::qWait(500);
    QVERIFY(!project.IsOpen);

    dialog.close();
    QTRY_VERIFY(project.IsOpen);
    // The second path has replaced the first, and the empty request after it has not wiped it out.
    QCOMPARE(project.FileName, m_two);
}

// A process of another user that reaches the socket (its folder opened wider here) is dropped
// without an answer, and its request goes nowhere.
void tst_InstanceRequest::refusesAnotherUser()
{
    // Switching to a different user id takes root rights.
    if (::getuid() != 0)
        QSKIP("connecting as another user needs root, which the CI machine has");
    QTemporaryDir runtime;
    // Set before the instance starts, so that its socket is made in the temporary folder.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    SingleInstance instance;
    QCOMPARE(instance.Start(std::nullopt), SingleInstance::Outcome::Listening);
    const QByteArray socketPath = QFile::encodeName(SingleInstance::ServerPath());
    // Connecting needs search permission on the folders leading to the socket and write permission
    // on the socket itself. With both given, the file system no longer stops the client and the
    // check in SingleInstance has to.
    for (const QString &folder : {runtime.path(), runtime.filePath(QStringLiteral("quilor"))})
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QVERIFY(::chmod(socketPath.constData(), 0777) == 0);
    QSignalSpy requested(&instance, &SingleInstance::projectRequested);

    // The other user's client: it sends a request and prints the answer, if any.
    QProcess client;
    client.start(QStringLiteral("/usr/bin/setpriv"),
                 {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                  QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"),
                  QStringLiteral("-c"),
                  QStringLiteral("import socket, sys\n"
                                 "s = socket.socket(socket.AF_UNIX)\n"
                                 "s.connect(sys.argv[1])\n"
                                 "s.sendall(b'raise\\n')\n"
                                 "try:\n"
                                 "    sys.stdout.write(s.recv(16).decode())\n"
                                 "except ConnectionResetError:\n"
                                 "    pass\n"),
                  QString::fromUtf8(socketPath)});
    QVERIFY2(client.waitForStarted(), "setpriv (util-linux) and /usr/bin/python3 are needed");
    // The server lives in this same process, so the wait has to keep the event loop turning.
    // QProcess::waitForFinished() would block it, and the connection would not be handled.
    QTRY_VERIFY(client.state() == QProcess::NotRunning);
    // A failed connect() raises an exception outside the try block and ends Python with a code
    // other than 0, so this separates a dropped client from one that never got through.
    QCOMPARE(client.exitCode(), 0);                         // it reached the socket
    QCOMPARE(client.readAllStandardOutput(), QByteArray()); // and got no answer
    QCOMPARE(requested.size(), 0);
}

QTEST_MAIN(tst_InstanceRequest)
#include "tst_instancerequest.moc"
