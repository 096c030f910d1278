/*
 * Runs the quilor program with --build as a separate process and checks what a script would see:
 * standard output, standard error, the exit code and the files left in the project folder. Tests
 * that build work on their own temporary copy of the blink example, so they can change sources or
 * the makefile without touching the example. The sizes expected after a link come from avr-objdump
 * and avr-size, run on the image just built. The signal and library tests hold a build open with a
 * makefile that only sleeps. The jobs test also changes environment variables and the settings
 * file, which the quilor process it starts then reads.
 */
#include "builder/processes.h"
#include "shell/apppaths.h"
#include "shell/settings.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace Quilor;

namespace {

// A copy of the blink fixture, optionally with one source file's text changed.
class BlinkCopy
{
public:
    // The copy lives as long as this object, because QTemporaryDir deletes its folder when
    // destroyed. Tests declare it before their QProcess, so the process object goes first and the
    // folder second.
    BlinkCopy()
    {
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), m_dir.path());
    }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString project() const { return path(QStringLiteral("blink.qlr")); }
    // Changes every occurrence of the text, so pass one that is long enough to be unique. QVERIFY2
    // returns only from this helper: when the text is missing the file stays as it was and the
    // test is marked failed, but the caller runs on.
    void replace(const QString &file, const QString &before, const QString &after)
    {
        QString text = QString::fromUtf8(Test::readBytes(path(file)));
        QVERIFY2(text.contains(before), qPrintable(before));
        Test::writeBytes(path(file), text.replace(before, after).toUtf8());
    }
    // Counts the line breaks before the first occurrence and adds one: a text on the third line
    // has two breaks before it, which gives 3. For a text of several lines this is the line where
    // it starts. The text must be in the file, so look it up after the change that puts it there.
    int lineOf(const QString &file, const QString &text) const
    {
        const QString content = QString::fromUtf8(Test::readBytes(path(file)));
        return int(content.left(content.indexOf(text)).count(u'\n')) + 1;
    }

private:
    QTemporaryDir m_dir;
};

// .text + .data as avr-objdump lists them.
qint64 objdumpFlash(const QString &elf)
{
    QProcess objdump;
    objdump.start(QStringLiteral("avr-objdump"), {QStringLiteral("-h"), elf});
    objdump.waitForFinished();
    const QString listing = QString::fromLocal8Bit(objdump.readAllStandardOutput());
    qint64 total = 0;
    int found = 0;
    // Matches rows made of an index, the section name and a hexadecimal size, such as "0 .text
    // 000001a4". The blank demanded after the name keeps longer names that merely begin with .text
    // or .data out of the sum. With .text 1a4 and .data 00a the total is 420 + 10 = 430.
    QRegularExpression section(QStringLiteral("^\\s*\\d+\\s+\\.(text|data)\\s+([0-9a-f]+)\\s"),
                               QRegularExpression::MultilineOption);
    // The loop step counts the rows, so found ends as the number of sections that went into the
    // sum.
    for (auto it = section.globalMatch(listing); it.hasNext(); ++found)
        total += it.next().captured(2).toLongLong(nullptr, 16);
    // Both sections must have been listed. If objdump fails or cannot read the file there are no
    // rows, and -1 keeps that apart from a real size.
    return found == 2 ? total : -1;
}

// The three memory lines as avr-size -C counts an atmega328p image: its bytes and percentages,
// and the device's sizes. avr-size leaves out a memory that holds nothing.
QString avrSizeLines(const QString &elf)
{
    const Test::ProcessResult run =
        Test::runProgram({QStringLiteral("avr-size"), QStringLiteral("-C"),
                          QStringLiteral("--mcu=atmega328p"), elf});
    const QString listing = QString::fromLocal8Bit(run.out);
    QString lines;
    const std::pair<const char *, int> memories[] = {
        {"Program", 32768}, {"Data", 2048}, {"EEPROM", 1024}};
    for (const auto &[name, capacity] : memories) {
        // The multiline option lets ^ match at each row of the listing. A row "Program: 1234 bytes
        // (3.8% Full)" becomes "Program: 1234 bytes (3.8% of 32768)"; the percentage is copied as
        // text, so the test does no rounding of its own.
        const QRegularExpression row(QStringLiteral("^%1:\\s+(\\d+) bytes \\(([0-9.]+)% Full\\)")
                                         .arg(QLatin1StringView(name)),
                                     QRegularExpression::MultilineOption);
        const QRegularExpressionMatch figures = row.match(listing);
        // The three strings are filled in by one call, so a percent sign inside them cannot be
        // taken for a placeholder. The number needs a second call, which finds %4 as the only
        // placeholder left. A memory without a row is written as 0 bytes and 0.0%.
        lines += QStringLiteral("%1: %2 bytes (%3% of %4)\n")
                     .arg(QLatin1StringView(name),
                          figures.hasMatch() ? figures.captured(1) : QStringLiteral("0"),
                          figures.hasMatch() ? figures.captured(2) : QStringLiteral("0.0"))
                     .arg(capacity);
    }
    return lines;
}

