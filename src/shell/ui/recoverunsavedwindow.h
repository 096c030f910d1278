#pragma once

#include "shell/ui/asker.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace Quilor {

// "Recover Unsaved Changes": the texts a Quilor that ended without saving them left in the
// journal, each with the time of its last change, and what to do with all of them.
class RecoverUnsavedWindow : public QDialog
{
    Q_OBJECT

public:
    explicit RecoverUnsavedWindow(QWidget *parent = nullptr);

    // Fills the list without showing it.
    void Fill(const QList<RecoverableText> &texts);
    // Shows the window modally; the close box means Later.
    RecoveryChoice Execute(const QList<RecoverableText> &texts);

    QTreeWidget *TextList;
    QPushButton *RecoverBtn;
    QPushButton *DiscardBtn;
    QPushButton *LaterBtn;

    void done(int result) override;
};

} // namespace Quilor
