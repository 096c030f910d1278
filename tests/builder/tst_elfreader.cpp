/*
 * Checks ReadElf and ReadElfFile from both ends: against ELF files the AVR tool chain produces,
 * and against small images assembled byte by byte in memory. The helpers build on one another,
 * from little-endian words to a device note to a whole valid image, and a table row then damages a
 * copy of that image in one place. Qt Test passes the rows to a single check that compares the
 * error text, the presence of a device, its name and two section sizes. The tool-chain tests need
 * avr-gcc and avr-objdump, while the table and the size-limit test need no tools.
 */
#include "builder/elfreader.h"
#include "builder/firmware.h"
#include "builder/outputgrammar.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Quilor;

namespace {

constexpr quint32 kProgBits = 1;
constexpr quint32 kStrTab = 3;
constexpr quint32 kNote = 7;
constexpr quint32 kNoBits = 8;

// Overwrites four bytes in place, lowest byte first, so 0x8000 becomes 00 80 00 00. The array must
// already reach at + 4, because nothing here makes it grow.
void put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

void put16(QByteArray &bytes, qsizetype at, quint16 value)
{
    bytes[at] = char(value);
    bytes[at + 1] = char(value >> 8);
}

quint32 get32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    // Starts at the highest byte and shifts it up. The uchar cast matters where char is signed: a
    // byte such as 0x80 would otherwise widen to a negative number and set all the higher bits.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uchar(bytes[at + i]);
    return value;
}

QByteArray words(std::initializer_list<quint32> values)
{
    QByteArray bytes(qsizetype(values.size()) * 4, '\0');
    qsizetype at = 0;
    for (quint32 value : values) {
        put32(bytes, at, value);
        at += 4;
    }
    return bytes;
}

// The device note as avr-libc lays it out: sizes, a one-entry offset table, the strings.
QByteArray deviceNote(const QByteArray &owner = "AVR", quint32 type = 1, quint32 tableLength = 8,
                      quint32 nameOffset = 1, const QByteArray &name = "atmega328p")
{
    // The first six words are the numbers that end up in AvrDeviceInfo. The table length counts
    // its own word, so the default 8 covers that word and one offset, and the strings begin at
    // byte 24 + 8 = 32.
    QByteArray desc = words({0, 0x8000, 0x100, 0x800, 0, 0x400, tableLength, nameOffset});
    // The strings open with a zero byte, which is why the default name offset is 1. For atmega328p
    // the description is 32 + 1 + 10 + 2 = 45 bytes.
    desc += '\0' + name + '\0' + '\0';
    QByteArray ownerField = owner + '\0';
    while (ownerField.size() % 4)
        ownerField += '\0';
    // The recorded sizes leave out the padding: 4 for "AVR" with its zero and 45 for the
    // description, although the finished note is filled up from 61 to 64 bytes.
    QByteArray note = words({quint32(owner.size() + 1), quint32(desc.size()), type});
    note += ownerField + desc;
    while (note.size() % 4)
        note += '\0';
    return note;
}

// One section for elfOf. The size member is used for NOBITS alone; other types take their size
// from data.
struct Part
{
    QByteArray name;
    quint32 type;
    QByteArray data;
    quint32 size; // for NOBITS
};

