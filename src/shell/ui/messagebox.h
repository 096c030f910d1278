#pragma once

#include "shell/ui/asker.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace Quilor {

// The one message box: an HTML text beside one of four pictures, any of four buttons and an
// optional "do not ask again" box, sized to its text.
class TMyMsgBox : public QDialog
{
    Q_OBJECT

public:
    explicit TMyMsgBox(QWidget *parent = nullptr);

    // Shows the message modally and returns the result of the button pressed (MsgResult); the
    // close box gives Cancel. `helpContext` is not used.
    MsgResult ShowBox(const QString &html, MsgKind kind, MsgButtons buttons, int helpContext,
                      bool showDoNotAsk);
    // Everything ShowBox does before showing the window.
    void Prepare(const QString &html, MsgKind kind, MsgButtons buttons, bool showDoNotAsk);
    // Sizes the window to the text and places the buttons and the check box.
    void ArrangeControls();

    bool DoNotAskTicked() const;

    QLabel *WarningPic;
    QLabel *ErrorPic;
    QLabel *InformationPic;
    QLabel *ConfirmationPic;
    QLabel *Text;
    QPushButton *YesBtn;
    QPushButton *NoBtn;
    QPushButton *CancelBtn;
    QPushButton *OkBtn;
    QCheckBox *DoNotAskBox;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    MsgButtons m_buttons = MsgButton::Ok;
};

} // namespace Quilor
