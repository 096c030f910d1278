#pragma once

#include "shell/ui/asker.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace Quilor {

// "Save Modified Items": the modified project and files with a tick each.
class TSaveOnCloseForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSaveOnCloseForm(QWidget *parent = nullptr);

    // Fills the list (a header line, then one ticked line per item) without showing it.
    void Fill(const QList<SaveModifiedItem> &items);
    // The ticks as the user left them, in item order.
    QList<bool> Ticks() const;
    // Shows the window modally: MsgResult::Yes, No or Cancel; after Yes `items` hold the ticks.
    MsgResult Execute(QList<SaveModifiedItem> &items);

    QListWidget *CheckList;
    QPushButton *YesBtn;
    QPushButton *NoBtn;
    QPushButton *CancelBtn;

    void done(int result) override;
};

} // namespace Quilor
