/*
 * Checks which texts pass as a plain dependency file, the kind that a makefile can include without
 * more than dependencies taking effect. Each row pairs a text with the expected verdict, and the
 * test hands the text to IsPlainDependencyText with a project folder against which relative names
 * are resolved. One file is created outside that folder, because whether such a file exists
 * decides some rows.
 */
#include "make/dependencyfile.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

// What gcc writes must pass, or every build would delete it and warn; everything else make
// could act on must not. What a refused file would have done is shown end to end by the
// hostile projects' builds.
class TestDependencyFile : public QObject
{
    Q_OBJECT

private slots:
    void dependencyText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("plain");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("gcc -MMD -MP")
            << QByteArray("main.o: main.c blink.h \\\n drivers/uart.h\n\nblink.h:\n\n"
                          "drivers/uart.h:\n")
            << true;
        QTest::newRow("escaped blank and #, CR LF")
            << QByteArray("main.o: main.c my\\ file.h no\\#1.h\r\n\r\nmy\\ file.h:\r\n") << true;
        // With the project folder p, the name leads to lib/common.h beside it, which
        // dependencyText() creates. The row on the missing file outside differs only in that its
        // file is not there.
        QTest::newRow("a header outside that exists")
            << QByteArray("main.o: main.c ../lib/common.h\n../lib/common.h:\n") << true;
        // Accepted although the file is missing: the empty rule for gone.h lets make carry on
        // after a header has been deleted.
        QTest::newRow("a header inside that was deleted")
            << QByteArray("main.o: main.c gone.h\ngone.h:\n") << true;
        QTest::newRow("a missing file outside: an implicit rule would write it")
            << QByteArray("main.o: main.c ../victim\n../victim:\n") << false;
        QTest::newRow("an object as a prerequisite")
            << QByteArray("main.o: main.c lib/x.o\n") << false;
        QTest::newRow("double colon") << QByteArray("main.o:: main.c\n") << false;
        QTest::newRow("special target") << QByteArray(".SECONDEXPANSION:\n") << false;
        QTest::newRow("directive with a colon") << QByteArray("export main.o: x\n") << false;
        QTest::newRow("vpath") << QByteArray("vpath x ../..\n") << false;
        QTest::newRow("comment") << QByteArray("main.o: main.c # x\n") << false;
        QTest::newRow("no colon") << QByteArray("main.o main.c\n") << false;
        QTest::newRow("colon without target") << QByteArray(": main.c\n") << false;
        QTest::newRow("continued at the end") << QByteArray("main.o: main.c \\") << false;
        // The backslash joins the first two lines, so the tab line after them is a recipe, which
        // make would run.
        QTest::newRow("recipe after a continued line")
            << QByteArray("main.o: main.c \\\n blink.h\n\ttrue\n") << false;
        // The length is passed because the constructor would otherwise stop at the NUL and keep
        // just "main.o: ma", hiding the byte under test.
        QTest::newRow("NUL byte") << QByteArray("main.o: ma\0in.c\n", 15) << false;
    }
    void dependencyText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, plain);
        QTemporaryDir root;
        // Only a path: p itself is not created here.
        const QString folder = root.filePath(QStringLiteral("p"));
        Test::writeBytes(root.filePath(QStringLiteral("lib/common.h")), "\n");
        QCOMPARE(MakeGen::IsPlainDependencyText(text, folder), plain);
    }
};

// No application object is created, as this test needs neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestDependencyFile)
#include "tst_dependencyfile.moc"
