/*
 * Checks the memory report of a firmware image against the avr tools themselves and against fixed
 * numbers. For links that succeed, the sizes read from the ELF file are compared with avr-size;
 * for links that fail, the overflow taken from the linker's messages is compared with the linker's
 * own usage table. Rounding, warning levels, report lines and message wordings are checked on
 * values written out in the tables, with no link. The helpers at the top turn the tools' printed
 * output into numbers.
 */
#include "builder/firmware.h"
#include "builder/memoryreport.h"
#include "shell/toolchain.h"
#include "support/testsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

Q_DECLARE_METATYPE(MemoryOverflow)
Q_DECLARE_METATYPE(MemoryReport)
Q_DECLARE_METATYPE(MemoryLevel)
Q_DECLARE_METATYPE(MemoryRegion)

namespace {

struct AvrSizeLine
{
    // No real size is -1, so a default entry can't pass for a measured one.
    qint64 bytes = -1;
    QString percent; // empty when avr-size prints none
};

// "Program:     194 bytes (0.6% Full)" and its Data and EEPROM siblings, by label.
QHash<QString, AvrSizeLine> avrSizeLines(const QByteArray &output)
{
    // MultilineOption lets ^ and $ match at each line of the output. The percent group is
    // optional; when it is missing, its capture is an empty string, which is also what PercentText
    // gives for a capacity of 0.
    static const QRegularExpression row(
        QStringLiteral("^(Program|Data|EEPROM):\\s+(\\d+) bytes(?: \\(([0-9.]+)% Full\\))?$"),
        QRegularExpression::MultilineOption);
    QHash<QString, AvrSizeLine> lines;
    auto it = row.globalMatch(QString::fromUtf8(output));
    while (it.hasNext()) {
        const auto m = it.next();
        lines.insert(m.captured(1), {m.captured(2).toLongLong(), m.captured(3)});
    }
    return lines;
}

// A size as the linker's --print-memory-usage table writes it: "36184 B", "32 KB".
qint64 usageBytes(const QString &number, const QString &unit)
{
    // Units are powers of 1024: "2 KB" becomes 2 << 10 = 2048. A plain "B" falls through to the
    // last return.
    const qint64 value = number.toLongLong();
    if (unit == u"KB")
        return value << 10;
    if (unit == u"MB")
        return value << 20;
    if (unit == u"GB")
        return value << 30;
    return value;
}

// By how much the linker's own usage table says `region` is over.
qint64 overflowInUsageTable(const QByteArray &output, const QString &region)
{
    const QRegularExpression row(u"^\\s*" + region +
                                     u":\\s+(\\d+) (B|KB|MB|GB)\\s+(\\d+) (B|KB|MB|GB)",
                                 QRegularExpression::MultilineOption);
    const auto m = row.match(QString::fromUtf8(output));
    // -1 stands for a missing row. The caller asks for a value above 0, so a missing row and a
    // region that is not over both fail there, with the linker's output shown.
    if (!m.hasMatch())
        return -1;
    // Used size minus region size: "3000 B" used of "2 KB" gives 3000 - 2048 = 952. A region with
    // room left gives a negative number.
    return usageBytes(m.captured(1), m.captured(2)) - usageBytes(m.captured(3), m.captured(4));
}

QString toolChainFolder()
{
    return ToolChainOnPath(qEnvironmentVariable("PATH"));
}

} // namespace

class TestMemoryReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *tool : {"avr-gcc", "avr-size"})
            Test::requireProgram(QString::fromLatin1(tool));
    }
    void matchesAvrSize_data();
    void matchesAvrSize();
    void percent_data();
    void percent();
    void lines_data();
    void lines();
    void linkOverflow_data();
    void linkOverflow();
    void overflowWording_data();
    void overflowWording();
    void processorDevice();
};