// A little-endian ELF32 AVR file: header, the parts' data, the name table, the section headers
// (null entry, the parts, the name table last).
QByteArray elfOf(const QList<Part> &parts)
{
    QByteArray file(52, '\0');
    // The explicit length keeps this to the seven identification bytes: the magic, then 32-bit
    // class, little-endian order and version 1.
    file.replace(0, 7, QByteArrayView("\177ELF\1\1\1", 7));
    put16(file, 16, 2);
    put16(file, 18, 83);
    put32(file, 20, 1);
    put16(file, 40, 52);
    // Offset 0 has to be an empty string, since the null section's name field is 0. In validElf
    // the names then start at 1, 7, 13 and 18, with .shstrtab at 43.
    QByteArray names("\0", 1);
    QList<quint32> offsets, nameAt;
    for (const Part &part : parts) {
        // Taken before the data is appended, and the padding afterwards keeps each start on a
        // multiple of 4. In validElf .text is at 52, .data at 60, and .bss and the note both at
        // 64, because .bss adds no bytes.
        offsets << quint32(file.size());
        nameAt << quint32(names.size());
        names += part.name + '\0';
        file += part.data;
        while (file.size() % 4)
            file += '\0';
    }
    const quint32 namesOffset = quint32(file.size());
    const quint32 namesName = quint32(names.size());
    names += ".shstrtab";
    names += '\0';
    file += names;
    while (file.size() % 4)
        file += '\0';
    const qsizetype count = parts.size() + 2;
    // Must follow the padding of the name table, as the section headers are appended at exactly
    // this size.
    put32(file, 32, quint32(file.size()));
    put16(file, 46, 40);
    put16(file, 48, quint16(count));
    // The name table is the last header, so its index is one less than the count: 5 of 6 in
    // validElf.
    put16(file, 50, quint16(count - 1));
    file += QByteArray(40, '\0');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const Part &p = parts[i];
        const quint32 size = p.type == kNoBits ? p.size : quint32(p.data.size());
        file += words({nameAt[i], p.type, 0, 0, offsets[i], size, 0, 0, 1, 0});
    }
    file += words({namesName, kStrTab, 0, 0, namesOffset, quint32(names.size()), 0, 0, 1, 0});
    return file;
}

// The rows below rely on this order: 1 is .text, 2 .data, 3 .bss, 4 the note and 5 the name table.
QByteArray validElf(const QByteArray &note = deviceNote())
{
    return elfOf({{".text", kProgBits, QByteArray(6, 'x'), 0},
                  {".data", kProgBits, QByteArray(2, 'y'), 0},
                  {".bss", kNoBits, {}, 10},
                  {".note.gnu.avr.deviceinfo", kNote, note, 0}});
}

// The offset of field `field` (bytes) of section header `index`.
qsizetype headerField(const QByteArray &elf, int index, int field)
{
    // Reads the table's start from the image itself, so it holds only while the offset at byte 32
    // is intact.
    return qsizetype(get32(elf, 32)) + 40 * index + field;
}

// Takes the image by value, so the change lands on a copy and the caller's image can serve the
// next row.
QByteArray changed(QByteArray elf, const std::function<void(QByteArray &)> &change)
{
    change(elf);
    return elf;
}

} // namespace

class TestElfReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *tool : {"avr-gcc", "avr-objdump"})
            Test::requireProgram(QString::fromLatin1(tool));
    }
    void linkedImage();
    void startupObject();
    void input_data();
    void input();
    void oversizedFileIsRefusedUnread();
};

void TestElfReader::linkedImage()
{
    QTemporaryDir dir;
    const QString elf = Test::linkFirmware(
        dir.path(), QStringLiteral("memory/sections.c"), QStringLiteral("atmega328p"),
        QStringLiteral("s.elf"),
        {"-DBSS_BYTES=20", "-DDATA_BYTES=7", "-DNOINIT_BYTES=3", "-DEEPROM_BYTES=5"});
    QVERIFY(!elf.isEmpty());
    const ElfContents contents = ReadElfFile(elf);
    QVERIFY2(contents.Ok, qPrintable(contents.Error));
    // A failed check leaves the test function here, before the next line dereferences Device.
    QVERIFY(contents.Device);
    QCOMPARE(*contents.Device, (AvrDeviceInfo{0, 32768, 0x100, 2048, 0, 1024, "atmega328p"}));

    // Every section size as the tool chain's own dump lists it.
    const QString listing =
        QString::fromUtf8(Test::runProgram({QStringLiteral("avr-objdump"), "-h", elf}).out);
    for (const ElfSection &section : contents.Sections) {
        // Skips the null section and the symbol and string tables, which avr-objdump -h does not
        // list.
        if (section.Name.isEmpty() || section.Name.startsWith(".shstrtab") ||
            section.Name.startsWith(".symtab") || section.Name.startsWith(".strtab"))
            continue;
        const QString name = QString::fromLatin1(section.Name);
        QCOMPARE(FlashSizeFromListing(listing, {name}), qint64(section.Size));
    }
    QVERIFY(contents.Find(".noinit"));
    QCOMPARE(contents.Find(".noinit")->Size, 3u);
}

