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
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

namespace {

// Records what the driver tells the window, one line per call.
class RecordingObserver : public BuildObserver
{
public:
    bool allowBuild = true;
    QString activeFile;
    QStringList calls;
    QList<BuildMessage> messages;
    QString log;
    BuildOutcome outcome;
    qint64 flash = -1;
    MemoryReport memory;
    QList<MemoryOverflow> overflows;
    bool ended = false;
    TCompiler *cancelOnFirstPiece = nullptr;

    bool PrepareBuild(BuildKind kind) override
    {
        calls << QStringLiteral("prepare %1").arg(int(kind));
        return allowBuild;
    }
    QString ActiveFileName() override { return activeFile; }
    void OpenProgress(const QString &status) override { calls << u"open " + status; }
    void CloseProgress() override { calls << QStringLiteral("close"); }
    void ShowCurrentFile(const QString &status, const QString &file) override
    {
        const QString call = u"file " + status + u' ' + file;
        if (calls.isEmpty() || calls.last() != call)
            calls << call;
        if (cancelOnFirstPiece)
            cancelOnFirstPiece->CancelClick();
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
        if (!LoadProject(project, dir.filePath(QStringLiteral("blink.qlr"))))
            qFatal("cannot load examples/blink");
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
    TProject project;
};

bool waitEnded(const RecordingObserver &observer)
{
    return QTest::qWaitFor([&] { return observer.ended; }, 60000);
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
    void compileRefusesWhatIsNoProjectSource_data();
    void compileRefusesWhatIsNoProjectSource();
    void makefileRewrite_data();
    void makefileRewrite();
    void unknownProcessorSaidBeforeMake_data();
    void unknownProcessorSaidBeforeMake();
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
    QVERIFY(compiler.IsBusy());
    QVERIFY(waitEnded(observer));
    QVERIFY(!compiler.IsBusy());

    // Each piece of output shows the first project file named in it (or "..."); the rest
    // comes when make has ended.
    const QStringList start{"prepare 1", "close", "open Compiling...", "file Compiling... main.c",
                            "file Compiling... uart.c"};
    const QStringList end{"messages 0", "result Done.", "flash", "memory", "ended"};
    QCOMPARE(observer.calls.first(start.size()), start);
    QCOMPARE(observer.calls.last(end.size()), end);
    for (const QString &call :
         observer.calls.mid(start.size(), observer.calls.size() - start.size() - end.size()))
        QVERIFY2(call.startsWith(QStringLiteral("file ")), qPrintable(call));
    QCOMPARE(compiler.ExitCode, 0);
    QVERIFY(observer.log.endsWith(QStringLiteral("\n 0")));
    QVERIFY(observer.flash > 100);
    // The report describes the image the flash size was taken from.
    QCOMPARE(observer.memory, MemoryReportOf(ReadElfFile(blink.path(QStringLiteral("blink.elf")))));
    QVERIFY(observer.memory.HasDeviceInfo);
    QCOMPARE(observer.memory.Program.Bytes, observer.flash);
    // The run took its folder explicitly; the process's current directory is not the program's.
    QVERIFY(QDir::currentPath() != blink.project.Folder);
}

void TestCompiler::buildCommand_data()
{
    QTest::addColumn<BuildKind>("kind");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<BuildMode>("mode");

    const QStringList make{"make", "-f", "blink.qlm"};
    QTest::newRow("compile") << BuildKind::Compile << "drivers/uart.c"
                             << (make + QStringList{"drivers/uart.o"}) << BuildMode::Compile;
    QTest::newRow("compile, name starting with a dash")
        << BuildKind::Compile << "-x.c" << (make + QStringList{"./-x.o"}) << BuildMode::Compile;
    QTest::newRow("make") << BuildKind::Make << "" << (make + QStringList{"all"})
                          << BuildMode::Link;
    QTest::newRow("build") << BuildKind::Build << "" << (make + QStringList{"rebuild"})
                           << BuildMode::Link;
    QTest::newRow("clean") << BuildKind::Clean << "" << (make + QStringList{"clean"})
                           << BuildMode::Clean;
}

void TestCompiler::buildCommand()
{
    QFETCH(BuildKind, kind);
    QFETCH(QString, active);
    QFETCH(QStringList, command);
    QFETCH(BuildMode, mode);
    Blink blink;
    RecordingObserver observer;
    if (!active.isEmpty())
        observer.activeFile = blink.path(active);
    // A file the example lacks becomes a source of the project.
    if (kind == BuildKind::Compile && !QFileInfo::exists(observer.activeFile)) {
        Test::writeBytes(observer.activeFile, "int x;\n");
        blink.project.FileList.push_back(
            std::make_unique<ProjectFileEntry>(ProjectFileEntry{observer.activeFile}));
    }
    // A generated makefile refuses such a name; the user's own makefile may build it.
    if (active.startsWith(u'-')) {
        blink.project.MakefileNode->ImageIndex = ImageTag::Unchecked;
        Test::writeBytes(blink.path(QStringLiteral("blink.qlm")), "%.o: %.c\n\t@touch ./$@\n");
    }
    TCompiler compiler(blink.project, &observer);
    QVERIFY(compiler.StartBuild(kind));
    QCOMPARE(compiler.CurrentFile, active);
    QCOMPARE(compiler.BuildCommand(kind), command);
    QCOMPARE(compiler.Mode, mode);
    QVERIFY(waitEnded(observer));
    // Only a link is followed by the size report.
    QCOMPARE(observer.calls.contains(QStringLiteral("flash")), mode == BuildMode::Link);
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
        if (!QFileInfo::exists(observer.activeFile))
            Test::writeBytes(observer.activeFile, "int x;\n");
    }
    TCompiler compiler(blink.project, &observer);
    QVERIFY(!compiler.StartBuild(BuildKind::Compile));
    QVERIFY(!compiler.IsBusy());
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
    const QByteArray own = "clean:\n\t@echo own makefile\n";
    if (fileExists)
        Test::writeBytes(makefile, own);
    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    QVERIFY(compiler.StartBuild(BuildKind::Clean));
    QVERIFY(waitEnded(observer));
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
    blink.project.SetAnchorValue(blink.project.CpuTypeNode, QStringLiteral("cpu"),
                                 QStringLiteral("atmega32p"));
    if (ownMakefile) {
        blink.project.MakefileNode->ImageIndex = ImageTag::Unchecked;
        Test::writeBytes(blink.path(QStringLiteral("blink.qlm")), "all:\n\t@echo own\n");
    }
    RecordingObserver observer;
    observer.activeFile = blink.path(QStringLiteral("main.c"));
    TCompiler compiler(blink.project, &observer);
    QCOMPARE(!compiler.StartBuild(kind), refused);
    if (refused) {
        QCOMPARE(observer.calls.last(),
                 "error avr-gcc does not know the processor \"atmega32p\"; choose one from the "
                 "list");
        QVERIFY(!observer.calls.contains(QStringLiteral("open Compiling...")));
        QVERIFY(!QFileInfo::exists(blink.path(QStringLiteral("main.o"))));
        return;
    }
    QVERIFY(waitEnded(observer));
    QVERIFY(!observer.calls.join(u'\n').contains(QStringLiteral("does not know")));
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
    QByteArray recipe = "all:\n\t@echo \"ld: blink.elf section \\`.text' will not fit in region "
                        "\\`text'\"\n";
    if (written)
        recipe += "\t@touch blink.map\n";
    Test::writeBytes(blink.path("blink.qlm"), recipe + "\t@exit 1\n");
    const QString map = blink.path("blink.map");
    Test::writeBytes(map, "Memory Configuration\n\nName Origin Length Attributes\n"
                          "text             0x0000000000000000 0x0000000000002000 xr\n\n"
                          "Linker script and memory map\n\n"
                          ".text           0x0000000000000000     0x2100\n");
    QFile file(map);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    file.close();

    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    QVERIFY(compiler.StartBuild(BuildKind::Make));
    QVERIFY(waitEnded(observer));
    QCOMPARE(observer.outcome.Text, QStringLiteral("Done, with errors."));
    QCOMPARE(observer.calls.last(3),
             QStringList({"result Done, with errors.", "overflows", "ended"}));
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
    QCOMPARE(observer.calls, QStringList{"prepare 1"});
    QVERIFY(!compiler.IsBusy());
    QVERIFY(!QFile::exists(blink.path(QStringLiteral("blink.qlm"))));
}

void TestCompiler::cancelWhileBusy()
{
    Blink blink;
    blink.project.MakefileNode->ImageIndex = ImageTag::Unchecked;
    Test::writeBytes(blink.path(QStringLiteral("blink.qlm")),
                     "all:\n\t@echo compiling main.c\n\tsleep 60\n"
                     "\t@echo main.c:3: error: too late\n");
    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    observer.cancelOnFirstPiece = &compiler;
    QVERIFY(compiler.StartBuild(BuildKind::Make));
    // One worker at a time: a second build while one runs starts nothing.
    QVERIFY(!compiler.StartBuild(BuildKind::Clean));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(waitEnded(observer));
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(observer.outcome.Text, QStringLiteral("Aborted"));
    QCOMPARE(observer.outcome.TextColor, ColorValue(255, 0, 0));
    QVERIFY(!observer.calls.contains(QStringLiteral("flash")));
    QVERIFY(!observer.log.contains(QStringLiteral("too late")));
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
    constexpr int warnings = 900000; // 81 bytes each: past the 64 MiB kept
    Test::writeBytes(blink.path(QStringLiteral("blink.qlm")),
                     "all:\n\t@awk 'BEGIN { for (i = 0; i < " + QByteArray::number(warnings) +
                         "; ++i) printf \"main.c:%d:5: warning: unused variable %-40s\\n\", "
                         "i % 900 + 1, \"v\" i; print \"uart.c:9:1: error: last\" }'\n");
    RecordingObserver observer;
    TCompiler compiler(blink.project, &observer);
    QVERIFY(compiler.StartBuild(BuildKind::Make));
    QVERIFY(waitEnded(observer));
    QVERIFY(observer.log.contains(QStringLiteral("bytes of output left out")));
    QCOMPARE(compiler.WarningCount, warnings);
    QCOMPARE(compiler.ErrorCount, 1);
    QCOMPARE(observer.outcome.WarningCount, warnings);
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
    RecordingObserver observer;
    QElapsedTimer clock;
    {
        TCompiler compiler(blink.project, &observer);
        QVERIFY(compiler.StartBuild(BuildKind::Make));
        QTRY_VERIFY(QFile(blink.path(QStringLiteral("sleeper.pid"))).size() > 1);
        clock.start();
    }
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(!observer.ended);
    const qint64 pid =
        Test::readBytes(blink.path(QStringLiteral("sleeper.pid"))).trimmed().toLongLong();
    QTRY_VERIFY(Test::processGone(pid));
}

void TestCompiler::workerHandsOverOnUiThread()
{
    QThread *ui = QThread::currentThread();
    auto *worker = new TDevRun;
    QPointer<TDevRun> alive(worker);
    QStringList pieces;
    QString output;
    bool terminatedOnUi = false;
    bool checkedOnWorker = true;
    worker->CommandLine = {"sh", "-c", "printf 'one\\n'; sleep 0.1; printf 'two\\n'; exit 3"};
    worker->Directory = QDir::tempPath();
    worker->OnLine = [&](TDevRun *sender, const QString &text) {
        QCOMPARE(sender, worker);
        QCOMPARE(QThread::currentThread(), ui);
        pieces << text;
    };
    worker->CheckAbort = [&] {
        checkedOnWorker &= QThread::currentThread() != ui;
        return false;
    };
    connect(worker, &TDevRun::Terminated, this, [&](TDevRun *sender) {
        terminatedOnUi = QThread::currentThread() == ui;
        output = sender->Result.TextWithExitCode();
    });
    worker->start();
    QTRY_VERIFY(alive.isNull()); // freed after its end was handled
    QVERIFY(terminatedOnUi);
    QVERIFY(checkedOnWorker);
    QCOMPARE(pieces, (QStringList{"one", "two"}));
    QCOMPARE(output, QStringLiteral("one\ntwo\n 3"));
}

QTEST_GUILESS_MAIN(TestCompiler)

#include "tst_compiler.moc"