void TestMemoryReport::matchesAvrSize_data()
{
    QTest::addColumn<QString>("cpu");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("options");

    const QString c = QStringLiteral("memory/sections.c");
    const QStringList all{"-DBSS_BYTES=20", "-DDATA_BYTES=7", "-DNOINIT_BYTES=3",
                          "-DEEPROM_BYTES=5"};
    // One or two devices of each architecture avr-libc builds for.
    for (const char *cpu : {"attiny13", "attiny85", "attiny2313", "attiny4313", "attiny26",
                            "atmega8", "atmega103", "at90usb162", "atmega32u4", "atmega1284p",
                            "at90usb1287", "atmega2560", "atxmega32e5", "atxmega128a1"})
        QTest::newRow(cpu) << cpu << c << all;
    // The chip has no EEPROM, so the options leave out EEPROM_BYTES instead of using the full set.
    QTest::newRow("attiny10: no EEPROM")
        << "attiny10" << c << QStringList{"-DBSS_BYTES=20", "-DDATA_BYTES=7"};
    // avr-gcc supports this core for assembler only, hence the .S source.
    QTest::newRow("at90s1200: no RAM") << "at90s1200"
                                       << "memory/sections.S" << QStringList();
    // 0x7000 is 28672, 4 KB below the end of the 32 KB flash. avr-size adds up section sizes, so a
    // size worked out from the highest used address would wrongly include the gap before the boot
    // loader.
    QTest::newRow("atmega328p with a boot loader")
        << "atmega328p" << c
        << (all + QStringList{"-DBOOT_BYTES=16", "-Wl,--section-start=.bootloader=0x7000"});
    // 128 / 2048 is 6.25 % exactly, 640 / 2048 is 31.25 %: the tie goes to the even digit.
    QTest::newRow("atmega328p, 6.25 % of RAM")
        << "atmega328p" << c << QStringList{"-DBSS_BYTES=128"};
    QTest::newRow("atmega328p, 31.25 % of RAM")
        << "atmega328p" << c << QStringList{"-DBSS_BYTES=640"};
    // Takes the branch in matchesAvrSize for an EEPROM line that avr-size does not print.
    QTest::newRow("atmega328p, no EEPROM used") << "atmega328p" << c << QStringList();
}

void TestMemoryReport::matchesAvrSize()
{
    QFETCH(QString, cpu);
    QFETCH(QString, source);
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    QByteArray messages;
    const QString elf =
        Test::linkFirmware(dir.path(), source, cpu, QStringLiteral("s.elf"), options, &messages);
    // An empty path is how a failed link shows; the tools' messages then become the failure text.
    QVERIFY2(!elf.isEmpty(), messages.constData());

    const ElfContents contents = ReadElfFile(elf);
    QVERIFY2(contents.Ok, qPrintable(contents.Error));
    const MemoryReport report = MemoryReportOf(contents);
    QVERIFY(report.HasDeviceInfo);
    // The report is made from the image alone, so this shows that its device note names the chip
    // the image was linked for.
    QCOMPARE(report.Device, cpu);

    // avr-size gets the chip from --mcu, while our report takes it from the image, so the two
    // capacities come from separate sources.
    const QHash<QString, AvrSizeLine> peer = avrSizeLines(
        Test::runProgram({QStringLiteral("avr-size"), QStringLiteral("-C"), u"--mcu=" + cpu, elf})
            .out);
    const QList<std::pair<QString, MemoryUsage>> ours{{QStringLiteral("Program"), report.Program},
                                                      {QStringLiteral("Data"), report.Data},
                                                      {QStringLiteral("EEPROM"), report.Eeprom}};
    for (const auto &[label, usage] : ours) {
        // avr-size leaves out an EEPROM line with nothing in it.
        if (!peer.contains(label)) {
            // Only EEPROM may be absent. If avr-size fails and prints nothing, the first label,
            // Program, fails here instead of being skipped.
            QCOMPARE(label, QStringLiteral("EEPROM"));
            QCOMPARE(usage.Bytes, qint64(0));
            continue;
        }
        QCOMPARE(usage.Bytes, peer[label].bytes);
        // Compared as text, so rounding has to agree to the printed digit, ties included.
        QCOMPARE(PercentText(usage), peer[label].percent);
    }
}

