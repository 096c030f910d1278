/*
 * Lets the user edit a copy of the gutter options, with a live preview. Load copies the options
 * into m_gutter and the controls; after that the font and colour live in m_gutter, while the check
 * boxes and the digit count live only in their widgets. Gutter() merges the two, and nothing is
 * written back to the options passed to Load. Picking a font or colour changes m_gutter and then
 * calls showLook, which redraws the preview and the colour button from it.
 */
#include "tools/ui/gutterattributeeditor.h"

#include "editor/ui/editcontrol.h"
#include "shell/ui/colors.h"
#include "shell/ui/scaling.h"
#include "tools/ui/colorchooser.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace Quilor {

namespace {

// A number changed only by its up and down buttons.
class ButtonSpinBox : public QSpinBox
{
public:
    // Only the inner line edit is read-only. Setting the whole spin box read-only would make it
    // refuse steps from its buttons too.
    explicit ButtonSpinBox(QWidget *parent) : QSpinBox(parent) { lineEdit()->setReadOnly(true); }
};

} // namespace

TGutAtr::TGutAtr(QWidget *parent)
    : QDialog(parent), m_fontButton(new QPushButton(QStringLiteral("Gutter Font"), this)),
      m_colorButton(new QToolButton(this)), m_chooser(new ColorChooser(this)),
      m_preview(new QLabel(this)),
      m_showLineNumbers(new QCheckBox(QStringLiteral("Show Line Numbers"), this)),
      m_leadingZeros(new QCheckBox(QStringLiteral("Leading Zeros"), this)),
      m_zeroStart(new QCheckBox(QStringLiteral("Zero Start"), this)),
      m_digits(new ButtonSpinBox(this)), m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("GutAtr"));
    setWindowTitle(QStringLiteral("Gutter Settings"));
    m_fontButton->setObjectName(QStringLiteral("GutterFont"));
    connect(m_fontButton, &QPushButton::clicked, this, &TGutAtr::chooseFont);
    m_colorButton->setObjectName(QStringLiteral("GutterColor"));
    m_colorButton->setAccessibleName(QStringLiteral("Gutter colour"));
    connect(m_colorButton, &QToolButton::clicked, this, [this] {
        m_chooser->Popup(m_colorButton->mapToGlobal(QPoint(0, m_colorButton->height())),
                         m_gutter.color, QString());
    });
    connect(m_chooser, &ColorChooser::chosen, this, [this](std::optional<int> colour) {
        // A choice without a value keeps the old colour, because m_gutter.color has no state for
        // "no colour".
        if (colour)
            m_gutter.color = *colour;
        showLook();
    });
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setAlignment(Qt::AlignCenter);
    // Without this the label would not fill its background, and the gutter colour that showLook
    // puts in its palette would not be seen.
    m_preview->setAutoFillBackground(true);
    m_preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_preview->setMinimumSize(Scaled(180, this), Scaled(56, this));
    m_digits->setObjectName(QStringLiteral("Digits"));
    // The range is set before Load calls setValue, so a digit count outside it is clamped and
    // comes back from Gutter() as the nearest limit.
    m_digits->setRange(EditorOptions::MinDigitCount, EditorOptions::MaxDigitCount);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TGutAtr::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TGutAtr::reject);

    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(QStringLiteral("Gutter Color:"), this));
    colorRow->addWidget(m_colorButton);
    colorRow->addStretch();
    auto *digitsRow = new QHBoxLayout;
    auto *digitsLabel = new QLabel(QStringLiteral("No of Digits"), this);
    digitsLabel->setBuddy(m_digits);
    digitsRow->addWidget(digitsLabel);
    digitsRow->addWidget(m_digits);
    digitsRow->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_fontButton, 0, 0);
    grid->addLayout(colorRow, 0, 1);
    grid->addWidget(m_preview, 1, 0, 1, 2);
    grid->addWidget(m_showLineNumbers, 2, 0);
    grid->addWidget(m_leadingZeros, 3, 0);
    grid->addWidget(m_zeroStart, 4, 0);
    grid->addLayout(digitsRow, 2, 1);
    grid->addLayout(buttons, 5, 0, 1, 2);
}

void TGutAtr::Load(const GutterOptions &gutter)
{
    // The options are kept whole, so that a field without a control here still comes back
    // unchanged from Gutter().
    m_gutter = gutter;
    m_showLineNumbers->setChecked(gutter.showLineNumbers);
    m_leadingZeros->setChecked(gutter.leadingZeros);
    m_zeroStart->setChecked(gutter.zeroStart);
    m_digits->setValue(gutter.digitCount);
    showLook();
}

GutterOptions TGutAtr::Gutter() const
{
    // The copy brings the current font and colour; the fields below are overwritten because
    // m_gutter still has their values from Load.
    GutterOptions g = m_gutter;
    g.showLineNumbers = m_showLineNumbers->isChecked();
    g.leadingZeros = m_leadingZeros->isChecked();
    g.zeroStart = m_zeroStart->isChecked();
    g.digitCount = m_digits->value();
    return g;
}

void TGutAtr::showLook()
{
    // The preview and its caption use the resolved font, so they agree with each other even where
    // m_gutter.font holds a size of 0.
    const QFont font = ResolveEditorFont(m_gutter.font);
    m_preview->setFont(font);
    m_preview->setText(QStringLiteral("01234\n%1, %2").arg(font.family()).arg(font.pointSize()));
    QPalette palette = m_preview->palette();
    palette.setColor(QPalette::Window, ColorFromValue(m_gutter.color));
    palette.setColor(QPalette::WindowText, Qt::black);
    m_preview->setPalette(palette);
    const int size = Scaled(14, this);
    QPixmap swatch(size, size);
    swatch.fill(ColorFromValue(m_gutter.color));
    QPainter painter(&swatch);
    painter.setPen(QColor(128, 128, 128));
    // A one-pixel pen draws the rectangle one pixel wider and higher than its size, so at size 14
    // a 13 by 13 rectangle covers pixels 0 to 13.
    painter.drawRect(0, 0, size - 1, size - 1);
    m_colorButton->setIcon(QIcon(swatch));
}

// Returns at once: open() does not wait for the user. The font arrives later through fontSelected,
// which is not emitted on Cancel, so m_gutter then stays as it was.
void TGutAtr::chooseFont()
{
    auto *dialog = new QFontDialog(ResolveEditorFont(m_gutter.font), this);
    dialog->setObjectName(QStringLiteral("GutterFontDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFontDialog::fontSelected, this, [this](const QFont &font) {
        // pointSize() is -1 for a font sized in pixels. That is stored as 0 instead of being
        // clamped up to the smallest size; a real point size is kept within the editor's limits.
        const int size = font.pointSize();
        m_gutter.font = {font.family(), size > 0 ? std::clamp(size, EditorOptions::MinFontSize,
                                                              EditorOptions::MaxFontSize)
                                                 : 0};
        showLook();
    });
    m_fontDialog = dialog;
    dialog->open();
}

} // namespace Quilor
