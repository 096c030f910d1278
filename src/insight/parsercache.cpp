// The cache of parsed library headers (avr_libc.prs): statements, scanned files and include
// records in one little-endian file.

#include "insight/cppparser.h"

#include "shell/atomicfile.h"
#include "shell/regularfile.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace Quilor {

namespace {

constexpr char kSignature[] = "CPPP 0.1";
constexpr qsizetype kSignatureSize = 8;
// The reader's buffer for one string; a longer declaration is left out when writing.
constexpr qsizetype kMaxDeclText = 4096;
constexpr qint64 kMaxCacheBytes = qint64(256) << 20;

void putInt(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putString(QByteArray &out, const QByteArray &bytes)
{
    putInt(out, qint32(bytes.size()));
    out.append(bytes);
}

// Reads forward through the file's bytes; every read is checked against what is left, so a
// damaged file can neither run past its end nor make the reader allocate more than it holds.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    qsizetype left() const { return m_bytes.size() - m_pos; }

    qint32 readInt()
    {
        if (!m_ok || left() < 4)
            return fail(), 0;
        const qint32 value = qFromLittleEndian<qint32>(m_bytes.data() + m_pos);
        m_pos += 4;
        return value;
    }

    const char *readRaw(qsizetype size)
    {
        if (!m_ok || size < 0 || left() < size)
            return fail(), nullptr;
        const char *data = m_bytes.data() + m_pos;
        m_pos += size;
        return data;
    }

    // A stored string's bytes as stored; its text is what comes before the first zero byte.
    QByteArrayView readBytes()
    {
        const qint32 length = readInt();
        const char *data = readRaw(length);
        return data ? QByteArrayView(data, length) : QByteArrayView();
    }

    // A stored string's text: its bytes before the first zero byte. Returns whether they are
    // plain ASCII. One pass finds both, sixteen bytes at a time, the last ones too where the
    // buffer goes on far enough.
    bool readText(QByteArrayView &text)
    {
        text = readBytes();
        const char *p = text.data();
        const qsizetype size = text.size();
        const qsizetype readable = m_bytes.data() + m_bytes.size() - p;
        unsigned high = 0;
        for (qsizetype i = 0; i < size; i += 16) {
            if (readable - i < 16) {
                for (; i < size; ++i) {
                    if (p[i] == 0) {
                        text = text.first(i);
                        break;
                    }
                    high |= uchar(p[i]) >> 7;
                }
                break;
            }
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            const unsigned inside = size - i >= 16 ? 0xFFFFu : (1u << (size - i)) - 1;
            const unsigned zeros =
                unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_setzero_si128()))) & inside;
            const unsigned bits = unsigned(_mm_movemask_epi8(chunk)) & inside;
            if (zeros != 0) {
                const int at = __builtin_ctz(zeros);
                high |= bits & ((1u << at) - 1);
                text = text.first(i + at);
                break;
            }
            high |= bits;
        }
        return high == 0;
    }

    QString readString()
    {
        QByteArrayView text;
        readText(text);
        return QString::fromUtf8(text);
    }

    // A count stored minus one; -1 means none. Nothing is reserved for it: a count larger than
    // the file can hold ends at the first item that does not fit.
    qint64 readCount()
    {
        const qint64 count = qint64(readInt()) + 1;
        if (!m_ok || count < 0)
            return fail(), 0;
        return count;
    }

private:
    void fail() { m_ok = false; }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

} // namespace

QByteArray TCppParser::CacheBytes() const
{
    QByteArray out;
    out.append(kSignature, kSignatureSize);
    putInt(out, 0);
    qint32 written = 0;
    for (const TStatement &s : m_statements) {
        const QByteArray decl = s.DeclText.toUtf8();
        if (decl.size() > kMaxDeclText)
            continue;
        putInt(out, s.Id);
        putInt(out, s.ParentId);
        // The fixed part repeats some fields; the reader takes Kind, Scope and the bytes at
        // offsets 13 and 17.
        const char fixed[10] = {char(s.Kind),
                                char(s.Scope),
                                char(s.Visibility),
                                char(s.IsDeclaration),
                                0,
                                char(s.Visibility),
                                char(s.IsDeclaration),
                                0,
                                char(s.OtherLine & 0xFF),
                                char(s.IsDeclaration)};
        out.append(fixed, sizeof fixed);
        putInt(out, s.OtherLine);
        putInt(out, s.Line);
        putString(out, decl);
        for (const QString *field : {&s.TypeText, &s.Name, &s.Args, &s.ShortName, &s.OtherFile,
                                     &s.FileName, &s.BaseIds, &s.BaseNames})
            putString(out, field->toUtf8());
        ++written;
    }
    qToLittleEndian(written - 1, out.data() + kSignatureSize);
    putInt(out, qint32(m_scannedFiles.size()) - 1);
    for (const QString &file : m_scannedFiles.List())
        putString(out, file.toUtf8());
    putInt(out, qint32(m_includes.List().size()) - 1);
    for (const TIncludesRec &rec : m_includes.List()) {
        putString(out, rec.FileName.toUtf8());
        putString(out, rec.IncludeList.toUtf8());
    }
    return out;
}