void TestMemoryReport::percent_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<QString>("text");
    QTest::addColumn<MemoryLevel>("level");

    QTest::newRow("empty") << qint64(0) << qint64(2048) << "0.0" << MemoryLevel::Normal;
    QTest::newRow("a third") << qint64(1) << qint64(3) << "33.3" << MemoryLevel::Normal;
    QTest::newRow("two thirds") << qint64(2) << qint64(3) << "66.7" << MemoryLevel::Normal;
    // Exactly 85 % is still Normal; the High level starts above it.
    QTest::newRow("85 % exactly") << qint64(85) << qint64(100) << "85.0" << MemoryLevel::Normal;
    // 85 % of 2048 is 1740.8, so 1741 is the first whole byte count above it. The text still
    // rounds to 85.0, which shows that the level must come from the byte counts and not from the
    // rounded percentage.
    QTest::newRow("one byte above 85 %")
        << qint64(1741) << qint64(2048) << "85.0" << MemoryLevel::High;
    // A region filled to its last byte still fits, so it is High and not Over.
    QTest::newRow("full") << qint64(2048) << qint64(2048) << "100.0" << MemoryLevel::High;
    // 2049 / 2048 is 100.05 %, printed as 100.0 like the row before, yet the level must differ.
    QTest::newRow("one byte over") << qint64(2049) << qint64(2048) << "100.0" << MemoryLevel::Over;
    QTest::newRow("over") << qint64(2500) << qint64(2048) << "122.1" << MemoryLevel::Over;
    // With a capacity of 0 there is nothing to divide by: the text is empty and the level stays
    // Normal, whatever the byte count.
    QTest::newRow("no capacity") << qint64(31) << qint64(0) << "" << MemoryLevel::Normal;
}

void TestMemoryReport::percent()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, capacity);
    QFETCH(QString, text);
    QFETCH(MemoryLevel, level);
    const MemoryUsage usage{bytes, capacity};
    QCOMPARE(PercentText(usage), text);
    QCOMPARE(LevelOf(usage), level);
}

void TestMemoryReport::lines_data()
{
    QTest::addColumn<MemoryReport>("report");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("device known")
        << MemoryReport{{196, 32768}, {31, 2048}, {5, 1024}, true, "atmega328p"}
        << QStringList{"Program: 196 bytes (0.6% of 32768)", "Data: 31 bytes (1.5% of 2048)",
                       "EEPROM: 5 bytes (0.5% of 1024)"};
    // The device is known but its RAM capacity is 0, so only the Data line loses its percentage,
    // and the closing note about missing device information does not appear.
    QTest::newRow("device without RAM")
        << MemoryReport{{14, 1024}, {0, 0}, {3, 64}, true, "at90s1200"}
        << QStringList{"Program: 14 bytes (1.4% of 1024)", "Data: 0 bytes",
                       "EEPROM: 3 bytes (4.7% of 64)"};
    // 90 % of 2048 is 1843.2, so 1843 is the largest whole count below the limit: it prints as
    // 90.0 % but brings no stack warning.
    QTest::newRow("RAM 90 % full")
        << MemoryReport{{196, 32768}, {1843, 2048}, {0, 1024}, true, "atmega328p"}
        << QStringList{"Program: 196 bytes (0.6% of 32768)", "Data: 1843 bytes (90.0% of 2048)",
                       "EEPROM: 0 bytes (0.0% of 1024)"};
    QTest::newRow("RAM above 90 % full")
        << MemoryReport{{196, 32768}, {1900, 2048}, {0, 1024}, true, "atmega328p"}
        << QStringList{"Program: 196 bytes (0.6% of 32768)", "Data: 1900 bytes (92.8% of 2048)",
                       "EEPROM: 0 bytes (0.0% of 1024)",
                       "RAM is 92.8 % full: the stack may overwrite data"};
    // Without device information all capacities are 0, and one closing line explains why no
    // percentages are shown.
    QTest::newRow("no device note")
        << MemoryReport{{196, 0}, {31, 0}, {0, 0}, false, ""}
        << QStringList{"Program: 196 bytes", "Data: 31 bytes", "EEPROM: 0 bytes",
                       "No device information in the image: sizes without percentages."};
}

void TestMemoryReport::lines()
{
    QFETCH(MemoryReport, report);
    QFETCH(QStringList, lines);
    QCOMPARE(MemoryReportLines(report), lines);
}

