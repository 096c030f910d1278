/*
 * Drives TCompiler inside the test process, with real make runs on temporary copies of the blink
 * example and an observer that records calls where the program has its window. StartBuild returns
 * at once; the test then runs the event loop until the observer has heard BuildEnded, and only
 * after that compares calls, messages, outcome and log. Several tests uncheck the project's
 * makefile entry and write their own blink.qlm, which gives them control over timing, output and
 * exit code. The observer is declared before the compiler that points to it, so it is destroyed
 * after it. The last test runs the worker, TDevRun, without a compiler around it.
 */
#include "builder/compiler.h"
#include "builder/devrun.h"
#include "builder/elfreader.h"
#include "builder/processes.h"
#include "project/project.h"
#include "project/projectloader.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <tuple>

using namespace Quilor;

namespace {

// Records what the driver tells the window, one line per call.
class RecordingObserver : public BuildObserver
{
public:
    // The answer PrepareBuild gives; false makes StartBuild refuse.
    bool allowBuild = true;
    QString activeFile;
    QStringList calls;
    QList<BuildMessage> messages;
    QString log;
    BuildOutcome outcome;
    // Stays -1 until a size is reported, so it differs from any real size.
    qint64 flash = -1;
    MemoryReport memory;
    QList<MemoryOverflow> overflows;
    // The flag waitEnded polls. It is not reset by a new build, so clear it before waiting for a
    // second one with the same observer.
    bool ended = false;
    TCompiler *cancelOnCurrentFile = nullptr; // cancels at the first current file shown
    bool cancelOnNamedFileOnly = false;       // ... that names a file

    bool PrepareBuild(BuildKind kind) override
    {
        // The kind is recorded as its number: "prepare 0" for Compile and "prepare 1" for Make.
        calls << QStringLiteral("prepare %1").arg(int(kind));
        return allowBuild;
    }
    QString ActiveFileName() override { return activeFile; }
    void OpenProgress(const QString &status) override { calls << u"open " + status; }
    void CloseProgress() override { calls << QStringLiteral("close"); }
    void ShowCurrentFile(const QString &status, const QString &file) override
    {
        const QString call = u"file " + status + u' ' + file;
        // The driver may show the same file many times in a row, depending on how long it
        // compiles. Only a change is recorded, so the list does not depend on timing; a file that
        // returns after another one is recorded again.
        if (calls.isEmpty() || calls.last() != call)
            calls << call;
        // The cancel is made from inside the driver's own call to the observer, so CancelClick has
        // to cope with being entered from there.
        if (cancelOnCurrentFile && (!cancelOnNamedFileOnly || !file.isEmpty()))
            cancelOnCurrentFile->CancelClick();
    }
    void MessagesReady(const QList<BuildMessage> &rows, QString text) override
    {
        calls << QStringLiteral("messages %1").arg(rows.size());
        messages = rows;
        log = std::move(text);
    }
    void ShowResult(const BuildOutcome &result) override
    {
        calls << u"result " + result.Text;
        outcome = result;
    }
    void ShowFlashSize(qint64 bytes) override
    {
        calls << QStringLiteral("flash");
        flash = bytes;
    }
    void ShowMemoryReport(const MemoryReport &report) override
    {
        calls << QStringLiteral("memory");
        memory = report;
    }
    void ShowLinkOverflows(const QList<MemoryOverflow> &found) override
    {
        calls << QStringLiteral("overflows");
        overflows = found;
    }
    void BuildEnded() override
    {
        calls << QStringLiteral("ended");
        ended = true;
    }
    void ShowError(const QString &text) override { calls << u"error " + text; }
};

class Blink
{
public:
    Blink()
    {
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), dir.path());
        // A constructor cannot return a failure, and a failed QVERIFY would just leave it and let
        // the test go on with an empty project, so this ends the program.
        if (!LoadProject(project, dir.filePath(QStringLiteral("blink.qlr"))))
            qFatal("cannot load examples/blink");
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }

    // Declared before the project, so the folder is still there while the project is destroyed.
    QTemporaryDir dir;
    TProject project;
};

// The example with `count` more C files, parts/partNN.c, each using the example's header.
class ManyFiles : public Blink
{
public:
    // File 7 is parts/part07.c with the function part7, returning x * BLINK_PERIOD_MS + 7.
    // Different names let the files link together, and the different constants make each object
    // differ. A count of 0 gives the plain example, to which add can still append.
    explicit ManyFiles(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("parts/part%1.c").arg(i, 2, 10, QChar(u'0'));
            const QByteArray n = QByteArray::number(i);
            Test::writeBytes(path(name), "#include \"../blink.h\"\n\nint part" + n +
                                             "(int x)\n{\n    return x * BLINK_PERIOD_MS + " + n +
                                             ";\n}\n");
            add(name);
        }
    }
    // Adds the path to the loaded project only: the file itself must be written by the caller, and
    // blink.qlr on disk stays unchanged.
    void add(const QString &relative)
    {
        project.FileList.push_back(
            std::make_unique<ProjectFileEntry>(ProjectFileEntry{path(relative)}));
    }
};

bool waitEnded(const RecordingObserver &observer)
{
    // The worker's results arrive through the event loop, which qWaitFor runs while it waits; a
    // blocking wait would never see the end. Gives false after 60 seconds.
    return QTest::qWaitFor([&] { return observer.ended; }, 60000);
}

