#pragma once

#include "project/ui/shapeddialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Quilor {

// The dialog that asks for a new memory segment's name and address. A balloon whose pointer, at
// its bottom left, points at the segment list the segment goes into. Created once and reused.
class TMemSegmentForm : public ShapedDialog
{
    Q_OBJECT

public:
    explicit TMemSegmentForm(QWidget *parent = nullptr);

    QLabel *TitleLabel = nullptr;
    QLineEdit *NameEdit = nullptr;
    QLineEdit *AddrEdit = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QToolButton *CornerCancelButton = nullptr;

    // Empties the name, sets the address to "0" and the title strip to "  " + title.
    void Prepare(const QString &title);
    // Shows the dialog modally with its top left corner at `topLeft` (screen); true on OK.
    bool Execute(const QPoint &topLeft);

    // The height of the pointer below the balloon's body.
    static constexpr int kPointerHeight = 14;

protected:
    // A rounded body with the pointer hanging from its bottom edge near the left.
    QPainterPath outline(const QRectF &rect) const override;
};

} // namespace Quilor
