#include "project/ui/valueeditor.h"

#include "project/captions.h"
#include "project/ui/inputrulevalidator.h"
#include "shell/ui/windowshape.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace Quilor {

namespace {

constexpr qreal kRadius = 9;

QPainterPath outline(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, kRadius, kRadius);
    return path;
}

} // namespace

TForm1::TForm1(TProject &project, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_project(project)
{
    setObjectName(QStringLiteral("Form1"));
    setModal(true);
    m_validator = new InputRuleValidator(InputRule::AnyText, this);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setValidator(m_validator);
    Edit1->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);

    OKButton1 = new QPushButton(QStringLiteral("OK"), this);
    OKButton1->setObjectName(QStringLiteral("OKButton1"));
    OKButton1->setDefault(true);
    OKButton1->setAutoDefault(true);
    OKButton1->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("OK")) + 20);
    connect(OKButton1, &QPushButton::clicked, this, &TForm1::accept);

    CancelButton = new QToolButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setText(QStringLiteral("\u00d7"));
    CancelButton->setToolTip(QStringLiteral("Cancel"));
    CancelButton->setAutoRaise(true);
    connect(CancelButton, &QToolButton::clicked, this, &TForm1::reject);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(Edit1);
    layout->addWidget(OKButton1);
    layout->addWidget(CancelButton, 0, Qt::AlignTop);
    adjustSize();
}

bool TForm1::Execute(InputRule rule, const QString &text, const QPoint &topLeft)
{
    m_validator->setRule(rule);
    m_shownText = TrimmedText(text);
    Edit1->setText(text);
    Edit1->selectAll();
    Edit1->setFocus();
    move(topLeft);
    return exec() == QDialog::Accepted;
}

QString TForm1::text() const
{
    return Edit1->text();
}

void TForm1::finish()
{
    QString text = Edit1->text();
    FinishValueEdit(m_project, m_shownText, text);
    Edit1->setText(text);
}

void TForm1::accept()
{
    finish();
    QDialog::accept();
}

void TForm1::reject()
{
    finish();
    QDialog::reject();
}

void TForm1::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawPath(outline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ShapeWindow(this, outline(QRectF(rect())));
}

} // namespace Quilor