// The flash image a build of `kind` with `jobs` jobs leaves; empty when there is none or the
// build did not end with "Done.".
QByteArray builtImage(Blink &blink, BuildKind kind, int jobs)
{
    // A new observer and compiler for each call, so no count or flag of an earlier build is
    // carried over; only the files in the folder are.
    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    compiler.Jobs = jobs;
    // The outcome is read last because it is set only once the build has ended. Just "Done." will
    // do, so a build with warnings counts as failed here.
    if (!compiler.StartBuild(kind) || !waitEnded(observer) || observer.outcome.Text != u"Done.") {
        qWarning("%s", qPrintable(observer.log));
        return {};
    }
    const QString image = blink.path(QStringLiteral("blink.hex"));
    // After a successful clean there is no image, which gives the same empty result as a failure.
    // Callers that need to tell the two apart must check the files as well.
    return QFileInfo::exists(image) ? Test::readBytes(image) : QByteArray();
}

} // namespace

class TestCompiler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Test::requireToolChain(); }
    void makeReportsInOrder();
    void buildCommand_data();
    void buildCommand();
    void buildJobCount_data();
    void buildJobCount();
    void currentFileFollowsLatestStartedCompile();
    void rebuildIsCleanThenAll_data();
    void rebuildIsCleanThenAll();
    void parallelImageEqualsSerial_data();
    void parallelImageEqualsSerial();
    void errorsOfCompilesAtOnceKeepFileAndLine();
    void cancelUnderJobsLeavesNoHalfMadeObject();
    void compileRefusesWhatIsNoProjectSource_data();
    void compileRefusesWhatIsNoProjectSource();
    void makefileRewrite_data();
    void makefileRewrite();
    void unknownProcessorSaidBeforeMake_data();
    void unknownProcessorSaidBeforeMake();
    void foreignDependencyFileGoesBeforeMake_data();
    void foreignDependencyFileGoesBeforeMake();
    void overflowFromFreshMapOnly_data();
    void overflowFromFreshMapOnly();
    void stoppedBeforeBuild();
    void cancelWhileBusy();
    void warningsPastTheKeptOutputAreCounted();
    void destroyedWhileBusy();
    void workerHandsOverOnUiThread();
};

void TestCompiler::makeReportsInOrder()
{
    Blink blink;
    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    QVERIFY(compiler.StartBuild(BuildKind::Make));
    // No event has been handled since StartBuild, so the end of the build cannot have been
    // delivered yet and the compiler is certainly still busy.
    QVERIFY(compiler.IsBusy());
    QVERIFY(waitEnded(observer));
    QVERIFY(!compiler.IsBusy());

    // While make runs only the file being compiled is shown; the rest comes when it has ended.
    const QStringList start{"prepare 1", "close", "open Compiling..."};
    const QStringList end{"messages 0", "result Done.", "flash", "memory", "ended"};
    // The calls before and after the compile are fixed, so they are compared exactly from both
    // ends of the list.
    QCOMPARE(observer.calls.first(start.size()), start);
    QCOMPARE(observer.calls.last(end.size()), end);
    // How many files are seen in between depends on timing, so only the kind of call is checked.
    for (const QString &call :
         observer.calls.mid(start.size(), observer.calls.size() - start.size() - end.size()))
        QVERIFY2(call.startsWith(QStringLiteral("file ")), qPrintable(call));
    QCOMPARE(compiler.ExitCode, 0);
    // The log closes with make's exit code on a line of its own, after one blank.
    QVERIFY(observer.log.endsWith(QStringLiteral("\n 0")));
    QVERIFY(observer.flash > 100);
    // The report describes the image the flash size was taken from.
    QCOMPARE(observer.memory, MemoryReportOf(ReadElfFile(blink.path(QStringLiteral("blink.elf")))));
    QVERIFY(observer.memory.HasDeviceInfo);
    QCOMPARE(observer.memory.Program.Bytes, observer.flash);
    // The run took its folder explicitly; the process's current directory is not the program's.
    QVERIFY(QDir::currentPath() != blink.project.Folder);
}

// commands lists the make runs in order, each with its arguments. Build has two runs where the
// other kinds have one, because clean and all in a single parallel make could overlap.
void TestCompiler::buildCommand_data()
{
    QTest::addColumn<BuildKind>("kind");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QList<QStringList>>("commands");
    QTest::addColumn<BuildMode>("mode");

    // Compile makes one object; the rest run 3 jobs at once (the compiler's Jobs below), each
    // target's output kept together.
    const QStringList make{"make", "-f", "blink.qlm"};
    const QStringList jobs = make + QStringList{"-j", "3", "--output-sync=target"};
    using Runs = QList<QStringList>;
    QTest::newRow("compile") << BuildKind::Compile << "drivers/uart.c"
                             << Runs{make + QStringList{"drivers/uart.o"}} << BuildMode::Compile;
    // The ./ in front keeps make from reading the object's name as options.
    QTest::newRow("compile, name starting with a dash")
        << BuildKind::Compile << "-x.c" << Runs{make + QStringList{"./-x.o"}} << BuildMode::Compile;
    QTest::newRow("make") << BuildKind::Make << "" << Runs{jobs + QStringList{"all"}}
                          << BuildMode::Link;
    QTest::newRow("build: clean, then all")
        << BuildKind::Build << "" << Runs{jobs + QStringList{"clean"}, jobs + QStringList{"all"}}
        << BuildMode::Link;
    QTest::newRow("clean") << BuildKind::Clean << "" << Runs{jobs + QStringList{"clean"}}
                           << BuildMode::Clean;
}