void TestElfReader::startupObject()
{
    // A relocatable object carries the same note; the report reads it when a link failed.
    const Test::ProcessResult found = Test::runProgram(
        {QStringLiteral("avr-gcc"), "-mmcu=attiny85", "-print-file-name=crtattiny85.o"});
    // The compiler ends the printed path with a newline, which must go before the path can be
    // opened.
    const ElfContents contents = ReadElfFile(QString::fromLocal8Bit(found.out.trimmed()));
    QVERIFY2(contents.Ok, qPrintable(contents.Error));
    QVERIFY(contents.Device);
    QCOMPARE(*contents.Device, (AvrDeviceInfo{0, 8192, 0x60, 512, 0, 512, "attiny85"}));
}

void TestElfReader::input_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // empty: read
    QTest::addColumn<bool>("device");
    QTest::addColumn<QString>("name");

    const QByteArray elf = validElf();
    // Patches the file header: two bytes by default, four when wide is set, as the table offset at
    // 32 needs.
    const auto header = [&](qsizetype at, quint32 value, bool wide = false) {
        return changed(elf, [=](QByteArray &b) {
            if (wide)
                put32(b, at, value);
            else
                put16(b, at, quint16(value));
        });
    };
    // Patches one word of a section header; offset 0 is the name, 4 the type, 16 the file offset
    // and 20 the size.
    const auto field = [&](int index, int offset, quint32 value) {
        return changed(elf, [=](QByteArray &b) { put32(b, headerField(b, index, offset), value); });
    };
    const QString outside = QStringLiteral("section table outside the file");
    const QString noNames = QStringLiteral("no section name table");

    QTest::newRow("valid") << elf << "" << true << "atmega328p";
    QTest::newRow("empty file") << QByteArray() << "not an ELF file" << false << "";
    QTest::newRow("header cut short") << elf.left(51) << "not an ELF file" << false << "";
    QTest::newRow("bad magic") << changed(elf, [](QByteArray &b) { b[1] = 'e'; })
                               << "not an ELF file" << false << "";
    QTest::newRow("64-bit class") << changed(elf, [](QByteArray &b) { b[4] = 2; })
                                  << "not a 32-bit little-endian ELF file" << false << "";
    QTest::newRow("big-endian") << changed(elf, [](QByteArray &b) { b[5] = 2; })
                                << "not a 32-bit little-endian ELF file" << false << "";
    QTest::newRow("other machine") << header(18, 3) << "not an AVR ELF file" << false << "";
    QTest::newRow("section table past the end")
        << header(32, quint32(elf.size()), true) << outside << false << "";
    // In 32-bit arithmetic 0xfffffff0 plus six headers of 40 bytes wraps to 224, which would seem
    // to lie inside the file.
    QTest::newRow("section table offset near 4 GiB")
        << header(32, 0xfffffff0u, true) << outside << false << "";
    QTest::newRow("section entries too small") << header(46, 20) << outside << false << "";
    QTest::newRow("no sections") << header(48, 0) << outside << false << "";
    QTest::newRow("more sections than the file holds")
        << header(48, 0xffff) << outside << false << "";
    QTest::newRow("name table index out of range") << header(50, 6) << noNames << false << "";
    QTest::newRow("name table is the null section") << header(50, 0) << noNames << false << "";
    QTest::newRow("name table without data") << field(5, 4, kNoBits) << noNames << false << "";
    // The six bytes of .text now start two bytes before the end, so four of them fall outside.
    QTest::newRow("section data past the end") << field(1, 16, quint32(elf.size() - 2))
                                               << "section 1 lies outside the file" << false << "";
    // .data starts at 60, and 60 + 0xffffffff wraps to 59 in 32 bits, so a wrapped sum would pass
    // a bounds check.
    QTest::newRow("section size wraps past 4 GiB")
        << field(2, 20, 0xffffffffu) << "section 2 lies outside the file" << false << "";
    // A NOBITS section occupies no space in the file, so its size must not be held against the
    // file's length.
    QTest::newRow("uninitialised section claims more than the file")
        << field(3, 20, 0x7fffffffu) << "" << true << "atmega328p";
    QTest::newRow("section name past the table")
        << field(1, 0, 0xffffu) << "the name of section 1 lies outside the name table" << false
        << "";
    QTest::newRow("name table without its last zero")
        << changed(elf,
                   [](QByteArray &b) {
                       // Shortens the recorded size by one and leaves the bytes alone. The last
                       // name, that of section 5 itself, then has no terminator within the table.
                       const qsizetype at = headerField(b, 5, 20);
                       put32(b, at, get32(b, at) - 1);
                   })
        << "the name of section 5 lies outside the name table" << false << "";

    // A damaged note costs the percentages, never the byte counts.
    QTest::newRow("note owner size past the section")
        << validElf(changed(deviceNote(), [](QByteArray &n) { put32(n, 0, 0xfffffff0u); })) << ""
        << false << "";
    QTest::newRow("note description past the section")
        << validElf(changed(deviceNote(), [](QByteArray &n) { put32(n, 4, 0xffffffffu); })) << ""
        << false << "";
    // Twenty bytes hold five words, one short of the six numbers.
    QTest::newRow("note description too short for the sizes")
        << validElf(changed(deviceNote(), [](QByteArray &n) { put32(n, 4, 20); })) << "" << false
        << "";
    QTest::newRow("note of another owner") << validElf(deviceNote("GNU")) << "" << false << "";
    QTest::newRow("note of another type") << validElf(deviceNote("AVR", 2)) << "" << false << "";
    QTest::newRow("note cut to its header") << validElf(deviceNote().left(12)) << "" << false << "";
    // From here on the six numbers are intact, so the device is still reported and just its name
    // comes back empty.
    QTest::newRow("device name offset past the strings")
        << validElf(deviceNote("AVR", 1, 8, 200)) << "" << true << "";
    // The table starts at byte 24, and 24 + 0xfffffff8 wraps to 16 in 32 bits.
    QTest::newRow("offset table longer than the note")
        << validElf(deviceNote("AVR", 1, 0xfffffff8u)) << "" << true << "";
    QTest::newRow("device name with markup")
        << validElf(deviceNote("AVR", 1, 8, 1, "<b>x</b>")) << "" << true << "";
    // The description shrinks from 45 to 43 bytes and ends right after the last letter of the
    // name.
    QTest::newRow("device name without its zero")
        << validElf(changed(deviceNote(),
                            [](QByteArray &n) {
                                put32(n, 4, get32(n, 4) - 2); // drops both trailing zeros
                            }))
        << "" << true << "";
}

