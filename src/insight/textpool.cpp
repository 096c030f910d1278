/*
 * Stores texts as numbers: the bytes go into one growing buffer, an entry per number says where
 * they start, and a table probed slot by slot leads from a text back to its number. Add and Find
 * first try to narrow the text to one byte a character, which decides how it is hashed and
 * compared. Even the const Find writes the scratch buffer m_narrow, so two calls on one pool must
 * not overlap. Whatever makes the buffer grow can move it, and with it the bytes that View and
 * Ascii point to.
 */
#include "insight/textpool.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace Quilor {

namespace {

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// The seed is just the kWide bit, so equal bytes read as one-byte and as two-byte text are hashed
// with different seeds. The result is cut to 32 bits to fit the high half of a slot.
quint32 hashOf(QByteArrayView bytes, quint64 flags)
{
    return quint32(qHashBits(bytes.data(), size_t(bytes.size()), size_t(flags & 1)));
}

} // namespace

TTextPool::TTextPool()
{
    Clear();
}

void TTextPool::Clear()
{
    m_bytes.clear();
    m_used = 0;
    m_entries.clear();
    m_entries.append({kAscii, 0, 0});
    // The size must stay a power of two, since probing uses size - 1 as a bit mask; rehash keeps
    // this by doubling.
    m_slots = QList<quint64>(64, 0);
    m_listed = 0;
}

// On false, m_narrow holds a half-written text that must not be used. The next Add or Find
// overwrites it.
bool TTextPool::narrow(QStringView text) const
{
    m_narrow.resize(text.size());
    char *out = m_narrow.data();
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
        *out++ = char(c.unicode());
    }
    return true;
}