// Starts `quilor --build` on a makefile that the project leaves alone, whose recipe only
// sleeps; returns the sleeper's process id once it runs, or 0.
qint64 startSleepingBuild(BlinkCopy &blink, QProcess &quilor)
{
    // With the flag at 1 quilor would write its own makefile over the one written below, and
    // nothing would sleep.
    blink.replace(QStringLiteral("blink.qlr"), QStringLiteral("<makefile>1</makefile>"),
                  QStringLiteral("<makefile>0</makefile>"));
    // make turns $$$$ into $$, which the shell replaces with its own process id. exec then puts
    // sleep in the shell's place under the same id, so the number in the file is the sleeper's and
    // not that of a parent that could end earlier.
    Test::writeBytes(blink.path(QStringLiteral("blink.qlm")),
                     "all:\n\techo $$$$ > sleeper.pid; exec sleep 60\n");
    quilor.start(QStringLiteral(QUILOR_EXECUTABLE), {"--build", blink.project()});
    if (!quilor.waitForStarted())
        return 0;
    const QString pidFile = blink.path(QStringLiteral("sleeper.pid"));
    // The redirection creates the file before echo has written to it, so its existence alone is
    // not enough. More than one byte means at least a digit and the line break. qWaitFor keeps
    // events running meanwhile and gives up after 20 seconds.
    if (!QTest::qWaitFor([&] { return QFile::exists(pidFile) && QFile(pidFile).size() > 1; },
                         20000))
        return 0;
    return Test::readBytes(pidFile).trimmed().toLongLong();
}

} // namespace

// Qt Test runs initTestCase first and then the other slots in the order they are declared. A slot
// whose name ends in _data fills the table for the test of the same name, which then runs once for
// each row.
class TestBuildCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Test::requireToolChain(); }
    void build_data();
    void build();
    void overflowNamed();
    void cleanRemovesOutputs();
    void compileOneFile();
    void upperCaseExtensions();
    void cannotOpen_data();
    void cannotOpen();
    void jobs_data();
    void jobs();
    void interruptCancels_data();
    void interruptCancels();
    void makeMissing();
    void loadsNoWidgetLibrary();
};

// An empty file column means the example is built unchanged. rowPattern is a regular expression,
// so brackets in gcc's messages are escaped here and a dot stands for whichever quote gcc prints;
// outcome is plain text that build() escapes. flash is true where the link succeeds and the size
// lines must follow the outcome.
void TestBuildCommand::build_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("rowPattern"); // rows, with @LINE@ for the changed line
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("flash");

    QTest::newRow("clean project") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "Done." << 0 << true;
    QTest::newRow("syntax error in a folder")
        << "drivers/uart.c"
        << "    UDR0 = (uint8_t)c;"
        << "    UDR0 = (uint8_t)c +;"
        << "E\t@LINE@\tdrivers/uart.c\texpected expression before ';' token\n"
        << "Done, with errors." << 1 << false;
    QTest::newRow("unused variable")
        << "main.c"
        << "    led_init();"
        << "    int unused;\n    led_init();"
        << "W\t@LINE@\tmain.c\tunused variable .unused. \\[-Wunused-variable\\]\n"
        << "Done, with warnings." << 0 << true;
    // One mistake gives two rows. The compiler only warns about the unknown function, at the
    // changed line; the linker then reports the missing symbol. The linker's line number and the
    // folder before main.c are left open in the pattern.
    QTest::newRow("undefined function")
        << "main.c"
        << "    uart_init(9600);"
        << "    uart_start(9600);"
        << "W\t@LINE@\tmain.c\timplicit declaration of function .uart_start. "
           "\\[-Wimplicit-function-declaration\\]\n"
           "E\t\\d+\t[^\t]*main.c\tundefined reference to `uart_start'\n"
        << "Done, with errors." << 1 << false;
    // The include chain that leads to the header gives no row of its own.
    QTest::newRow("error in a header")
        << "blink.h"
        << "#define BLINK_PERIOD_MS 500"
        << "extern int broken(void) { return 1 }\n#define BLINK_PERIOD_MS 500"
        << "E\t@LINE@\tblink.h\texpected ';' before '}' token\n"
        << "Done, with errors." << 1 << false;
    // The EEMEM array gives avr-size an EEPROM row to report: 40 of 1024 bytes, or 3.9%. Without
    // such data the helper fills in the zeros itself.
    QTest::newRow("EEPROM data")
        << "main.c"
        << "static void led_init(void)"
        << "#include <avr/eeprom.h>\nuint8_t EEMEM saved[40] = {1};\nstatic void led_init(void)"
        << ""
        << "Done." << 0 << true;
}

