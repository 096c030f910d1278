/*
 * Feeds literal compiler, linker, make and objdump output to the build grammar and compares what
 * comes back, so the cases need neither a toolchain nor a built project. QTest runs each function
 * once per row of the table filled by its _data partner. One group checks which lines become
 * messages, how they are counted and how their paths are shortened. The rest check how a run's end
 * is written into the log, how counts and exit code turn into the status the user sees, and how
 * flash use is summed from a section listing.
 */
#include "builder/buildoutcome.h"
#include "builder/outputgrammar.h"

#include <QRegularExpression>
#include <QTest>

using namespace Quilor;

namespace {

// A row as "KIND|LINE|FILE|MESSAGE".
QStringList rowsOf(const ParsedOutput &parsed)
{
    // One string per message lets a single QCOMPARE check number, order and all four fields at
    // once, and a failure prints the row that differs.
    QStringList rows;
    for (const BuildMessage &m : parsed.Messages)
        rows << m.KindText() + u'|' + m.LineText() + u'|' + m.File + u'|' + m.Message;
    return rows;
}

// A section listing with the exit code " 0" as its last line, the way a log ends. It holds traps
// for the size sum: .bootloader begins like .boot, .comment and .debug_info take no flash, and a
// second .text of 0x400 bytes must not be added to the first. The expected base is 0xa2 + 0x08 =
// 170 bytes; with the second .text it would be 1194.
const char kListing[] = "\n"
                        "blink.elf:     file format elf32-avr\n"
                        "\n"
                        "Sections:\n"
                        "Idx Name          Size      VMA       LMA       File off  Algn\n"
                        "  0 .text         000000a2  00000000  00000000  00000074  2**1\n"
                        "                  CONTENTS, ALLOC, LOAD, READONLY, CODE\n"
                        "  1 .data         00000008  00800060  000000a2  00000116  2**0\n"
                        "                  CONTENTS, ALLOC, LOAD, DATA\n"
                        "  2 .boot         00000100  00001800  00001800  0000011e  2**0\n"
                        "  3 .bootloader   00001000  00001c00  00001c00  0000021e  2**0\n"
                        "  4 .comment      00000011  00000000  00000000  0000121e  2**0\n"
                        "  5 .debug_info   00000705  00000000  00000000  00001230  2**0\n"
                        "  6 .text         00000400  00000000  00000000  00000074  2**1\n"
                        " 0";

} // namespace

// The class has no data members, so no row depends on an earlier one and each can be run alone.
class TestOutputGrammar : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs a table with its test by name alone: rows_data() fills the rows, then rows()
    // runs once for each. Rename both together, or QFETCH finds no data.
    void rows_data();
    void rows();
    void filesInsideTheProject_data();
    void filesInsideTheProject();
    void exitCode_data();
    void exitCode();
    void outcome_data();
    void outcome();
    void flashSize_data();
    void flashSize();
};