void TestCompiler::buildCommand()
{
    QFETCH(BuildKind, kind);
    QFETCH(QString, active);
    QFETCH(QList<QStringList>, commands);
    QFETCH(BuildMode, mode);
    Blink blink;
    RecordingObserver observer;
    if (!active.isEmpty())
        observer.activeFile = blink.path(active);
    // A file the example lacks becomes a source of the project.
    if (kind == BuildKind::Compile && !QFileInfo::exists(observer.activeFile)) {
        // The file must exist and be in the project's list, or the driver refuses to compile it on
        // its own.
        Test::writeBytes(observer.activeFile, "int x;\n");
        blink.project.FileList.push_back(
            std::make_unique<ProjectFileEntry>(ProjectFileEntry{observer.activeFile}));
    }
    // A generated makefile refuses such a name; the user's own makefile may build it.
    if (active.startsWith(u'-')) {
        blink.project.MakefileNode->ImageIndex = ImageTag::Unchecked;
        // make drops a leading ./ from a target's name, so $@ is -x.o here. The recipe puts the ./
        // back, or touch would read the name as options.
        Test::writeBytes(blink.path(QStringLiteral("blink.qlm")), "%.o: %.c\n\t@touch ./$@\n");
    }
    TCompiler compiler(blink.project, &observer);
    compiler.Jobs = 3;
    QVERIFY(compiler.StartBuild(kind));
    // The observer hands over an absolute path; the driver keeps it relative to the project
    // folder.
    QCOMPARE(compiler.CurrentFile, active);
    QCOMPARE(compiler.BuildCommands(kind), commands);
    QCOMPARE(compiler.Mode, mode);
    QVERIFY(waitEnded(observer));
    // Only a link is followed by the size report.
    QCOMPARE(observer.calls.contains(QStringLiteral("flash")), mode == BuildMode::Link);
}

void TestCompiler::buildJobCount_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("jobs");
    // The count of cores is what 0 and negative settings stand for, but not a limit: five more
    // than the cores is taken as it is. Only kMostBuildJobs cuts a setting down.
    const int cores = QThread::idealThreadCount();
    QTest::newRow("0: one per core") << 0 << cores;
    QTest::newRow("negative: one per core") << -4 << cores;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("more than the cores") << cores + 5 << cores + 5;
    QTest::newRow("beyond any machine") << 1000000 << kMostBuildJobs;
}

void TestCompiler::buildJobCount()
{
    QFETCH(int, setting);
    QFETCH(int, jobs);
    QCOMPARE(BuildJobCount(setting), jobs);
}

void TestCompiler::currentFileFollowsLatestStartedCompile()
{
    // Under output sync a job's output, and its command line, come only once it has ended: the
    // window follows the compiles started instead. main.c starts first and runs longest,
    // uart.c starts later; each is named by a command line as a compiler's would be.
    Blink blink;
    blink.project.MakefileNode->ImageIndex = ImageTag::Unchecked;
    // With two jobs, first and later start together. later ends at 0.5 s and lets second start,
    // which runs until about 1.1 s, while first runs until 1.6 s. The newest compile running is
    // thus main.c, then uart.c from 0.5 to 1.1 s, then main.c again. The file name after each
    // script is merely an argument that puts it on the command line.
    Test::writeBytes(blink.path(QStringLiteral("blink.qlm")),
                     "all: first second\n"
                     "first:\n\t@sh -c 'sleep 1.6' main.c\n"
                     "second: later\n\t@sh -c 'sleep 0.6' drivers/uart.c\n"
                     "later:\n\t@sleep 0.5\n");
    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    compiler.Jobs = 2;
    QVERIFY(compiler.StartBuild(BuildKind::Make));
    QVERIFY(waitEnded(observer));
    QCOMPARE(observer.outcome.Text, QStringLiteral("Done."));
    QStringList files;
    for (const QString &call : std::as_const(observer.calls)) {
        // Keeps only the current-file calls, so other calls in between cannot break up the
        // sequence.
        if (call.startsWith(u"file "))
            files << call;
    }
    // uart.c shows while main.c still runs, and main.c again once uart.c has ended.
    const QStringList expected{"file Compiling... main.c", "file Compiling... uart.c",
                               "file Compiling... main.c"};
    // Joined into one text, the three entries must stand directly after one another; entries
    // before or after them do no harm.
    QVERIFY2(files.join(u'\n').contains(expected.join(u'\n')), qPrintable(files.join(u'\n')));
}

void TestCompiler::rebuildIsCleanThenAll_data()
{
    QTest::addColumn<QByteArray>("cleanRecipe");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<bool>("allRan");
    QTest::newRow("clean goes through") << QByteArray("\t@echo main.c:1: warning: from clean\n")
                                        << "Done, with warnings." << 2 << true;
    // The recipe prints its warning and then fails. The one warning is still counted, but the file
    // clean removed is not made again, since the second run never starts.
    QTest::newRow("clean fails: nothing is made")
        << QByteArray("\t@echo main.c:1: warning: from clean\n\t@exit 2\n")
        << "Done, with warnings." << 1 << false;
}

