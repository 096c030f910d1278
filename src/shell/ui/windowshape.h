#pragma once

class QPainterPath;
class QWidget;

namespace Quilor {

// Cuts a frameless window to `outline` (in its own coordinates) where the platform can shape
// windows; elsewhere (the offscreen platform of tests) the window stays rectangular and only the
// painted outline shows the shape.
void ShapeWindow(QWidget *window, const QPainterPath &outline);

} // namespace Quilor