void TestMemoryReport::linkOverflow_data()
{
    QTest::addColumn<QString>("cpu");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<MemoryRegion>("region");
    QTest::addColumn<QString>("usageRow"); // the row of the linker's usage table to check against

    QTest::newRow("3000-byte buffer in RAM")
        << "atmega328p" << QStringList{"-DBSS_BYTES=3000"} << MemoryRegion::Ram << "data";
    QTest::newRow("RAM full of data, zeroed and kept objects")
        << "atmega328p" << QStringList{"-DDATA_BYTES=3000", "-DBSS_BYTES=500", "-DNOINIT_BYTES=100"}
        << MemoryRegion::Ram << "data";
    // 2040 zeroed bytes alone fit into the 2048 bytes of RAM; the 100 kept bytes behind them cross
    // the end.
    QTest::newRow("kept objects past the end of RAM")
        << "atmega328p" << QStringList{"-DBSS_BYTES=2040", "-DNOINIT_BYTES=100"}
        << MemoryRegion::Ram << "data";
    // The EEPROM holds 1024 bytes, so 2000 bytes are 976 too many.
    QTest::newRow("EEPROM") << "atmega328p" << QStringList{"-DEEPROM_BYTES=2000"}
                            << MemoryRegion::Eeprom << "eeprom";
    QTest::newRow("flash") << "attiny85" << QStringList{"-DFLASH_BYTES=9000"} << MemoryRegion::Flash
                           << "text";
    // Initial values of data are stored in flash as well: 8000 + 300 is more than the 8192 bytes
    // there, while the 300 bytes still fit into the 512 bytes of RAM. Only flash may be reported.
    QTest::newRow("flash, its data copy over the end")
        << "attiny85" << QStringList{"-DFLASH_BYTES=8000", "-DDATA_BYTES=300"}
        << MemoryRegion::Flash << "text";
}

void TestMemoryReport::linkOverflow()
{
    QFETCH(QString, cpu);
    QFETCH(QStringList, options);
    QFETCH(MemoryRegion, region);
    QFETCH(QString, usageRow);
    QTemporaryDir dir;
    const QString map = dir.filePath(QStringLiteral("s.map"));
    QByteArray output;
    // This link has to fail, so an empty path is the expected result. The map it is told to write
    // is read further down.
    QVERIFY(Test::linkFirmware(dir.path(), QStringLiteral("memory/sections.c"), cpu,
                               QStringLiteral("s.elf"), options + QStringList{u"-Wl,-Map=" + map},
                               &output)
                .isEmpty());
    // A second link prints the usage table, which keeps the table out of the text given to
    // LinkOverflows. Its returned path is not looked at, because only the printed numbers matter
    // here.
    QByteArray usage;
    Test::linkFirmware(dir.path(), QStringLiteral("memory/sections.c"), cpu,
                       QStringLiteral("u.elf"), options + QStringList{"-Wl,--print-memory-usage"},
                       &usage);
    const qint64 expected = overflowInUsageTable(usage, usageRow);
    QVERIFY2(expected > 0, usage.constData());

    const std::optional<AvrDeviceInfo> device = DeviceInfoOfProcessor(toolChainFolder(), cpu);
    QVERIFY(device);
    const QString text = QString::fromUtf8(output);
    const QList<MemoryOverflow> found =
        LinkOverflows(text, device, QString::fromUtf8(Test::readBytes(map)));
    // One entry per region is expected, even when the linker complains about several sections in
    // it, such as zeroed and kept objects.
    QCOMPARE(found, (QList<MemoryOverflow>{{region, expected}}));
    QCOMPARE(OverflowText(found.first())
                 .endsWith(QStringLiteral(" overflows by %1 bytes.").arg(expected)),
             true);

    // Without the map or the device the linker's words may not give the number, but never
    // another one.
    for (const QList<MemoryOverflow> &partial :
         {LinkOverflows(text, device), LinkOverflows(text, std::nullopt)}) {
        // The region must be found in all cases. The byte count may be missing, but if there is
        // one it has to equal the number from the usage table.
        QCOMPARE(partial.size(), 1);
        QCOMPARE(partial.first().Region, region);
        QVERIFY(!partial.first().Bytes || *partial.first().Bytes == expected);
    }
}

