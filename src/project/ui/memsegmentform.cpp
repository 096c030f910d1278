/*
 * Implements a frameless modal dialog that asks for a segment's name and address and draws itself
 * as a balloon with a pointer. The constructor builds the fields once, and each use calls Prepare
 * to reset them, then Execute to run the dialog. The balloon function gives the path for both the
 * painted outline in paintEvent and the window shape set in resizeEvent, so the two follow the
 * same geometry.
 */
#include "project/ui/memsegmentform.h"

#include "project/ui/inputrulevalidator.h"
#include "shell/ui/windowshape.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quilor {

namespace {

// Keep this below 14, where the pointer's base begins, or the pointer would join the body on the
// rounded corner instead of the straight edge.
constexpr qreal kRadius = 10;

// A rounded body with the pointer hanging from its bottom edge near the left.
QPainterPath balloon(const QRectF &rect)
{
    // The same constant enlarges the layout's bottom margin, so a change here moves the body's
    // edge and the buttons together.
    const qreal pointer = TMemSegmentForm::kPointerHeight;
    const QRectF body = rect.adjusted(0, 0, 0, -pointer);
    QPainterPath path;
    path.addRoundedRect(body, kRadius, kRadius);
    QPainterPath tip;
    // Starting 1 pixel above the body's bottom makes the two shapes overlap, so united returns one
    // outline without a seam between them.
    tip.moveTo(rect.left() + 14, body.bottom() - 1);
    tip.lineTo(rect.left() + 2, rect.bottom());
    tip.lineTo(rect.left() + 32, body.bottom() - 1);
    tip.closeSubpath();
    return path.united(tip);
}

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Without a window frame there is no system title bar or close button, so the title strip and the
// corner button are ordinary child widgets that take their place.
TMemSegmentForm::TMemSegmentForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MemSegmentForm"));
    setWindowTitle(QStringLiteral("New Memory Segment"));
    setModal(true);

    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    QFont titleFont = TitleLabel->font();
    titleFont.setBold(true);
    TitleLabel->setFont(titleFont);
    // Needed for the Window colour set below to be painted, since labels are transparent by
    // default.
    TitleLabel->setAutoFillBackground(true);
    QPalette titlePalette = TitleLabel->palette();
    titlePalette.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    titlePalette.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    TitleLabel->setPalette(titlePalette);
    TitleLabel->setMinimumHeight(fontMetrics().height() + 6);

    CancelButton2 = new QToolButton(this);
    CancelButton2->setObjectName(QStringLiteral("CancelButton2"));
    CancelButton2->setText(QStringLiteral("\u00d7"));
    CancelButton2->setToolTip(QStringLiteral("Cancel"));
    CancelButton2->setAutoRaise(true);
    // Ends the dialog the same way as the Cancel button, so Execute returns false for both.
    connect(CancelButton2, &QToolButton::clicked, this, &QDialog::reject);

    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    // The edit is the validator's parent and deletes it; setValidator alone does not take
    // ownership.
    NameEdit->setValidator(new InputRuleValidator(InputRule::LettersAndDigits, NameEdit));
    AddrEdit = new QLineEdit(this);
    AddrEdit->setObjectName(QStringLiteral("AddrEdit"));
    AddrEdit->setValidator(new InputRuleValidator(InputRule::Hexadecimal, AddrEdit));
    AddrEdit->setAlignment(Qt::AlignCenter);

    OKButton1 = new QPushButton(QStringLiteral("OK"), this);
    OKButton1->setObjectName(QStringLiteral("OKButton1"));
    OKButton1->setDefault(true);
    connect(OKButton1, &QPushButton::clicked, this, &QDialog::accept);
    CancelButton1 = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton1->setObjectName(QStringLiteral("CancelButton1"));
    connect(CancelButton1, &QPushButton::clicked, this, &QDialog::reject);

    auto *title = new QHBoxLayout;
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(0);
    title->addWidget(TitleLabel, 1);
    title->addWidget(CancelButton2);

    auto *fields = new QGridLayout;
    fields->addWidget(boldLabel(QStringLiteral("Name"), this), 0, 0);
    fields->addWidget(NameEdit, 0, 1);
    fields->addWidget(boldLabel(QStringLiteral("Address"), this), 1, 0);
    fields->addWidget(AddrEdit, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton1);
    buttons->addWidget(CancelButton1);

    auto *layout = new QVBoxLayout(this);
    // Reserves 8 + 14 = 22 pixels at the bottom, because the last 14 belong to the pointer and lie
    // mostly outside the window's shape.
    layout->setContentsMargins(10, 8, 10, 8 + kPointerHeight);
    layout->addLayout(title);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Leaves room for about 14 wide letters in the current font. The address field shares the grid
    // column and so grows along with it.
    NameEdit->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14);
    adjustSize();
}

// Resets what the last run left behind, which matters because the fields keep their text after the
// dialog closes. The address starts as "0", a valid hexadecimal value, whereas the name starts
// empty.
void TMemSegmentForm::Prepare(const QString &title)
{
    NameEdit->clear();
    AddrEdit->setText(QStringLiteral("0"));
    TitleLabel->setText(QStringLiteral("  ") + title);
}

// Returns only after OK or a cancel, and does not check the fields itself: OK with an empty name
// still gives true, so the caller has to look at the values.
bool TMemSegmentForm::Execute(const QPoint &topLeft)
{
    move(topLeft);
    NameEdit->setFocus();
    return exec() == QDialog::Accepted;
}

// Paints the whole background, as a frameless window has no border of its own; the child widgets
// are drawn on top.
void TMemSegmentForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Window));
    // The half-pixel inset centres the 1-pixel pen on whole pixels: a width of 200 gives edges at
    // 0.5 and 199.5, so the line stays sharp and is not cut off at the window's border.
    painter.drawPath(balloon(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
}

// The shape depends on the size, so it is computed again on every resize; a stale one would cut
// off or expose parts of the window. It uses the full rectangle, without the inset of the painted
// line.
void TMemSegmentForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ShapeWindow(this, balloon(QRectF(rect())));
}

} // namespace Quilor