void TestBuildCommand::build()
{
    QFETCH(QString, file);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, rowPattern);
    QFETCH(QString, outcome);
    QFETCH(int, exitCode);
    QFETCH(bool, flash);

    BlinkCopy blink;
    // The table stays a template; the copy gets the real line number. That is read from the
    // changed file, since the replacement can begin on a new line, as "int unused;" does before
    // led_init().
    QString rows = rowPattern;
    if (!file.isEmpty()) {
        blink.replace(file, before, after);
        rows.replace(QStringLiteral("@LINE@"), QString::number(blink.lineOf(file, after)));
    }
    const Test::ProcessResult run = Test::runQuilor({"--build", blink.project()});
    const QString out = QString::fromUtf8(run.out);
    // The message rows come first and the outcome after them. Only the outcome is escaped, because
    // the rows are already a pattern.
    QString expected = u'^' + rows + QRegularExpression::escape(outcome + u'\n');
    if (flash) {
        const QString elf = blink.path(QStringLiteral("blink.elf"));
        const qint64 bytes = objdumpFlash(elf);
        // Rejects the -1 of objdumpFlash, which would otherwise turn up below as an expected size.
        QVERIFY(bytes > 0);
        expected += QStringLiteral("Flash: %1 bytes\n").arg(bytes) +
                    QRegularExpression::escape(avrSizeLines(elf));
    }
    // gcc quotes with ASCII or typographic quotes, after the locale.
    expected.replace(u'\'', QStringLiteral("['\u2018\u2019]"));
    // The pattern is anchored at both ends, so a row too many fails the test just as a missing one
    // does.
    QVERIFY2(QRegularExpression(expected + u'$').match(out).hasMatch(),
             qPrintable(out + QStringLiteral("\n-- expected --\n") + expected));
    QCOMPARE(run.exitCode, exitCode);
}