// "line" is the output without its final line end, which rows() adds; some rows hold several
// lines. "rows" lists the expected messages in order, and an empty list means that the text must
// yield no message.
void TestOutputGrammar::rows_data()
{
    // Column names and types must match the QFETCH calls in rows(), which look them up by name at
    // run time.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("rows");

    // The grammar's own examples.
    QTest::newRow("error") << "main.c:12: error: 'x' undeclared"
                           << QStringList{"E|12|main.c|'x' undeclared"};
    // The path is reported as it was printed: backslashes are not turned into slashes.
    QTest::newRow("warning, backslash path")
        << "drivers\\uart.c:40: warning: implicit declaration of function 'f'"
        << QStringList{"W|40|drivers\\uart.c|implicit declaration of function 'f'"};
    // The colon after the drive letter must not end the file name. The split belongs at ":3:", or
    // the file would come out as "c".
    QTest::newRow("drive prefix kept") << "c:/winavr/avr/include/avr/io.h:3: warning: foo"
                                       << QStringList{"W|3|c:/winavr/avr/include/avr/io.h|foo"};
    // Make only repeats that a command failed. Counted as well, it would add a second error for
    // one fault.
    QTest::newRow("make's failure") << "make: *** [main.o] Error 1" << QStringList{};
    QTest::newRow("function context") << "main.c: In function 'main':" << QStringList{};
    QTest::newRow("include chain") << "In file included from main.c:3:" << QStringList{};
    QTest::newRow("Warning: prefix twice")
        << "Warning: 12: x" << QStringList{"W|n/a|link|12: x", "E|12|Warning|x"};
    // Line numbers start at 1, so 0 gives no message even though the text says "error".
    QTest::newRow("line 0") << "main.c:0: error: x" << QStringList{};
    QTest::newRow("line not a number") << "main.c:abc: error: x" << QStringList{};
    // A text with file and line but neither word counts as an error. The linker's "undefined
    // reference" lines further down depend on this default, as they contain no "error" either.
    QTest::newRow("neither error nor warning")
        << "main.c:7: something odd" << QStringList{"E|7|main.c|something odd"};

    // What avr-gcc 5.4, binutils and make 4.3 print here.
    QTest::newRow("column, folder kept")
        << "drivers/uart.c:9:5: error: expected ';' before '}' token"
        << QStringList{"E|9|drivers/uart.c|expected ';' before '}' token"};
    // The column number 22 is dropped and the curly quotes stay. They are outside ASCII, so this
    // row also covers the UTF-8 bytes that rows() hands to the tally.
    QTest::newRow("unused variable")
        << "main.c:2:22: warning: unused variable \u2018unused\u2019 [-Wunused-variable]"
        << QStringList{"W|2|main.c|unused variable \u2018unused\u2019 [-Wunused-variable]"};
    // "fatal error:" is removed as a whole, just like "error:", and counts as an ordinary error.
    QTest::newRow("fatal error with line")
        << "c.c:1:21: fatal error: nothere.h: No such file or directory"
        << QStringList{"E|1|c.c|nothere.h: No such file or directory"};
    // Notes have file and line too, so they need an exception from the rule that unknown texts are
    // errors.
    QTest::newRow("note") << "main.c:3:6: note: declared here" << QStringList{};
    QTest::newRow("include chain, first")
        << "In file included from drivers/uart.h:2:0," << QStringList{};
    // The continued line has the shape FILE:LINE: after its leading blanks, yet it only gives
    // context for the message that follows.
    QTest::newRow("include chain, continued") << "                 from main.c:5:" << QStringList{};
    QTest::newRow("make 4.3 failure with makefile line")
        << "make: *** [blink.qlm:134: main.o] Error 1" << QStringList{};
    // A run that fails with this line alone has no error to count. The outcome table covers that
    // state as "unknown errors".
    QTest::newRow("make, no rule")
        << "make: *** No rule to make target 'x.o'.  Stop." << QStringList{};
    QTest::newRow("linker, object context")
        << "/tmp/ccgs5T3X.o: In function `main':" << QStringList{};
    QTest::newRow("linker, debug line")
        << "/tmp/b/main.c:14: undefined reference to `missing'"
        << QStringList{"E|14|/tmp/b/main.c|undefined reference to `missing'"};
    // With no debug line the linker prints a section and offset instead. The file is kept, the
    // offset is dropped and the line shows as "n/a".
    QTest::newRow("linker, section offset")
        << "main.c:(.text.startup+0x0): undefined reference to `missing'"
        << QStringList{"E|n/a|main.c|undefined reference to `missing'"};
    QTest::newRow("multiple definition") << "b.c:(.text+0x0): multiple definition of `f'"
                                         << QStringList{"E|n/a|b.c|multiple definition of `f'"};
    QTest::newRow("first defined here, no line")
        << "/tmp/a.o:a.c:(.text+0x0): first defined here" << QStringList{};
    // This is the second half of a "multiple definition" report. It has a file and a line, so
    // without an exception it would count one clash as two errors.
    QTest::newRow("first defined here, line")
        << "/tmp/a.o:/tmp/a.c:1: first defined here" << QStringList{};
    // A linker message about the whole image has no source file. The path of ld is cut off and
    // "link" stands in the file column.
    QTest::newRow("region overflow")
        << "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: region `text' overflowed by 8058 bytes"
        << QStringList{"E|n/a|link|region `text' overflowed by 8058 bytes"};
    QTest::newRow("will not fit")
        << "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: big.elf section `.data' will not fit in "
           "region `data'"
        << QStringList{"E|n/a|link|big.elf section `.data' will not fit in region `data'"};
    QTest::newRow("not within region")
        << "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: address 0x800368 of blink.elf section "
           "`.bss' is not within region `data'"
        << QStringList{"E|n/a|link|address 0x800368 of blink.elf section `.bss' is not within "
                       "region `data'"};
    // ld prints a RAM overflow twice in a row.
    QTest::newRow("not within region, printed twice")
        << "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: address 0x800cb8 of m.elf section `.bss' "
           "is not within region `data'\r\n"
           "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: address 0x800cb8 of m.elf section `.bss' "
           "is not within region `data'\r\n"
           "collect2: error: ld returned 1 exit status"
        << QStringList{"E|n/a|link|address 0x800cb8 of m.elf section `.bss' is not within "
                       "region `data'"};
    // Only a repeat that follows directly is dropped. Here the data line stands between the two
    // equal text lines, so all three remain.
    QTest::newRow("two regions overflow")
        << "ld: region `text' overflowed by 8 bytes\nld: region `data' overflowed by 9 bytes\n"
           "ld: region `text' overflowed by 8 bytes"
        << QStringList{"E|n/a|link|region `text' overflowed by 8 bytes",
                       "E|n/a|link|region `data' overflowed by 9 bytes",
                       "E|n/a|link|region `text' overflowed by 8 bytes"};
    // The dropping of repeats is for linker lines; equal compiler errors in a row stay two
    // messages.
    QTest::newRow("the same compiler error twice")
        << "main.c:3: error: x\nmain.c:3: error: x" << QStringList{"E|3|main.c|x", "E|3|main.c|x"};
    // Without a source position the program's own name fills the file column and the line is
    // "n/a".
    QTest::newRow("driver error") << "avr-gcc: error: x.c: No such file or directory"
                                  << QStringList{"E|n/a|avr-gcc|x.c: No such file or directory"};
    QTest::newRow("driver fatal error")
        << "avr-gcc: fatal error: no input files" << QStringList{"E|n/a|avr-gcc|no input files"};
    // It has the same shape as the driver errors above but must give nothing, since ld has already
    // reported the cause.
    QTest::newRow("collect2 repeats the linker")
        << "collect2: error: ld returned 1 exit status" << QStringList{};
    QTest::newRow("objcopy remark")
        << "avr-objcopy: --change-section-lma .eeprom=0x0000000000000000 never used"
        << QStringList{};
    QTest::newRow("command echo")
        << "avr-gcc -mmcu=atmega8 -Os -c -DF_CPU=8000000UL drivers/uart.c -o drivers/uart.o"
        << QStringList{};
    // This is the text a run holds when its program could not be started. It begins with a number
    // and a colon but names no file.
    QTest::newRow("unable to run") << "2: unable to run program file." << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestOutputGrammar::rows()
{
    QFETCH(QString, line);
    QFETCH(QStringList, rows);
    // The exit code passed is 0 even for rows with errors, so the counts can come from the text
    // alone.
    const ParsedOutput parsed =
        ParseBuildOutput({line + QStringLiteral("\r\n"), RunEnd::Exited, 0});
    QCOMPARE(rowsOf(parsed), rows);
    // The expected counts are taken from the first letter of the expected rows, so the table needs
    // no count columns. "Warning: prefix twice" gives one error and one warning.
    QCOMPARE(parsed.ErrorCount, int(rows.filter(QRegularExpression("^E\\|")).size()));
    QCOMPARE(parsed.WarningCount, int(rows.filter(QRegularExpression("^W\\|")).size()));
    // The lines a run does not keep are counted by the same grammar.
    MessageTally tally;
    // One tally takes all lines of the row in order. It has to remember the line before, or the
    // RAM overflow printed twice would count as two errors here and as one in the parser.
    ForEachOutputLine(line, [&tally](QStringView each) { tally.AddLine(each.toUtf8()); });
    QCOMPARE(tally.ErrorCount(), parsed.ErrorCount);
    QCOMPARE(tally.WarningCount(), parsed.WarningCount);
}

// The project folder is /work/blink in all rows. Paths below it are expected relative to it,
// others unchanged.
void TestOutputGrammar::filesInsideTheProject_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");
    QTest::newRow("linker, source in the folder")
        << "/work/blink/main.c:23: undefined reference to `nowhere'"
        << "main.c";
    QTest::newRow("linker, source in a sub-folder")
        << "/work/blink/drivers/uart.c:9: undefined reference to `f'"
        << "drivers/uart.c";
    // The comparison must end at a folder boundary. Cutting the bare text "/work/blink" from this
    // path would leave "y/x.c".
    QTest::newRow("a folder that only starts alike")
        << "/work/blinky/x.c:1: undefined reference to `f'"
        << "/work/blinky/x.c";
    QTest::newRow("a library header") << "/usr/lib/avr/include/avr/io.h:3: warning: foo"
                                      << "/usr/lib/avr/include/avr/io.h";
    QTest::newRow("compiler, already relative") << "main.c:12: error: x"
                                                << "main.c";
}