// Two make runs, one build: one progress window, one set of counts and messages, one log with
// one exit code, the outcome of both; all starts only once clean has ended.
void TestCompiler::rebuildIsCleanThenAll()
{
    QFETCH(QByteArray, cleanRecipe);
    QFETCH(QString, outcome);
    QFETCH(int, warnings);
    QFETCH(bool, allRan);
    Blink blink;
    blink.project.MakefileNode->ImageIndex = ImageTag::Unchecked;
    // clean waits 0.3 seconds before it removes the file, and all fails if the file is still
    // there. An all started together with clean would find it and fail, so success proves that the
    // second run waited for the first.
    Test::writeBytes(blink.path(QStringLiteral("blink.qlm")),
                     "clean:\n\t@sleep 0.3; rm -f made\n" + cleanRecipe +
                         "all:\n\t@test ! -e made\n\t@touch made\n"
                         "\t@echo drivers/uart.c:2: warning: from all\n");
    // The file must be there at the start, or all would succeed even without a clean before it.
    Test::writeBytes(blink.path(QStringLiteral("made")), "");
    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    compiler.Jobs = 4;
    QVERIFY(compiler.StartBuild(BuildKind::Build));
    QVERIFY(waitEnded(observer));
    QCOMPARE(observer.calls.count(QStringLiteral("open Compiling...")), 1);
    // One call with the rows of both runs: 2 when both ran, 1 when clean failed.
    QCOMPARE(observer.calls.filter(QRegularExpression(QStringLiteral("^messages "))),
             QStringList{QStringLiteral("messages %1").arg(warnings)});
    QCOMPARE(observer.outcome.Text, outcome);
    QCOMPARE(compiler.WarningCount, warnings);
    QCOMPARE(observer.outcome.WarningCount, warnings);
    QCOMPARE(observer.messages.first().Message, QStringLiteral("from clean"));
    QCOMPARE(observer.log.contains(QStringLiteral("from all")), allRan);
    QCOMPARE(QFileInfo::exists(blink.path(QStringLiteral("made"))), allRan);
    // When clean fails the log ends with make's 2 and nothing from all comes after it. When both
    // runs succeed a single 0 follows the last output.
    const QString exitLine = allRan ? QStringLiteral("from all\n 0") : QStringLiteral("\n 2");
    QVERIFY2(observer.log.endsWith(exitLine), qPrintable(observer.log));
    // The pattern finds lines that hold just a blank and a number, so an exit code logged for each
    // run would count as two.
    QCOMPARE(observer.log.count(QRegularExpression(QStringLiteral("(?m)^ \\d+$"))), 1);
}

void TestCompiler::parallelImageEqualsSerial_data()
{
    QTest::addColumn<BuildKind>("kind");
    QTest::newRow("make of a clean tree") << BuildKind::Make;
    QTest::newRow("rebuild after a header was touched") << BuildKind::Build;
}

// A build of many files with 8 jobs gives the image a serial build gives, byte for byte; a
// rebuild too, which under -j would run the makefile's clean and all at once.
void TestCompiler::parallelImageEqualsSerial()
{
    QFETCH(BuildKind, kind);
    ManyFiles tree(24);
    // The reference: one job at a time, in an order that other jobs cannot disturb. It also leaves
    // the tree built for the steps below.
    const QByteArray serial = builtImage(tree, BuildKind::Make, 1);
    // A colon starts each record of an Intel HEX file. An empty result means that the serial build
    // failed, and comparing with it would prove nothing.
    QVERIFY(serial.startsWith(':'));
    if (kind == BuildKind::Make) {
        QVERIFY(builtImage(tree, BuildKind::Clean, 8).isEmpty()); // no image after a clean
        // builtImage gives the same empty result for a clean that failed, so an object is checked
        // too. With the objects still there, the parallel make would have nothing to compile.
        QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("parts/part00.o"))));
    } else {
        QFile header(tree.path(QStringLiteral("blink.h")));
        QVERIFY(header.open(QIODevice::ReadWrite));
        // Five seconds ahead makes the header newer than the objects just built, even where the
        // file system keeps coarse time stamps.
        QVERIFY(header.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                   QFileDevice::FileModificationTime));
    }
    QCOMPARE(builtImage(tree, kind, 8), serial);
}

// Output sync keeps each compile's messages and their context lines together, so every row
// keeps its file and line although three files with errors are compiled at once.
void TestCompiler::errorsOfCompilesAtOnceKeepFileAndLine()
{
    ManyFiles tree(0);
    QList<BuildMessage> expected;
    for (const QString &name : QStringList{"bad1.c", "sub/bad2.c", "bad3.c"}) {
        Test::writeBytes(tree.path(name), "int f(void)\n{\n    return missing1;\n}\n\n"
                                          "int g(void)\n{\n    return missing2;\n}\n");
        tree.add(name);
        expected << BuildMessage{MessageKind::Error, 3, name,
                                 "'missing1' undeclared (first use in this function)"}
                 << BuildMessage{MessageKind::Error, 8, name,
                                 "'missing2' undeclared (first use in this function)"};
    }
    RecordingObserver observer;
    TCompiler compiler(tree.project, &observer);
    compiler.Jobs = 5; // main.c, uart.c and the three at once: make starts no job after a failure
    QVERIFY(compiler.StartBuild(BuildKind::Make));
    QVERIFY(waitEnded(observer));
    QList<BuildMessage> errors;
    QStringList fileOrder;
    for (const BuildMessage &row : std::as_const(observer.messages)) {
        // make's own report of a failed recipe may add error rows; only rows that name one of the
        // three files count.
        if (row.Kind != MessageKind::Error || !row.File.contains(u"bad"))
            continue;
        errors << row;
        // gcc quotes as the locale has it.
        errors.last().Message.replace(u'\u2018', u'\'').replace(u'\u2019', u'\'');
        // A name is added whenever it differs from the row before. Rows in the order bad1, bad2,
        // bad1 would add three names for two files, so a size of exactly 3 means that no file's
        // rows were split.
        if (fileOrder.isEmpty() || fileOrder.last() != row.File)
            fileOrder << row.File;
    }
    // Each file's rows stand together, in the order its compile ended.
    QCOMPARE(fileOrder.size(), 3);
    // The compiles can end in any order, so both lists are sorted by file and then line before
    // they are compared.
    const auto byFile = [](const BuildMessage &a, const BuildMessage &b) {
        return std::tie(a.File, a.Line) < std::tie(b.File, b.Line);
    };
    std::sort(errors.begin(), errors.end(), byFile);
    std::sort(expected.begin(), expected.end(), byFile);
    QCOMPARE(errors, expected);
    QCOMPARE(observer.outcome.Text, QStringLiteral("Done, with errors."));
}

