/*
 * Shows a popup of colour swatches and reports the choice through the chosen() signal. The
 * constructor builds the buttons once; Popup() then sets texts, marks the current colour and shows
 * the frame at the given place. A swatch or the first entry ends in choose(), while the last entry
 * hands over to a separate colour dialog that emits the same signal. Popup() stores the current
 * colour and the place for that dialog.
 */
#include "tools/ui/colorchooser.h"

#include "shell/ui/colors.h"
#include "shell/ui/scaling.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quilor {

namespace {

constexpr int kColumns = 8;

// Splits 0xRRGGBB into its parts: 0x993300 gives red 153, green 51 and blue 0.
int rgb(unsigned hex)
{
    return ColorValue(int(hex >> 16) & 0xFF, int(hex >> 8) & 0xFF, int(hex & 0xFF));
}

QIcon swatchIcon(const QColor &colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(QColor(128, 128, 128));
    // An outline one pixel wide reaches one pixel beyond the given width and height, hence size -
    // 1 to keep it inside the pixmap.
    painter.drawRect(0, 0, size - 1, size - 1);
    return QIcon(pixmap);
}

} // namespace

// Built on the first call and shared afterwards. The order here is also the grid order and the
// index that Swatch() takes.
const std::array<int, ColorChooser::SwatchCount> &ColorChooser::Palette()
{
    static const std::array<int, SwatchCount> palette = [] {
        constexpr unsigned hex[SwatchCount] = {
            0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333335, 0x333333,
            0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,
            0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x999999,
            0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,
            0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF};
        std::array<int, SwatchCount> values{};
        for (int i = 0; i < SwatchCount; ++i)
            values[i] = rgb(hex[i]);
        return values;
    }();
    return palette;
}

ColorChooser::ColorChooser(QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_none(new QPushButton(this)),
      m_more(new QPushButton(this))
{
    setObjectName(QStringLiteral("ColorChooser"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    m_none->setObjectName(QStringLiteral("NoColor"));
    m_none->setFlat(true);
    layout->addWidget(m_none);
    connect(m_none, &QPushButton::clicked, this, [this] { choose(std::nullopt); });

    auto *grid = new QGridLayout;
    grid->setSpacing(1);
    const int size = Scaled(14, this);
    for (int i = 0; i < SwatchCount; ++i) {
        auto *button = new QToolButton(this);
        const int colour = Palette()[i];
        button->setObjectName(QStringLiteral("Swatch%1").arg(i));
        button->setIcon(swatchIcon(ColorFromValue(colour), size));
        button->setIconSize(QSize(size, size));
        button->setToolTip(ColorFromValue(colour).name().toUpper());
        button->setAccessibleName(button->toolTip());
        button->setCheckable(true);
        button->setAutoRaise(true);
        // The colour is captured by value, so the button keeps its own after the loop has moved
        // on.
        connect(button, &QToolButton::clicked, this, [this, colour] { choose(colour); });
        // Fills row by row: swatch 10 lands in row 1, column 2.
        grid->addWidget(button, i / kColumns, i % kColumns);
        m_swatches[i] = button;
    }
    layout->addLayout(grid);

    m_more->setObjectName(QStringLiteral("MoreColors"));
    m_more->setFlat(true);
    layout->addWidget(m_more);
    connect(m_more, &QPushButton::clicked, this, &ColorChooser::openSpectrum);
}

void ColorChooser::Popup(QPoint globalTopLeft, std::optional<int> current, const QString &noneText,
                         const QString &moreText)
{
    m_current = current;
    m_place = globalTopLeft;
    m_none->setText(noneText);
    m_none->setVisible(!noneText.isEmpty());
    m_more->setText(moreText);
    // Sets every button anew, because a click on a checkable button also toggles it. A current
    // colour that is not in the palette, or none at all, leaves no swatch marked.
    for (int i = 0; i < SwatchCount; ++i)
        m_swatches[i]->setChecked(current && Palette()[i] == *current);
    adjustSize();
    move(globalTopLeft);
    show();
}

void ColorChooser::choose(std::optional<int> colour)
{
    // Hidden first, so receivers of the signal run with the popup already gone.
    hide();
    emit chosen(colour);
}

void ColorChooser::openSpectrum()
{
    hide();
    // Not modal by a local event loop: the choice arrives as a signal, like a swatch's.
    auto *spectrum = new QColorDialog(parentWidget());
    spectrum->setObjectName(QStringLiteral("SpectrumChooser"));
    spectrum->setAttribute(Qt::WA_DeleteOnClose);
    if (m_current)
        spectrum->setCurrentColor(ColorFromValue(*m_current));
    connect(spectrum, &QColorDialog::colorSelected, this,
            [this](const QColor &colour) { emit chosen(ColorToValue(colour)); });
    // The dialog deletes itself on closing, and the QPointer then turns null, which is what
    // Spectrum() reports. Cancelling it emits no choice.
    m_spectrum = spectrum;
    spectrum->move(m_place);
    spectrum->open();
}

} // namespace Quilor
