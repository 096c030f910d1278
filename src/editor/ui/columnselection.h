#pragma once

#include <QObject>

class QsciScintilla;

namespace Quilor {

// Column selection for one editing control. While it is on, a drag with the left button selects
// a rectangle (as the rectangular modifier does otherwise), Shift with the cursor keys extends a
// rectangle, and the rectangle may reach past the ends of short lines.
class ColumnSelection : public QObject
{
    Q_OBJECT

public:
    // Lives as long as the control.
    explicit ColumnSelection(QsciScintilla *control);

    bool IsOn() const { return m_on; }
    void SetOn(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int textLeft() const;

    QsciScintilla *m_control;
    bool m_on = false;
};

} // namespace Quilor
