#pragma once

#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"
#include "insight/headerscan.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

// The headers the header scan queues for an include folder: its own `*.h`, then those of each of
// its immediate sub-folders, in name order.
inline QStringList IncludeFolderHeaders(const QString &includeDir)
{
    QStringList folders{includeDir};
    const QDir root(includeDir);
    for (const QString &sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        folders << root.filePath(sub);
    return Quilor::HeadersToScan(folders);
}

// The header scan of an include folder written to `cacheFile`, as the program writes its cache;
// the number of headers parsed, 0 (and a line on `out`) when there were none or the write failed.
inline qsizetype WriteHeaderCache(const QString &includeDir, const QString &cacheFile,
                                  QTextStream &out)
{
    const QStringList headers = IncludeFolderHeaders(includeDir);
    if (headers.isEmpty()) {
        out << "no headers in " << includeDir << '\n';
        return 0;
    }
    Quilor::TCppTokenizer tokenizer;
    Quilor::TCppParser parser;
    parser.Tokenizer = &tokenizer;
    for (const QString &header : headers)
        parser.QueueFile(header, false);
    parser.ParseQueue();
    if (!parser.SaveCacheFile(cacheFile)) {
        out << "cannot write " << cacheFile << '\n';
        return 0;
    }
    return headers.size();
}

// What the benchmarks over the avr-libc cache start from: the include folder and the number of
// rounds from their command line ([INCLUDE_DIR] [ROUNDS]), and the folder's header scan written to
// a cache file in `temp`; no headers (and a line on `out`) when that failed.
struct CacheBench
{
    QString includeDir;
    int rounds = 21;
    QString cacheFile;
    qsizetype headers = 0;
};

inline CacheBench SetUpCacheBench(const QStringList &args, const QTemporaryDir &temp,
                                  QTextStream &out)
{
    CacheBench bench;
    bench.includeDir = args.size() > 1 ? args[1] : QStringLiteral("/usr/lib/avr/include");
    if (args.size() > 2)
        bench.rounds = std::max(1, args[2].toInt());
    bench.cacheFile = temp.filePath(QStringLiteral("avr_libc.prs"));
    bench.headers = WriteHeaderCache(bench.includeDir, bench.cacheFile, out);
    return bench;
}

// Writes `bytes` to `path`, making its folder; false when any of it could not be written.
inline bool WriteBenchFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 50 000 lines of C with two matches of `PORTB` on each, for the search and replace benchmarks.
inline QString PortbLines()
{
    QString text;
    text.reserve(3'000'000);
    for (int line = 0; line < 50'000; ++line)
        text += QStringLiteral("    PORTB = (PORTB & mask_%1) | (1 << PB%2); /* pin %3 */\n")
                    .arg(line)
                    .arg(line % 8)
                    .arg(line % 97);
    return text;
}

// The middle of the values, the mean of the two middle ones for an even count; 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Timings in milliseconds, for their median and worst.
struct Figures
{
    std::vector<double> ms;
    double median() const { return Median(ms); }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
