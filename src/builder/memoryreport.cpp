/*
 * Works out how full a device's flash, RAM and EEPROM are, and by how much a failed link
 * overflowed them. MemoryReportOf sets an image's section sizes against the device note, and the
 * text, level and warning functions work from its result. LinkOverflows reads the linker's
 * messages instead, with limits from a device description such as DeviceInfoOfProcessor finds, and
 * with the link map as a fallback for flash. A capacity of 0 or less means there is nothing to
 * compare with: no percentage, no raised level, no warning.
 */
#include "builder/memoryreport.h"

#include "builder/outputgrammar.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include <cstdio>

namespace Quilor {

namespace {

// The data and EEPROM address spaces as the AVR linker numbers them.
constexpr qint64 kDataSpace = 0x800000;
// Added to a device's own addresses before they are compared with those in linker messages.
constexpr qint64 kEepromSpace = 0x810000;

// A section the image lacks counts as 0 bytes, so sums need no special case.
qint64 sizeOf(const ElfContents &elf, QByteArrayView name)
{
    const ElfSection *section = elf.Find(name);
    return section ? section->Size : 0;
}

// A device without that memory describes it with an end before its start.
qint64 capacity(quint32 size)
{
    // An end before its start gives a negative difference, which as an unsigned value is
    // 0x80000000 or more: 0xFFFFFFFF becomes 0, while 2048 stays 2048.
    return size < 0x80000000u ? qint64(size) : 0;
}

// 1024 bytes of 32768 give "Program: 1024 bytes (3.1% of 32768)"; without a capacity the line ends
// after "bytes".
QString usageLine(const char *label, const MemoryUsage &usage)
{
    QString line = QString::fromLatin1(label) + QStringLiteral(": ") +
                   QString::number(usage.Bytes) + QStringLiteral(" bytes");
    if (usage.Capacity > 0)
        line += QStringLiteral(" (") + PercentText(usage) + QStringLiteral("% of ") +
                QString::number(usage.Capacity) + u')';
    return line;
}

// Takes the linker's region names, not section names. Other regions give none, and LinkOverflows
// then drops the message.
std::optional<MemoryRegion> regionNamed(QStringView name)
{
    if (name == u"text")
        return MemoryRegion::Flash;
    if (name == u"data")
        return MemoryRegion::Ram;
    if (name == u"eeprom")
        return MemoryRegion::Eeprom;
    return std::nullopt;
}

// The first address past the region, as the start-up code sets the linker's region up.
qint64 regionEnd(MemoryRegion region, const AvrDeviceInfo &device)
{
    switch (region) {
    case MemoryRegion::Flash:
        return qint64(device.FlashStart) + capacity(device.FlashSize);
    case MemoryRegion::Ram:
        // With RAM from 0x100 and 0x800 bytes long, the end is 0x800000 + 0x100 + 0x800 =
        // 0x800900.
        return kDataSpace + device.RamStart + capacity(device.RamSize);
    case MemoryRegion::Eeprom:
        return kEepromSpace + device.EepromStart + capacity(device.EepromSize);
    }
    // Reached only by a value that is none of the enumerators.
    return 0;
}

// Keeps one entry per region, in the order regions are first reported, with the largest amount
// known. An unknown amount never replaces a known one: none, 12, then 8 leaves 12.
void record(QList<MemoryOverflow> &found, MemoryRegion region, std::optional<qint64> bytes)
{
    for (MemoryOverflow &overflow : found) {
        if (overflow.Region == region) {
            if (bytes && (!overflow.Bytes || *bytes > *overflow.Bytes))
                overflow.Bytes = bytes;
            return;
        }
    }
    found.append({region, bytes});
}

// None for text that is not a number in that base or does not fit in 64 bits.
std::optional<qint64> number(QStringView text, int base)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, base);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The end of the flash image in a link map: .text, then .data's copy loaded behind it, against
// the end of the "text" memory region.
std::optional<qint64> flashOverflowInMap(QStringView map)
{
    // Both patterns are anchored at the line start, so indented rows do not match; the blank
    // required after the name also keeps out rows such as ".text.main".
    static const QRegularExpression regionRow(
        QStringLiteral("^text\\s+0x([0-9a-fA-F]+)\\s+0x([0-9a-fA-F]+)"));
    static const QRegularExpression sectionRow(
        QStringLiteral("^\\.(text|data)\\s+0x([0-9a-fA-F]+)\\s+0x([0-9a-fA-F]+)"
                       "(?:\\s+load address\\s+0x([0-9a-fA-F]+))?"));
    std::optional<qint64> end;
    std::optional<qint64> used;
    for (QStringView line : SplitOutputLines(map)) {
        // Section rows count only after the "text" region's row has given the limit; whatever
        // stands before it is skipped.
        if (!end) {
            const auto row = regionRow.match(line);
            if (row.hasMatch()) {
                const auto origin = number(row.capturedView(1), 16);
                const auto length = number(row.capturedView(2), 16);
                if (origin && length)
                    end = *origin + *length;
            }
            continue;
        }
        const auto row = sectionRow.match(line);
        if (!row.hasMatch())
            continue;
        const QStringView load = row.capturedView(4);
        // .data's own address lies in the data space, so its load address is what tells where its
        // copy sits in flash. For a limit of 0x8000, a .data of 0x200 bytes loaded at 0x7f00 ends
        // at 0x8100, which is 256 bytes too many.
        const auto start = number(load.isEmpty() ? row.capturedView(2) : load, 16);
        const auto size = number(row.capturedView(3), 16);
        if (start && size)
            used = std::max(used.value_or(0), *start + *size);
    }
    if (end && used && *used > *end)
        return *used - *end;
    return std::nullopt;
}

} // namespace