void TestOutputGrammar::filesInsideTheProject()
{
    QFETCH(QString, line);
    QFETCH(QString, file);
    // The second argument is the project folder. rows() leaves it out, which is why absolute paths
    // stay whole there.
    const ParsedOutput parsed = ParseBuildOutput({line + QStringLiteral("\n"), RunEnd::Exited, 0},
                                                 QStringLiteral("/work/blink"));
    // QCOMPARE leaves the function when it fails, so the index 0 below is reached only with
    // exactly one message.
    QCOMPARE(parsed.Messages.size(), 1);
    QCOMPARE(parsed.Messages[0].File, file);
}

// "log" is the output followed by a blank and the code to show; "messages" is how many messages
// the parser finds in the output.
void TestOutputGrammar::exitCode_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<RunEnd>("end");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("messages");

    QTest::newRow("line break, then code 0") << "all done\r\n"
                                             << RunEnd::Exited << 0 << "all done\r\n 0" << 0;
    // The code stands on a line of its own, so the last line of the output stays whole.
    QTest::newRow("no final line break")
        << "all good, no newline" << RunEnd::Exited << 0 << "all good, no newline\n 0" << 0;
    // With empty output no line break is put before the code, so the log does not begin with a
    // blank line.
    QTest::newRow("only the code") << "" << RunEnd::Exited << 2 << " 2" << 0;
    // A program that never started has no exit code, so nothing is appended to the log.
    QTest::newRow("program missing") << "2: unable to run program file." << RunEnd::NotStarted << -1
                                     << "2: unable to run program file." << 0;
    // A lone CR ends a line as well. Were it not so, the messages for b.c and c.c would run
    // together and the count would be 2.
    QTest::newRow("LF, CR and CR LF lines")
        << "a.c:1: error: x\nb.c:2: warning: y\rc.c:3: error: z\r\n"
        << RunEnd::Exited << 2 << "a.c:1: error: x\nb.c:2: warning: y\rc.c:3: error: z\r\n 2" << 3;
    // Make ended by the cancel's SIGTERM; the log shows a failed run either way.
    QTest::newRow("cancelled") << "Compiling main.c\n"
                               << RunEnd::Cancelled << 143 << "Compiling main.c\n 1" << 0;
    // The unknown code -1 is shown as 1, so the log never ends like a successful run.
    QTest::newRow("end not learnt") << "Compiling main.c\n"
                                    << RunEnd::Exited << -1 << "Compiling main.c\n 1" << 0;
}

