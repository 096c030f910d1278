// Tokenises and parses the avr-libc headers that the header scan queues, next to universal-ctags
// on the same list, then times loading the cache written from the result.
//
//   build/bench/bench_insight [INCLUDE_DIR] [ROUNDS]
//
// INCLUDE_DIR defaults to the avr-libc beside the avr-gcc on PATH.
// Prints the median of each and the ratios the code-insight engine is held to: parsing at most a
// fifth of ctags' time, loading the cache under a tenth of the parse, peak memory under 150 MB.
//
//   build/bench/bench_insight --parse LIST_FILE
//
// Parses the files named in the list (one a line) as the header scan does and prints how many
// statements resulted: the process that bench/bench_insight.sh times against ctags.
//
//   build/bench/bench_insight --refresh LIST_FILE
//
// The same, then times what touches one file: refreshing the middle file of the list, and, with
// everything loaded as a cache and one file parsed on top, clearing all but the cache. Both
// should take as long whatever the number of files.

#include "benchsupport.h"
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"
#include "shell/toolchain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Quilor;

namespace {

// Keeps this core busy for a moment, so each timed phase starts at full clock rather than at
// whatever the core dropped to while the previous phase (or the other tool) ran elsewhere.
void warmUp()
{
    QElapsedTimer timer;
    timer.start();
    volatile unsigned sink = 0;
    while (timer.elapsed() < 100)
        for (int i = 0; i < 10000; ++i)
            sink = sink + unsigned(i);
}

// User plus system time in milliseconds.
double cpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

long maxRssKb(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

} // namespace

int parseList(const QString &listFile, bool refresh, QTextStream &out)
{
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly)) {
        out << "cannot read " << listFile << '\n';
        return 1;
    }
    QStringList files;
    while (!list.atEnd()) {
        const QByteArray line = list.readLine().trimmed();
        if (!line.isEmpty())
            files << QString::fromLocal8Bit(line);
    }
    TCppTokenizer tokenizer;
    TCppParser parser;
    parser.Tokenizer = &tokenizer;
    for (const QString &file : std::as_const(files))
        parser.QueueFile(file, false);
    parser.ParseQueue();
    out << parser.Statements().size() << " statements\n";
    if (!refresh || files.isEmpty())
        return 0;

    const auto medianMs = [](const std::function<void()> &work) {
        std::vector<double> ms;
        for (int i = 0; i < 9; ++i) {
            QElapsedTimer timer;
            timer.start();
            work();
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
        return Median(ms);
    };
    // The first refresh takes the file's statements out of the middle of the list; later ones
    // find them at its end, where the refresh put them.
    const QString middle = files[files.size() / 2];
    QElapsedTimer first;
    first.start();
    parser.RefreshFile(middle, false, false, true);
    const double firstMs = first.nsecsElapsed() / 1e6;
    const double refreshMs = medianMs([&] { parser.RefreshFile(middle, false, false, true); });
    parser.LoadCacheBytes(parser.CacheBytes());
    const double clearMs = medianMs([&] {
        parser.QueueFile(middle, false);
        parser.RefreshFile(middle, false, false, false);
        parser.ClearStatements(true);
    });
    out << QString::asprintf("refresh of one file: %.3f ms from the middle of the list, then "
                             "%.3f ms; refresh and clear of one file over a cache of the rest: "
                             "%.3f ms\n",
                             firstMs, refreshMs, clearMs);
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 &&
        (args[1] == QLatin1String("--parse") || args[1] == QLatin1String("--refresh"))) {
        QTextStream out(stdout);
        return parseList(args[2], args[1] == QLatin1String("--refresh"), out);
    }
    const QStringList toolChainIncludes =
        IncludeFoldersOf(ToolChainOnPath(qEnvironmentVariable("PATH")));
    const QString includeDir = args.size() > 1 && !args[1].isEmpty() ? args[1]
                               : toolChainIncludes.isEmpty()
                                   ? QString()
                                   : QDir::cleanPath(toolChainIncludes.first());
    if (includeDir.isEmpty()) {
        QTextStream(stdout) << "no avr-gcc on PATH: name the include folder\n";
        return 1;
    }
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 11;
    QTextStream out(stdout);

    const QStringList headers = IncludeFolderHeaders(includeDir);
    if (headers.isEmpty()) {
        out << "no headers in " << includeDir << '\n';
        return 1;
    }
    const QString ctags = QStandardPaths::findExecutable(QStringLiteral("ctags"));
    if (ctags.isEmpty()) {
        out << "ctags not found (universal-ctags)\n";
        return 1;
    }
    QTemporaryDir temp;
    const QString listFile = temp.filePath(QStringLiteral("list"));
    const QString tagsFile = temp.filePath(QStringLiteral("out"));
    const QString cacheFile = temp.filePath(QStringLiteral("avr_libc.prs"));
    {
        QFile list(listFile);
        if (!list.open(QIODevice::WriteOnly))
            return 1;
        list.write(headers.join(u'\n').toUtf8() + '\n');
    }
    const QStringList ctagsArgs = {QStringLiteral("--map-C=+.h"), QStringLiteral("--kinds-C=-d+px"),
                                   QStringLiteral("-L"),          listFile,
                                   QStringLiteral("-f"),          tagsFile};

    std::vector<double> parseMs, ctagsMs, loadMs, tokenizeMs, parseCpu, ctagsCpu, loadCpu;
    qsizetype statements = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            TCppTokenizer tokenizer;
            TCppParser parser;
            parser.Tokenizer = &tokenizer;
            warmUp();
            QElapsedTimer timer;
            const double cpu = cpuMs(RUSAGE_SELF);
            timer.start();
            for (const QString &header : headers)
                parser.QueueFile(header, false);
            parser.ParseQueue();
            parseMs.push_back(timer.nsecsElapsed() / 1e6);
            parseCpu.push_back(cpuMs(RUSAGE_SELF) - cpu);
            statements = parser.Statements().size();
            if (round == 0 && !parser.SaveCacheFile(cacheFile)) {
                out << "cannot write " << cacheFile << '\n';
                return 1;
            }
        }
        {
            TCppTokenizer tokenizer;
            warmUp();
            QElapsedTimer timer;
            timer.start();
            for (const QString &header : headers)
                tokenizer.ScanFile(header);
            tokenizeMs.push_back(timer.nsecsElapsed() / 1e6);
        }
        {
            warmUp();
            QElapsedTimer timer;
            const double cpu = cpuMs(RUSAGE_CHILDREN);
            timer.start();
            QProcess process;
            process.start(ctags, ctagsArgs);
            process.waitForFinished(-1);
            ctagsMs.push_back(timer.nsecsElapsed() / 1e6);
            ctagsCpu.push_back(cpuMs(RUSAGE_CHILDREN) - cpu);
            if (process.exitCode() != 0) {
                out << "ctags failed: " << process.readAllStandardError() << '\n';
                return 1;
            }
        }
        {
            TCppTokenizer tokenizer;
            TCppParser parser;
            parser.Tokenizer = &tokenizer;
            warmUp();
            QElapsedTimer timer;
            const double cpu = cpuMs(RUSAGE_SELF);
            timer.start();
            parser.LoadCacheFile(cacheFile);
            loadMs.push_back(timer.nsecsElapsed() / 1e6);
            loadCpu.push_back(cpuMs(RUSAGE_SELF) - cpu);
            if (parser.Statements().size() != statements) {
                out << "cache loaded " << parser.Statements().size() << " of " << statements
                    << " statements\n";
                return 1;
            }
        }
    }

    const double parse = Median(parseMs);
    const double tags = Median(ctagsMs);
    const double load = Median(loadMs);
    out << "headers:            " << headers.size() << " under " << includeDir << '\n'
        << "statements:         " << statements << '\n'
        << "cache size:         " << QFileInfo(cacheFile).size() << " bytes\n"
        << "rounds:             " << rounds << " (medians; 100 ms of warm-up before each phase)\n"
        << QString::asprintf("tokenise only:      %8.1f ms\n", Median(tokenizeMs))
        << QString::asprintf("tokenise+parse:     %8.1f ms\n", parse)
        << QString::asprintf("ctags:              %8.1f ms\n", tags)
        << QString::asprintf("parse / ctags:      %8.3f   (target <= 0.200)\n", parse / tags)
        << QString::asprintf("cache load:         %8.1f ms\n", load)
        << QString::asprintf("load / parse:       %8.3f   (target <  0.100)\n", load / parse)
        << QString::asprintf("cpu time (user+sys): parse %.1f ms, ctags %.1f ms, load %.1f ms;"
                             " parse/ctags %.3f, load/parse %.3f\n",
                             Median(parseCpu), Median(ctagsCpu), Median(loadCpu),
                             Median(parseCpu) / Median(ctagsCpu),
                             Median(loadCpu) / Median(parseCpu))
        << QString::asprintf("peak RSS (bench):   %8.1f MB (target < 150)\n",
                             maxRssKb(RUSAGE_SELF) / 1024.0);
    const bool met = parse <= tags / 5 && load < parse / 10 && maxRssKb(RUSAGE_SELF) < 150 * 1024;
    out << (met ? "all targets met\n" : "TARGET MISSED\n");
    return met ? 0 : 2;
}