MemoryReport MemoryReportOf(const ElfContents &elf)
{
    const qint64 text = sizeOf(elf, ".text");
    const qint64 data = sizeOf(elf, ".data");
    MemoryReport report;
    report.Program.Bytes = text + data + sizeOf(elf, ".bootloader");
    report.Data.Bytes = data + sizeOf(elf, ".bss") + sizeOf(elf, ".noinit");
    report.Eeprom.Bytes = sizeOf(elf, ".eeprom");
    if (elf.Device) {
        report.HasDeviceInfo = true;
        report.Device = elf.Device->Name;
        report.Program.Capacity = capacity(elf.Device->FlashSize);
        report.Data.Capacity = capacity(elf.Device->RamSize);
        report.Eeprom.Capacity = capacity(elf.Device->EepromSize);
    }
    return report;
}

// Rounded to one decimal, so it is for display only; LevelOf and RamWarning compare the byte
// counts themselves. The early return also keeps the division from meeting a zero capacity.
QString PercentText(const MemoryUsage &usage)
{
    if (usage.Capacity <= 0)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(usage.Bytes) * 100.0 / double(usage.Capacity));
    return QString::fromLatin1(text);
}

// For a capacity of 2048, 1740 bytes are Normal (174000 against 174080), 1741 are High, 2048 still
// High and 2049 Over. Over is tested first because such a value would pass the High test too.
MemoryLevel LevelOf(const MemoryUsage &usage)
{
    if (usage.Capacity <= 0)
        return MemoryLevel::Normal;
    if (usage.Bytes > usage.Capacity)
        return MemoryLevel::Over;
    // Exact: 85 % of the capacity, not a rounded percentage.
    if (usage.Bytes * 100 > usage.Capacity * 85)
        return MemoryLevel::High;
    return MemoryLevel::Normal;
}

// The three usage lines come first and are present for any report; the notice and the warning
// follow only when they apply.
QStringList MemoryReportLines(const MemoryReport &report)
{
    QStringList lines{usageLine("Program", report.Program), usageLine("Data", report.Data),
                      usageLine("EEPROM", report.Eeprom)};
    if (!report.HasDeviceInfo)
        lines << NoDeviceInfoNotice();
    if (const QString warning = RamWarning(report); !warning.isEmpty())
        lines << warning;
    return lines;
}

// The limit is 90 %, above the 85 % where LevelOf turns High, so a High level may come without
// this text. Of 2048 bytes, 1843 give no warning and 1844 do.
QString RamWarning(const MemoryReport &report)
{
    const MemoryUsage &ram = report.Data;
    if (ram.Capacity <= 0 || ram.Bytes * 100 <= ram.Capacity * 90)
        return {};
    return QStringLiteral("RAM is ") + PercentText(ram) +
           QStringLiteral(" % full: the stack may overwrite data");
}

