/*
 * Paints a flat bar for how full one memory is. SetUsage turns a usage into a fraction, a fill
 * colour and a tooltip, then asks for a repaint; paintEvent draws from the stored fraction and
 * colour alone, so it never sees the usage itself.
 */
#include "builder/ui/memorybar.h"

#include "shell/ui/scaling.h"

#include <QPainter>

#include <algorithm>

namespace Quilor {

QColor MemoryLevelColor(MemoryLevel level)
{
    switch (level) {
    case MemoryLevel::High:
        return QColor(240, 160, 0);
    case MemoryLevel::Over:
        return QColor(208, 32, 32);
    case MemoryLevel::Normal:
        break;
    }
    return QColor(59, 120, 196);
}

MemoryBar::MemoryBar(QWidget *parent)
    : QWidget(parent), m_fill(MemoryLevelColor(MemoryLevel::Normal))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MemoryBar::SetUsage(const MemoryUsage &usage)
{
    m_fraction = usage.Capacity > 0
                     ? std::clamp(double(usage.Bytes) / double(usage.Capacity), 0.0, 1.0)
                     : 0.0;
    m_fill = MemoryLevelColor(LevelOf(usage));
    const QString fill =
        usage.Capacity > 0
            ? PercentText(usage) + QStringLiteral(" % of %1 bytes").arg(usage.Capacity)
            : QString();
    setToolTip(fill);
    // The bar is painted, so nothing else tells a screen reader how full it is.
    setAccessibleDescription(fill);
    update();
}

QSize MemoryBar::sizeHint() const
{
    return {Scaled(60, this), Scaled(9, this)};
}

void MemoryBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(frame, palette().color(QPalette::Base));
    // Adding 0.5 rounds to the nearest pixel: a frame 59 wide at fraction 0.5 gives 29.5 + 0.5 =
    // 30. The border is drawn last, over the edges of the fill.
    const int filled = int(m_fraction * frame.width() + 0.5);
    if (filled > 0)
        painter.fillRect(QRect(frame.left(), frame.top(), filled, frame.height() + 1), m_fill);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
}

} // namespace Quilor
