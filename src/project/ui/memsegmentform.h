#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Quilor {

// The dialog that asks for a new memory segment's name and address. A balloon whose pointer, at
// its bottom left, points at the segment list the segment goes into. Created once and reused.
class TMemSegmentForm : public QDialog
{
    Q_OBJECT

public:
    explicit TMemSegmentForm(QWidget *parent = nullptr);

    QLabel *TitleLabel = nullptr;
    QLineEdit *NameEdit = nullptr;
    QLineEdit *AddrEdit = nullptr;
    QPushButton *OKButton1 = nullptr;
    QPushButton *CancelButton1 = nullptr;
    QToolButton *CancelButton2 = nullptr;

    // Empties the name, sets the address to "0" and the title strip to "  " + title.
    void Prepare(const QString &title);
    // Shows the dialog modally with its top left corner at `topLeft` (screen); true on OK.
    bool Execute(const QPoint &topLeft);

    // The height of the pointer below the balloon's body.
    static constexpr int kPointerHeight = 14;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace Quilor