QString NoDeviceInfoNotice()
{
    return QStringLiteral("No device information in the image: sizes without percentages.");
}

// Each line is tried against three message forms, those that can yield an amount first. A region
// whose amount stays unknown is still listed, so a missing device or map costs the number, not the
// finding.
QList<MemoryOverflow> LinkOverflows(QStringView linkOutput,
                                    const std::optional<AvrDeviceInfo> &device, QStringView mapText)
{
    static const QRegularExpression overflowed(
        QStringLiteral("region `(\\w+)' overflowed by (\\d+) bytes?"));
    static const QRegularExpression notWithin(
        QStringLiteral("address 0x([0-9a-fA-F]+) of .* section `[^']*' is not within region "
                       "`(\\w+)'"));
    static const QRegularExpression wontFit(
        QStringLiteral("section `[^']*' will not fit in region `(\\w+)'"));

    QList<MemoryOverflow> found;
    for (QStringView line : SplitOutputLines(linkOutput)) {
        if (const auto by = overflowed.match(line); by.hasMatch()) {
            if (const auto region = regionNamed(by.capturedView(1)))
                record(found, *region, number(by.capturedView(2), 10));
        } else if (const auto at = notWithin.match(line); at.hasMatch()) {
            if (const auto region = regionNamed(at.capturedView(2))) {
                std::optional<qint64> bytes;
                const auto address = number(at.capturedView(1), 16);
                // Address 0x800912 against a RAM end of 0x800900 gives 18 bytes. An address that
                // is not past the end gives no amount, though the region is recorded all the same.
                if (device && address && *address > regionEnd(*region, *device))
                    bytes = *address - regionEnd(*region, *device);
                record(found, *region, bytes);
            }
        } else if (const auto fit = wontFit.match(line); fit.hasMatch()) {
            if (const auto region = regionNamed(fit.capturedView(1)))
                record(found, *region, std::nullopt);
        }
    }
    // Done after all lines are read, as a later message may still bring the amount. The map is
    // consulted for flash alone, and an amount stated by a message is kept.
    for (MemoryOverflow &overflow : found) {
        if (overflow.Region == MemoryRegion::Flash && !overflow.Bytes && !mapText.isEmpty())
            overflow.Bytes = flashOverflowInMap(mapText);
    }
    return found;
}

QString OverflowText(const MemoryOverflow &overflow)
{
    const QString memory = overflow.Region == MemoryRegion::Flash ? QStringLiteral("Flash")
                           : overflow.Region == MemoryRegion::Ram ? QStringLiteral("RAM")
                                                                  : QStringLiteral("EEPROM");
    if (!overflow.Bytes)
        return memory + QStringLiteral(" overflows.");
    return memory + QStringLiteral(" overflows by ") + QString::number(*overflow.Bytes) +
           (*overflow.Bytes == 1 ? QStringLiteral(" byte.") : QStringLiteral(" bytes."));
}

std::optional<AvrDeviceInfo> DeviceInfoOfProcessor(const QString &toolChainFolder,
                                                   const QString &cpu)
{
    // The name becomes part of a file name filter, where wildcards have a meaning; this pattern
    // admits neither those nor a slash.
    static const QRegularExpression plainName(QStringLiteral("^[a-z0-9_]{1,64}$"));
    if (toolChainFolder.isEmpty() || !plainName.match(cpu).hasMatch())
        return std::nullopt;
    const QString object = QStringLiteral("crt") + cpu + QStringLiteral(".o");
    // avr-libc's own layout, and Debian's.
    for (const QString &libraries : {QStringLiteral("/avr/lib"), QStringLiteral("/lib/avr/lib")}) {
        QDirIterator it(toolChainFolder + libraries, {object}, QDir::Files,
                        QDirIterator::Subdirectories);
        // The folder is searched with its subfolders, and the first object that reads well and
        // carries a device note wins; others are passed over.
        while (it.hasNext()) {
            const ElfContents elf = ReadElfFile(it.next());
            if (elf.Ok && elf.Device)
                return elf.Device;
        }
    }
    return std::nullopt;
}

} // namespace Quilor
