/*
 * Checks how avr-libc device headers become a table of registers with address, size and named
 * bits. One pair of slots looks up registers in the headers of the installed avr-gcc; another
 * gives ParseIoRegisters short header texts, so a parsing rule can be tested without a device
 * header. Both write a register's bits through bitsText, which lets a row hold them as one string.
 * Qt Test runs a slot once per row of the _data slot named after it.
 */
#include "debugger/ioregisters.h"
#include "shell/toolchain.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace Quilor;
using namespace Qt::StringLiterals;

namespace {

// The installation root is taken to be one level above the compiler's folder: cleanPath turns
// /usr/bin/.. into /usr by text alone. An empty list ends the whole test program, since every
// lookup would fail without headers.
QStringList includeFolders()
{
    const QString gcc = Test::requireProgram(u"avr-gcc"_s);
    const QStringList folders =
        IncludeFoldersOf(QDir::cleanPath(QFileInfo(gcc).absolutePath() + u"/.."_s));
    if (folders.isEmpty())
        qFatal("the avr-libc headers are missing: run scripts/setup");
    return folders;
}

// Keeps the order of reg.Bits, so an expected string fixes the order too: the UCSRA row runs from
// RXC=7 down to MPCM=0, the 328p rows upwards.
QString bitsText(const IoRegister &reg)
{
    QStringList parts;
    for (const IoBit &bit : reg.Bits)
        parts.append(u"%1=%2"_s.arg(bit.Name).arg(bit.Number));
    return parts.join(u' ');
}

} // namespace

class TestIoRegisters : public QObject
{
    Q_OBJECT

private slots:
    void realDeviceHeaders_data();
    void realDeviceHeaders();
    void unknownProcessorSaysSo();
    void headerShapes_data();
    void headerShapes();
};

void TestIoRegisters::realDeviceHeaders_data()
{
    QTest::addColumn<QString>("processor");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("name");
    // The rows write 0x25u, not 0x25, because Qt Test stops on a value whose type differs from its
    // column's.
    QTest::addColumn<uint>("address");
    QTest::addColumn<int>("size");
    // A null QString means that the row does not check the bits, not that the register has none.
    QTest::addColumn<QString>("bits");

    // Data-space addresses as the datasheets give them: I/O registers 0x20 above their I/O
    // address, memory-mapped ones where they are.
    QTest::newRow("328p port, io") << u"atmega328p"_s << u"iom328p.h"_s << u"PORTB"_s << 0x25u << 1
                                   << u"PORTB0=0 PORTB1=1 PORTB2=2 PORTB3=3 PORTB4=4 PORTB5=5 "
                                      u"PORTB6=6 PORTB7=7"_s;
    QTest::newRow("328p uart, mem")
        << u"atmega328p"_s << u"iom328p.h"_s << u"UCSR0A"_s << 0xC0u << 1
        << u"MPCM0=0 U2X0=1 UPE0=2 DOR0=3 FE0=4 UDRE0=5 TXC0=6 RXC0=7"_s;
    QTest::newRow("328p 16-bit timer")
        << u"atmega328p"_s << u"iom328p.h"_s << u"TCNT1"_s << 0x84u << 2 << QString();
    QTest::newRow("328p last register before the vectors")
        << u"atmega328p"_s << u"iom328p.h"_s << u"UDR0"_s << 0xC6u << 1
        << u"UDR0_0=0 UDR0_1=1 UDR0_2=2 UDR0_3=3 UDR0_4=4 UDR0_5=5 UDR0_6=6 UDR0_7=7"_s;
    QTest::newRow("328p SREG from common.h")
        << u"atmega328p"_s << u"iom328p.h"_s << u"SREG"_s << 0x5Fu << 1
        << u"SREG_C=0 SREG_Z=1 SREG_N=2 SREG_V=3 SREG_S=4 SREG_H=5 SREG_T=6 SREG_I=7"_s;
    QTest::newRow("328p stack pointer low")
        << u"atmega328p"_s << u"iom328p.h"_s << u"SPL"_s << 0x5Du << 1 << QString();
    // The atmega8 header lists its registers first and their bits later under "/* UCSRA */".
    QTest::newRow("8 bits listed apart") << u"atmega8"_s << u"iom8.h"_s << u"UCSRA"_s << 0x2Bu << 1
                                         << u"RXC=7 TXC=6 UDRE=5 FE=4 DOR=3 PE=2 U2X=1 MPCM=0"_s;
    QTest::newRow("8 io16") << u"atmega8"_s << u"iom8.h"_s << u"EEAR"_s << 0x3Eu << 2 << QString();
    QTest::newRow("8 SREG") << u"ATmega8"_s << u"iom8.h"_s << u"SREG"_s << 0x5Fu << 1
                            << u"SREG_C=0 SREG_Z=1 SREG_N=2 SREG_V=3 SREG_S=4 SREG_H=5 SREG_T=6 "
                               u"SREG_I=7"_s;
}