void TestBuildCommand::overflowNamed()
{
    // The linker names the address the zeroed data would end at; the RAM ends at 0x800900.
    BlinkCopy blink;
    // The static buffer is zeroed data and goes to .bss, where its 3000 bytes alone exceed the
    // 2048 of RAM. Passing it to uart_puts gives it a use, without which the compiler could drop
    // it.
    blink.replace(QStringLiteral("main.c"), QStringLiteral("    uint16_t count = 0;"),
                  QStringLiteral("    static char buffer[3000];\n    uint16_t count = 0;\n"
                                 "    uart_puts(buffer);"));
    const Test::ProcessResult run = Test::runQuilor({"--build", blink.project()});
    const QString out = QString::fromUtf8(run.out);
    // The linker may repeat its message, so the row group is allowed one or more times and capture
    // 2 holds the address of the last one. Capture 3 takes everything after the outcome, line
    // breaks included.
    const QRegularExpressionMatch rows =
        QRegularExpression(QStringLiteral("^(E\tn/a\tlink\taddress 0x([0-9a-f]+) of blink.elf "
                                          "section .\\.bss. is not within region .data.\n)+"
                                          "Done, with errors.\n(.*)$"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(out);
    QVERIFY2(rows.hasMatch(), qPrintable(out));
    // If the data would end at 0x800d00, this gives 0x400, or 1024 bytes too many.
    const qint64 over = rows.captured(2).toLongLong(nullptr, 16) - 0x800900;
    // The buffer alone is 952 bytes too large, and the program's other data can only add to that.
    QVERIFY(over >= 3000 - 2048);
    // Capture 3 is compared whole, so the overflow line must be the sole line after the outcome: a
    // failed link prints no flash size or memory figures.
    QCOMPARE(rows.captured(3), QStringLiteral("RAM overflows by %1 bytes.\n").arg(over));
    QCOMPARE(run.exitCode, 1);
}

void TestBuildCommand::cleanRemovesOutputs()
{
    BlinkCopy blink;
    QCOMPARE(Test::runQuilor({"--build", blink.project()}).exitCode, 0);
    const QStringList outputs{"blink.elf", "blink.hex", "blink_eeprom.hex",
                              "blink.map", "main.o",    "drivers/uart.o"};
    // Shows that the build made these files. Without it the loop at the end would also pass for a
    // build that wrote nothing.
    for (const QString &output : outputs)
        QVERIFY(QFile::exists(blink.path(output)));
    const Test::ProcessResult run =
        Test::runQuilor({"--build", blink.project(), "--target", "clean"});
    // The whole output is compared: no size lines follow a clean.
    QCOMPARE(run.out, QByteArray("Done.\n"));
    QCOMPARE(run.exitCode, 0);
    for (const QString &output : outputs)
        QVERIFY2(!QFile::exists(blink.path(output)), qPrintable(output));
}

void TestBuildCommand::compileOneFile()
{
    BlinkCopy blink;
    // The target is the object's path relative to the project folder. The missing main.o and
    // blink.elf below show that make was asked for this one object and not for the whole program.
    const Test::ProcessResult run =
        Test::runQuilor({"--build", blink.project(), "--target", "drivers/uart.o"});
    QCOMPARE(run.out, QByteArray("Done.\n"));
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFile::exists(blink.path(QStringLiteral("drivers/uart.o"))));
    QVERIFY(!QFile::exists(blink.path(QStringLiteral("main.o"))));
    QVERIFY(!QFile::exists(blink.path(QStringLiteral("blink.elf"))));
}

// start.S is the usual name of preprocessed assembler; MAIN.C counts as a C source. Neither may
// lose its text to the listing that is named after it.
void TestBuildCommand::upperCaseExtensions()
{
    BlinkCopy blink;
    // PORTB is a macro from avr/io.h, so this source depends on the preprocessor having run over
    // it.
    const QByteArray assembler = "#include <avr/io.h>\n.global start_hook\nstart_hook:\n"
                                 "    ldi r24, lo8(PORTB)\n    ret\n";
    const QByteArray c = "int upper_helper(void) { return sizeof(int) == 2; }\n";
    Test::writeBytes(blink.path("start.S"), assembler);
    // Stands beside the example's main.c, so the temporary folder must be on a file system that
    // tells upper and lower case apart.
    Test::writeBytes(blink.path("MAIN.C"), c);
    blink.replace("blink.qlr", "<File path=\"main.c\" open=\"1\"/>",
                  "<File path=\"main.c\" open=\"1\"/><File path=\"start.S\" open=\"0\"/>"
                  "<File path=\"MAIN.C\" open=\"0\"/>");
    const Test::ProcessResult run = Test::runQuilor({"--build", blink.project()});
    QVERIFY2(run.exitCode == 0, QByteArray(run.out + run.err).constData());
    QVERIFY2(run.out.startsWith("Done.\n"), run.out.constData());
    QCOMPARE(Test::readBytes(blink.path("start.S")), assembler);
    QCOMPARE(Test::readBytes(blink.path("MAIN.C")), c);
    // QFileInfo gives size 0 for a file that does not exist, so this checks presence and content
    // at once.
    for (const char *output : {"start.o", "start.lst", "start.d", "MAIN.o", "MAIN.lst"})
        QVERIFY2(QFileInfo(blink.path(output)).size() > 0, output);
    // Compiled as C: the symbol is not mangled.
    const Test::ProcessResult symbols = Test::runProgram({"avr-nm", blink.path("MAIN.o")});
    // T marks a global symbol in the code section. Compiled as C++ the name would read
    // _Z12upper_helperv and not match.
    QVERIFY2(symbols.out.contains(" T upper_helper\n"), symbols.out.constData());
}

void TestBuildCommand::cannotOpen_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("missing project") << QStringList{"--build", "/nonexistent/blink.qlr"};
    QTest::newRow("no project") << QStringList{"--build"};
    QTest::newRow("unknown target") << QStringList{"--build", "x.qlr", "--target", "main.c"};
}