void TestMemoryReport::overflowWording_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QList<MemoryOverflow>>("overflows");

    // The "will not fit" lines name the same regions as the "overflowed" lines and must not add
    // entries of their own. The singular "1 byte" has to be read too.
    QTest::newRow("newer linker, flash and RAM")
        << "ld: p.elf section `.text' will not fit in region `text'\n"
           "ld: p.elf section `.data' will not fit in region `data'\n"
           "ld: region `text' overflowed by 12 bytes\n"
           "ld: region `data' overflowed by 1 byte\n"
        << QList<MemoryOverflow>{{MemoryRegion::Flash, 12}, {MemoryRegion::Ram, 1}};
    // The linker places RAM at 0x800000, so 0x8008ff is RAM address 0x8ff. RAM runs from 0x100 for
    // 0x800 bytes and ends before 0x900, so the address is still inside and gives no overflow
    // count; the region is reported without a number.
    QTest::newRow("an address inside the region")
        << "ld: address 0x8008ff of p.elf section `.bss' is not within region `data'"
        << QList<MemoryOverflow>{{MemoryRegion::Ram, std::nullopt}};
    // Both wordings are tried with the fuse region, which is not flash, RAM or EEPROM, so the list
    // stays empty.
    QTest::newRow("other regions are no memory report's")
        << "ld: region `fuse' overflowed by 2 bytes\n"
           "ld: address 0x820004 of p.elf section `.fuse' is not within region `fuse'"
        << QList<MemoryOverflow>{};
    // The carriage return before the line feed must not keep the message from being recognised.
    QTest::newRow("CR LF and a collect2 line")
        << "ld: region `eeprom' overflowed by 976 bytes\r\ncollect2: error: ld returned 1 exit "
           "status\r\n 1"
        << QList<MemoryOverflow>{{MemoryRegion::Eeprom, 976}};
    // The two lines end differently: an unreadable address drops its message, whereas a byte count
    // too large for 64 bits still reports flash as over, only without a number.
    QTest::newRow("garbled numbers")
        << "ld: address 0xzz of p.elf section `.bss' is not within region `data'\n"
           "ld: region `text' overflowed by 99999999999999999999999 bytes"
        << QList<MemoryOverflow>{{MemoryRegion::Flash, std::nullopt}};
    QTest::newRow("no overflow") << "main.c:3:1: error: expected ';'" << QList<MemoryOverflow>{};
}

void TestMemoryReport::overflowWording()
{
    QFETCH(QString, output);
    QFETCH(QList<MemoryOverflow>, overflows);
    // Start and size in turn for flash, RAM and EEPROM: 32 KB from 0, 2 KB from 0x100 and 1 KB
    // from 0.
    const AvrDeviceInfo atmega328p{0, 0x8000, 0x100, 0x800, 0, 0x400, "atmega328p"};
    QCOMPARE(LinkOverflows(output, atmega328p), overflows);
}

void TestMemoryReport::processorDevice()
{
    const QString folder = toolChainFolder();
    // 0x40000 is 256 KB of flash, 0x2000 is 8 KB of RAM starting at 0x200, and 0x1000 is 4 KB of
    // EEPROM.
    QCOMPARE(DeviceInfoOfProcessor(folder, QStringLiteral("atmega2560")),
             (AvrDeviceInfo{0, 0x40000, 0x200, 0x2000, 0, 0x1000, "atmega2560"}));
    // A name must match a processor exactly: an empty or unknown one, a path, other letter case
    // and a file ending all give no device.
    for (const char *name : {"", "atmega0", "../avr5/crtatmega328p", "ATMEGA328P", "atmega328p.o"})
        QVERIFY2(!DeviceInfoOfProcessor(folder, QString::fromLatin1(name)), name);
    // An empty folder gives no device even for a valid name.
    QVERIFY(!DeviceInfoOfProcessor(QString(), QStringLiteral("atmega328p")));
}

QTEST_APPLESS_MAIN(TestMemoryReport)
#include "tst_memoryreport.moc"
