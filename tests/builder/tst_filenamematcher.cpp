/*
 * Checks which name from a fixed list the matcher reports for a line of build output. Each row of
 * firstIn_data gives a line and the expected name, and firstIn builds the same matcher for it, so
 * the expectations depend on the order of that one list.
 */
#include "builder/filenamematcher.h"

#include <QTest>

using namespace Quilor;

class TestFileNameMatcher : public QObject
{
    Q_OBJECT

private slots:
    void firstIn_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("found");
        QTest::newRow("compile line") << "avr-gcc -mmcu=atmega328p -c main.c -o main.o"
                                      << "main.c";
        QTest::newRow("in a folder") << "drivers/uart.c:12:3: error: x"
                                     << "uart.c";
        QTest::newRow("quoted") << "make: *** [blink.qlm:80: 'uart.c'] Error 1"
                                << "uart.c";
        // The earliest in the list wins, wherever the names stand in the line.
        QTest::newRow("two names") << "uart.c includes blink.h and main.c"
                                   << "main.c";
        // A longer word on either side rules a name out: xmain.c has a letter before main.c,
        // main.cpp has one after it.
        QTest::newRow("part of a longer word") << "xmain.c main.cpp"
                                               << "";
        QTest::newRow("none") << "Linking blink.elf"
                              << "";
        QTest::newRow("empty line") << ""
                                    << "";
    }
    void firstIn()
    {
        QFETCH(QString, line);
        QFETCH(QString, found);
        // The empty name stands before uart.c: if it could match, the rows expecting uart.c would
        // get an empty string.
        const FileNameMatcher matcher({"main.c", "", "uart.c", "blink.h", "main.c"});
        QCOMPARE(matcher.FirstIn(line), found);
    }
};

QTEST_APPLESS_MAIN(TestFileNameMatcher)
#include "tst_filenamematcher.moc"
