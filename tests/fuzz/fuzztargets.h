#pragma once

// The bodies of the fuzz targets. Each returns false when an invariant does not hold; the libFuzzer
// entry points trap on that, and the corpus replay test fails on it.

#include "builder/elfreader.h"
#include "builder/memoryreport.h"
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace Quilor::Fuzz {

inline QList<TStatement> cacheable(const QList<TStatement> &statements)
{
    QList<TStatement> kept;
    for (const TStatement &s : statements)
        if (s.DeclText.toUtf8().size() <= 4096)
            kept.append(s);
    return kept;
}

// What a cache holds, saved again and reloaded, comes back the same.
inline bool reloadsTheSame(const TCppParser &from)
{
    TCppTokenizer tokenizer;
    TCppParser again;
    again.Tokenizer = &tokenizer;
    if (!again.LoadCacheBytes(from.CacheBytes()))
        return false;
    QList<TStatement> expected = cacheable(from.Statements());
    for (TStatement &s : expected) {
        s.FromCache = true;
        s.InBrowser = false;
        s.InProjectFile = false;
    }
    return again.Statements() == expected && again.ScannedFiles() == from.ScannedFiles() &&
           again.Includes() == from.Includes();
}

inline bool Cache(const uint8_t *data, size_t size)
{
    TCppTokenizer tokenizer;
    TCppParser parser;
    parser.Tokenizer = &tokenizer;
    parser.LoadCacheBytes(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const TStatement &s : parser.Statements())
        if (int(s.Kind) >= kStatementKindCount || !s.FromCache)
            return false;
    return reloadsTheSame(parser);
}

inline bool Tokenizer(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    TCppTokenizer tokenizer;
    tokenizer.ScanText(text.constData());
    const int count = tokenizer.Count();
    if (count < 1)
        return false;
    const QByteArrayView marker = tokenizer.Text(count - 1);
    if (marker.size() != 1 || marker[0] != '\0')
        return false;
    int line = 1;
    for (int i = 0; i < count; ++i) {
        const QByteArrayView t = tokenizer.Text(i);
        if (tokenizer.Line(i) < line)
            return false;
        line = tokenizer.Line(i);
        if (i + 1 < count && (t.isEmpty() || t.size() > 255 || t[0] == '\0'))
            return false;
    }
    return true;
}

// The first byte picks a header or a source; the rest is the file. The parsed list must survive
// a cache round trip, and a refresh must leave one copy of the file's statements.
inline bool Parser(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const bool header = size > 0 && (data[0] & 1);
    const QString path = dir.filePath(header ? QStringLiteral("fuzz.h") : QStringLiteral("fuzz.c"));
    // A partner left from an earlier input would be read along with this one.
    QFile::remove(dir.filePath(header ? QStringLiteral("fuzz.c") : QStringLiteral("fuzz.h")));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        if (size > 1)
            file.write(reinterpret_cast<const char *>(data) + 1, qint64(size - 1));
    }
    TCppTokenizer tokenizer;
    TCppParser parser;
    parser.Tokenizer = &tokenizer;
    parser.QueueFile(path, true);
    parser.ParseQueue();
    if (!reloadsTheSame(parser))
        return false;
    const qsizetype before = parser.Statements().size();
    parser.RefreshFile(path, true, false, true);
    return parser.Statements().size() == before;
}

// Any bytes as an ELF file: refused with a reason, or read with every section that has file data
// inside the input, and a report of three or four lines.
inline bool Elf(const uint8_t *data, size_t size)
{
    const ElfContents elf =
        ReadElf(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!elf.Ok)
        return !elf.Error.isEmpty() && elf.Sections.isEmpty() && !elf.Device;
    for (const ElfSection &s : elf.Sections) {
        if (s.Type != 8 && quint64(s.Offset) + s.Size > size)
            return false;
    }
    if (elf.Device && elf.Device->Name.size() > 64)
        return false;
    const MemoryReport report = MemoryReportOf(elf);
    if (report.Program.Bytes < 0 || report.Data.Bytes < 0 || report.Eeprom.Bytes < 0)
        return false;
    const qsizetype lines = MemoryReportLines(report).size();
    return lines == (report.HasDeviceInfo ? 3 : 4);
}

} // namespace Quilor::Fuzz
