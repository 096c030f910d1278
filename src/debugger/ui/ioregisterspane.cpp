/*
 * Lists the device's I/O registers and fills in their values from one block of data-space bytes.
 * SetTable() builds the rows in table order, and SetValues() relies on that order to pair rows
 * with registers. FirstAddress() and SpanBytes() tell the caller which bytes to read, and the
 * block last read from there is kept to find out what changed.
 */
#include "debugger/ui/ioregisterspane.h"

#include "debugger/ui/hextext.h"

#include <QFontDatabase>

namespace Quilor {

using namespace Qt::StringLiterals;

IoRegistersPane::IoRegistersPane(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(u"IoRegistersPane"_s);
    setWindowTitle(u"I/O Registers"_s);
    setAccessibleName(u"I/O Registers"_s);
    setHeaderLabels({u"Register"_s, u"Address"_s, u"Value"_s, u"Bits"_s});
    setUniformRowHeights(true);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

QString IoRegistersPane::BitsText(std::uint32_t value, int size)
{
    QString text;
    // A space follows bits 4, 8, 12 and so on, but not bit 0, so the text has none at its end.
    for (int bit = size * 8 - 1; bit >= 0; --bit) {
        text += value & (1u << bit) ? u'1' : u'0';
        if (bit % 4 == 0 && bit > 0)
            text += u' ';
    }
    return text;
}

void IoRegistersPane::SetTable(const IoRegisterTable &table)
{
    m_table = table;
    // The old bytes belong to another table. Without them the first values of the new one are not
    // shown as changed.
    m_last.clear();
    clear();
    if (table.Registers.isEmpty()) {
        new QTreeWidgetItem(this, {table.Error});
        return;
    }
    for (const IoRegister &reg : table.Registers) {
        // The digits are a minimum: address 0x84 shows as "0x84" for a one-byte register and
        // "0x0084" for a two-byte one, and a longer address is not cut.
        auto *item =
            new QTreeWidgetItem(this, {reg.Name, HexText(reg.Address, reg.Size == 2 ? 4 : 2)});
        for (const IoBit &bit : reg.Bits)
            new QTreeWidgetItem(item, {bit.Name, u"bit %1"_s.arg(bit.Number)});
    }
    resizeColumnToContents(0);
}

std::uint32_t IoRegistersPane::FirstAddress() const
{
    return m_table.Registers.isEmpty() ? 0 : m_table.Registers.first().Address;
}

int IoRegistersPane::SpanBytes() const
{
    // The span starts at the first register in the table, so that one must have the lowest
    // address. Registers at 0x20 (one byte) and 0x84 (two bytes) end at 0x86, which makes 102
    // bytes.
    std::uint32_t end = FirstAddress();
    for (const IoRegister &reg : m_table.Registers)
        end = std::max(end, reg.Address + std::uint32_t(reg.Size));
    return int(end - FirstAddress());
}

void IoRegistersPane::SetValues(std::uint32_t address, const QByteArray &bytes)
{
    // Reads a register out of a block that begins at `start`. If the block does not hold all its
    // bytes, `known` is false and the value 0. Bytes 0x34, 0x12 give 0x1234.
    const auto valueIn = [&](const QByteArray &from, std::uint32_t start, const IoRegister &reg,
                             bool &known) {
        std::uint32_t value = 0;
        known = reg.Address >= start && reg.Address + reg.Size <= start + from.size();
        for (int i = 0; known && i < reg.Size; ++i) // little-endian: the low byte first
            value |= std::uint32_t(std::uint8_t(from[reg.Address - start + i])) << (8 * i);
        return value;
    };
    for (int row = 0; row < m_table.Registers.size() && row < topLevelItemCount(); ++row) {
        const IoRegister &reg = m_table.Registers[row];
        bool known = false;
        const std::uint32_t value = valueIn(bytes, address, reg, known);
        QTreeWidgetItem *item = topLevelItem(row);
        if (!known) {
            item->setText(2, QString());
            item->setText(3, QString());
            continue;
        }
        bool hadOld = false;
        const std::uint32_t old = valueIn(m_last, FirstAddress(), reg, hadOld);
        // The default brush restores the normal colour of a value that was red at the last halt
        // and has not changed since.
        const QBrush colour = hadOld && old != value ? QBrush(Qt::red) : QBrush();
        item->setText(2, HexText(value, reg.Size * 2));
        item->setText(3, BitsText(value, reg.Size));
        item->setForeground(2, colour);
        item->setForeground(3, colour);
        for (int b = 0; b < reg.Bits.size() && b < item->childCount(); ++b) {
            const std::uint32_t mask = 1u << reg.Bits[b].Number;
            QTreeWidgetItem *bit = item->child(b);
            bit->setText(2, value & mask ? u"1"_s : u"0"_s);
            bit->setForeground(2, hadOld && ((old ^ value) & mask) ? QBrush(Qt::red) : QBrush());
        }
    }
    // valueIn() reads m_last as starting at FirstAddress(), so a block from elsewhere is shown but
    // not kept for comparison.
    if (address == FirstAddress())
        m_last = bytes;
}

} // namespace Quilor
