/*
 * Moves the settings of a header or footer into a panel of controls and back. Load sorts the items
 * into three text boxes by alignment, and Store rebuilds the items from the boxes' lines, so an
 * item's line number follows from its place in its box. The colour buttons each hold a colour as
 * an int and ask a chooser function for a new one when clicked. The panel keeps no copy of the
 * settings, so its controls are the only state between Load and Store.
 */
#include "tools/ui/headerfooterpanel.h"

#include "shell/ui/colors.h"
#include "tools/ui/headerfooterbox.h"
#include "tools/ui/pagesetupchoosers.h"
#include "tools/ui/printfont.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Quilor {

// Keeps a reference to the choosers, which must outlive the button. The Color function is looked
// up at each click, so it may be set after construction; while it is empty a click does nothing.
ColorButton::ColorButton(const QString &hint, const PageSetupChoosers &choosers, QWidget *parent)
    : QToolButton(parent), m_choosers(choosers)
{
    setToolTip(hint);
    // Must come before SetValue, which makes its pixmap in the icon size.
    setIconSize(QSize(24, 12));
    SetValue(0);
    connect(this, &QToolButton::clicked, this, [this] {
        if (!m_choosers.Color)
            return;
        // An empty result leaves both the value and the swatch as they were.
        if (const std::optional<QColor> color = m_choosers.Color(ColorFromValue(m_value), this))
            SetValue(ColorToValue(*color));
    });
}

void ColorButton::SetValue(int value)
{
    m_value = value;
    QPixmap swatch(iconSize());
    swatch.fill(ColorFromValue(value));
    QPainter painter(&swatch);
    painter.setPen(Qt::gray);
    // The pen adds a pixel on the right and bottom, so a 24 by 12 swatch needs a 23 by 11
    // rectangle to keep its whole frame inside.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
}

HeaderFooterPanel::HeaderFooterPanel(bool isHeader, const PageSetupChoosers &choosers,
                                     QWidget *parent)
    : QWidget(parent)
{
    const QString prefix = isHeader ? QStringLiteral("REHeader") : QStringLiteral("REFooter");
    LeftBox = new HeaderFooterBox(Qt::AlignLeft, this);
    CenterBox = new HeaderFooterBox(Qt::AlignHCenter, this);
    RightBox = new HeaderFooterBox(Qt::AlignRight, this);
    LeftBox->setObjectName(prefix + QStringLiteral("Left"));
    CenterBox->setObjectName(prefix + QStringLiteral("Center"));
    RightBox->setObjectName(prefix + QStringLiteral("Right"));
    Pages = new QTabWidget(this);
    Pages->addTab(LeftBox, QStringLiteral("Left"));
    Pages->addTab(CenterBox, QStringLiteral("Center"));
    Pages->addTab(RightBox, QStringLiteral("Right"));

    LineCheck =
        new QCheckBox(isHeader ? QStringLiteral("Line under") : QStringLiteral("Line above"), this);
    BoxCheck = new QCheckBox(QStringLiteral("Box"), this);
    ShadowCheck = new QCheckBox(QStringLiteral("Shadow"), this);
    MirrorCheck = new QCheckBox(QStringLiteral("Mirror position"), this);
    LineColor = new ColorButton(QStringLiteral("Line color"), choosers, this);
    ShadowColor = new ColorButton(QStringLiteral("Shadow color"), choosers, this);
    // Starts with the shadow colour of a default HeaderFooter, whereas the line colour keeps the 0
    // set by ColorButton.
    ShadowColor->SetValue(HeaderFooter().ShadedColor);

    auto *checks = new QGridLayout;
    checks->addWidget(LineCheck, 0, 0);
    checks->addWidget(LineColor, 0, 1);
    checks->addWidget(BoxCheck, 1, 0);
    checks->addWidget(ShadowCheck, 2, 0);
    checks->addWidget(ShadowColor, 2, 1);
    checks->addWidget(MirrorCheck, 3, 0, 1, 2);
    // The empty row below takes the spare height, which keeps the check boxes together at the top.
    checks->setRowStretch(4, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages, 1);
    layout->addLayout(checks);
}

void HeaderFooterPanel::Load(const HeaderFooter &hf)
{
    const QFont font = ToQFont(hf.DefaultFont);
    // Every box is reset before lines are added, since AddLine appends; otherwise a second Load
    // would add to the first.
    for (HeaderFooterBox *box : Boxes())
        box->Reset(font);
    LineCheck->setChecked(hf.Frames.testFlag(FrameKind::Line));
    BoxCheck->setChecked(hf.Frames.testFlag(FrameKind::Box));
    ShadowCheck->setChecked(hf.Frames.testFlag(FrameKind::Shaded));
    LineColor->SetValue(hf.LineColor);
    ShadowColor->SetValue(hf.ShadedColor);
    MirrorCheck->setChecked(hf.MirrorPosition);
    for (const HeaderFooterItem &item : hf.ItemsInLineOrder()) {
        // An alignment that is neither right nor centre goes to the left box.
        HeaderFooterBox *box = item.Alignment == ItemAlignment::Right    ? RightBox
                               : item.Alignment == ItemAlignment::Center ? CenterBox
                                                                         : LeftBox;
        box->AddLine({item.Text, ToQFont(item.Font), ColorFromValue(item.Font.Color)});
    }
}

void HeaderFooterPanel::Store(HeaderFooter &hf) const
{
    // Starts from no flags, so only the three kinds with a check box can be set afterwards.
    hf.Frames = {};
    hf.Frames.setFlag(FrameKind::Line, LineCheck->isChecked());
    hf.Frames.setFlag(FrameKind::Box, BoxCheck->isChecked());
    hf.Frames.setFlag(FrameKind::Shaded, ShadowCheck->isChecked());
    hf.LineColor = LineColor->Value();
    hf.ShadedColor = ShadowColor->Value();
    hf.MirrorPosition = MirrorCheck->isChecked();
    hf.Items.clear();
    const std::pair<HeaderFooterBox *, ItemAlignment> boxes[] = {{LeftBox, ItemAlignment::Left},
                                                                 {CenterBox, ItemAlignment::Center},
                                                                 {RightBox, ItemAlignment::Right}};
    for (const auto &[box, alignment] : boxes) {
        // Numbering starts again in each box. An empty line between two others still takes a
        // number: "A", an empty line and "B" give items 1, 2 and 3.
        int number = 0;
        for (const BoxLine &line : box->Lines()) {
            HeaderFooterItem item;
            item.Text = line.text;
            item.Font = WithQFont(hf.DefaultFont, line.font);
            // Set after item.Font is assigned, which would overwrite it. A line without a valid
            // colour is stored as 0.
            item.Font.Color = line.color.isValid() ? ColorToValue(line.color) : 0;
            item.LineNumber = ++number;
            item.Alignment = alignment;
            hf.Items << item;
        }
    }
}

} // namespace Quilor
