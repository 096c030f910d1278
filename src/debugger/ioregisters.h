#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

namespace Quilor {

// One named bit of an I/O register, as the device header numbers it ("RXC0" is bit 7 of UCSR0A).
struct IoBit
{
    QString Name;
    int Number = 0;

    friend bool operator==(const IoBit &, const IoBit &) = default;
};

// A register of the device as its avr-libc header names it, at its data-space address (what
// gdb reads at 0x800000 + Address).
struct IoRegister
{
    QString Name;
    std::uint32_t Address = 0;
    int Size = 1; // bytes: 1 for _SFR_IO8 / _SFR_MEM8, 2 for _SFR_IO16 / _SFR_MEM16
    QList<IoBit> Bits;

    friend bool operator==(const IoRegister &, const IoRegister &) = default;
};

struct IoRegisterTable
{
    QList<IoRegister> Registers; // by address, then by name
    QString HeaderFile;          // the device header they came from
    QString Error;               // why there is no table: no such processor, no header

    const IoRegister *Find(QStringView name) const;
};

// The register definitions of one header text, in the header's order. Each `#define NAME
// _SFR_IO8(a)` (IO16, MEM8, MEM16) is a register; the bit-number defines that follow it are its
// bits, until a define that is no bit number or a comment line. A comment whose first word names
// a register already read ("/* TWCR */") starts that register's bits: older headers list the
// registers first and their bits later. `ioOffset` is what _SFR_IO8 adds to an I/O address.
QList<IoRegister> ParseIoRegisters(QStringView headerText, std::uint32_t ioOffset);

// What _SFR_IO8 adds for a processor: 0x20 on the classic cores, 0 on the XMEGA and reduced
// (avrtiny) cores, whose I/O space starts the data space.
std::uint32_t IoOffsetOf(const QString &processor);

// The device header <avr/io.h> picks for a processor ("atmega328p" gives ".../avr/iom328p.h"),
// found in the avr-libc include folders; empty when io.h names none for it.
QString DeviceHeaderOf(const QString &processor, const QStringList &includeFolders);

// The processor's registers: its device header's, with SPL, SPH and SREG from <avr/common.h>
// when the device header leaves them to it.
IoRegisterTable IoRegistersOf(const QString &processor, const QStringList &includeFolders);

} // namespace Quilor
