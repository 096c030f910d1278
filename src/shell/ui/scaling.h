#pragma once

class QWidget;

namespace Quilor {

// Pixel sizes are given for a 96-dpi screen; this scales one to the screen `widget` is on (the
// primary screen when it has none yet).
int Scaled(int pixels96, const QWidget *widget = nullptr);

} // namespace Quilor
