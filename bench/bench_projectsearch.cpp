// Find in Project Files over 500 generated C files of 1 000 lines each, side by side with
// `grep -rn` on the same folder (warm file cache, median of 5 runs, rows counted by both).

#include "tools/projectsearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Quilor;

namespace {

constexpr int kFiles = 500;
constexpr int kLines = 1000;

// The text depends only on the file number, so the expected rows can be worked out by hand. Of the
// 1 000 lines, 10 call uart_putc (0, 100, ... 900), 90 are step comments, 100 declare a value, 100
// set PORTB and 700 mention limit twice. Over 500 files that makes 5 000 lines with uart_putc.
QByteArray sourceFile(int file)
{
    QByteArray text;
    // The longest line written below is 47 bytes with its newline, so 48 a line holds the whole
    // text without growing it.
    text.reserve(kLines * 48);
    for (int line = 0; line < kLines; ++line) {
        switch (line % 10) {
        case 0:
            if (line % 100 == 0)
                text += "    uart_putc(buffer[" + QByteArray::number(line) + "]);\n";
            else
                text += "/* step " + QByteArray::number(line) + " */\n";
            break;
        case 3:
            text += "static uint8_t value_" + QByteArray::number(file) + "_" +
                    QByteArray::number(line) + " = 0x2A;\n";
            break;
        case 7:
            text +=
                "    PORTB = (PORTB & ~mask) | (1 << PB" + QByteArray::number(line % 8) + ");\n";
            break;
        default:
            text += "    if (count > limit) count = limit - offset;\n";
        }
    }
    return text;
}

// Sorts five timings and takes ms[2], so one slow run, such as a first one that still fills the
// file cache, does not move the result. Whatever `run` stores by reference is left over from the
// fifth run.
double medianMs(const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    if (grep.isEmpty()) {
        std::fprintf(stderr, "grep not found (Debian package grep)\n");
        return 1;
    }
    QTemporaryDir dir;
    QStringList files;
    qint64 bytes = 0;
    for (int i = 0; i < kFiles; ++i) {
        // Fifty files share a folder: file 123 becomes src2/module123.c, in the third of ten
        // folders.
        files << dir.filePath(QStringLiteral("src%1/module%2.c").arg(i / 50).arg(i));
        QDir().mkpath(QFileInfo(files.last()).path());
        QFile file(files.last());
        const QByteArray text = sourceFile(i);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return 1;
        bytes += text.size();
    }
    std::printf("%d files x %d lines, %.1f MB\n", kFiles, kLines, double(bytes) / 1e6);

    struct Case
    {
        const char *label;
        SearchPattern pattern;
        QStringList grepArgs;
    };
    // Each grepArgs has to ask for the same thing as its pattern: -i to ignore case, -w for whole
    // words, -E for a regular expression. Otherwise the two row counts cannot be compared.
    const std::vector<Case> cases = {
        {"plain, match case",
         {"uart_putc", SearchEngine::Plain, true, false},
         {"-rn", "uart_putc"}},
        {"plain, case ignored",
         {"uart_putc", SearchEngine::Plain, false, false},
         {"-rni", "uart_putc"}},
        {"plain, whole word", {"limit", SearchEngine::Plain, true, true}, {"-rnw", "limit"}},
        {"regex",
         {"uart_put[cs]\\(b", SearchEngine::RegularExpression, true, false},
         {"-rnE", "uart_put[cs]\\(b"}},
        {"regex, case ignored",
         {"portb.*pb[0-3]", SearchEngine::RegularExpression, false, false},
         {"-rniE", "portb.*pb[0-3]"}},
    };
    std::printf("%-22s %10s %10s %10s %10s\n", "", "Quilor ms", "rows", "grep ms", "rows");
    for (const Case &c : cases) {
        ProjectSearchRequest request{c.pattern, files, {}};
        qsizetype rows = 0;
        const double ours = medianMs([&] { rows = SearchProjectFiles(request).hits.size(); });
        qsizetype grepRows = 0;
        const double theirs = medianMs([&] {
            QProcess process;
            // No shell sits in between, so the backslash in the regex reaches grep as written.
            process.start(grep, c.grepArgs + QStringList{dir.path()});
            process.waitForFinished(-1);
            grepRows = process.readAllStandardOutput().count('\n');
        });
        std::printf("%-22s %10.1f %10lld %10.1f %10lld%s\n", c.label, ours, (long long)rows, theirs,
                    (long long)grepRows, ours < 500 ? "" : "  <-- target: < 500 ms");
    }

    // The same search through the worker thread, as the window runs it.
    ProjectSearch search;
    qsizetype rows = 0;
    QObject::connect(&search, &ProjectSearch::finished,
                     [&](const ProjectSearchResult &result) { rows = result.hits.size(); });
    const double threaded = medianMs([&] {
        QEventLoop loop;
        // Connected before Start, and after the handler that stores `rows`, which therefore runs
        // first. The connection goes with the loop at the end of each run.
        QObject::connect(&search, &ProjectSearch::finished, &loop, &QEventLoop::quit);
        search.Start({cases[1].pattern, files, {}});
        loop.exec();
    });
    std::printf("%-22s %10.1f %10lld   (worker thread, start to finished signal)\n",
                "plain, case ignored", threaded, (long long)rows);
    return 0;
}
