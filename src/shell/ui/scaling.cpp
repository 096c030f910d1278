/*
 * Scales a 96-dpi size up to a screen's logical dpi; at 96 dpi or less, or without a screen, the
 * size stays unchanged.
 */
#include "shell/ui/scaling.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace Quilor {

int Scaled(int pixels96, const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    if (dpi <= 96.0)
        return pixels96;
    // Rounds to the nearest pixel: 5 at 120 dpi is 6.25 and gives 6.
    return int(std::lround(pixels96 * dpi / 96.0));
}

} // namespace Quilor
