// The cache of parsed library headers (avr_libc.prs): statements, scanned files and include
// records in one little-endian file.

#include "insight/cppparser.h"

#include "shell/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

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

    QString readString() { return textOf(readBytes()); }

    static QString textOf(QByteArrayView stored)
    {
        if (stored.isEmpty())
            return QString();
        const void *zero = std::memchr(stored.data(), 0, size_t(stored.size()));
        return QString::fromUtf8(
            stored.first(zero ? static_cast<const char *>(zero) - stored.data() : stored.size()));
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
    for (const QString &file : m_scannedFiles)
        putString(out, file.toUtf8());
    putInt(out, qint32(m_includes.size()) - 1);
    for (const TIncludesRec &rec : m_includes) {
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
    statementsChanged();
    return saved;
}

bool TCppParser::LoadCacheFile(const QString &FileName)
{
    // Only a regular file is read, and never more than its size: a device or a pipe in its place
    // could be endless.
    QFile file(FileName);
    if (!QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly))
        return LoadCacheBytes({});
    const qint64 size = file.size();
    if (size <= 0)
        return LoadCacheBytes({});
    // Read, not mapped: a file cut short by someone else while mapped would end the process. A
    // real cache is a few megabytes; of a larger file only the front is read, which loads like a
    // truncated file.
    return LoadCacheBytes(file.read(std::min<qint64>(size, kMaxCacheBytes)));
}

bool TCppParser::LoadCacheBytes(QByteArrayView Bytes)
{
    ClearStatements(true);
    const int base = m_nextId;
    int lastId = base;
    auto finish = [&](bool loaded) {
        statementsChanged();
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
    // An entry takes at least 62 bytes, which bounds what a damaged count can reserve.
    m_statements.reserve(m_statements.size() + qsizetype(std::min<qint64>(count, in.left() / 62)));
    // Neighbouring entries mostly share their files and often their type; sharing the decoded
    // text spares most of the allocations.
    struct Shared
    {
        QByteArrayView bytes;
        QString text;
        const QString &get(QByteArrayView b)
        {
            if (b != bytes || (text.isNull() && !b.isEmpty())) {
                bytes = b;
                text = Reader::textOf(b);
            }
            return text;
        }
    };
    Shared typeText, otherFile, fileName;
    for (qint64 n = 0; n < count && in.ok(); ++n) {
        // Built in place; dropped again when the entry turns out damaged.
        TStatement &s = m_statements.emplaceBack();
        s.Id = in.readInt();
        s.ParentId = in.readInt();
        const char *fixed = in.readRaw(10);
        s.OtherLine = in.readInt();
        s.Line = in.readInt();
        s.DeclText = in.readString();
        s.TypeText = typeText.get(in.readBytes());
        const QByteArrayView name = in.readBytes();
        s.Name = Reader::textOf(name);
        s.Args = in.readString();
        const QByteArrayView shortName = in.readBytes();
        s.ShortName = shortName == name ? s.Name : Reader::textOf(shortName);
        s.OtherFile = otherFile.get(in.readBytes());
        s.FileName = fileName.get(in.readBytes());
        s.BaseIds = in.readString();
        s.BaseNames = in.readString();
        if (!in.ok()) {
            m_statements.removeLast();
            break;
        }
        const auto kind = quint8(fixed[0]);
        const auto scope = quint8(fixed[1]);
        const auto visibility = quint8(fixed[5]);
        // Values outside the enumerations, or Ids that the shift would carry past the 32-bit
        // range, are damage: the entry and all after it are dropped.
        const qint64 id = s.Id == -1 ? -1 : qint64(s.Id) + base;
        const qint64 parent = s.ParentId == -1 ? -1 : qint64(s.ParentId) + base;
        if (kind >= kStatementKindCount || scope > 2 || visibility > 4 || s.Id < -1 ||
            s.ParentId < -1 || id >= INT_MAX || parent >= INT_MAX) {
            m_statements.removeLast();
            return finish(false);
        }
        s.Kind = TStatementKind(kind);
        s.Scope = TStatementScope(scope);
        s.Visibility = TStatementVisibility(visibility);
        s.IsDeclaration = fixed[9] != 0;
        s.Id = int(id);
        s.ParentId = int(parent);
        if (s.Id != -1)
            lastId = s.Id;
        s.InBrowser = false;
        s.FromCache = true;
        s.InProjectFile = false;
    }
    if (!in.ok())
        return finish(false);

    const qint64 files = in.readCount();
    for (qint64 n = 0; n < files && in.ok(); ++n) {
        const QString name = in.readString();
        if (!in.ok())
            break;
        if (!ContainsFile(m_scannedFiles, name))
            m_scannedFiles.append(name);
        if (!ContainsFile(m_cacheContents, name))
            m_cacheContents.append(name);
    }
    if (!in.ok())
        return finish(false);

    const qint64 records = in.readCount();
    for (qint64 n = 0; n < records && in.ok(); ++n) {
        TIncludesRec rec;
        rec.FileName = in.readString();
        rec.IncludeList = in.readString();
        if (in.ok())
            m_includes.append(std::move(rec));
    }
    return finish(in.ok());
}

} // namespace Quilor