quint32 TTextPool::Add(QStringView text)
{
    if (text.isEmpty())
        return 0;
    if (narrow(text)) {
        const quint64 flags = isAscii(m_narrow) ? kAscii : 0;
        return add(m_narrow, flags, hashOf(m_narrow, flags));
    }
    const QByteArrayView wide(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return add(wide, kWide, hashOf(wide, kWide));
}

void TTextPool::Reserve(qsizetype texts, qsizetype bytes)
{
    m_entries.reserve(m_entries.size() + texts);
    // Resized rather than reserved, because store compares against the size; m_used alone marks
    // how much is held.
    if (m_used + bytes > m_bytes.size())
        m_bytes.resize(m_used + bytes);
}

qsizetype TTextPool::store(QByteArrayView bytes)
{
    const qsizetype at = m_used;
    // Doubling keeps copies rare, and the extra 4096 spares the first small texts a resize each:
    // 10 bytes into an empty pool make it 4106 bytes.
    if (m_used + bytes.size() > m_bytes.size())
        m_bytes.resize(std::max(m_bytes.size() * 2, m_used + bytes.size() + 4096));
    std::memcpy(m_bytes.data() + at, bytes.data(), size_t(bytes.size()));
    m_used += bytes.size();
    return at;
}

// Hashes just as Add does, so a text gets the same number whichever of the two adds it first.
quint32 TTextPool::AddAscii(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    return add(bytes, kAscii, hashOf(bytes, kAscii));
}

quint32 TTextPool::AddAsciiApart(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    const auto id = quint32(m_entries.size());
    // Offset and flags share one number: a start of 10 gives 10 << 3 | 2 | 4 = 86, and 86 >> 3 is
    // 10 again. The hash stays 0 because rehash skips kApart entries.
    m_entries.append({quint64(store(bytes)) << 3 | kAscii | kApart, quint32(bytes.size()), 0});
    return id;
}

qint64 TTextPool::Find(QStringView text) const
{
    if (text.isEmpty())
        return 0;
    if (narrow(text)) {
        const quint64 flags = isAscii(m_narrow) ? kAscii : 0;
        return find(m_narrow, flags, hashOf(m_narrow, flags));
    }
    const QByteArrayView wide(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return find(wide, kWide, hashOf(wide, kWide));
}

qint64 TTextPool::find(QByteArrayView bytes, quint64 flags, quint32 hash) const
{
    const qsizetype mask = m_slots.size() - 1;
    const quint64 *table = m_slots.constData();
    // Ends because at least half the slots are free. With 64 slots, hash 130 starts at 130 & 63 =
    // 2, and the probe wraps from 63 to 0.
    for (qsizetype slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint64 taken = table[slot];
        if (taken == 0)
            return -1;
        if (quint32(taken >> 32) != hash)
            continue;
        const auto id = quint32(taken);
        const Entry &e = m_entries[id];
        // Latin-1 and ASCII texts hash alike, so the flags compare only the width.
        if (e.Size == quint32(bytes.size()) && (e.Where & kWide) == (flags & kWide) &&
            std::memcmp(e.bytes(m_bytes), bytes.data(), size_t(bytes.size())) == 0)
            return id;
    }
}

quint32 TTextPool::add(QByteArrayView bytes, quint64 flags, quint32 hash)
{
    if (const qint64 found = find(bytes, flags, hash); found >= 0)
        return quint32(found);
    const auto id = quint32(m_entries.size());
    // Must come before store, which takes m_used as the start: 7 becomes 8, leaving one byte
    // unused.
    if (flags & kWide)
        m_used += m_used & 1;
    m_entries.append({quint64(store(bytes)) << 3 | flags, quint32(bytes.size()), hash});
    // The entry is already in m_entries, so rehash places it too, and only the other branch fills
    // a slot here. With 64 slots the 33rd text triggers it, as 66 > 64.
    if (++m_listed * 2 > m_slots.size())
        rehash(m_slots.size() * 2);
    else {
        const qsizetype mask = m_slots.size() - 1;
        qsizetype slot = hash & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = quint64(hash) << 32 | id;
    }
    return id;
}

void TTextPool::rehash(qsizetype size)
{
    m_slots = QList<quint64>(size, 0);
    const qsizetype mask = m_slots.size() - 1;
    // Starts past the empty text. The kept hashes are enough to place the entries, so no text is
    // read again.
    for (qsizetype id = 1; id < m_entries.size(); ++id) {
        if (m_entries[id].Where & kApart)
            continue;
        qsizetype slot = m_entries[id].Hash & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = quint64(m_entries[id].Hash) << 32 | quint64(id);
    }
}

QString TTextPool::Text(quint32 id) const
{
    if (id == 0)
        return QString();
    const Entry &e = m_entries[id];
    if (!(e.Where & kWide))
        return QString::fromLatin1(e.bytes(m_bytes), e.Size);
    // Size counts bytes, so a wide text has half as many characters.
    QString text(e.Size / 2, Qt::Uninitialized);
    std::memcpy(text.data(), e.bytes(m_bytes), e.Size);
    return text;
}

QAnyStringView TTextPool::View(quint32 id) const
{
    const Entry &e = m_entries[id];
    if (e.Where & kWide)
        return QStringView(reinterpret_cast<const char16_t *>(e.bytes(m_bytes)), e.Size / 2);
    return QLatin1StringView(e.bytes(m_bytes), e.Size);
}

bool TTextPool::Equals(quint32 id, QStringView text) const
{
    const Entry &e = m_entries[id];
    const char *bytes = e.bytes(m_bytes);
    if (e.Where & kWide)
        return e.Size == quint32(text.size()) * 2 &&
               std::memcmp(bytes, text.utf16(), size_t(e.Size)) == 0;
    if (e.Size != quint32(text.size()))
        return false;
    // Without the uchar cast a byte such as 0xE9 could turn negative where char is signed, and
    // never equal its character.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (uchar(bytes[i]) != text[i].unicode())
            return false;
    return true;
}

std::optional<QByteArrayView> TTextPool::Ascii(quint32 id) const
{
    const Entry &e = m_entries[id];
    if (!(e.Where & kAscii))
        return std::nullopt;
    return QByteArrayView(e.bytes(m_bytes), e.Size);
}

} // namespace Quilor
