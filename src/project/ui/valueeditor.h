#pragma once

#include "project/valueinput.h"

#include <QDialog>

class QLineEdit;
class QToolButton;
class QPushButton;

namespace Quilor {

class InputRuleValidator;
class TProject;

// The small popup that edits one value of a caption (a cpu name, a clock, a segment's name or
// address, a folder name). Created once and reused; each use sets its input rule.
class TForm1 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm1(TProject &project, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;
    QPushButton *OKButton1 = nullptr;
    QToolButton *CancelButton = nullptr;

    // Shows the editor modally with its top left corner at `topLeft` (screen coordinates), the
    // text `text` under `rule`. True when closed with OK; text() is then the trimmed text.
    bool Execute(InputRule rule, const QString &text, const QPoint &topLeft);
    QString text() const;

    // Both buttons, and Escape, end here: the text is trimmed and a change against the shown
    // text sets the project's modified flag before the editor closes.
    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void finish();

    TProject &m_project;
    InputRuleValidator *m_validator = nullptr;
    QString m_shownText;
};

} // namespace Quilor
