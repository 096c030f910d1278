#pragma once

#include <QColor>
#include <QWidget>

#include <cmath>

namespace Quilor::Internal {

// A colour as the settings hold it (red in the low byte, blue in the high byte).
inline QColor ColorOfValue(int value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// Sizes are given in pixels at 96 dpi; this is their size on the widget's screen.
inline int ScaledPixels(int pixels96, const QWidget *widget)
{
    const int dpi = widget ? widget->logicalDpiY() : 96;
    return int(std::lround(pixels96 * dpi / 96.0));
}

} // namespace Quilor::Internal
