#pragma once

#include "builder/elfreader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace Quilor {

// How full one memory is; `Capacity` is 0 when the device's size is unknown or the device has
// none of that memory.
struct MemoryUsage
{
    qint64 Bytes = 0;
    qint64 Capacity = 0;

    friend bool operator==(const MemoryUsage &, const MemoryUsage &) = default;
};

enum class MemoryLevel
{
    Normal,
    High, // above 85 %
    Over, // above 100 %
};

// Flash: .text + .data + .bootloader; RAM: .data + .bss + .noinit; EEPROM: .eeprom, with the
// capacities from the image's device note.
struct MemoryReport
{
    MemoryUsage Program;
    MemoryUsage Data;
    MemoryUsage Eeprom;
    bool HasDeviceInfo = false;
    QString Device; // letters, digits and '_' only; may be empty

    friend bool operator==(const MemoryReport &, const MemoryReport &) = default;
};

MemoryReport MemoryReportOf(const ElfContents &elf);

// The percentage with one decimal as C's "%.1f" rounds it ("0.6"); empty without a capacity.
QString PercentText(const MemoryUsage &usage);
MemoryLevel LevelOf(const MemoryUsage &usage);

// "Program: N bytes (x.y% of M)", "Data: ...", "EEPROM: ...", each without the parenthesis when
// the capacity is unknown, a last line saying so (NoDeviceInfoNotice) when the image has no
// device note
// and, when RAM is more than 90 % full, RamWarning's line.
QStringList MemoryReportLines(const MemoryReport &report);
QString NoDeviceInfoNotice();
// "RAM is N % full: the stack may overwrite data" when the data in RAM takes more than 90 % of
// it (the stack grows down into the same RAM), else empty.
QString RamWarning(const MemoryReport &report);

enum class MemoryRegion
{
    Flash,
    Ram,
    Eeprom,
};

struct MemoryOverflow
{
    MemoryRegion Region = MemoryRegion::Flash;
    std::optional<qint64> Bytes; // by how much, when the linker's output tells

    friend bool operator==(const MemoryOverflow &, const MemoryOverflow &) = default;
};

// The regions a failed link overflowed, in the order the linker first named them. The linker
// gives a number ("region `eeprom' overflowed by N bytes") for some; for a RAM section it gives
// the address the section would end at, which `device` turns into a number; for the flash it
// may name no number at all, and then the link map (`mapText`, the linker's -Map output, may be
// empty) has the placed sections' sizes.
QList<MemoryOverflow> LinkOverflows(QStringView linkOutput,
                                    const std::optional<AvrDeviceInfo> &device,
                                    QStringView mapText = {});
// "Flash overflows by N bytes." / "RAM overflows." etc.
QString OverflowText(const MemoryOverflow &overflow);

// The device note of `cpu` as the tool chain's start-up object (crt<cpu>.o under
// `toolChainFolder`) holds it, for a link that produced no image. Nothing when `cpu` is not a
// plain device name or the object is not there.
std::optional<AvrDeviceInfo> DeviceInfoOfProcessor(const QString &toolChainFolder,
                                                   const QString &cpu);

} // namespace Quilor
