/*
 * Builds and runs a modal balloon dialog with a name field and a hexadecimal address field. The
 * constructor creates the widgets once; for each use Prepare resets them and then Execute shows
 * the dialog and reports OK or cancel. The entered values stay in the public edits, where the
 * caller reads them. The outline override supplies the balloon's shape, and the layout reserves
 * the pointer's height at the bottom.
 */
#include "project/ui/memorysegmentdialog.h"

#include "project/ui/inputrulevalidator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quilor {

namespace {

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Every widget gets the dialog or one of its fields as parent, so Qt deletes them together with
// the dialog.
TMemSegmentForm::TMemSegmentForm(QWidget *parent) : ShapedDialog(QPalette::Window, parent)
{
    setObjectName(QStringLiteral("MemSegmentForm"));
    setWindowTitle(QStringLiteral("New Memory Segment"));

    TitleLabel = boldLabel(QString(), this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    // A label normally leaves its background unpainted; without this the highlight colour set as
    // Window below would not show.
    TitleLabel->setAutoFillBackground(true);
    QPalette titlePalette = TitleLabel->palette();
    titlePalette.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    titlePalette.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    TitleLabel->setPalette(titlePalette);
    TitleLabel->setMinimumHeight(fontMetrics().height() + 6);

    CornerCancelButton = addCornerCancelButton(QStringLiteral("CancelButton2"));

    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setValidator(new InputRuleValidator(InputRule::LettersAndDigits, NameEdit));
    AddrEdit = new QLineEdit(this);
    AddrEdit->setObjectName(QStringLiteral("AddrEdit"));
    AddrEdit->setValidator(new InputRuleValidator(InputRule::Hexadecimal, AddrEdit));
    AddrEdit->setAlignment(Qt::AlignCenter);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OKButton1"));
    // Makes Enter in either field press OK.
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton1"));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *title = new QHBoxLayout;
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(0);
    title->addWidget(TitleLabel, 1);
    title->addWidget(CornerCancelButton);

    auto *fields = new QGridLayout;
    QLabel *nameLabel = boldLabel(QStringLiteral("Name"), this);
    nameLabel->setBuddy(NameEdit);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(NameEdit, 0, 1);
    QLabel *addressLabel = boldLabel(QStringLiteral("Address"), this);
    addressLabel->setBuddy(AddrEdit);
    fields->addWidget(addressLabel, 1, 0);
    fields->addWidget(AddrEdit, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    // The bottom margin is 8 + 14 = 22, which keeps the buttons inside the body and out of the
    // strip that holds only the pointer.
    layout->setContentsMargins(10, 8, 10, 8 + kPointerHeight);
    layout->addLayout(title);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    NameEdit->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14);
    // Runs last, once all minimum sizes are known, so the dialog has its proper height before it
    // is first shown.
    adjustSize();
}

// Call before each Execute: the dialog is reused, so text from the previous run would otherwise
// still be in the fields.
void TMemSegmentForm::Prepare(const QString &title)
{
    NameEdit->clear();
    AddrEdit->setText(QStringLiteral("0"));
    TitleLabel->setText(QStringLiteral("  ") + title);
}

// Blocks until the dialog closes. The move comes first so the window opens in place, and the focus
// goes to the name whichever field had it last time.
bool TMemSegmentForm::Execute(const QPoint &topLeft)
{
    move(topLeft);
    NameEdit->setFocus();
    return exec() == QDialog::Accepted;
}

// Joins a rounded body and a triangle. For a height of 200 the body ends at 186 and the tip
// reaches down to 200, 2 pixels from the left edge.
QPainterPath TMemSegmentForm::outline(const QRectF &rect) const
{
    constexpr qreal radius = 10;
    const QRectF body = rect.adjusted(0, 0, 0, -kPointerHeight);
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    QPainterPath tip;
    // The triangle's base lies 1 pixel inside the body so that the union forms a single outline.
    // It runs from x = 14 to 32, beyond the corner radius of 10, and so meets the straight part of
    // the edge.
    tip.moveTo(rect.left() + 14, body.bottom() - 1);
    tip.lineTo(rect.left() + 2, rect.bottom());
    tip.lineTo(rect.left() + 32, body.bottom() - 1);
    tip.closeSubpath();
    return path.united(tip);
}

} // namespace Quilor
