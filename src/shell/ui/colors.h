#pragma once

#include "shell/colorvalue.h"

#include <QColor>

namespace Quilor {

// Between the settings' colour integers (see ColorValue) and QColor.
inline QColor ColorFromValue(int value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

inline int ColorToValue(const QColor &colour)
{
    return ColorValue(colour.red(), colour.green(), colour.blue());
}

} // namespace Quilor
