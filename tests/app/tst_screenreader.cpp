#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// pyatspi is a Debian package built for Debian's interpreter, not for whatever python3 comes
// first on PATH.
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kBusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kReader = QStringLiteral(QUILOR_SOURCE_DIR "/tests/app/a11y/read_tree.py");
const QString kFailingLine = QStringLiteral("int broken(void) { return undeclared_name; }\n");

QJsonObject findNode(const QJsonObject &node, const QString &role, const QString &name)
{
    if (node.value(u"role").toString() == role && node.value(u"name").toString().trimmed() == name)
        return node;
    for (const QJsonValue child : node.value(u"children").toArray())
        if (QJsonObject found = findNode(child.toObject(), role, name); !found.isEmpty())
            return found;
    return {};
}

// The names of the widgets inside `node` that have `role`, in the order a reader meets them.
QStringList namesWithin(const QJsonObject &node, const QString &role)
{
    QStringList names;
    for (const QJsonValue value : node.value(u"children").toArray()) {
        const QJsonObject child = value.toObject();
        if (child.value(u"role").toString() == role)
            names << child.value(u"name").toString();
        names << namesWithin(child, role);
    }
    return names;
}

} // namespace

// A real window with a project open, read over the accessibility bus as a screen reader reads it:
// an X screen, a private session bus, the accessibility bus and a pyatspi reader, all real.
class tst_ScreenReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void projectTreeReadsFileNamesWithoutMarkup();
    void globalsPageReadsTheProjectSymbols();
    void messageGridReadsTheFailedBuild();
    void progressWindowReadsTheErrorCount();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QJsonObject m_opened; // the window with the project open and the Globals page shown
    QJsonObject m_built;  // the same after Make failed on main.c
    int m_failingLineNumber = 0;
};

void tst_ScreenReader::initTestCase()
{
    for (const char *tool : {"xvfb-run", "xauth", "Xvfb", "dbus-run-session"})
        Quilor::Test::requireProgram(QString::fromLatin1(tool));
    Quilor::Test::requireToolChain();
    QVERIFY2(QFileInfo(kBusLauncher).isExecutable(),
             "the accessibility bus launcher is missing: run scripts/setup (at-spi2-core)");
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    QVERIFY2(probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
                 probe.exitCode() == 0,
             "/usr/bin/python3 cannot import pyatspi: run scripts/setup (python3-pyatspi)");

    m_dir = std::make_unique<QTemporaryDir>();
    const QString home = m_dir->filePath(QStringLiteral("home"));
    const QString runtime = m_dir->filePath(QStringLiteral("run"));
    const QString project = m_dir->filePath(QStringLiteral("blink"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner));
    // No header scan offer at the first start: its question would come before the window.
    Quilor::Test::writeBytes(home + QStringLiteral("/Quilor.xml"),
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<Configuration><ScanAvrLibc>FALSE</ScanAvrLibc></Configuration>\n");
    Quilor::Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), project);
    const QString mainFile = project + QStringLiteral("/main.c");
    const QByteArray source = Quilor::Test::readBytes(mainFile);
    Quilor::Test::writeBytes(mainFile, source + kFailingLine.toUtf8());
    m_failingLineNumber = int(source.count('\n')) + 1;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILOR_HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/xdg-config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess session;
    session.setProcessEnvironment(env);
    session.setWorkingDirectory(m_dir->path());
    // -a takes the first free screen from the number on, so parallel runs rarely race for one.
    const QString screen = QString::number(QRandomGenerator::global()->bounded(100, 30000));
    session.start(QStringLiteral("xvfb-run"),
                  {QStringLiteral("-a"), QStringLiteral("-n"), screen,
                   QStringLiteral("dbus-run-session"), QStringLiteral("--"), kPython, kReader,
                   QStringLiteral("wait:Project>main\\.c"), QStringLiteral("press:Globals"),
                   QStringLiteral("wait:Project symbols>led_toggle"), QStringLiteral("dump"),
                   QStringLiteral("press:Make"), QStringLiteral("wait:Messages>undeclared_name"),
                   QStringLiteral("wait:^Errors: [1-9]"), QStringLiteral("dump"),
                   QStringLiteral("--"), QStringLiteral(QUILOR_EXECUTABLE),
                   project + QStringLiteral("/blink.qlr")});
    QVERIFY2(session.waitForFinished(5 * 60 * 1000), "the reader did not finish");
    const QByteArray errors = session.readAllStandardError();
    QVERIFY2(session.exitStatus() == QProcess::NormalExit && session.exitCode() == 0,
             errors.constData());
    const QList<QByteArray> dumps = session.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(dumps.size(), 2);
    m_opened = QJsonDocument::fromJson(dumps[0]).object();
    m_built = QJsonDocument::fromJson(dumps[1]).object();
    QVERIFY(!m_opened.isEmpty() && !m_built.isEmpty());
}

void tst_ScreenReader::projectTreeReadsFileNamesWithoutMarkup()
{
    // The folders are closed, so the rows a reader meets are the top ones.
    const QJsonObject tree = findNode(m_opened, QStringLiteral("tree"), QStringLiteral("Project"));
    QCOMPARE(namesWithin(tree, QStringLiteral("table cell")),
             QStringList({"blink", "Files", "main.c", "drivers", "Include", "Settings"}));
}

void tst_ScreenReader::globalsPageReadsTheProjectSymbols()
{
    const QJsonObject browser =
        findNode(m_opened, QStringLiteral("tree"), QStringLiteral("Project symbols"));
    const QStringList symbols = namesWithin(browser, QStringLiteral("table cell"));
    for (const char *symbol : {"void led_toggle (void)", "int main (void)",
                               "void uart_puts (const char *text)", "int broken (void)"})
        QVERIFY2(symbols.contains(QString::fromLatin1(symbol)),
                 qPrintable(symbols.join(u'\n') + u"\nlacks " + QString::fromLatin1(symbol)));
}

void tst_ScreenReader::messageGridReadsTheFailedBuild()
{
    const QJsonObject grid = findNode(m_built, QStringLiteral("table"), QStringLiteral("Messages"));
    const QStringList cells = namesWithin(grid, QStringLiteral("table cell"));
    // Four columns a row: kind, line, file, message.
    const qsizetype error = cells.indexOf(QStringLiteral("E"));
    QVERIFY2(error >= 0 && error % 4 == 0 && error + 3 < cells.size(),
             qPrintable(cells.join(u'|')));
    QCOMPARE(cells[error + 1], QString::number(m_failingLineNumber));
    QCOMPARE(cells[error + 2], QStringLiteral("main.c"));
    QVERIFY2(cells[error + 3].contains(u"undeclared_name"), qPrintable(cells[error + 3]));
}

void tst_ScreenReader::progressWindowReadsTheErrorCount()
{
    const QJsonObject progress =
        findNode(m_built, QStringLiteral("dialog"), QStringLiteral("Progress"));
    const QStringList labels = namesWithin(progress, QStringLiteral("label"));
    QVERIFY2(labels.contains(QStringLiteral("Errors: 1")), qPrintable(labels.join(u'|')));
}

QTEST_GUILESS_MAIN(tst_ScreenReader)
#include "tst_screenreader.moc"
