#pragma once

#include "debugger/debugstate.h"

#include <QTreeWidget>

#include <optional>

namespace Quilor {

// The "Registers" pane: SREG with its flags I T H S V N Z C, PC, SP, X, Y, Z and R0 to R31.
// A value that changed since the last halt is red.
class RegistersPane : public QTreeWidget
{
    Q_OBJECT

public:
    explicit RegistersPane(QWidget *parent = nullptr);

    void SetRegisters(const CpuRegisters &registers);
    // The next SetRegisters marks nothing as changed (a new session).
    void Forget() { m_last.reset(); }

    // "0x82  I . . . . . Z ." : the set flags by name, the clear ones as dots.
    static QString SregText(std::uint8_t sreg);

private:
    void setRow(int row, const QString &name, const QString &value, bool changed);

    std::optional<CpuRegisters> m_last;
};

} // namespace Quilor
