#include "app/instancerequest.h"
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
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

// The line a second start sends the running window, and what the window does with it.
class tst_InstanceRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void parsesOnlyOneWellFormedRequest_data();
    void parsesOnlyOneWellFormedRequest();
    void requestedProjectKeepsUnsavedEdits();
    void requestWaitsForTheDialog();

private:
    QTemporaryDir m_dir;
    QString m_one;
    QString m_two;
};

void tst_InstanceRequest::init()
{
    QDir().mkpath(SettingsFolder());
    QFile::remove(SettingsFilePath());
}

void tst_InstanceRequest::initTestCase()
{
    m_one = m_dir.filePath(QStringLiteral("one"));
    m_two = m_dir.filePath(QStringLiteral("two"));
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.qlr"));
    for (const QString &folder : {m_one, m_two})
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
    m_one += QStringLiteral("/blink.qlr");
    m_two += QStringLiteral("/blink.qlr");
}

void tst_InstanceRequest::parsesOnlyOneWellFormedRequest_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("projectFile");

    const QByteArray two = m_two.toUtf8();
    QTest::newRow("raise") << QByteArray("raise\n") << true << "";
    QTest::newRow("open") << "open " + two + '\n' << true << m_two;
    QTest::newRow("empty") << QByteArray() << false << "";
    QTest::newRow("no line end") << "open " + two << false << "";
    QTest::newRow("second line") << "open " + two + "\nraise\n" << false << "";
    QTest::newRow("carriage return") << "open " + two + "\r\n" << false << "";
    QTest::newRow("unknown verb") << "exec " + two + '\n' << false << "";
    QTest::newRow("verb case") << "OPEN " + two + '\n' << false << "";
    QTest::newRow("relative path") << QByteArray("open two/blink.qlr\n") << false << "";
    QTest::newRow("dot-dot step") << "open " + two.left(two.lastIndexOf("/two/")) +
                                         "/one/../two/blink.qlr\n"
                                  << false << "";
    QTest::newRow("missing file") << "open " + two + "x\n" << false << "";
    QTest::newRow("a folder named .qlr") << "open " + m_dir.filePath("folder.qlr").toUtf8() + '\n'
                                         << false << "";
    QTest::newRow("not a project file") << "open " + two.left(two.size() - 9) + "main.c\n"
                                        << false << "";
    QTest::newRow("NUL inside") << "open " + two + QByteArray(1, '\0') + '\n' << false << "";
    QTest::newRow("invalid UTF-8") << QByteArray("open /tmp/\xff\xfe.qlr\n") << false << "";
    QTest::newRow("too long") << "open /" + QByteArray(kMaxInstanceRequestBytes, 'a') + ".qlr\n"
                              << false << "";
}

void tst_InstanceRequest::parsesOnlyOneWellFormedRequest()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, projectFile);
    const std::optional<InstanceRequest> request = ParseInstanceRequest(bytes);
    QCOMPARE(request.has_value(), valid);
    if (request) {
        QCOMPARE(request->projectFile, projectFile);
        QCOMPARE(ParseInstanceRequest(EncodeInstanceRequest(*request))->projectFile, projectFile);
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
    project.SetModified(true);

    // The project already open needs no question.
    wb.OpenRequested(m_one);
    QVERIFY(asker.questions.isEmpty());

    asker.answers = {false}; // the save-modified list's Cancel
    wb.OpenRequested(m_two);
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(project.FileName, m_one);
    QVERIFY(project.IsOpen && project.IsModified);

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
    dialog.show();

    wb.OpenRequested(m_one);
    wb.OpenRequested(m_two);
    wb.OpenRequested(QString());
    QTest::qWait(500);
    QVERIFY(!project.IsOpen);

    dialog.close();
    QTRY_VERIFY(project.IsOpen);
    QCOMPARE(project.FileName, m_two);
}

QTEST_MAIN(tst_InstanceRequest)
#include "tst_instancerequest.moc"
