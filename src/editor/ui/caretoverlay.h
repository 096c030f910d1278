#pragma once

#include "tools/editoroptions.h"

#include <QTimer>
#include <QWidget>

class QsciScintilla;

namespace Quilor {

// The caret shapes of the editor options on the editing control, which draws only a vertical
// line or a block itself: a horizontal line and a half block are drawn by this transparent
// layer over the text, blinking at the control's caret rate. The shape follows the insert or
// overwrite mode.
class CaretOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit CaretOverlay(QsciScintilla *sci);

    void setShapes(CaretShape insert, CaretShape overwrite);
    // The shape for the current mode.
    CaretShape shape() const;
    // Where the layer draws the caret now (viewport coordinates); empty when the control draws
    // it or it is blinked off.
    QRect drawnCaret() const;
    // Follows the caret, the mode and the focus.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect caretRect() const;

    QsciScintilla *m_sci;
    CaretShape m_insert = CaretShape::VerticalLine;
    CaretShape m_overwrite = CaretShape::Block;
    QTimer m_blink;
    bool m_blinkOn = true;
    QRect m_painted;
};

} // namespace Quilor
