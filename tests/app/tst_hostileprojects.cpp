// Projects someone sends: no value of theirs may run a command, write outside the project folder
// or delete a source, through --makefile or --build.
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

namespace {

// examples/blink with one piece of its project file replaced.
QByteArray blinkWith(const QByteArray &from, const QByteArray &to)
{
    QByteArray text = Test::readBytes(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink/blink.qlr"));
    // Stops the whole run when the example no longer holds the piece. Otherwise the replacement
    // would do nothing and the row would test an unchanged project.
    if (!text.contains(from))
        qFatal("blink.qlr has no %s", from.constData());
    return text.replace(from, to);
}

// What a command would leave behind if it ran: a file in the project folder's parent.
const char kCanary[] = "touch ../CANARY";

} // namespace

// Runs the program on altered copies of the blink example in temporary folders, then checks its
// exit code, its output and what is left on disk.
class TestHostileProjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Test::requireToolChain(); }

    // Each row is a complete project file and a piece of the error message it must cause. The
    // message names the faulty value, so a refusal for some other reason fails the row.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("project");
        QTest::addColumn<QString>("message"); // what the one line on stderr names
        // Make expands $(shell ...) while it reads a makefile, so the command would run even if no
        // recipe did.
        const QByteArray shell = QByteArray("$(shell ") + kCanary + ")";
        QTest::newRow("CPU with $(shell)")
            << blinkWith("<type>atmega328p</type>", "<type>atmega328p" + shell + "</type>")
            << "the CPU type holds \"$\"";
        QTest::newRow("CPU with a backquote")
            << blinkWith("<type>atmega328p</type>",
                         QByteArray("<type>atmega328p`") + kCanary + "`</type>")
            << "the CPU type holds \"`\"";
        // The character references stand for two line breaks and a tab. Written into a makefile as
        // they are, they would end the CPU's line and add a rule "all" with the command as its
        // recipe.
        QTest::newRow("CPU with a new line")
            << blinkWith("<type>atmega328p</type>",
                         QByteArray("<type>atmega328p&#10;all:&#10;&#9;") + kCanary + "</type>")
            << "the CPU type holds";
        QTest::newRow("clock with ;")
            << blinkWith("<clock>16000000</clock>", QByteArray("<clock>1;") + kCanary + "</clock>")
            << "the clock holds \";\"";
        QTest::newRow("project name with $(shell)")
            << blinkWith("<Project>blink", "<Project>blink$(shell id)")
            << "the project name holds \"$\"";
        QTest::newRow("segment name")
            << blinkWith("<Flash>", "<Flash><Segment name=\"boot$(x)\" address=\"7000\"/>")
            << "the memory segment name";
        QTest::newRow("segment address")
            << blinkWith("<Flash>", QByteArray("<Flash><Segment name=\"boot\" address=\"7000;") +
                                        kCanary + "\"/>")
            << "the address of memory segment boot";
        // Make separates file names at blanks, so this one path would be read as main.c, a real
        // source, and backup.c.
        QTest::newRow("file path with a blank")
            << blinkWith("<File path=\"main.c\" open=\"1\"/>",
                         "<File path=\"main.c\" open=\"1\"/><File path=\"main.c backup.c\" open=\"0\"/>")
            << "the file main.c backup.c holds a blank";
        QTest::newRow("file path with $")
            << blinkWith("<File path=\"main.c\" open=\"1\"/>",
                         "<File path=\"main.c\" open=\"1\"/><File path=\"a$(x).c\" open=\"0\"/>")
            << "the file a$(x).c holds \"$\"";
        // From a/b/blink this name leads to a/escaped, which is why refused() also looks at what
        // folder `a` holds.
        QTest::newRow("name leaving the folder")
            << blinkWith("<Project>blink", "<Project>../../escaped") << "not a plain file name";
        QTest::newRow("absolute name")
            << blinkWith("<Project>blink", "<Project>/tmp/abs/dir/absname")
            << "not a plain file name";
        QTest::newRow("no name") << blinkWith("<Project>blink", "<Project>") << "names no project";
        // Starts with a byte order mark. The size less 2 leaves out the terminating zero, which
        // takes two bytes in UTF-16.
        static const char16_t utf16[] = u"\xfeff<Project>blink</Project>";
        QTest::newRow("UTF-16 file")
            << QByteArray(reinterpret_cast<const char *>(utf16), sizeof utf16 - 2)
            << "names no project";
    }
    void refused()
    {
        QFETCH(QByteArray, project);
        QFETCH(QString, message);
        // Cleaning is included because it deletes files, which could hit a source if a bad name
        // got into its list. Every command gets a new folder, so one run's leftovers cannot affect
        // the next.
        for (const QStringList &command :
             {QStringList{"--makefile", "blink.qlr"}, QStringList{"--build", "blink.qlr"},
              QStringList{"--build", "blink.qlr", "--target", "clean"}}) {
            QTemporaryDir root;
            const QString folder = root.filePath(QStringLiteral("a/b/blink"));
            Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
            Test::writeBytes(folder + QStringLiteral("/blink.qlr"), project);
            const QByteArray source = Test::readBytes(folder + QStringLiteral("/main.c"));
            // Listed after the altered project file is written, so a difference later on comes
            // from the run itself.
            const QStringList before = QDir(folder).entryList(QDir::Files);

            const Test::ProcessResult result = Test::runQuilor(command, folder);
            const QByteArray what = command.join(u' ').toUtf8();
            QVERIFY2(result.exitCode == 2, QByteArray(what + ": " + result.out + result.err).constData());
            // A refusal is exactly one line on stderr, with nothing on stdout.
            QCOMPARE(result.err.count('\n'), 1);
            QVERIFY2(QString::fromUtf8(result.err).contains(message), result.err.constData());
            QVERIFY(result.out.isEmpty());
            // The command would run in a/b/blink, so its "../CANARY" would land in a/b.
            QVERIFY(!QFile::exists(root.filePath(QStringLiteral("a/b/CANARY"))));
            QCOMPARE(Test::readBytes(folder + QStringLiteral("/main.c")), source);
            // The same list of files means that not even a makefile was written before the project
            // was refused.
            QCOMPARE(QDir(folder).entryList(QDir::Files), before);
            QCOMPARE(QDir(root.filePath(QStringLiteral("a"))).entryList(QDir::AllEntries |
                                                                         QDir::NoDotAndDotDot),
                     QStringList{"b"});
        }
        // The folder the row "absolute name" points into; it lies outside the temporary folder, so
        // the checks above would miss it.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/abs")));
    }

    // The makefile's name is already taken by a link to a file outside the project folder. Writing
    // through the link would overwrite that file, so both commands must fail and say why.
    void makefileThroughALinkIsRefused()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("blink"));
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
        const QString target = root.filePath(QStringLiteral("target.txt"));
        Test::writeBytes(target, "precious\n");
        // A relative link is resolved from the folder it lies in, so "../target.txt" is the file
        // just written in the root.
        QVERIFY(QFile::link(QStringLiteral("../target.txt"), folder + QStringLiteral("/blink.qlm")));
        for (const QStringList &command :
             {QStringList{"--makefile", "blink.qlr"}, QStringList{"--build", "blink.qlr"}}) {
            const Test::ProcessResult result = Test::runQuilor(command, folder);
            QVERIFY2(result.exitCode != 0, result.out.constData());
            QVERIFY2(result.err.contains("symbolic link"), result.err.constData());
            QCOMPARE(Test::readBytes(target), QByteArray("precious\n"));
            // The link must still be a link: replacing it with a plain makefile would spare the
            // target but would not be a refusal.
            QVERIFY(QFileInfo(folder + QStringLiteral("/blink.qlm")).isSymLink());
        }
    }
};

QTEST_APPLESS_MAIN(TestHostileProjects)
#include "tst_hostileprojects.moc"
