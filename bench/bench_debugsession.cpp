// Debugging in the whole window on a built project: Step Into from no session to the first stop
// at main, and Step Over to the next stop with the panes refreshed (call stack, 30 locals, 20
// watches, registers, then the I/O registers read), real avr-gdb on quilor-sim.
//
// Usage: bench_debugsession [ROUNDS]

#include "app/ui/mainform.h"
#include "app/workbench.h"
#include "debugger/debugsession.h"
#include "insight/parserengine.h"
#include "shell/ui/asker.h"

#include "benchasker.h"
#include "benchsupport.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>

using namespace Quilor;

namespace {

// Must not be smaller than kWatches, or the loop in the generated main would leave some watched
// globals unassigned.
constexpr int kLocals = 30;
constexpr int kWatches = 20;

// main keeps 30 locals alive and steps through a loop of one-line statements that change them
// and the 20 watched globals.
QByteArray firmwareSource()
{
    // Every statement gets its own line, because Step Over moves by source lines. The volatile
    // qualifiers keep the compiler from dropping the variables or merging their updates.
    QByteArray text = "#include <avr/io.h>\n\n";
    for (int i = 0; i < kWatches; ++i)
        text += "volatile int g" + QByteArray::number(i) + ";\n";
    text += "\nint main(void)\n{\n";
    for (int i = 0; i < kLocals; ++i)
        text +=
            "    volatile int l" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
    text += "    for (;;) {\n";
    // The index wraps at the number of globals: i = 23 writes "g3 = ++l23;". One pass changes
    // every local once, g0 to g9 twice and g10 to g19 once.
    for (int i = 0; i < kLocals; ++i)
        text += "        g" + QByteArray::number(i % kWatches) + " = ++l" + QByteArray::number(i) +
                ";\n";
    text += "    }\n}\n";
    return text;
}

// Returns true as soon as the condition holds and false once ms have passed. The condition is
// tested first, so one that already holds costs no event handling. Events are processed between
// tests because the awaited changes arrive through Qt's event loop.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so this has to come before it. A
    // platform the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Both variables are set before the application and the build process start, so each of them
    // sees the temporary folder.
    qputenv("QUILOR_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    // An argument that is no number reads as 0 and is raised to one round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    // The benchmark's executable lies one level below the build folder that holds quilor and
    // quilor-sim.
    const QDir buildDir(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    if (qEnvironmentVariableIsEmpty("QUILOR_SIM"))
        qputenv("QUILOR_SIM", buildDir.filePath(QStringLiteral("quilor-sim")).toUtf8());

    QTemporaryDir dir;
    const QString projectFile = dir.filePath(QStringLiteral("firmware.qlr"));
    QFile::copy(QStringLiteral(QUILOR_SOURCE_DIR "/tests/data/simulator/firmware.qlr"),
                projectFile);
    QFile source(dir.filePath(QStringLiteral("firmware.c")));
    if (!source.open(QIODevice::WriteOnly) || source.write(firmwareSource()) < 0)
        return 1;
    // Closing writes out the buffered text, which the build process needs to find on disk.
    source.close();
    QProcess build;
    // Building beforehand keeps the compile time out of the first Step Into, whose own make then
    // finds nothing to do.
    build.start(buildDir.filePath(QStringLiteral("quilor")),
                {QStringLiteral("--build"), projectFile});
    if (!build.waitForFinished(60000) || build.exitCode() != 0) {
        std::fprintf(stderr, "the project did not build: %s\n",
                     build.readAllStandardOutput().constData());
        return 1;
    }

    SilentAsker asker(true); // the first start offers to scan avr-libc's headers
    // Installed before the workbench exists, since the question can come up while it starts.
    setAsker(&asker);
    ParserEngine insight;
    Workbench workbench({projectFile}, &insight);
    TMainForm &window = workbench.Window();
    window.resize(1280, 800);
    window.show();
    auto *session = workbench.findChild<TDebugSession *>();
    // The commands as the Debug menu holds them.
    QHash<QString, QAction *> commands;
    if (auto *menu = window.findChild<QMenu *>(QStringLiteral("DebugMnu")))
        for (QAction *action : menu->actions())
            commands.insert(action->objectName(), action);
    // value() returns null for a name the menu lacks, and the test below catches that.
    QAction *stepInto = commands.value(QStringLiteral("DebugStepInto"));
    QAction *stepOver = commands.value(QStringLiteral("DebugStepOver"));
    QAction *stop = commands.value(QStringLiteral("DebugStop"));
    // The pointers are tested before waitFor runs, so its condition can use stepInto. The action
    // becoming enabled is the sign that the project is open.
    if (!session || !stepInto || !stepOver || !stop ||
        !waitFor([&] { return stepInto->isEnabled(); }, 20000)) {
        std::fprintf(stderr, "the project did not open in the window\n");
        return 1;
    }
    // registersChanged marks the end of a stop's refresh in every wait below, and memoryRead the
    // later reading of the I/O registers.
    QSignalSpy registers(session, &TDebugSession::registersChanged);
    QSignalSpy memory(session, &TDebugSession::memoryRead);
    QSignalSpy ended(session, &TDebugSession::ended);

    // Step Into from no session: make (nothing to do), quilor-sim, avr-gdb, the stop at main.
    Figures start;
    for (int round = 0; round < rounds; ++round) {
        // Emptied before the trigger, or the signal of the previous round would end the wait at
        // once.
        registers.clear();
        QElapsedTimer clock;
        clock.start();
        stepInto->trigger();
        if (!waitFor([&] { return !registers.isEmpty(); }, 20000)) {
            std::fprintf(stderr, "no stop at main: %s\n",
                         ended.isEmpty() ? "" : qPrintable(ended.last().first().toString()));
            return 1;
        }
        // repaint() draws immediately, so the time includes the drawing and not just the arrival
        // of the data.
        window.repaint();
        start.ms.push_back(clock.nsecsElapsed() / 1e6);
        // The last round leaves its session running, because the steps below continue in it.
        if (round + 1 < rounds)
            stop->trigger();
    }

    QStringList watches;
    for (int i = 0; i < kWatches; ++i)
        watches << QStringLiteral("g%1").arg(i);
    session->SetWatches(watches);
    // value() yields an empty node while the list is still shorter, so asking for the last watch
    // early does no harm. A timeout shows up in the count below.
    waitFor([&] { return session->Watches().value(kWatches - 1).Value.size() > 0; }, 10000);
    // Into the loop, where every step changes a local and a watch.
    for (int i = 0; i < kLocals + 1; ++i) {
        // Thirty-one steps cover the 30 initialisers and one statement more. They are not timed.
        registers.clear();
        stepOver->trigger();
        waitFor([&] { return !registers.isEmpty(); }, 10000);
    }
    // Only a watch with a value and no error counts, so an expression gdb could not evaluate fails
    // the check below. The timed steps thus refresh the full 30 locals and 20 watches.
    int watched = 0;
    for (const VariableNode &node : session->Watches())
        watched += node.Error.isEmpty() && !node.Value.isEmpty() ? 1 : 0;
    if (session->Locals().size() != kLocals || watched != kWatches) {
        std::fprintf(stderr, "expected %d locals and %d watches, gdb listed %d and %d\n", kLocals,
                     kWatches, int(session->Locals().size()), watched);
        return 1;
    }

    Figures step, stepIo;
    for (int round = 0; round < rounds * 3; ++round) {
        // Both spies are emptied before the step, since the memory may already be read while the
        // first wait is still running.
        registers.clear();
        memory.clear();
        QElapsedTimer clock;
        clock.start();
        stepOver->trigger();
        if (!waitFor([&] { return !registers.isEmpty(); }, 10000)) {
            std::fprintf(stderr, "Step Over did not stop\n");
            return 1;
        }
        window.repaint();
        // The clock runs on after this sample, so the I/O figure below contains the whole step and
        // not just the extra read.
        step.ms.push_back(clock.nsecsElapsed() / 1e6);
        // The I/O Registers pane reads its registers' memory once the stop is shown.
        if (waitFor([&] { return !memory.isEmpty(); }, 2000)) {
            // Lets the panes handle what the read has queued before the window is drawn again.
            QCoreApplication::processEvents();
            window.repaint();
            stepIo.ms.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    stop->trigger();

    std::printf("debugging %s in the window, real avr-gdb on quilor-sim, medians:\n",
                qPrintable(QFileInfo(projectFile).fileName()));
    std::printf("  Step Into from no session to the stop at main shown   %8.1f ms  (max %.1f, "
                "%d rounds; target <= 1000)\n",
                start.median(), start.max(), rounds);
    std::printf("  Step Over to the next stop, panes refreshed           %8.1f ms  (max %.1f, "
                "%d rounds; %d locals, %d watches; target <= 50)\n",
                step.median(), step.max(), rounds * 3, kLocals, kWatches);
    // A step whose memory read did not arrive within 2 s adds no sample, so there may be none to
    // take a median of.
    if (!stepIo.ms.empty())
        std::printf(
            "  ... and the I/O Registers read                        %8.1f ms  (max %.1f)\n",
            stepIo.median(), stepIo.max());
    return 0;
}
