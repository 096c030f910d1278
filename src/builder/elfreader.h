#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace Quilor {

// Larger files are refused unread: a linked AVR image with full debug information stays far below.
constexpr qint64 kMaxElfFileSize = 64 * 1024 * 1024;

struct ElfSection
{
    QByteArray Name;
    quint32 Type = 0;
    quint32 Address = 0;
    quint32 Offset = 0;
    quint32 Size = 0;
};

// The device description avr-libc's start-up code links into every image. Sizes are as the note
// gives them; a device without RAM has a RAM "size" that does not fit in 31 bits.
struct AvrDeviceInfo
{
    quint32 FlashStart = 0;
    quint32 FlashSize = 0;
    quint32 RamStart = 0;
    quint32 RamSize = 0;
    quint32 EepromStart = 0;
    quint32 EepromSize = 0;
    QString Name; // letters, digits and '_' only; empty when the note holds none

    friend bool operator==(const AvrDeviceInfo &, const AvrDeviceInfo &) = default;
};

struct ElfContents
{
    bool Ok = false;
    QString Error; // why the file was refused, when !Ok
    QList<ElfSection> Sections;
    std::optional<AvrDeviceInfo> Device;

    // The first section of that name, or null.
    const ElfSection *Find(QByteArrayView name) const;
};

// Reads the section table and the device note of a little-endian 32-bit AVR ELF file (linked
// image or object). Every offset and size is checked against the data, so any input gives a
// result, never a read outside it.
ElfContents ReadElf(QByteArrayView data);
ElfContents ReadElfFile(const QString &path);

} // namespace Quilor