void TestIoRegisters::realDeviceHeaders()
{
    QFETCH(QString, processor);
    QFETCH(QString, header);
    QFETCH(QString, name);
    QFETCH(uint, address);
    QFETCH(int, size);
    QFETCH(QString, bits);

    const IoRegisterTable table = IoRegistersOf(processor, includeFolders());
    QVERIFY2(table.Error.isEmpty(), qPrintable(table.Error));
    QCOMPARE(QFileInfo(table.HeaderFile).fileName(), header);
    const IoRegister *reg = table.Find(name);
    QVERIFY(reg);
    QCOMPARE(reg->Address, address);
    QCOMPARE(reg->Size, size);
    if (!bits.isNull())
        QCOMPARE(bitsText(*reg), bits);
    // The table must be in ascending order of address; <= allows two names for one address.
    for (qsizetype i = 1; i < table.Registers.size(); ++i)
        QVERIFY(table.Registers[i - 1].Address <= table.Registers[i].Address);
}

void TestIoRegisters::unknownProcessorSaysSo()
{
    const IoRegisterTable table = IoRegistersOf(u"atmega999"_s, includeFolders());
    QVERIFY(table.Registers.isEmpty());
    QCOMPARE(table.Error, u"avr-libc has no device header for the processor \"atmega999\"."_s);
    // A name that only contains a known one is no match.
    QVERIFY(DeviceHeaderOf(u"atmega32"_s, includeFolders()).endsWith(u"/avr/iom32.h"_s));
}

void TestIoRegisters::headerShapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("ioOffset");
    QTest::addColumn<QString>("expected"); // NAME@ADDRESS:SIZE[bits] per register

    QTest::newRow("xmega offset 0")
        << u"#define A _SFR_IO8(0x05)\n#define A1 1\n"_s << 0u << u"A@5:1[A1=1]"_s;
    QTest::newRow("vector numbers are no bits")
        << u"#define U _SFR_MEM8(0xC6)\n#define U_0 0\n\n/* Interrupt Vectors */\n"
           u"#define INT0_vect_num 1\n"_s
        << 0x20u << u"U@198:1[U_0=0]"_s;
    // PAGE is 64, past the 8 bits of R, and also ends the list: LATE is 2 and would fit, yet it is
    // not taken.
    QTest::newRow("a bit number past the register's width is no bit")
        << u"#define R _SFR_IO8(0x01)\n#define RB 3\n#define PAGE 64\n#define LATE 2\n"_s << 0x20u
        << u"R@33:1[RB=3]"_s;
    // The io form gives 0x3F + 0x20 = 95. The mem form takes no offset and would give 63.
    QTest::newRow("io branch wins over mem branch")
        << u"#if X\n#define S _SFR_MEM8(0x3F)\n#else\n#define S _SFR_IO8(0x3F)\n#endif\n"
           u"#define S_C (0) /* carry */\n"_s
        << 0x20u << u"S@95:1[S_C=0]"_s;
    QTest::newRow("commented-out and continued lines are not read")
        << u"/*\n#define Q _SFR_IO8(0x02)\n*/\n#define M \\\n  _SFR_IO8(0x03)\n"_s << 0x20u
        << QString();
    QTest::newRow("16-bit bits") << u"#define W _SFR_MEM16(0x84)\n#define W15 15\n"_s << 0x20u
                                 << u"W@132:2[W15=15]"_s;
}

// Addresses print in decimal, so 0x01 with offset 0x20 reads 33. A text without registers gives an
// empty string, which compares equal to the null one in its row.
void TestIoRegisters::headerShapes()
{
    QFETCH(QString, text);
    QFETCH(uint, ioOffset);
    QFETCH(QString, expected);

    QStringList got;
    for (const IoRegister &reg : ParseIoRegisters(text, ioOffset))
        got.append(
            u"%1@%2:%3[%4]"_s.arg(reg.Name).arg(reg.Address).arg(reg.Size).arg(bitsText(reg)));
    QCOMPARE(got.join(u' '), expected);
}

// The test class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_APPLESS_MAIN(TestIoRegisters)
#include "tst_ioregisters.moc"
