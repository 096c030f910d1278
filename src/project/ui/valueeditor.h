#pragma once

#include "project/ui/shapeddialog.h"
#include "project/valueinput.h"

class QLineEdit;
class QToolButton;
class QPushButton;

namespace Quilor {

class InputRuleValidator;
class TProject;

// The small popup that edits one value of a caption (a cpu name, a clock, a segment's name or
// address, a folder name). Created once and reused; each use sets its input rule.
class ValueEditor : public ShapedDialog
{
    Q_OBJECT

public:
    explicit ValueEditor(TProject &project, QWidget *parent = nullptr);

    QLineEdit *ValueEdit = nullptr;
    QPushButton *OkButton = nullptr;
    QToolButton *CornerCancelButton = nullptr;

    // Shows the editor modally with its top left corner at `topLeft` (screen coordinates), the
    // text `text` under `rule`. True when closed with OK; text() is then the trimmed text.
    bool Execute(InputRule rule, const QString &text, const QPoint &topLeft);
    QString text() const;

    // Both buttons, and Escape, end here: the text is trimmed and a change against the shown
    // text sets the project's modified flag before the editor closes.
    void accept() override;
    void reject() override;

protected:
    QPainterPath outline(const QRectF &rect) const override;

private:
    void finish();

    TProject &m_project;
    InputRuleValidator *m_validator = nullptr;
    QString m_shownText;
};

} // namespace Quilor