// Cancel ends every compiler; an object a compile was writing is deleted, not left half made
// with a time stamp that would keep the next build from making it again.
void TestCompiler::cancelUnderJobsLeavesNoHalfMadeObject()
{
    ManyFiles tree(96); // far more than one look at the compiles running can miss
    // Built serially first to have the image the last check needs, then cleaned so that the build
    // to be cancelled has everything still to do.
    const QByteArray serial = builtImage(tree, BuildKind::Make, 1);
    QVERIFY(serial.startsWith(':'));
    QVERIFY(builtImage(tree, BuildKind::Clean, 8).isEmpty());

    RecordingObserver observer;
    TCompiler compiler(tree.project, &observer);
    compiler.Jobs = 8;
    observer.cancelOnCurrentFile = &compiler;
    // Waits for a call that names a file, so that compilers are running when the cancel comes. An
    // earlier call without a name could stop make before it had started one.
    observer.cancelOnNamedFileOnly = true;
    QVERIFY(compiler.StartBuild(BuildKind::Make));
    QVERIFY(waitEnded(observer));
    QCOMPARE(observer.outcome.Text, QStringLiteral("Aborted"));
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("blink.hex"))));
    // The compilers must already be gone when the end is reported, not some time later: one still
    // running could write its object after the checks below.
    QVERIFY(Test::processesNaming(tree.dir.path()).isEmpty());
    int made = 0;
    for (const auto &entry : tree.project.FileList) {
        // Two characters go and ".o" comes on: parts/part07.c becomes parts/part07.o. For the
        // header in the list the name means nothing, but the next line skips that entry.
        const QString object = entry->Path.chopped(2) + QStringLiteral(".o");
        if (!entry->Path.endsWith(u".c") || !QFileInfo::exists(object))
            continue;
        ++made;
        // An object cut off in the middle of writing would make avr-objdump fail, so each one left
        // behind must be readable to the end of its section table.
        const Test::ProcessResult dump = Test::runProgram({"avr-objdump", "-h", object});
        QVERIFY2(dump.exitCode == 0, qPrintable(object + u' ' + QString::fromLocal8Bit(dump.err)));
    }
    // 98 is the 96 parts plus main.c and drivers/uart.c. If all were made, the cancel stopped
    // nothing and the checks above showed nothing.
    QVERIFY2(made < 98, "the cancel came after the build");
    // The next build uses the objects left behind and compiles the rest. A damaged object kept as
    // up to date would spoil the link or change the image.
    QCOMPARE(builtImage(tree, BuildKind::Make, 8), serial);
}

void TestCompiler::compileRefusesWhatIsNoProjectSource_data()
{
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("error");
    const QString notASource = " cannot be compiled on its own: it is not a C or assembler "
                               "source of the project.";
    QTest::newRow("a header of the project") << "blink.h"
                                             << "blink.h" + notASource;
    QTest::newRow("a C file outside the project") << "extra.c"
                                                  << "extra.c" + notASource;
    QTest::newRow("no extension") << "drivers/README"
                                  << "drivers/README" + notASource;
    QTest::newRow("no editor open")
        << ""
        << "Compile needs an open C or assembler source of the project.";
    // The name ends in .c, but as a target on make's command line CPU=x.o would set a variable and
    // build the default target.
    QTest::newRow("'=' in the name")
        << "CPU=x.c"
        << "CPU=x.c cannot be compiled on its own: its path holds \"=\", which make reads as a "
           "variable setting.";
}

// Nothing runs, not even the makefile is written: the user gets the reason instead of make's
// "No rule to make target".
void TestCompiler::compileRefusesWhatIsNoProjectSource()
{
    QFETCH(QString, active);
    QFETCH(QString, error);
    Blink blink;
    RecordingObserver observer;
    if (!active.isEmpty()) {
        observer.activeFile = blink.path(active);
        // A file that is not there gets created, so the refusal cannot come from its absence.
        if (!QFileInfo::exists(observer.activeFile))
            Test::writeBytes(observer.activeFile, "int x;\n");
    }
    TCompiler compiler(blink.project, &observer);
    QVERIFY(!compiler.StartBuild(BuildKind::Compile));
    QVERIFY(!compiler.IsBusy());
    // The list is complete: the progress window is closed and the error shown, with no "open" in
    // between.
    QCOMPARE(observer.calls, QStringList({"prepare 0", "close", "error " + error}));
    QVERIFY(!QFileInfo::exists(blink.path("blink.qlm")));
}

