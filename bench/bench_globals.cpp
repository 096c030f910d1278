// The code insight as the window uses it: opening a project with the full avr-libc cache loaded,
// the Globals refresh after one file is saved, and the header scan window's whole run.
//
//   build/bench/bench_globals [FILES] [ROUNDS]
//
// The project is FILES generated C sources of about 300 lines (50 by default), each with its
// header. Prints the median of each phase against its limit: opening (cache load, project parse,
// both browsers built) under 150 ms, the refresh after a save under 30 ms, the scan under 1 s.

#include "benchsupport.h"
#include "insight/headerscan.h"
#include "insight/parserengine.h"
#include "insight/ui/classbrowser.h"
#include "insight/ui/globalspage.h"
#include "insight/ui/headerscanner.h"
#include "shell/toolchain.h"
#include "shell/ui/headerscanwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace Quilor;

namespace {

// Module `i`: a structure, a few variables and 20 functions of 14 lines, and a header with their
// prototypes. `extra` adds one more function, as an edit before a save would.
QString moduleSource(int i, bool extra)
{
    QString text = QStringLiteral("#include <stdint.h>\n#include \"mod%1.h\"\n\n").arg(i);
    // One arg(i) fills every %1 in the text, so the structure, its variable and the buffer carry
    // the same module number.
    text += QStringLiteral("struct state%1 {\n    uint8_t mode;\n    uint16_t count;\n    "
                           "int32_t total;\n};\n\nstatic struct state%1 state;\nuint8_t "
                           "buffer%1[32];\nstatic volatile uint16_t ticks;\n\n")
                .arg(i);
    // Normally step0 to step19; with extra there is also a step20. At 14 lines each after a head
    // of 13, a module has 293 lines, or 307 with the extra one.
    for (int f = 0; f < 20 + int(extra); ++f) {
        text += QStringLiteral("int16_t mod%1_step%2(uint8_t value, const char *name)\n{\n"
                               "    int16_t sum = 0;\n    for (uint8_t k = 0; k < value; ++k) {\n"
                               "        sum += name[k];\n        if (sum > 1000)\n"
                               "            break;\n    }\n    state.count++;\n"
                               "    state.total += sum;\n    ticks = state.count;\n"
                               "    return sum;\n}\n\n")
                    .arg(i)
                    .arg(f);
    }
    return text;
}

// Declares step0 to step19 only. The extra step20 has no prototype, so a simulated save rewrites
// the source file alone.
QString moduleHeader(int i)
{
    QString text =
        QStringLiteral("#ifndef MOD%1_H\n#define MOD%1_H\n\n#include <stdint.h>\n\n").arg(i);
    for (int f = 0; f < 20; ++f)
        text += QStringLiteral("int16_t mod%1_step%2(uint8_t value, const char *name);\n")
                    .arg(i)
                    .arg(f);
    return text + QStringLiteral("\n#endif\n");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int files = args.size() > 1 ? std::max(1, args[1].toInt()) : 50;
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 7;
    QTextStream out(stdout);

    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("avr-gcc"));
    const QStringList includeFolders =
        gcc.isEmpty() ? QStringList()
                      : IncludeFoldersOf(QDir::cleanPath(QFileInfo(gcc).absolutePath() + "/.."));
    const QStringList headers = HeadersToScan(includeFolders);
    if (headers.isEmpty()) {
        out << "no avr-libc headers (avr-gcc on PATH?)\n";
        return 1;
    }
    QTemporaryDir temp;
    const QString cacheFile = temp.filePath(HeaderCacheFileName());
    QStringList sources;
    QStringList projectFiles;
    int lines = 0;
    for (int i = 0; i < files; ++i) {
        const QString source = temp.filePath(QStringLiteral("mod%1.c").arg(i));
        const QString header = temp.filePath(QStringLiteral("mod%1.h").arg(i));
        const QString text = moduleSource(i, false);
        lines += int(text.count(u'\n'));
        if (!WriteBenchFile(source, text.toUtf8()) ||
            !WriteBenchFile(header, moduleHeader(i).toUtf8())) {
            out << "cannot write the project\n";
            return 1;
        }
        sources << source;
        projectFiles << source << header;
    }

    QWidget window;
    window.resize(1200, 900);
    ParserEngine engine;
    GlobalsPage globals(&window);
    globals.resize(300, 800);
    globals.SetParser(&engine);
    window.show();

    // The scan: from the window's start to its OK button, cache written.
    std::vector<double> scanMs;
    for (int round = 0; round < std::min(rounds, 3); ++round) {
        engine.ClearStatements(false);
        QFile::remove(cacheFile);
        HeaderScanner scanner(engine, &window);
        scanner.CacheFile = cacheFile;
        QElapsedTimer timer;
        double elapsed = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TScanWinAVR &w = scanner.Window();
            if (w.isVisible() && !w.OkButton()->isHidden()) {
                elapsed = timer.nsecsElapsed() / 1e6;
                w.OkButton()->click();
            }
        });
        poll.start(1);
        timer.start();
        scanner.StartHeaderScan(includeFolders);
        scanMs.push_back(elapsed);
    }
    const qsizetype cachedStatements = engine.Statements().size();

    std::vector<double> openMs, refreshMs, rebuildMs;
    qsizetype projectNodes = 0;
    for (int round = 0; round < rounds; ++round) {
        engine.ClearStatements(false);
        globals.ClearTrees();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        engine.ClearStatements(true);
        engine.LoadCacheFile(cacheFile);
        for (const QString &file : projectFiles)
            engine.QueueFile(file, true);
        engine.ParseQueue();
        globals.Refresh(true);
        openMs.push_back(timer.nsecsElapsed() / 1e6);
        projectNodes = qsizetype(globals.ProjectClb().Tree().Nodes.size());

        // Save one file with a function more, then put it back.
        const QString saved = sources[round % files];
        for (bool extra : {true, false}) {
            WriteBenchFile(saved, moduleSource(round % files, extra).toUtf8());
            timer.restart();
            engine.RefreshFile(saved, true, false, true);
            globals.SetCurrentFile(saved);
            globals.Refresh(true);
            refreshMs.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            globals.Refresh(true);
            rebuildMs.push_back(timer.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents();
        }
    }

    out << "project: " << files << " C files, " << lines << " lines, " << files
        << " headers; cache: " << headers.size() << " headers, " << cachedStatements
        << " statements; project browser: " << projectNodes << " nodes\n";
    auto line = [&out](const char *what, double ms, double limit) {
        out << what << ": " << QString::number(ms, 'f', 1) << " ms (limit "
            << QString::number(limit, 'f', 0) << " ms) " << (ms < limit ? "ok" : "OVER") << '\n';
    };
    line("open (cache load + parse + both browsers)", Median(openMs), 150);
    line("refresh after a save (parse + both browsers)", Median(refreshMs), 30);
    out << "  of which both browsers rebuilt: " << QString::number(Median(rebuildMs), 'f', 1)
        << " ms\n";
    line("header scan window, start to OK", Median(scanMs), 1000);
    return 0;
}