void TestBuildCommand::cannotOpen()
{
    QFETCH(QStringList, args);
    const Test::ProcessResult run = Test::runQuilor(args);
    // 2 says that no build took place, unlike the 1 of a build that failed. The reason goes to
    // standard error, so a script that reads rows from standard output finds none.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.isEmpty());
}

void TestBuildCommand::jobs_data()
{
    QTest::addColumn<QString>("setting"); // the BuildJobs key's text; empty: no settings file
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("jobs"); // as make passes them on; empty: a usage error
    // Without QUILOR_HOME: the settings where the window keeps them, in the user's config folder.
    QTest::addColumn<bool>("windowsFolder");
    // Worked out on the machine that runs the test, where the started quilor counts the same
    // cores.
    const QString cores = QString::number(QThread::idealThreadCount());
    QTest::newRow("no settings: one per core") << "" << QStringList{} << "-j" + cores << false;
    QTest::newRow("the setting") << "3" << QStringList{} << "-j3" << false;
    QTest::newRow("the setting in the window's folder") << "3" << QStringList{} << "-j3" << true;
    QTest::newRow("setting 0: one per core") << "0" << QStringList{} << "-j" + cores << false;
    QTest::newRow("--jobs over the setting") << "3" << QStringList{"--jobs", "2"} << "-j2" << false;
    QTest::newRow("--jobs 0: one per core")
        << "3" << QStringList{"--jobs", "0"} << "-j" + cores << false;
    QTest::newRow("--jobs not a number") << "" << QStringList{"--jobs", "two"} << "" << false;
    QTest::newRow("--jobs negative") << "" << QStringList{"--jobs", "-1"} << "" << false;
    QTest::newRow("--jobs beyond the most") << "" << QStringList{"--jobs", "257"} << "" << false;
}

// The jobs reach make with output sync, whatever the makefile.
void TestBuildCommand::jobs()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, args);
    QFETCH(QString, jobs);
    QFETCH(bool, windowsFolder);
    // The settings file is written and removed: never the user's own.
    QVERIFY(qEnvironmentVariableIsSet("QUILOR_HOME"));
    const QByteArray home = qgetenv("QUILOR_HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // Runs on each way out of the function, also when a failed check returns early, so the next
    // row finds the variables as they were.
    const auto restore = qScopeGuard([&] {
        qputenv("QUILOR_HOME", home);
        qputenv("XDG_CONFIG_HOME", config);
    });
    QTemporaryDir userConfig;
    // The quilor process started below inherits these changes. With QUILOR_HOME gone it must look
    // in the user's config folder, which is pointed at a temporary one.
    if (windowsFolder) {
        qunsetenv("QUILOR_HOME");
        qputenv("XDG_CONFIG_HOME", userConfig.path().toLocal8Bit());
        QVERIFY(QDir().mkpath(userConfig.filePath(QStringLiteral("Quilor"))));
    }
    BlinkCopy blink;
    blink.replace(QStringLiteral("blink.qlr"), QStringLiteral("<makefile>1</makefile>"),
                  QStringLiteral("<makefile>0</makefile>"));
    // The makefile prints its own MAKEFLAGS in the form of a gcc warning. quilor therefore reports
    // them as a message row, which makes the options that reached make visible on standard output.
    Test::writeBytes(blink.path(QStringLiteral("blink.qlm")),
                     "all:\n\t@echo main.c:1: warning: $(MAKEFLAGS)\n");
    const QString settings = windowsFolder
                                 ? userConfig.filePath(QStringLiteral("Quilor/Quilor.xml"))
                                 : SettingsFilePath();
    // A file left by an earlier run would spoil the rows that expect no settings.
    QFile::remove(settings);
    if (!setting.isEmpty()) {
        Settings stored;
        stored.BuildJobs = setting.toInt();
        QVERIFY(WriteSettingsFile(settings, stored));
    }
    const Test::ProcessResult run = Test::runQuilor(QStringList{"--build", blink.project()} + args);
    // Removed before the first check on the result, so a failing row cannot leave its setting to
    // the next one.
    QFile::remove(settings);
    if (jobs.isEmpty()) {
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains("usage: quilor --build"));
        return;
    }
    QCOMPARE(run.exitCode, 0);
    // A row is kind, line, file and message, parted by tabs, so field 3, counted from 0, starts at
    // the flags. make writes --output-sync=target into MAKEFLAGS in its short form, -Otarget.
    const QStringList flags = QString::fromLocal8Bit(run.out).section(u'\t', 3).split(u' ');
    QVERIFY2(flags.contains(jobs) && flags.contains(QStringLiteral("-Otarget")),
             run.out.constData());
}