void TestOutputGrammar::exitCode()
{
    QFETCH(QString, output);
    QFETCH(RunEnd, end);
    QFETCH(int, exitCode);
    QFETCH(QString, log);
    QFETCH(int, messages);
    const CapturedRun run{output, end, exitCode};
    const ParsedOutput parsed = ParseBuildOutput(run);
    // The parser passes on the code as it was, while the log may show another: for the cancelled
    // row it is 143 here and " 1" in the text.
    QCOMPARE(parsed.ExitCode, exitCode);
    QCOMPARE(run.TextWithExitCode(), log);
    QCOMPARE(parsed.Messages.size(), messages);
}

// The rows fix the order of precedence: an abort wins over errors, errors win over warnings, and a
// non-zero code without messages gives "unknown errors".
void TestOutputGrammar::outcome_data()
{
    QTest::addColumn<bool>("aborted");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("background"); // -1: none
    QTest::addColumn<int>("logLine");
    QTest::addColumn<bool>("failed");

    const int red = ColorValue(255, 191, 191);
    // Pages are kept as int so that they fit a plain column and print as numbers on a failure.
    const int hidden = int(BottomPage::Hidden), compile = int(BottomPage::Compile),
              log = int(BottomPage::Log);
    QTest::newRow("clean") << false << 0 << 0 << 0 << "Done." << hidden << -1 << 0 << false;
    QTest::newRow("warnings") << false << 0 << 2 << 0 << "Done, with warnings." << compile
                              << ColorValue(255, 225, 136) << 0 << false;
    QTest::newRow("errors win over warnings")
        << false << 1 << 2 << 2 << "Done, with errors." << compile << red << 0 << true;
    QTest::newRow("unknown errors")
        << false << 0 << 0 << 2 << "Done, with unknown errors." << log << red << 4 << true;
    QTest::newRow("unreadable exit code")
        << false << 0 << 0 << -1 << "Done, with unknown errors." << log << red << 4 << true;
    // An abort sets no background. Whether the message page or the log page opens depends on there
    // being messages.
    QTest::newRow("aborted with messages")
        << true << 1 << 0 << 1 << "Aborted" << compile << -1 << 0 << true;
    QTest::newRow("aborted without messages")
        << true << 0 << 0 << 1 << "Aborted" << log << -1 << 0 << true;
}