bool TCppParser::SaveCacheFile(const QString &FileName)
{
    m_cacheContents = m_scannedFiles;
    const bool saved = WriteGeneratedFile(FileName, CacheBytes());
    m_baseIndex = int(m_statements.size());
    return saved;
}

bool TCppParser::LoadCacheFile(const QString &FileName)
{
    // Only a regular file is read, and never more than its size: a device or a pipe in its place
    // could be endless. Read, not mapped: a file cut short by someone else while mapped would end
    // the process. A real cache is a few megabytes; of a larger file only the front is read,
    // which loads like a truncated file.
    RegularFile file(FileName);
    if (file.Failure() || file.Size() <= 0)
        return LoadCacheBytes({});
    QByteArray bytes(std::min<qint64>(file.Size(), kMaxCacheBytes), Qt::Uninitialized);
    bytes.truncate(std::max<qint64>(file.Read(bytes.data(), bytes.size()), 0));
    return LoadCacheBytes(bytes);
}

bool TCppParser::LoadCacheBytes(QByteArrayView Bytes)
{
    ClearStatements(true);
    const int base = m_nextId;
    int lastId = base;
    auto finish = [&](bool loaded) {
        m_nextId = int(quint32(lastId) + 1);
        m_baseIndex = int(m_statements.size());
        ResolveBaseLinks();
        return loaded;
    };
    if (Bytes.size() < kSignatureSize ||
        std::memcmp(Bytes.data(), kSignature, size_t(kSignatureSize)) != 0)
        return finish(false);

    Reader in(Bytes.sliced(kSignatureSize));
    const qint64 count = in.readCount();
    // An entry takes at least 62 bytes, which bounds what a damaged count can reserve; its texts
    // take less room than the file holds.
    m_statements.Reserve(qsizetype(std::min<qint64>(count, in.left() / 62)), in.left() / 2);
    TStatementList::TCacheEntry e;
    for (qint64 n = 0; n < count && in.ok(); ++n) {
        e.Id = in.readInt();
        e.ParentId = in.readInt();
        const char *fixed = in.readRaw(10);
        e.OtherLine = in.readInt();
        e.Line = in.readInt();
        e.Ascii = 0;
        for (int t = 0; t < 9; ++t)
            if (in.readText(e.Texts[t]))
                e.Ascii |= quint16(1u << t);
        if (!in.ok())
            break;
        const auto kind = quint8(fixed[0]);
        const auto scope = quint8(fixed[1]);
        const auto visibility = quint8(fixed[5]);
        // Values outside the enumerations, or Ids that the shift would carry past the 32-bit
        // range, are damage: the entry and all after it are dropped.
        const qint64 id = e.Id == -1 ? -1 : qint64(e.Id) + base;
        const qint64 parent = e.ParentId == -1 ? -1 : qint64(e.ParentId) + base;
        if (kind >= kStatementKindCount || scope > 2 || visibility > 4 || e.Id < -1 ||
            e.ParentId < -1 || id >= INT_MAX || parent >= INT_MAX)
            return finish(false);
        e.Kind = TStatementKind(kind);
        e.Scope = TStatementScope(scope);
        e.Visibility = TStatementVisibility(visibility);
        e.IsDeclaration = fixed[9] != 0;
        e.Id = int(id);
        e.ParentId = int(parent);
        if (e.Id != -1)
            lastId = e.Id;
        m_statements.AppendCached(e);
    }
    if (!in.ok())
        return finish(false);

    const qint64 files = in.readCount();
    for (qint64 n = 0; n < files && in.ok(); ++n) {
        const QString name = in.readString();
        if (!in.ok())
            break;
        m_scannedFiles.Append(name);
        m_cacheContents.Append(name);
    }
    if (!in.ok())
        return finish(false);

    const qint64 records = in.readCount();
    for (qint64 n = 0; n < records && in.ok(); ++n) {
        TIncludesRec rec;
        rec.FileName = in.readString();
        rec.IncludeList = in.readString();
        if (in.ok())
            m_includes.Finish(m_includes.Append(rec));
    }
    return finish(in.ok());
}

} // namespace Quilor
