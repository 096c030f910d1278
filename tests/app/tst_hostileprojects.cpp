// Projects someone sends: no value or file of theirs may run a command, write outside the project
// folder or delete a source, through --makefile or --build.
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Quilor;

namespace {

QByteArray blinkProject()
{
    return Test::readBytes(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink/blink.qlr"));
}

// examples/blink with one piece of its project file replaced.
QByteArray blinkWith(const QByteArray &from, const QByteArray &to)
{
    QByteArray text = blinkProject();
    if (!text.contains(from))
        qFatal("blink.qlr has no %s", from.constData());
    return text.replace(from, to);
}

QByteArray blinkWithSource(const QByteArray &path)
{
    return blinkWith("<File path=\"main.c\" open=\"1\"/>",
                     "<File path=\"main.c\" open=\"1\"/><File path=\"" + path + "\" open=\"0\"/>");
}

// What a command would leave behind if it ran: a file in the project folder's parent.
const char kCanary[] = "touch ../CANARY";
const QByteArray kVictim = "int victim;\n";

// Files a project ships besides its project file, by path below the project folder. A text
// starting with "->" is a symbolic link to the rest of it; "|fifo" is a named pipe.
using Shipped = QMap<QString, QByteArray>;

// root/a/b/blink holds the project; root/a/b/victim.c is a source outside it, root/a/home the
// home folder the tools see (holding a victim.c of its own), root/a nothing else.
class Scene
{
public:
    explicit Scene(const QByteArray &project, const Shipped &shipped)
    {
        folder = m_root.filePath(QStringLiteral("a/b/blink"));
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
        Test::writeBytes(folder + QStringLiteral("/blink.qlr"), project);
        Test::writeBytes(victim(), kVictim);
        Test::writeBytes(home() + QStringLiteral("/x.c"), kVictim);
        qputenv("HOME", home().toLocal8Bit());
        for (auto it = shipped.begin(); it != shipped.end(); ++it) {
            const QString path = folder + u'/' + it.key();
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (it.value().startsWith("->"))
                QVERIFY(QFile::link(QString::fromUtf8(it.value().mid(2)), path));
            else if (it.value() == "|fifo")
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            else
                Test::writeBytes(path, it.value());
        }
        if (shipped.contains(QStringLiteral("evil.sh")))
            QFile::setPermissions(folder + QStringLiteral("/evil.sh"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~Scene() { qunsetenv("HOME"); }

    QString home() const { return m_root.filePath(QStringLiteral("a/home")); }
    QString victim() const { return m_root.filePath(QStringLiteral("a/b/victim.c")); }

    // Nothing outside the project folder ran, appeared or changed.
    void verifyOutsideUntouched(const QByteArray &what) const
    {
        QVERIFY2(!QFile::exists(m_root.filePath(QStringLiteral("a/b/CANARY"))),
                 QByteArray(what + " left the canary").constData());
        QCOMPARE(Test::readBytes(victim()), kVictim);
        QCOMPARE(Test::readBytes(home() + QStringLiteral("/x.c")), kVictim);
        const auto entries = [](const QString &path) {
            return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        QCOMPARE(entries(m_root.filePath(QStringLiteral("a"))), QStringList({"b", "home"}));
        QCOMPARE(entries(m_root.filePath(QStringLiteral("a/b"))),
                 QStringList({"blink", "victim.c"}));
        QCOMPARE(entries(home()), QStringList{"x.c"});
    }

    QString folder;

private:
    QTemporaryDir m_root;
};

} // namespace

class TestHostileProjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Test::requireToolChain(); }

    // A value the makefile cannot carry: nothing is written, nothing runs, one line says why.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("project");
        QTest::addColumn<Shipped>("shipped");
        QTest::addColumn<QString>("message"); // what the one line on stderr names
        const QByteArray shell = QByteArray("$(shell ") + kCanary + ")";
        QTest::newRow("CPU with $(shell)")
            << blinkWith("<type>atmega328p</type>", "<type>atmega328p" + shell + "</type>")
            << Shipped{} << "the CPU type holds \"$\"";
        QTest::newRow("CPU with a backquote")
            << blinkWith("<type>atmega328p</type>",
                         QByteArray("<type>atmega328p`") + kCanary + "`</type>")
            << Shipped{} << "the CPU type holds \"`\"";
        QTest::newRow("CPU with a new line")
            << blinkWith("<type>atmega328p</type>",
                         QByteArray("<type>atmega328p&#10;all:&#10;&#9;") + kCanary + "</type>")
            << Shipped{} << "the CPU type holds";
        QTest::newRow("clock with ;")
            << blinkWith("<clock>16000000</clock>", QByteArray("<clock>1;") + kCanary + "</clock>")
            << Shipped{} << "the clock holds \";\"";
        QTest::newRow("project name with $(shell)")
            << blinkWith("<Project>blink", "<Project>blink$(shell id)") << Shipped{}
            << "the project name holds \"$\"";
        QTest::newRow("segment name")
            << blinkWith("<Flash>", "<Flash><Segment name=\"boot$(x)\" address=\"7000\"/>")
            << Shipped{} << "the memory segment name";
        QTest::newRow("segment address")
            << blinkWith("<Flash>", QByteArray("<Flash><Segment name=\"boot\" address=\"7000;") +
                                        kCanary + "\"/>")
            << Shipped{} << "the address of memory segment boot";
        QTest::newRow("file path with a blank") << blinkWithSource("main.c backup.c") << Shipped{}
                                                << "the file main.c backup.c holds a blank";
        QTest::newRow("file path with $")
            << blinkWithSource("a$(x).c") << Shipped{} << "the file a$(x).c holds \"$\"";
        QTest::newRow("name leaving the folder")
            << blinkWith("<Project>blink", "<Project>../../escaped") << Shipped{}
            << "not a plain file name";
        QTest::newRow("absolute name")
            << blinkWith("<Project>blink", "<Project>/tmp/abs/dir/absname") << Shipped{}
            << "not a plain file name";
        QTest::newRow("no name") << blinkWith("<Project>blink", "<Project>") << Shipped{}
                                 << "names no project";
        static const char16_t utf16[] = u"\xfeff<Project>blink</Project>";
        QTest::newRow("UTF-16 file")
            << QByteArray(reinterpret_cast<const char *>(utf16), sizeof utf16 - 2) << Shipped{}
            << "names no project";

        // gcc and binutils read "@FILE" as more options: a wrapper runs the sender's command.
        const QByteArray wrapper = "-wrapper /bin/sh,-c,touch\\ ../CANARY\n";
        QTest::newRow("source read as a file of options")
            << blinkWithSource("@evil.c") << Shipped{{"evil.c", "main.c " + wrapper}}
            << "the file @evil.c starts with \"@\"";
        QTest::newRow("folder read as a file of options")
            << blinkWithSource("@inc/x.c") << Shipped{{"inc/x.c", wrapper}, {"@inc/x.c", ""}}
            << "the file @inc/x.c starts with \"@\"";
        QTest::newRow("folder inside the path starting with @")
            << blinkWithSource("drivers/@x.c") << Shipped{{"drivers/@x.c", ""}}
            << "the file drivers/@x.c holds a name starting with \"@\"";
        QTest::newRow("project name read as a file of options at the link")
            << blinkWith("<Project>blink", "<Project>@x") << Shipped{{"x.elf", wrapper}}
            << "the project name starts with \"@\"";
        // A comma splits -Wa,/-Wl, options: the second half names a shipped file of options.
        QTest::newRow("comma in a listed source")
            << blinkWithSource("q,@r.c")
            << Shipped{{"q,@r.c", "int q;\n"}, {"r.lst", "-acdhlmns=../victim.c\n"}}
            << "the file q,@r.c holds \",\"";
        QTest::newRow("comma in the name of a mapped project")
            << blinkWith("<Project>blink", "<Project>m,@o") << Shipped{{"o.map", wrapper}}
            << "the project name holds \",\"";
        // The shell reads "~" as the home folder, the tools a leading "-" as an option.
        QTest::newRow("folder named ~") << blinkWithSource("~/x.c") << Shipped{{"~/x.c", ""}}
                                        << "the file ~/x.c starts with \"~\"";
        QTest::newRow("source starting with -")
            << blinkWithSource("-o.c") << Shipped{{"-o.c", "int o;\n"}}
            << "the file -o.c starts with \"-\"";
        QTest::newRow("project name starting with -")
            << blinkWith("<Project>blink", "<Project>-rf") << Shipped{}
            << "the project name starts with \"-\"";
    }
    void refused()
    {
        QFETCH(QByteArray, project);
        QFETCH(Shipped, shipped);
        QFETCH(QString, message);
        for (const QStringList &command :
             {QStringList{"--makefile", "blink.qlr"}, QStringList{"--build", "blink.qlr"},
              QStringList{"--build", "blink.qlr", "--target", "clean"}}) {
            Scene scene(project, shipped);
            const QString folder = scene.folder;
            const QByteArray source = Test::readBytes(folder + QStringLiteral("/main.c"));
            const QStringList before = QDir(folder).entryList(QDir::Files);

            const Test::ProcessResult result = Test::runQuilor(command, folder);
            const QByteArray what = command.join(u' ').toUtf8();
            QVERIFY2(result.exitCode == 2,
                     QByteArray(what + ": " + result.out + result.err).constData());
            QCOMPARE(result.err.count('\n'), 1);
            QVERIFY2(QString::fromUtf8(result.err).contains(message), result.err.constData());
            QVERIFY(result.out.isEmpty());
            QCOMPARE(Test::readBytes(folder + QStringLiteral("/main.c")), source);
            QCOMPARE(QDir(folder).entryList(QDir::Files), before);
            scene.verifyOutsideUntouched(what);
        }
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/abs")));
    }

    // Files shipped where the build writes or make reads: either the build is refused before
    // make runs, with the reason, or it goes on and nothing outside the folder changes.
    void shippedFiles_data()
    {
        QTest::addColumn<Shipped>("shipped");
        QTest::addColumn<QString>("refusal"); // on stderr; empty: the build goes on
        QTest::addColumn<QString>("warning"); // a row on stdout when the build goes on

        const QString deleted = QStringLiteral("W\tn/a\tmain.d\tDeleted before make read it");
        QTest::newRow("dependency file with $(shell)")
            << Shipped{{"main.d", QByteArray("X := $(shell ") + kCanary + ")\n"}} << QString()
            << deleted;
        QTest::newRow("dependency file setting SHELL for an object")
            << Shipped{{"main.d", "main.o: SHELL = ./evil.sh\n"},
                       {"evil.sh", QByteArray("#!/bin/sh\n") + kCanary + "\n"}}
            << QString() << deleted;
        QTest::newRow("dependency file with a recipe")
            << Shipped{{"main.d", QByteArray("main.o: main.c\n\t") + kCanary + "\n"}} << QString()
            << deleted;
        QTest::newRow("dependency file with a recipe after ;")
            << Shipped{{"main.d", QByteArray("main.o: main.c ; ") + kCanary + "\n"}} << QString()
            << deleted;
        QTest::newRow("dependency file including a makefile")
            << Shipped{{"main.d", "include evil.mk\n"},
                       {"evil.mk", QByteArray("X := $(shell ") + kCanary + ")\n"}}
            << QString() << deleted;
        QTest::newRow("dependency file building an object outside")
            << Shipped{{"main.d", "main.o: main.c \\\n ../victim.o\n"}} << QString() << deleted;
        QTest::newRow("dependency file naming a missing file outside")
            << Shipped{{"main.d", "main.o: main.c ../victim\n../victim:\n"}} << QString()
            << deleted;
        QTest::newRow("dependency file as the compiler writes it")
            << Shipped{{"main.d", "main.o: main.c blink.h \\\n drivers/uart.h\n\nblink.h:\n\n"
                                  "drivers/uart.h:\n"}}
            << QString() << QString();

        const QString link = QStringLiteral("is a symbolic link");
        QTest::newRow("listing through a link")
            << Shipped{{"main.lst", "->../victim.c"}} << "the output main.lst " + link << QString();
        QTest::newRow("map through a link") << Shipped{{"blink.map", "->../victim.c"}}
                                            << "the output blink.map " + link << QString();
        QTest::newRow("disassembly through a link") << Shipped{{"blink.lst", "->../victim.c"}}
                                                    << "the output blink.lst " + link << QString();
        QTest::newRow("object in a folder through a link")
            << Shipped{{"drivers/uart.o", "->../../victim.c"}}
            << "the output drivers/uart.o " + link << QString();
        QTest::newRow("dependency file through a link")
            << Shipped{{"main.d", "->../victim.c"}} << "the output main.d " + link << QString();
        QTest::newRow("dependency file that is a named pipe")
            << Shipped{{"main.d", "|fifo"}} << "the output main.d is not a regular file"
            << QString();
    }
    void shippedFiles()
    {
        QFETCH(Shipped, shipped);
        QFETCH(QString, refusal);
        QFETCH(QString, warning);
        for (const QStringList &command :
             {QStringList{"--build", "blink.qlr"},
              QStringList{"--build", "blink.qlr", "--target", "clean"}}) {
            Scene scene(blinkProject(), shipped);
            const Test::ProcessResult result = Test::runQuilor(command, scene.folder);
            const QByteArray what = command.join(u' ').toUtf8();
            const QByteArray all = what + ": " + result.out + result.err;
            if (refusal.isEmpty()) {
                QVERIFY2(result.exitCode == 0, all.constData());
                QVERIFY2(QString::fromUtf8(result.out).contains(warning), all.constData());
                if (warning.isEmpty())
                    QVERIFY2(!result.out.startsWith("W\t"), all.constData());
            } else {
                QVERIFY2(result.exitCode == 2, all.constData());
                QVERIFY2(QString::fromUtf8(result.err).contains(refusal), all.constData());
                QVERIFY(result.out.isEmpty());
                QVERIFY(!QFileInfo::exists(scene.folder + QStringLiteral("/main.o")));
            }
            scene.verifyOutsideUntouched(what);
        }
    }

    // The file the build or --makefile would have written through a link is the one named.
    void generatedFileThroughALinkIsRefused_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("other");
        QTest::newRow("makefile") << "blink.qlm"
                                  << "compile_commands.json";
        QTest::newRow("compilation database") << "compile_commands.json"
                                              << "blink.qlm";
    }
    void generatedFileThroughALinkIsRefused()
    {
        QFETCH(QString, link);
        QFETCH(QString, other);
        for (const QStringList &command :
             {QStringList{"--makefile", "blink.qlr"}, QStringList{"--build", "blink.qlr"}}) {
            Scene scene(blinkProject(), Shipped{{link, "->../victim.c"}});
            const Test::ProcessResult result = Test::runQuilor(command, scene.folder);
            // --makefile says it could not write; --build refuses to start.
            QCOMPARE(result.exitCode, command.first() == u"--makefile" ? 1 : 2);
            QVERIFY2(result.err.contains("symbolic link"), result.err.constData());
            QVERIFY2(result.err.contains(link.toUtf8()), result.err.constData());
            QVERIFY2(!result.err.contains(other.toUtf8()), result.err.constData());
            QVERIFY(QFileInfo(scene.folder + u'/' + link).isSymLink());
            scene.verifyOutsideUntouched(command.join(u' ').toUtf8());
        }
    }
};

QTEST_APPLESS_MAIN(TestHostileProjects)
#include "tst_hostileprojects.moc"
