#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace Quilor {

// Texts kept once each, by number: the statement list of a large project repeats the same
// types, argument lists and file names many thousand times. Number 0 is the empty text. A text
// whose characters all fit in Latin-1 takes one byte a character, any other two (at an even
// offset, so that it can be read in place as UTF-16). Numbers stay
// valid until Clear; a text is never dropped on its own.
class TTextPool
{
public:
    TTextPool();

    quint32 Add(QStringView text);
    // Bytes known to be plain ASCII, which are their own Latin-1.
    quint32 AddAscii(QByteArrayView bytes);
    // The same, but kept apart, under a number of its own that no later Add returns: cheaper
    // for a text that is only ever read back.
    quint32 AddAsciiApart(QByteArrayView bytes);
    // The number of a text already held, or -1.
    qint64 Find(QStringView text) const;

    QString Text(quint32 id) const;
    // The text where the pool keeps it, valid until the next Add or Clear.
    QAnyStringView View(quint32 id) const;
    // Whether the text is exactly that, without making a string of it.
    bool Equals(quint32 id, QStringView text) const;
    // The text's bytes when it is plain ASCII, which is then its UTF-8 and its Latin-1 as well.
    std::optional<QByteArrayView> Ascii(quint32 id) const;
    void Clear();
    // Room for that many more texts of about that many bytes in all.
    void Reserve(qsizetype texts, qsizetype bytes);

private:
    // Where the bytes start, shifted left by three over the flags below.
    static constexpr quint64 kWide = 1;
    static constexpr quint64 kAscii = 2;
    static constexpr quint64 kApart = 4;
    struct Entry
    {
        quint64 Where;
        quint32 Size;
        quint32 Hash;
        const char *bytes(const QByteArray &pool) const { return pool.constData() + (Where >> 3); }
    };

    quint32 add(QByteArrayView bytes, quint64 flags, quint32 hash);
    qint64 find(QByteArrayView bytes, quint64 flags, quint32 hash) const;
    // The Latin-1 bytes of a text, in m_narrow, or false when it holds a wider character.
    bool narrow(QStringView text) const;
    void rehash(qsizetype size);

    // Copies the bytes to the end of the held ones; returns where they start.
    qsizetype store(QByteArrayView bytes);

    // The texts' bytes, back to back, in the first m_used bytes.
    QByteArray m_bytes;
    qsizetype m_used = 0;
    QList<Entry> m_entries;
    // Open addressing over the entries: an entry's hash in the high half and its number in the
    // low half, or 0 for a free slot (the empty text is never looked up), so that a probe reads
    // an entry only when the hash is its own. At most half full.
    QList<quint64> m_slots;
    // Entries in the slots: all but the empty text and those kept apart.
    qsizetype m_listed = 0;
    // Characters of the text being added, narrowed to Latin-1.
    mutable QByteArray m_narrow;
};

} // namespace Quilor