void TestOutputGrammar::outcome()
{
    QFETCH(bool, aborted);
    QFETCH(int, errors);
    QFETCH(int, warnings);
    QFETCH(int, exitCode);
    QFETCH(QString, text);
    QFETCH(int, page);
    QFETCH(int, background);
    QFETCH(int, logLine);
    QFETCH(bool, failed);
    const BuildOutcome outcome = OutcomeOf(aborted, errors, warnings, exitCode, 5);
    QCOMPARE(outcome.Text, text);
    QCOMPARE(int(outcome.Page), page);
    // -1 stands for a colour that is not set, as in the table. The text colour has no column of
    // its own because it is set for aborted runs only.
    QCOMPARE(outcome.BackgroundColor.value_or(-1), background);
    QCOMPARE(outcome.TextColor.value_or(-1), aborted ? 255 : -1);
    QCOMPARE(outcome.LogLine, logLine);
    QCOMPARE(outcome.Failed, failed);
    QCOMPARE(outcome.ErrorCount, errors);
    QCOMPARE(outcome.WarningCount, warnings);
}

// "segments" are extra section names without their leading dot; .text and .data are counted even
// when the list is empty.
void TestOutputGrammar::flashSize_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QStringList>("segments");
    QTest::addColumn<qint64>("bytes");

    const QString listing = QString::fromLatin1(kListing);
    QTest::newRow(".text and .data") << listing << QStringList{} << qint64(0xa2 + 0x08);
    // Names must match whole: .boot adds 0x100 bytes and makes 426, while a match on the beginning
    // would also add the 0x1000 of .bootloader.
    QTest::newRow("segment boot adds .boot, not .bootloader")
        << listing << QStringList{"boot"} << qint64(0xa2 + 0x08 + 0x100);
    // Neither a name given twice nor one that is counted anyway may add its size again.
    QTest::newRow("segments text and data counted once")
        << listing << QStringList{"text", "data", "text"} << qint64(0xa2 + 0x08);
    // The file name in the heading now contains ".text". A search through the whole line instead
    // of the name column could take it for a section.
    QTest::newRow("project named like a section")
        << QString(listing).replace("blink.elf", "my.text.elf") << QStringList{}
        << qint64(0xa2 + 0x08);
    // A size that cannot be read is left out and the sum goes on, so .data still gives 16.
    QTest::newRow("size not hexadecimal")
        << "  0 .text         zz  00000000\n  1 .data 00000010  00800060\n 0" << QStringList{}
        << qint64(0x10);
    QTest::newRow("objdump missing")
        << "2: unable to run program file." << QStringList{} << qint64(0);
}

void TestOutputGrammar::flashSize()
{
    QFETCH(QString, listing);
    QFETCH(QStringList, segments);
    QFETCH(qint64, bytes);
    QCOMPARE(FlashSizeFromListing(listing, FlashSectionNames(segments)), bytes);
}

// No application object is created here, so a test that needs an event loop cannot simply be
// added.
QTEST_APPLESS_MAIN(TestOutputGrammar)

#include "tst_outputgrammar.moc"
