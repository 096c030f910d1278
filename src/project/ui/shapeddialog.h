#pragma once

#include <QDialog>
#include <QPalette>

class QPainterPath;
class QToolButton;

namespace Quilor {

// A frameless modal popup of the project tree, cut to its outline and painted with a border: the
// value editor and the segment dialog. Where the platform cannot shape windows (the offscreen
// platform of tests) the window stays rectangular and only the painted outline shows the shape.
class ShapedDialog : public QDialog
{
    Q_OBJECT

public:
    ShapedDialog(QPalette::ColorRole fill, QWidget *parent);

protected:
    // The outline that fills `rect`, in the dialog's own coordinates.
    virtual QPainterPath outline(const QRectF &rect) const = 0;

    // The "×" button that cancels the dialog from its top right.
    QToolButton *addCornerCancelButton(const QString &objectName);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPalette::ColorRole m_fill;
};

} // namespace Quilor