void TestCompiler::makefileRewrite_data()
{
    QTest::addColumn<bool>("boxChecked");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("box checked") << true << true << true;
    QTest::newRow("box unchecked, file there") << false << true << false;
    // Even with the box unchecked a makefile is written when there is none, since make would have
    // nothing to read.
    QTest::newRow("box unchecked, file missing") << false << false << true;
}

void TestCompiler::makefileRewrite()
{
    QFETCH(bool, boxChecked);
    QFETCH(bool, fileExists);
    QFETCH(bool, rewritten);
    Blink blink;
    blink.project.MakefileNode->ImageIndex = boxChecked ? ImageTag::Checked : ImageTag::Unchecked;
    const QString makefile = blink.path(QStringLiteral("blink.qlm"));
    // The target is clean, so one short run shows which makefile was used and nothing has to be
    // compiled.
    const QByteArray own = "clean:\n\t@echo own makefile\n";
    if (fileExists)
        Test::writeBytes(makefile, own);
    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    QVERIFY(compiler.StartBuild(BuildKind::Clean));
    QVERIFY(waitEnded(observer));
    // The bytes tell whether the file was replaced and the log below tells which makefile make
    // ran, so a rewrite that came too late would be noticed.
    QCOMPARE(Test::readBytes(makefile) != own, rewritten);
    QCOMPARE(observer.log.contains(QStringLiteral("own makefile")), !rewritten);
    QCOMPARE(observer.outcome.Text, QStringLiteral("Done."));
}

void TestCompiler::unknownProcessorSaidBeforeMake_data()
{
    QTest::addColumn<BuildKind>("kind");
    QTest::addColumn<bool>("ownMakefile");
    QTest::addColumn<bool>("refused");
    QTest::newRow("make") << BuildKind::Make << false << true;
    QTest::newRow("compile") << BuildKind::Compile << false << true;
    QTest::newRow("clean compiles nothing") << BuildKind::Clean << false << false;
    QTest::newRow("the user's own makefile names its own") << BuildKind::Make << true << false;
}

// Instead of the compiler's "device-specs/specs-atmega32p: No such file or directory".
void TestCompiler::unknownProcessorSaidBeforeMake()
{
    QFETCH(BuildKind, kind);
    QFETCH(bool, ownMakefile);
    QFETCH(bool, refused);
    Blink blink;
    // Looks like a real name but is none that avr-gcc knows, so a check of the form alone would
    // let it through.
    blink.project.SetAnchorValue(blink.project.CpuTypeNode, QStringLiteral("cpu"),
                                 QStringLiteral("atmega32p"));
    if (ownMakefile) {
        blink.project.MakefileNode->ImageIndex = ImageTag::Unchecked;
        Test::writeBytes(blink.path(QStringLiteral("blink.qlm")), "all:\n\t@echo own\n");
    }
    RecordingObserver observer;
    // Needed for the compile row, which would otherwise be refused for having no open source and
    // not for its processor.
    observer.activeFile = blink.path(QStringLiteral("main.c"));
    TCompiler compiler(blink.project, &observer);
    // StartBuild gives true when a run has started, so a refusal is the opposite of its result.
    QCOMPARE(!compiler.StartBuild(kind), refused);
    if (refused) {
        QCOMPARE(observer.calls.last(),
                 "error avr-gcc does not know the processor \"atmega32p\"; choose one from the "
                 "list");
        // The refusal comes before the progress window opens, and no object is made.
        QVERIFY(!observer.calls.contains(QStringLiteral("open Compiling...")));
        QVERIFY(!QFileInfo::exists(blink.path(QStringLiteral("main.o"))));
        return;
    }
    QVERIFY(waitEnded(observer));
    QVERIFY(!observer.calls.join(u'\n').contains(QStringLiteral("does not know")));
}

void TestCompiler::foreignDependencyFileGoesBeforeMake_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("kept");
    // The second rule names the header without a recipe, so that make does not stop when the
    // header has been deleted. It looks unusual but is still just a list of headers, so the file
    // must stay.
    QTest::newRow("the compiler's own")
        << QByteArray("main.o: main.c blink.h\n\nblink.h:\n") << true;
    // make includes this file, so the line that starts with a tab would run as a command. The
    // continued line before it is ordinary and must not hide it.
    QTest::newRow("a recipe inside")
        << QByteArray("main.o: main.c \\\n blink.h\n\ttouch ../victim\n") << false;
    // Harmless in form, with four MiB of blanks after the source name. Size alone is the reason to
    // delete it.
    QTest::newRow("larger than any header list")
        << "main.o: main.c" + QByteArray(4 * 1024 * 1024, ' ') + '\n'
        << false;
}

