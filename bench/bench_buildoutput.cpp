// Throughput of the build output path on compiler-like text: the runner alone,
// the output grammar alone, and the whole driver (worker thread, a blocking hand-over to the UI
// thread for every piece, the current-file lookup, then the grammar). Prints MB/s.
//
// usage: bench_buildoutput [MEGABYTES]   (default 20)

#include "benchsupport.h"
#include "builder/compiler.h"
#include "builder/outputgrammar.h"
#include "builder/runcaptured.h"
#include "project/project.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>

using namespace Quilor;

namespace {

// 80-character lines (plus LF), one in four a gcc diagnostic, the rest command echoes and
// source excerpts, as a build of a few dozen files prints them.
QByteArray compilerLikeOutput(qsizetype bytes)
{
    // At most 80 bytes can overshoot the target: the last pass may start at bytes - 1 and adds 81.
    // The extra 100 therefore cover the overshoot without a reallocation.
    QByteArray text;
    text.reserve(bytes + 100);
    for (int n = 0; text.size() < bytes; ++n) {
        const int file = n % 50;
        QByteArray line;
        switch (n % 4) {
        case 0:
            line = QStringLiteral("src/module%1.c:%2:5: warning: unused variable 'value%3' "
                                  "[-Wunused-variable]")
                       .arg(file)
                       .arg(n % 900 + 1)
                       .arg(n % 97)
                       .toLatin1();
            break;
        case 1:
            // One arg(file) fills both %1 places, so the source and the object file carry the same
            // number.
            line = QStringLiteral("avr-gcc -mmcu=atmega128 -Os -Wall -c src/module%1.c -o "
                                  "src/module%1.o")
                       .arg(file)
                       .toLatin1();
            break;
        case 2:
            line = "     int value = compute(first, second) + offset * scale - bias;";
            break;
        default:
            line = "                 ^";
            break;
        }
        // Padding to 80 gives every line the same 81 bytes with its LF. The longest text above is
        // shorter than 80, so the truncation flag cuts nothing here.
        line = line.leftJustified(80, ' ', true);
        text += line + '\n';
    }
    // Cutting to the exact size, even inside a line, lets the rates divide by the requested byte
    // count.
    text.truncate(bytes);
    return text;
}

class Waiter : public BuildObserver
{
public:
    // Ends the exec() that main enters after each Run, which is how a round learns that its build
    // is over.
    void BuildEnded() override { QCoreApplication::exit(0); }
};

double mbPerSecond(qsizetype bytes, qint64 ns)
{
    // MB here means 1024 * 1024 bytes: 20971520 bytes in 2e9 ns give 10.
    return double(bytes) / (1024.0 * 1024.0) / (double(ns) / 1e9);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 20;
    const qsizetype bytes = megabytes * 1024 * 1024;
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("output.txt"));
    if (!WriteBenchFile(path, compilerLikeOutput(bytes)))
        return 1;
    // cat only copies the prepared file, so hardly any of the measured time goes into producing
    // the output.
    const QStringList cat{QStringLiteral("cat"), path};
    constexpr int rounds = 3;

    // Starting from the largest value lets the first round set the minimum; the fastest of the
    // three rounds counts.
    qint64 runnerNs = std::numeric_limits<qint64>::max();
    CapturedRun run;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        qsizetype pieces = 0;
        // The result of the last round stays in run and is the input of the grammar measurement
        // below.
        run = RunCaptured(
            cat, dir.path(), [] { return false; }, [&](const QString &) { ++pieces; },
            [](const QString &) {});
        runnerNs = std::min(runnerNs, clock.nsecsElapsed());
    }

    qint64 grammarNs = std::numeric_limits<qint64>::max();
    int messages = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        // Parses output already in memory, without a process or an event loop. The message count
        // is kept to check the driver against.
        messages = int(ParseBuildOutput(run).Messages.size());
        grammarNs = std::min(grammarNs, clock.nsecsElapsed());
    }

    TProject project;
    project.BuildProjectSkeleton();
    project.FileName = dir.filePath(QStringLiteral("bench.qlr"));
    project.Folder = dir.path();
    project.Name = QStringLiteral("bench");
    for (int n = 0; n < 50; ++n) {
        auto entry = std::make_unique<ProjectFileEntry>();
        // The paths only supply names for the lookup; no such files are created in the temporary
        // folder.
        entry->Path = dir.filePath(QStringLiteral("src/module%1.c").arg(n));
        project.FileList.push_back(std::move(entry));
    }
    // Declared before the compiler, which holds its address, and so destroyed after it.
    Waiter waiter;
    TCompiler compiler(project, &waiter);
    qint64 driverNs = std::numeric_limits<qint64>::max();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        compiler.Run(cat, dir.path());
        // The end of the build has to arrive inside this loop, because exit() does nothing while
        // no loop is running.
        QCoreApplication::exec();
        driverNs = std::min(driverNs, clock.nsecsElapsed());
    }
    // The whole driver must find as many diagnostics as the grammar alone. Messages left over from
    // earlier rounds would also break the equality.
    if (int(compiler.Messages.size()) != messages)
        return 1;

    out << "output: " << megabytes << " MB of 80-character lines, " << messages
        << " diagnostics (best of " << rounds << ")\n";
    out << QStringLiteral("runner:                          %1 MB/s\n")
               .arg(mbPerSecond(bytes, runnerNs), 0, 'f', 1);
    out << QStringLiteral("output grammar:                  %1 MB/s\n")
               .arg(mbPerSecond(bytes, grammarNs), 0, 'f', 1);
    out << QStringLiteral("driver (worker, hand-overs, grammar): %1 MB/s (target >= 5)\n")
               .arg(mbPerSecond(bytes, driverNs), 0, 'f', 1);
    return 0;
}
