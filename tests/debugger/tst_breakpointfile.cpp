/*
 * Saves and loads breakpoint files in a temporary project folder and checks what is kept, refused
 * and reported. QtTest calls init before a test function and again before each row of a table, so
 * a file left by one case is not seen by the next. The tests write the file through
 * SaveBreakpointFile or as raw bytes, load it into a BreakpointList, and compare the list as well
 * as the returned Read and Problems.
 */
#include "debugger/breakpointfile.h"
#include "debugger/breakpointlist.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Quilor;
using namespace Qt::StringLiterals;

class TestBreakpointFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fileNameBesideTheProject();
    void roundTripKeepsProjectBreakpointsAndWatches();
    void entriesRefused_data();
    void entriesRefused();
    void foreignFileIsReportedAndKept_data();
    void foreignFileIsReportedAndKept();

private:
    // Replacing the pointer in init destroys the previous QTemporaryDir, which deletes its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_project; // the project folder
    QString m_file;    // its breakpoint file
};

void TestBreakpointFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_project = m_dir->path() + u"/proj"_s;
    m_file = m_project + u"/blink.qlb"_s;
    Test::writeBytes(m_project + u"/main.c"_s, "int main(void){}\n");
}

void TestBreakpointFile::fileNameBesideTheProject()
{
    // Only the last suffix changes: the dot inside my.blink stays.
    QCOMPARE(BreakpointFileName(u"/w/my.blink.qlr"_s), u"/w/my.blink.qlb"_s);
}

void TestBreakpointFile::roundTripKeepsProjectBreakpointsAndWatches()
{
    BreakpointList list;
    list.Add(m_project + u"/main.c"_s, 12);
    list.Add(m_project + u"/drivers/uart.c"_s, 40);
    list.Add(u"/usr/lib/avr/include/avr/eeprom.h"_s, 7); // kept while Quilor runs only
    list.AddWatch(u"rx.buf[2]"_s);
    // Holds quotes and a backslash, which have to survive the escaping in the JSON file.
    list.AddWatch(u"\"quoted\\\" text\""_s);
    QString error;
    QVERIFY2(SaveBreakpointFile(m_file, m_project, list, &error), qPrintable(error));
    const QByteArray saved = Test::readBytes(m_file);
    // Paths are written relative to the project folder, and the folder's own path appears nowhere
    // in the file.
    QVERIFY(saved.contains("\"drivers/uart.c\""));
    QVERIFY(!saved.contains(m_project.toUtf8()));

    BreakpointList loaded;
    loaded.Add(m_project + u"/old.c"_s, 1); // another project's: gone after loading
    const BreakpointFileLoad result = LoadBreakpointFile(m_file, m_project, loaded);
    QVERIFY(result.Read);
    QCOMPARE(result.Problems, QStringList());
    QCOMPARE(loaded.Breakpoints(), (QList<Breakpoint>{{m_project + u"/main.c"_s, 12},
                                                      {m_project + u"/drivers/uart.c"_s, 40}}));
    QCOMPARE(loaded.Watches(), list.Watches());

    // A file that does not exist still empties the list, so breakpoints loaded earlier do not
    // linger.
    QVERIFY(!LoadBreakpointFile(m_project + u"/none.qlb"_s, m_project, loaded).Read);
    QVERIFY(loaded.Breakpoints().isEmpty());
}

void TestBreakpointFile::entriesRefused_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("problem");

    const QString outside = u"A breakpoint in blink.qlb names a file outside the project folder "
                            u"and was refused."_s;
    const QString malformed = u"A malformed breakpoint in blink.qlb was left out."_s;
    QTest::newRow("parent folder") << QByteArray(R"({"file":"../x.c","line":3})") << outside;
    // Goes into src, back up to the project, then one step above it: looking at the first part of
    // the path alone would let it pass.
    QTest::newRow("climbing back out")
        << QByteArray(R"({"file":"src/../../x.c","line":3})") << outside;
    QTest::newRow("absolute") << QByteArray(R"({"file":"/etc/passwd","line":3})") << outside;
    // The raw string keeps the backslash, so JSON decodes \n to a line break inside the name.
    QTest::newRow("control character") << QByteArray(R"({"file":"a\nb.c","line":3})") << outside;
    QTest::newRow("line zero") << QByteArray(R"({"file":"main.c","line":0})") << malformed;
    QTest::newRow("line as text") << QByteArray(R"({"file":"main.c","line":"3"})") << malformed;
    QTest::newRow("no file") << QByteArray(R"({"line":3})") << malformed;
    QTest::newRow("not an object") << QByteArray("17") << malformed;
}

void TestBreakpointFile::entriesRefused()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, problem);

    // The entry goes in unquoted and must be valid JSON by itself, or the whole file would fail to
    // parse instead of one entry being refused.
    Test::writeBytes(m_file, R"({"quilor-breakpoints":1,"breakpoints":[)" + entry +
                                 R"(,{"file":"main.c","line":5}],"watches":["a\nb","ok"]})");
    BreakpointList list;
    const BreakpointFileLoad result = LoadBreakpointFile(m_file, m_project, list);
    QVERIFY(result.Read);
    QCOMPARE(result.Problems,
             (QStringList{problem, u"A malformed watch expression in blink.qlb was left out."_s}));
    // The good entries around a bad one are read.
    QCOMPARE(list.Breakpoints(), (QList<Breakpoint>{{m_project + u"/main.c"_s, 5}}));
    QCOMPARE(list.Watches(), QStringList{u"ok"_s});
}

void TestBreakpointFile::foreignFileIsReportedAndKept_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("not json") << QByteArray("<breakpoints/>");
    QTest::newRow("truncated") << QByteArray(R"({"quilor-breakpoints":1,"breakpoi)");
    QTest::newRow("another version") << QByteArray(R"({"quilor-breakpoints":2})");
    // The explicit length is needed: without it the array would end at the leading zero byte and
    // be empty.
    QTest::newRow("binary") << QByteArray("\x00\xff\x01", 3);
}

void TestBreakpointFile::foreignFileIsReportedAndKept()
{
    QFETCH(QByteArray, bytes);

    Test::writeBytes(m_file, bytes);
    BreakpointList list;
    const BreakpointFileLoad result = LoadBreakpointFile(m_file, m_project, list);
    QVERIFY(!result.Read);
    QCOMPARE(result.Problems,
             QStringList{u"blink.qlb is not a breakpoint file of Quilor; its breakpoints and "
                         u"watches were not read. It is kept as blink.qlb.bad when the project's "
                         u"breakpoints are next saved."_s});
    list.Add(m_project + u"/main.c"_s, 2);
    // Saving over a foreign file first sets its bytes aside under .bad, then writes a proper file,
    // which the load below can read.
    QVERIFY(SaveBreakpointFile(m_file, m_project, list));
    QCOMPARE(Test::readBytes(m_file + u".bad"_s), bytes);
    QVERIFY(LoadBreakpointFile(m_file, m_project, list).Read);
    QCOMPARE(list.LinesIn(m_project + u"/main.c"_s), QList<int>{2});
}

// No application object is created, as nothing here waits for an event loop.
QTEST_APPLESS_MAIN(TestBreakpointFile)
#include "tst_breakpointfile.moc"