// A dependency file make would read as part of the makefile is deleted with a warning row
// unless it holds only the header list the compiler writes.
void TestCompiler::foreignDependencyFileGoesBeforeMake()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, kept);
    Blink blink;
    const QString dependencies = blink.path(QStringLiteral("main.d"));
    Test::writeBytes(dependencies, text);
    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    QVERIFY(compiler.StartBuild(BuildKind::Make));
    QVERIFY(waitEnded(observer));
    QCOMPARE(observer.outcome.Text,
             kept ? QStringLiteral("Done.") : QStringLiteral("Done, with warnings."));
    const auto deleted = [](const BuildMessage &row) {
        return row.Kind == MessageKind::Warning && row.File == u"main.d" &&
               row.Message.startsWith(u"Deleted before make read it");
    };
    // Counts rather than looks for the row, so a warning given twice for the same file would fail.
    QCOMPARE(std::count_if(observer.messages.cbegin(), observer.messages.cend(), deleted),
             kept ? 0 : 1);
    // The recipe in the table would have created this file outside the copy's folder, so its
    // absence shows that make never read those lines.
    QVERIFY(!QFileInfo::exists(blink.path(QStringLiteral("../victim"))));
    // The compile wrote its own list in its place.
    QVERIFY(Test::readBytes(dependencies).startsWith("main.o:"));
    // The file of four MiB must be gone and not merely added to; the compiler's own list is far
    // below this limit.
    QVERIFY(Test::readBytes(dependencies).size() < 1024);
}

void TestCompiler::overflowFromFreshMapOnly_data()
{
    QTest::addColumn<bool>("written");
    QTest::addColumn<qint64>("bytes"); // -1: none
    QTest::newRow("map written by this link") << true << qint64(0x100);
    QTest::newRow("map left by an earlier link") << false << qint64(-1);
}

void TestCompiler::overflowFromFreshMapOnly()
{
    QFETCH(bool, written);
    QFETCH(qint64, bytes);
    // A linker that names the overflowing region but no number; the map says by how much.
    Blink blink;
    blink.project.MakefileNode->ImageIndex = ImageTag::Unchecked;
    // The backtick is escaped because it stands in double quotes in the recipe, where the shell
    // would otherwise start a command with it.
    QByteArray recipe = "all:\n\t@echo \"ld: blink.elf section \\`.text' will not fit in region "
                        "\\`text'\"\n";
    // Gives the map the time of this run, as a linker that had written it would. Its content is
    // the same in both rows, so the time stamp alone decides.
    if (written)
        recipe += "\t@touch blink.map\n";
    Test::writeBytes(blink.path("blink.qlm"), recipe + "\t@exit 1\n");
    const QString map = blink.path("blink.map");
    // The region text holds 0x2000 bytes and the section .text needs 0x2100 from address 0, so it
    // is 0x100, or 256 bytes, too long.
    Test::writeBytes(map, "Memory Configuration\n\nName Origin Length Attributes\n"
                          "text             0x0000000000000000 0x0000000000002000 xr\n\n"
                          "Linker script and memory map\n\n"
                          ".text           0x0000000000000000     0x2100\n");
    QFile file(map);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Has to follow the writing, which sets the time to now. An hour back is clearly older than
    // the build.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    file.close();

    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    QVERIFY(compiler.StartBuild(BuildKind::Make));
    QVERIFY(waitEnded(observer));
    QCOMPARE(observer.outcome.Text, QStringLiteral("Done, with errors."));
    // The overflow takes the place of the flash and memory calls that follow a successful link,
    // and it comes before the end is reported.
    QCOMPARE(observer.calls.last(3),
             QStringList({"result Done, with errors.", "overflows", "ended"}));
    // Without a fresh map the region is still reported, because the linker's message names it;
    // just the number of bytes stays unknown.
    const MemoryOverflow flash{MemoryRegion::Flash,
                               bytes < 0 ? std::nullopt : std::optional<qint64>(bytes)};
    QCOMPARE(observer.overflows, QList<MemoryOverflow>{flash});
}

void TestCompiler::stoppedBeforeBuild()
{
    Blink blink;
    RecordingObserver observer;
    observer.allowBuild = false;
    TCompiler compiler(blink.project, &observer);
    QVERIFY(!compiler.StartBuild(BuildKind::Make));
    // When the observer says no, nothing else is called, not even the closing of an old progress
    // window.
    QCOMPARE(observer.calls, QStringList{"prepare 1"});
    QVERIFY(!compiler.IsBusy());
    QVERIFY(!QFile::exists(blink.path(QStringLiteral("blink.qlm"))));
}

void TestCompiler::cancelWhileBusy()
{
    Blink blink;
    blink.project.MakefileNode->ImageIndex = ImageTag::Unchecked;
    // The error line stands after the sleep, so it can reach the log only if the recipe ran on
    // past the cancel.
    Test::writeBytes(blink.path(QStringLiteral("blink.qlm")),
                     "all:\n\t@echo compiling main.c\n\tsleep 60\n"
                     "\t@echo main.c:3: error: too late\n");
    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    observer.cancelOnCurrentFile = &compiler;
    QVERIFY(compiler.StartBuild(BuildKind::Make));
    // One worker at a time: a second build while one runs starts nothing.
    QVERIFY(!compiler.StartBuild(BuildKind::Clean));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(waitEnded(observer));
    // Far below the 60 seconds of the sleep, so the run was ended and not waited out.
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(observer.outcome.Text, QStringLiteral("Aborted"));
    QCOMPARE(observer.outcome.TextColor, ColorValue(255, 0, 0));
    QVERIFY(!observer.calls.contains(QStringLiteral("flash")));
    QVERIFY(!observer.log.contains(QStringLiteral("too late")));
    // The log of an aborted build still closes with an exit code, here 1.
    QVERIFY(observer.log.endsWith(QStringLiteral(" 1")));

    // Idle again: the next build runs, and the button now closes the window.
    observer.ended = false;
    observer.calls.clear();
    compiler.CancelClick();
    QCOMPARE(observer.calls, QStringList{"close"});
}

