#pragma once

#include <QColor>

namespace Quilor {

// Colours as the settings hold them: 24-bit integers with red in the low byte, green in the middle
// byte and blue in the high byte (14155755 is RGB 235, 255, 215).
inline QColor ColorFromValue(int value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

inline int ColorToValue(const QColor &colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

} // namespace Quilor
