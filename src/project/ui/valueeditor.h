#pragma once

#include "project/ui/shapeddialog.h"
#include "project/valueinput.h"

#include <QColor>

class QCompleter;
class QLabel;
class QLineEdit;
class QStringListModel;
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
    QLabel *HintLabel = nullptr; // under the field while its text is not a known value

    // Shows the editor modally with its top left corner at `topLeft` (screen coordinates), the
    // text `text` under `rule`. True when closed with OK; text() is then the trimmed text.
    // `known` values are offered as completions while typing; any other text is still taken,
    // shown in red with `unknownHint` under it.
    bool Execute(InputRule rule, const QString &text, const QPoint &topLeft,
                 const QStringList &known = {}, const QString &unknownHint = {});
    QString text() const;

    // Both buttons, and Escape, end here: the text is trimmed and a change against the shown
    // text sets the project's modified flag before the editor closes.
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QPainterPath outline(const QRectF &rect) const override;

private:
    void finish();
    void showWhetherKnown();

    TProject &m_project;
    InputRuleValidator *m_validator = nullptr;
    QStringListModel *m_knownValues = nullptr;
    QCompleter *m_completer = nullptr;
    QColor m_normalText;
    QString m_shownText;
};

} // namespace Quilor