void TestCompiler::warningsPastTheKeptOutputAreCounted()
{
    // More warnings than the kept output holds: the grid shows what was kept, the counts are
    // those of the whole output.
    Blink blink;
    blink.project.MakefileNode->ImageIndex = ImageTag::Unchecked;
    // 900000 lines of about 80 bytes make some 72 million bytes, while 64 MiB are 67108864, so
    // part of the output must be left out.
    constexpr int warnings = 900000; // 81 bytes each: past the 64 MiB kept
    // Line numbers go round from 1 to 900 and the name is padded to 40 characters, which keeps the
    // lines almost equally long however large i gets. The single error comes last, to show that
    // the end of the output is kept.
    Test::writeBytes(blink.path(QStringLiteral("blink.qlm")),
                     "all:\n\t@awk 'BEGIN { for (i = 0; i < " + QByteArray::number(warnings) +
                         "; ++i) printf \"main.c:%d:5: warning: unused variable %-40s\\n\", "
                         "i % 900 + 1, \"v\" i; print \"uart.c:9:1: error: last\" }'\n");
    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    QVERIFY(compiler.StartBuild(BuildKind::Make));
    QVERIFY(waitEnded(observer));
    // Confirms that the limit was really passed; without that the counts below would prove
    // nothing.
    QVERIFY(observer.log.contains(QStringLiteral("bytes of output left out")));
    QCOMPARE(compiler.WarningCount, warnings);
    QCOMPARE(compiler.ErrorCount, 1);
    QCOMPARE(observer.outcome.WarningCount, warnings);
    // Fewer rows than warnings: the rows come from the kept output, while the counts were taken as
    // the output came in.
    QVERIFY(observer.messages.size() < warnings);
    QCOMPARE(observer.messages.last().Message, QStringLiteral("last"));
}

void TestCompiler::destroyedWhileBusy()
{
    // The window closes during a build: the driver ends the run, even while the worker waits
    // for the UI thread to take a piece.
    Blink blink;
    blink.project.MakefileNode->ImageIndex = ImageTag::Unchecked;
    Test::writeBytes(blink.path(QStringLiteral("blink.qlm")),
                     "all:\n\t@echo $$$$ > sleeper.pid; echo main.c; exec sleep 60\n");
    // Declared outside the block so that it outlives the compiler and can show afterwards whether
    // the destructor reported an end.
    RecordingObserver observer;
    QElapsedTimer clock;
    {
        TCompiler compiler(blink.project, &observer);
        QVERIFY(compiler.StartBuild(BuildKind::Make));
        // Waits until the recipe has written its process id, so a real process is running when the
        // compiler is destroyed.
        QTRY_VERIFY(QFile(blink.path(QStringLiteral("sleeper.pid"))).size() > 1);
        // Started right before the closing brace, so the time measured is that of the destructor.
        clock.start();
    }
    QVERIFY(clock.elapsed() < 10000);
    // A destroyed driver reports nothing more: the window it would tell is closing too.
    QVERIFY(!observer.ended);
    const qint64 pid =
        Test::readBytes(blink.path(QStringLiteral("sleeper.pid"))).trimmed().toLongLong();
    QTRY_VERIFY(Test::processGone(pid));
}

void TestCompiler::workerHandsOverOnUiThread()
{
    QThread *ui = QThread::currentThread();
    // Created with new and not deleted here, because the worker frees itself after its end was
    // handled. The QPointer turns null at that moment, which is how the test notices it.
    auto *worker = new TDevRun;
    QPointer<TDevRun> alive(worker);
    QStringList pieces;
    QString output;
    bool terminatedOnUi = false;
    bool checkedOnWorker = true;
    // Prints two lines with a pause between them and exits with 3, a code that neither success nor
    // a usual failure would give.
    worker->CommandLine = {"sh", "-c", "printf 'one\\n'; sleep 0.1; printf 'two\\n'; exit 3"};
    worker->Directory = QDir::tempPath();
    // The callbacks are set before start, because the other thread uses them from then on. Each
    // line arrives without its line break. A failed QCOMPARE in here leaves only the lambda, but
    // still marks the test as failed.
    worker->OnLine = [&](TDevRun *sender, const QString &text) {
        QCOMPARE(sender, worker);
        QCOMPARE(QThread::currentThread(), ui);
        pieces << text;
    };
    // Asked on the worker's own thread, unlike the other two. False lets the run go on.
    worker->CheckAbort = [&] {
        checkedOnWorker &= QThread::currentThread() != ui;
        return false;
    };
    // The result is copied inside the handler, as the worker is gone soon after. The first line
    // only notes the thread, so the check can be made in the test function itself.
    connect(worker, &TDevRun::Terminated, this, [&](TDevRun *sender) {
        terminatedOnUi = QThread::currentThread() == ui;
        output = sender->Result.TextWithExitCode();
    });
    worker->start();
    // Runs the event loop while it polls; without that neither the lines nor the end would be
    // delivered to this thread.
    QTRY_VERIFY(alive.isNull()); // freed after its end was handled
    QVERIFY(terminatedOnUi);
    QVERIFY(checkedOnWorker);
    QCOMPARE(pieces, (QStringList{"one", "two"}));
    QCOMPARE(output, QStringLiteral("one\ntwo\n 3"));
}

QTEST_GUILESS_MAIN(TestCompiler)

#include "tst_compiler.moc"
