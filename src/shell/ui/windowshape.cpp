/*
 * Masks a window to an outline converted to whole-pixel points, and does nothing on the offscreen
 * and minimal platforms.
 */
#include "shell/ui/windowshape.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace Quilor {

void ShapeWindow(QWidget *window, const QPainterPath &outline)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal")
        return;
    window->setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

} // namespace Quilor
