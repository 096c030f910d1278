#pragma once

#include "debugger/ioregisters.h"

#include <QByteArray>
#include <QTreeWidget>

namespace Quilor {

// The "I/O Registers" pane: the device's registers by name with their address, value in hex and
// in bits, and below each its named bits. A value that changed since the last halt is red.
class IoRegistersPane : public QTreeWidget
{
    Q_OBJECT

public:
    explicit IoRegistersPane(QWidget *parent = nullptr);

    // The processor's registers; an empty table shows its error as the one row.
    void SetTable(const IoRegisterTable &table);
    const IoRegisterTable &Table() const { return m_table; }
    // The data-space bytes from FirstAddress() on that hold the values.
    std::uint32_t FirstAddress() const;
    int SpanBytes() const;
    void SetValues(std::uint32_t address, const QByteArray &bytes);

    // "1000 0001": the bits from the top one down, in groups of four.
    static QString BitsText(std::uint32_t value, int size);

private:
    IoRegisterTable m_table;
    QByteArray m_last; // the bytes of the last halt, from FirstAddress()
};

} // namespace Quilor
