/*
 * Gives a frameless dialog its shape by using the subclass's outline() twice: resizeEvent() cuts
 * the window to it and paintEvent() fills it and draws its border, so both follow the current
 * size.
 */
#include "project/ui/shapeddialog.h"

#include "shell/ui/windowshape.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace Quilor {

ShapedDialog::ShapedDialog(QPalette::ColorRole fill, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_fill(fill)
{
    setModal(true);
}

QToolButton *ShapedDialog::addCornerCancelButton(const QString &objectName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(QStringLiteral("\u00d7"));
    button->setToolTip(QStringLiteral("Cancel"));
    button->setAccessibleName(QStringLiteral("Cancel"));
    button->setAutoRaise(true);
    // reject() is virtual, so a subclass's override runs on this click as well.
    connect(button, &QToolButton::clicked, this, &QDialog::reject);
    return button;
}

void ShapedDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(m_fill));
    // Half a pixel inwards keeps the 1-pixel pen inside the window: at width 100 the path runs
    // from 0.5 to 99.5 and the line covers 0 to 100.
    painter.drawPath(outline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
}

void ShapedDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ShapeWindow(this, outline(QRectF(rect())));
}

} // namespace Quilor
