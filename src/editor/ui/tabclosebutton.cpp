#include "editor/ui/tabclosebutton.h"

#include <QPainter>

namespace Quilor {

TabCloseButton::TabCloseButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(tr("Close"));
    setAccessibleName(toolTip());
    resize(sizeHint());
}

void TabCloseButton::setModifiedLook(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    setToolTip(modified ? tr("Modified - close") : tr("Close"));
    setAccessibleName(toolTip());
    update();
}

QSize TabCloseButton::sizeHint() const
{
    const int side = fontMetrics().height();
    return {side, side};
}

void TabCloseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor cross = palette().color(QPalette::WindowText);
    // Modified wins over hovered; hovering then merely changes the shade of red.
    if (m_modified) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_hovered ? QColor(220, 40, 40) : QColor(200, 60, 60));
        painter.drawEllipse(box);
        cross = Qt::white;
    } else if (m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Midlight));
        painter.drawRoundedRect(box, 2, 2);
    }
    // The cross spans the middle 40 percent of the box: a 16 pixel button has a box of 13 and a
    // cross 5.2 wide.
    const QRectF inner = box.adjusted(box.width() * 0.3, box.height() * 0.3, -box.width() * 0.3,
                                      -box.height() * 0.3);
    painter.setPen(QPen(cross, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(inner.topLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomLeft());
}

void TabCloseButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TabCloseButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace Quilor