void TestBuildCommand::interruptCancels_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("kill") << int(SIGTERM);
    QTest::newRow("terminal closed") << int(SIGHUP);
    QTest::newRow("Ctrl+\\") << int(SIGQUIT);
}

void TestBuildCommand::interruptCancels()
{
    QFETCH(int, signal);
    BlinkCopy blink;
    QProcess quilor;
    const qint64 sleeper = startSleepingBuild(blink, quilor);
    QVERIFY(sleeper > 0);
    // The recipe would sleep for 60 seconds. An end within 10 shows that the signal stopped the
    // build and not that the sleep ran out.
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(quilor.processId()), signal);
    QVERIFY(quilor.waitForFinished(20000));
    QVERIFY(clock.elapsed() < 10000);
    // A process killed by the signal itself would count as crashed. A normal exit shows that
    // quilor caught the signal and ended on its own.
    QCOMPARE(quilor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quilor.readAllStandardOutput(), QByteArray("Aborted\n"));
    QCOMPARE(quilor.exitCode(), 1);
    // The sleeper may need a moment longer than quilor to disappear, so this polls.
    QTRY_VERIFY(Test::processGone(sleeper));
}

void TestBuildCommand::makeMissing()
{
    // Nothing the grammar knows, no readable exit code: unknown errors, and the log (what the
    // log page would show) on stderr.
    BlinkCopy blink;
    QProcess quilor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the child's environment changes. The folder does not exist, so quilor starts but finds
    // no make to run.
    environment.insert(QStringLiteral("PATH"), blink.path(QStringLiteral("no-tools-here")));
    quilor.setProcessEnvironment(environment);
    quilor.start(QStringLiteral(QUILOR_EXECUTABLE), {"--build", blink.project()});
    QVERIFY(quilor.waitForFinished(60000));
    QCOMPARE(quilor.readAllStandardOutput(), QByteArray("Done, with unknown errors.\n"));
    QCOMPARE(quilor.readAllStandardError(), QByteArray("2: unable to run program file.\n"));
    QCOMPARE(quilor.exitCode(), 1);
}

// A script's build pays for no library the window needs: half of its start was the loader
// mapping them.
void TestBuildCommand::loadsNoWidgetLibrary()
{
    BlinkCopy blink;
    QProcess quilor;
    // Once the sleeper runs, quilor has started make, so the libraries loaded on the way there are
    // already mapped.
    const qint64 sleeper = startSleepingBuild(blink, quilor);
    QVERIFY(sleeper > 0);
    // Must be read before the signal, because the entry under /proc goes away with the process.
    const QString maps =
        QString::fromUtf8(Test::readBytes(QStringLiteral("/proc/%1/maps").arg(quilor.processId())));
    ::kill(pid_t(quilor.processId()), SIGTERM);
    QVERIFY(quilor.waitForFinished(20000));
    QTRY_VERIFY(Test::processGone(sleeper));
    // Proves that the map was really read: an empty text would pass the checks below as well.
    QVERIFY(maps.contains(QLatin1StringView("libQt6Core.so")));
    for (const char *library : {"libQt6Gui.so", "libQt6Widgets.so", "libqscintilla2_qt6.so",
                                "libQt6Network.so", "libzip.so"})
        QVERIFY2(!maps.contains(QLatin1StringView(library)), library);
}

QTEST_GUILESS_MAIN(TestBuildCommand)

#include "tst_buildcommand.moc"