void TestElfReader::input()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(bool, device);
    QFETCH(QString, name);
    const ElfContents contents = ReadElf(bytes);
    QCOMPARE(contents.Error, error);
    QCOMPARE(contents.Ok, error.isEmpty());
    QCOMPARE(bool(contents.Device), device);
    if (device)
        QCOMPARE(contents.Device->Name, name);
    if (contents.Ok) {
        QCOMPARE(contents.Find(".text")->Size, 6u);
        QCOMPARE(contents.Find(".data")->Size, 2u);
    } else {
        // A refused image must not leave a partial section list behind.
        QVERIFY(contents.Sections.isEmpty());
    }
}

void TestElfReader::oversizedFileIsRefusedUnread()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("huge.elf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file begins with a complete valid image, so its size is the one reason left to refuse
    // it.
    const QByteArray head = validElf();
    QCOMPARE(file.write(head), head.size());
    // Sparse: no disk space, and no memory when the reader keeps its word.
    QVERIFY(file.resize(kMaxElfFileSize + 1));
    file.close();
    QCOMPARE(ReadElfFile(file.fileName()).Error, QStringLiteral("larger than 64 MiB"));
    QVERIFY(!ReadElfFile(dir.filePath(QStringLiteral("missing.elf"))).Error.isEmpty());
}

// Runs the tests without creating an application object, so nothing here may depend on one.
QTEST_APPLESS_MAIN(TestElfReader)
#include "tst_elfreader.moc"
