/*
 * Shows one snapshot of the CPU registers in a tree whose rows are created once and afterwards
 * only rewritten. The constructor makes the rows, and SetRegisters then writes into them by fixed
 * row number through setRow. The snapshot kept in m_last is what the next one is compared with,
 * and that comparison decides which values are red.
 */
#include "debugger/ui/registerspane.h"

#include "debugger/ui/hextext.h"

#include <QFontDatabase>

namespace Quilor {

using namespace Qt::StringLiterals;

namespace {

// SREG, PC and SP first, where a short pane shows them without scrolling, then X, Y, Z and
// R0..R31.
constexpr int kSregRow = 0;
constexpr int kPcRow = 1;
constexpr int kSpRow = 2;
constexpr int kPointerRow = 3;
constexpr int kFirstRegisterRow = 6;
// Six rows stand before R0 and 32 registers follow, so 6 + 32 = 38. setRow uses the item it looks
// up without a check, so a new row needs this count raised too.
constexpr int kRowCount = 38;

} // namespace

RegistersPane::RegistersPane(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(u"RegistersPane"_s);
    setWindowTitle(u"Registers"_s);
    setAccessibleName(u"Registers"_s);
    setHeaderLabels({u"Register"_s, u"Value"_s});
    setUniformRowHeights(true);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (int row = 0; row < kRowCount; ++row)
        new QTreeWidgetItem(this);
    SetRegisters({});
    // The call above stored all-default registers as the last snapshot. Dropping them keeps the
    // first real halt from being compared with them and painted red.
    m_last.reset();
}

QString RegistersPane::SregText(std::uint8_t sreg)
{
    QStringList flags;
    // Bit 7 is tested first, so the flags read from the highest bit to the lowest.
    for (int i = 0; i < 8; ++i)
        flags.append(sreg & (0x80 >> i) ? QString(QChar(kSregFlagNames[i])) : u"."_s);
    return HexText(sreg, 2) + u"  "_s + flags.join(u' ');
}

void RegistersPane::setRow(int row, const QString &name, const QString &value, bool changed)
{
    QTreeWidgetItem *item = topLevelItem(row);
    item->setText(0, name);
    item->setText(1, value);
    // The default brush also takes away the red left by an earlier halt.
    item->setForeground(1, changed ? QBrush(Qt::red) : QBrush());
}

void RegistersPane::SetRegisters(const CpuRegisters &r)
{
    // With no earlier snapshot the registers are compared with themselves, so nothing counts as
    // changed.
    const CpuRegisters before = m_last.value_or(r);
    for (int n = 0; n < 32; ++n)
        setRow(kFirstRegisterRow + n, u"R%1"_s.arg(n),
               u"%1  %2"_s.arg(HexText(r.R[n], 2)).arg(r.R[n], 3), r.R[n] != before.R[n]);
    setRow(kPointerRow, u"X"_s, HexText(r.X(), 4), r.X() != before.X());
    setRow(kPointerRow + 1, u"Y"_s, HexText(r.Y(), 4), r.Y() != before.Y());
    setRow(kPointerRow + 2, u"Z"_s, HexText(r.Z(), 4), r.Z() != before.Z());
    setRow(kSpRow, u"SP"_s, HexText(r.Sp, 4), r.Sp != before.Sp);
    setRow(kPcRow, u"PC"_s, HexText(r.Pc, 6), r.Pc != before.Pc);
    setRow(kSregRow, u"SREG"_s, SregText(r.Sreg), r.Sreg != before.Sreg);

    // SREG's flags one by one below it, each red when it flipped.
    QTreeWidgetItem *sreg = topLevelItem(kSregRow);
    // The flag rows are made on the first call only and reused later, so an expanded SREG row
    // stays open.
    if (sreg->childCount() == 0)
        for (int i = 0; i < 8; ++i)
            new QTreeWidgetItem(sreg, {QString(QChar(kSregFlagNames[i]))});
    for (int i = 0; i < 8; ++i) {
        const int mask = 0x80 >> i;
        QTreeWidgetItem *flag = sreg->child(i);
        flag->setText(1, r.Sreg & mask ? u"1"_s : u"0"_s);
        // The XOR leaves just the bits that differ: going from 0x82 to 0x80 gives 0x02, so one
        // flag turns red.
        flag->setForeground(1, (r.Sreg ^ before.Sreg) & mask ? QBrush(Qt::red) : QBrush());
    }
    m_last = r;
    resizeColumnToContents(0);
}

} // namespace Quilor
