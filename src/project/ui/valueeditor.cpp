#include "project/ui/valueeditor.h"

#include "project/captions.h"
#include "project/ui/inputrulevalidator.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace Quilor {

ValueEditor::ValueEditor(TProject &project, QWidget *parent)
    : ShapedDialog(QPalette::ToolTipBase, parent), m_project(project)
{
    setObjectName(QStringLiteral("Form1"));
    m_validator = new InputRuleValidator(InputRule::AnyText, this);

    ValueEdit = new QLineEdit(this);
    ValueEdit->setObjectName(QStringLiteral("Edit1"));
    ValueEdit->setValidator(m_validator);
    ValueEdit->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OKButton1"));
    OkButton->setDefault(true);
    OkButton->setAutoDefault(true);
    OkButton->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("OK")) + 20);
    connect(OkButton, &QPushButton::clicked, this, &ValueEditor::accept);

    CornerCancelButton = addCornerCancelButton(QStringLiteral("CancelButton"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(ValueEdit);
    layout->addWidget(OkButton);
    layout->addWidget(CornerCancelButton, 0, Qt::AlignTop);
    adjustSize();
}

bool ValueEditor::Execute(InputRule rule, const QString &text, const QPoint &topLeft)
{
    m_validator->setRule(rule);
    m_shownText = TrimmedText(text);
    ValueEdit->setText(text);
    ValueEdit->selectAll();
    ValueEdit->setFocus();
    move(topLeft);
    return exec() == QDialog::Accepted;
}

QString ValueEditor::text() const
{
    return ValueEdit->text();
}

void ValueEditor::finish()
{
    QString text = ValueEdit->text();
    FinishValueEdit(m_project, m_shownText, text);
    ValueEdit->setText(text);
}

void ValueEditor::accept()
{
    finish();
    QDialog::accept();
}

void ValueEditor::reject()
{
    finish();
    QDialog::reject();
}

QPainterPath ValueEditor::outline(const QRectF &rect) const
{
    constexpr qreal radius = 9;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace Quilor
