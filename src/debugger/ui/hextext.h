#pragma once

#include <QString>

#include <cstdint>

namespace Quilor {

// A register, an address or a value as the panes show it: "0x" and `digits` hex digits.
inline QString HexText(std::uint32_t value, int digits)
{
    return QStringLiteral("0x%1").arg(value, digits, 16, QChar(u'0'));
}

} // namespace Quilor
