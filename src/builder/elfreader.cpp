/*
 * Reads the section list and the device description out of a 32-bit AVR ELF image. ReadElfFile
 * limits the size and loads the bytes; ReadElf checks the header, then the section table, then
 * resolves names through the name section. Each offset taken from the data is tested against the
 * bounds before use, and a broken structure ends in a refusal that carries only an error text. The
 * device note is optional: a malformed one leaves Device empty and the sections still count.
 */
#include "builder/elfreader.h"

#include <QFile>
#include <QFileInfo>

namespace Quilor {

namespace {

constexpr quint32 kHeaderSize = 52;
constexpr quint32 kSectionHeaderSize = 40;
constexpr quint16 kMachineAvr = 83;
constexpr quint32 kSectionNoBits = 8;
constexpr quint32 kSectionNote = 7;
constexpr quint32 kNoteDeviceInfo = 1;
constexpr qsizetype kMaxDeviceName = 64;

// Bounds-checked little-endian reads: a read past the end yields nothing.
class Bytes
{
public:
    explicit Bytes(QByteArrayView data) : m_data(data) {}

    quint64 size() const { return quint64(m_data.size()); }
    bool holds(quint64 offset, quint64 length) const
    {
        // Written as a subtraction so that a huge length cannot wrap the sum; the first test keeps
        // the subtraction from going below zero. With 100 bytes, offset 96 holds a length of 4 but
        // not 5.
        return offset <= size() && length <= size() - offset;
    }
    std::optional<quint32> u32(quint64 offset) const
    {
        if (!holds(offset, 4))
            return std::nullopt;
        const auto *p = reinterpret_cast<const uchar *>(m_data.data()) + offset;
        // Built byte by byte, so neither alignment nor the host's byte order matters: 34 12 00 00
        // gives 0x1234. Each byte is widened first, as shifting an int by 24 could reach its sign
        // bit.
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    std::optional<quint16> u16(quint64 offset) const
    {
        if (!holds(offset, 2))
            return std::nullopt;
        const auto *p = reinterpret_cast<const uchar *>(m_data.data()) + offset;
        return quint16(p[0] | p[1] << 8);
    }
    QByteArrayView view(quint64 offset, quint64 length) const
    {
        // A range outside the data and a zero length both give an empty view, so callers that must
        // tell them apart ask holds first.
        return holds(offset, length) ? m_data.sliced(qsizetype(offset), qsizetype(length))
                                     : QByteArrayView();
    }

private:
    QByteArrayView m_data;
};

ElfContents refused(const QString &why)
{
    ElfContents contents;
    contents.Error = why;
    return contents;
}

// A zero-terminated string starting at `offset` of `table`, or nothing when it runs off the end.
std::optional<QByteArray> stringAt(QByteArrayView table, quint64 offset)
{
    if (offset >= quint64(table.size()))
        return std::nullopt;
    const QByteArrayView rest = table.sliced(qsizetype(offset));
    const qsizetype end = rest.indexOf('\0');
    if (end < 0)
        return std::nullopt;
    return rest.first(end).toByteArray();
}

bool isDeviceName(QByteArrayView name)
{
    if (name.isEmpty() || name.size() > kMaxDeviceName)
        return false;
    for (char c : name) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// The description: flash, RAM and EEPROM start and size, then a table of string offsets that
// starts with its own length in bytes, then the strings; the first offset names the device.
std::optional<AvrDeviceInfo> deviceInfoFrom(QByteArrayView desc)
{
    const Bytes d(desc);
    quint32 words[8];
    // All eight words must be present, 32 bytes: six for the memories, then the table's length and
    // its first string offset.
    for (int i = 0; i < 8; ++i) {
        const auto word = d.u32(quint64(i) * 4);
        if (!word)
            return std::nullopt;
        words[i] = *word;
    }
    AvrDeviceInfo info{words[0], words[1], words[2], words[3], words[4], words[5], {}};
    const quint32 tableLength = words[6];
    // The table begins at byte 24 and its length counts its own word, so 8 is the least that
    // includes one offset; the strings then start at byte 32. A bad table or name leaves Name
    // empty but keeps the memory sizes.
    if (tableLength >= 8 && d.holds(24, tableLength)) {
        const QByteArrayView strings = desc.sliced(24 + qsizetype(tableLength));
        const auto name = stringAt(strings, words[7]);
        if (name && isDeviceName(*name))
            info.Name = QString::fromLatin1(*name);
    }
    return info;
}

// The first "AVR" note of type 1 in the section's data.
std::optional<AvrDeviceInfo> deviceNote(QByteArrayView section)
{
    const Bytes notes(section);
    quint64 at = 0;
    // Each pass moves on by at least the 12 header bytes, so the loop ends, and this test makes
    // the three reads below valid.
    while (notes.holds(at, 12)) {
        const quint64 nameSize = *notes.u32(at);
        const quint64 descSize = *notes.u32(at + 4);
        const quint32 type = *notes.u32(at + 8);
        const quint64 nameAt = at + 12;
        // Name and description are each padded to a multiple of 4: for a note at 0 with name size
        // 4 and description size 45, the description is at 16 and the next note at 64.
        const quint64 descAt = nameAt + ((nameSize + 3) & ~quint64(3));
        // Tested without the padding, so the last note may end right after its description.
        if (!notes.holds(nameAt, nameSize) || !notes.holds(descAt, descSize))
            return std::nullopt;
        QByteArrayView name = notes.view(nameAt, nameSize);
        // The stored name size includes the terminating zero, which would spoil the comparison
        // with "AVR".
        while (name.endsWith('\0'))
            name.chop(1);
        if (type == kNoteDeviceInfo && name == "AVR")
            return deviceInfoFrom(notes.view(descAt, descSize));
        at = descAt + ((descSize + 3) & ~quint64(3));
    }
    return std::nullopt;
}

} // namespace

// The first section of that name, or null. The pointer leads into Sections and holds only while
// that list is neither changed nor destroyed.
const ElfSection *ElfContents::Find(QByteArrayView name) const
{
    for (const ElfSection &section : Sections) {
        if (section.Name == name)
            return &section;
    }
    return nullptr;
}

ElfContents ReadElf(QByteArrayView data)
{
    const Bytes file(data);
    // Once the whole header is known to be there, the fixed-offset reads below cannot come back
    // empty and are dereferenced directly.
    if (!file.holds(0, kHeaderSize) || !data.startsWith("\177ELF"))
        return refused(QStringLiteral("not an ELF file"));
    if (data[4] != 1 || data[5] != 1)
        return refused(QStringLiteral("not a 32-bit little-endian ELF file"));
    if (*file.u16(18) != kMachineAvr)
        return refused(QStringLiteral("not an AVR ELF file"));

    const quint64 tableAt = *file.u32(32);
    const quint64 entrySize = *file.u16(46);
    const quint64 count = *file.u16(48);
    const quint64 namesIndex = *file.u16(50);
    // Larger entries are accepted, since the loop steps by the file's own entry size. Both factors
    // are 16-bit values, so their product cannot overflow 64 bits.
    if (count == 0 || entrySize < kSectionHeaderSize || !file.holds(tableAt, entrySize * count))
        return refused(QStringLiteral("section table outside the file"));
    if (namesIndex >= count)
        return refused(QStringLiteral("no section name table"));

    struct Header
    {
        quint32 name, type, address, offset, size;
    };
    // All headers are collected before any name is resolved, because the name table may be any of
    // the sections.
    QList<Header> headers;
    headers.reserve(qsizetype(count));
    for (quint64 i = 0; i < count; ++i) {
        const quint64 at = tableAt + i * entrySize;
        const Header h{*file.u32(at), *file.u32(at + 4), *file.u32(at + 12), *file.u32(at + 16),
                       *file.u32(at + 20)};
        // Section 0 is the null entry; a section without file data only claims addresses.
        if (i > 0 && h.type != kSectionNoBits && !file.holds(h.offset, h.size))
            return refused(QStringLiteral("section %1 lies outside the file").arg(i));
        headers.append(h);
    }
    const Header &namesHeader = headers[qsizetype(namesIndex)];
    // Index 0 means that there is no name table, and a section without file data had its range
    // left unchecked above.
    if (namesIndex == 0 || namesHeader.type == kSectionNoBits)
        return refused(QStringLiteral("no section name table"));
    const QByteArrayView names = file.view(namesHeader.offset, namesHeader.size);

    ElfContents contents;
    // The null entry is left out, so section 1 of the file becomes Sections[0].
    for (quint64 i = 1; i < count; ++i) {
        const Header &h = headers[qsizetype(i)];
        const auto name = stringAt(names, h.name);
        if (!name)
            return refused(
                QStringLiteral("the name of section %1 lies outside the name table").arg(i));
        contents.Sections.append({*name, h.type, h.address, h.offset, h.size});
        // The first description that can be read wins; after an unreadable one, a later section of
        // the same name is still tried.
        if (!contents.Device && h.type == kSectionNote && *name == ".note.gnu.avr.deviceinfo")
            contents.Device = deviceNote(file.view(h.offset, h.size));
    }
    contents.Ok = true;
    return contents;
}

ElfContents ReadElfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(file.errorString());
    // Asked before reading, so an oversized file is not loaded; the shift by 20 turns bytes into
    // MiB.
    if (file.size() > kMaxElfFileSize)
        return refused(QStringLiteral("larger than %1 MiB").arg(kMaxElfFileSize >> 20));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when a read fails, so only the error state reveals a
    // partial image.
    if (file.error() != QFileDevice::NoError)
        return refused(file.errorString());
    // It may have grown since the size was asked.
    if (bytes.size() > kMaxElfFileSize)
        return refused(QStringLiteral("larger than %1 MiB").arg(kMaxElfFileSize >> 20));
    return ReadElf(bytes);
}

} // namespace Quilor
