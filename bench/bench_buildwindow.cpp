// A build in the window whose make run prints a flood of output: the bottom panel (message grid
// and log pane) and the progress window over the real build driver, shown offscreen. Prints the
// wall time, the longest stall of the event loop while the run goes on and when its result is
// shown (a timer asks every 10 ms), the log pane's size and the peak resident set.
//
// usage: bench_buildwindow PROJECT.qlr   (bench/build_output_1gb.sh makes one and runs this)

#include "builder/compiler.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/buildview.h"
#include "builder/ui/messagegrid.h"
#include "project/project.h"
#include "project/projectloader.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <sys/resource.h>

using namespace Quilor;

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_buildwindow PROJECT.qlr\n");
        return 2;
    }
    TProject project;
    QString error;
    if (!LoadProject(project, QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    QWidget window;
    window.resize(1000, 700);
    auto *layout = new QVBoxLayout(&window);
    auto *splitter = new QSplitter(Qt::Vertical, &window);
    layout->addWidget(splitter);
    new QPlainTextEdit(splitter);
    BuildPanel panel(splitter);
    TCompiler compiler(project);
    BuildView view(compiler, panel, nullptr, &window);
    window.show();

    // The longest gap between two ticks, while the run goes on and after it.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 runStall = 0;
    qint64 resultStall = 0;
    bool running = true;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        qint64 &longest = running ? runStall : resultStall;
        longest = qMax(longest, now - lastTick);
        lastTick = now;
    });
    QObject::connect(&view, &BuildView::buildEnded, [&] {
        running = false;
        // The result is shown before the build ends: its stall is the gap up to this tick.
        resultStall = qMax(resultStall, clock.elapsed() - lastTick);
        QTimer::singleShot(200, &app, [] { QCoreApplication::exit(0); });
    });

    clock.start();
    ticker.start();
    if (!compiler.StartBuild(BuildKind::Make))
        return 1;
    app.exec();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const QsciScintilla &log = panel.Log();
    std::printf("window build: %.2f s, %d message rows, log pane %.1f MiB in %d lines\n",
                clock.elapsed() / 1000.0 - 0.2, panel.Grid().RowCount() - 2,
                log.length() / 1048576.0, log.lines());
    // Counted over the whole output, the part the log leaves out as well.
    std::printf("progress window: Errors %d, Warnings %d\n", compiler.ErrorCount,
                compiler.WarningCount);
    std::printf("longest event-loop stall: %lld ms while running, %lld ms showing the result\n",
                qlonglong(runStall), qlonglong(resultStall));
    std::printf("max RSS %ld MiB (%.2f x the kept size)\n", usage.ru_maxrss / 1024,
                usage.ru_maxrss / 65536.0);
    return 0;
}
