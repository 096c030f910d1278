/*
 * Edits the style and colours of one highlight attribute in a frameless dialog shaped like a
 * speech balloon. Load copies the attribute into the controls and the two optional colours, and
 * Attribute() merges them back into a copy. Both colour buttons share one chooser, and m_choosing
 * records which of them its answer is for. PlaceAt puts the balloon above or below a point, and
 * arrange then sets the order of title and body, the margins and the window shape to match.
 * paintEvent draws the outline from the same path function as the shape, so the two must use the
 * same side for the pointer.
 */
#include "tools/ui/highlightattributeeditor.h"

#include "shell/ui/colors.h"
#include "shell/ui/scaling.h"
#include "shell/ui/windowshape.h"
#include "tools/ui/colorchooser.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quilor {

namespace {

// Also the extra layout margin in arrange; both uses must agree, or the controls would run into
// the pointer.
constexpr int kPointer = 10; // height of the balloon's pointer

QIcon colorIcon(const std::optional<int> &colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(colour ? ColorFromValue(*colour) : QColor(Qt::white));
    QPainter painter(&pixmap);
    painter.setPen(QColor(128, 128, 128));
    // At size 14 the frame lies on pixels 0 and 13, and the diagonal for "no colour" runs from (1,
    // 12) to (12, 1) inside it. The diagonal tells it apart from a chosen white.
    painter.drawRect(0, 0, size - 1, size - 1);
    if (!colour) // "Automatic": no colour of its own
        painter.drawLine(1, size - 2, size - 2, 1);
    return QIcon(pixmap);
}

// The balloon: a rounded body with a pointer at its bottom left, or at its top left.
QPainterPath balloon(const QRectF &rect, bool pointerBelow)
{
    // The body gives up 10 pixels on the pointer's side: a rect 100 high leaves a body of 90.
    const QRectF body =
        pointerBelow ? rect.adjusted(0, 0, 0, -kPointer) : rect.adjusted(0, kPointer, 0, 0);
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    QPainterPath pointer;
    // The pointer's base runs from 12 to 24 pixels from the left, clear of the 6 pixel corner
    // rounding, and its tip is 2 pixels from the left edge.
    const qreal x = rect.left() + 12;
    if (pointerBelow) {
        // The base starts one pixel inside the body, so the shapes overlap and united() can merge
        // them into one outline without a line between them.
        pointer.moveTo(x, body.bottom() - 1);
        pointer.lineTo(rect.left() + 2, rect.bottom());
        pointer.lineTo(x + 12, body.bottom() - 1);
    } else {
        pointer.moveTo(x, body.top() + 1);
        pointer.lineTo(rect.left() + 2, rect.top());
        pointer.lineTo(x + 12, body.top() + 1);
    }
    pointer.closeSubpath();
    return path.united(pointer);
}

} // namespace

// The window has no frame, so the strip with its title and close button stands in for the title
// bar. The other controls are children of m_body, which lets arrange move them as one block.
THlAtr::THlAtr(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_strip(new QWidget(this)),
      m_title(new QLabel(m_strip)), m_close(new QToolButton(m_strip)), m_body(new QWidget(this)),
      m_bold(new QCheckBox(QStringLiteral("Bold"), m_body)),
      m_italic(new QCheckBox(QStringLiteral("Italic"), m_body)),
      m_underline(new QCheckBox(QStringLiteral("Underline"), m_body)),
      m_strikeout(new QCheckBox(QStringLiteral("Strikeout"), m_body)),
      m_foregroundButton(new QToolButton(m_body)), m_backgroundButton(new QToolButton(m_body)),
      m_ok(new QPushButton(QStringLiteral("OK"), m_body)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), m_body)), m_chooser(new ColorChooser(this))
{
    setObjectName(QStringLiteral("HlAtr"));
    m_title->setObjectName(QStringLiteral("Title"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_strip->setAutoFillBackground(true);
    QPalette strip = m_strip->palette();
    strip.setColor(QPalette::Window, QColor(0, 64, 128));
    strip.setColor(QPalette::WindowText, Qt::white);
    strip.setColor(QPalette::ButtonText, Qt::white);
    m_strip->setPalette(strip);
    m_close->setObjectName(QStringLiteral("Close"));
    m_close->setText(QStringLiteral("\u00d7"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    connect(m_close, &QToolButton::clicked, this, &THlAtr::reject);
    auto *stripLayout = new QHBoxLayout(m_strip);
    stripLayout->setContentsMargins(6, 1, 1, 1);
    stripLayout->addWidget(m_title, 1);
    stripLayout->addWidget(m_close);

    for (auto [button, text] : {std::pair{m_foregroundButton, "Foreground"},
                                std::pair{m_backgroundButton, "Background"}}) {
        button->setObjectName(QString::fromLatin1(text));
        button->setText(QString::fromLatin1(text));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The pointer is copied into b because the loop's binding is gone by the time of a click.
        connect(button, &QToolButton::clicked, this, [this, b = button] { chooseColor(b); });
    }
    // An empty colour is stored as it is and means "Automatic", so it must not be skipped here.
    connect(m_chooser, &ColorChooser::chosen, this, [this](std::optional<int> colour) {
        (m_choosing == m_foregroundButton ? m_foreground : m_background) = colour;
        showColors();
    });

    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &THlAtr::accept);
    connect(m_cancel, &QPushButton::clicked, this, &THlAtr::reject);

    auto *grid = new QGridLayout(m_body);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->addWidget(m_bold, 0, 0);
    grid->addWidget(m_italic, 0, 1);
    grid->addWidget(m_underline, 1, 0);
    grid->addWidget(m_strikeout, 1, 1);
    grid->addWidget(m_foregroundButton, 2, 0);
    grid->addWidget(m_backgroundButton, 2, 1);
    grid->addWidget(m_ok, 3, 0);
    grid->addWidget(m_cancel, 3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // Must follow the creation of the layout, which arrange fetches through layout() and casts
    // without a check.
    arrange(true);
}

// Can be called repeatedly. The pointer is on the side away from the title, where the margin is
// 11: 10 for the pointer and 1 for the outline, which alone takes the other sides.
void THlAtr::arrange(bool titleAtTop)
{
    m_titleAtTop = titleAtTop;
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // Takes the widgets out of the layout only; they stay children of the dialog and are added
    // again below in the new order.
    layout->removeWidget(m_strip);
    layout->removeWidget(m_body);
    layout->addWidget(titleAtTop ? m_strip : m_body);
    layout->addWidget(titleAtTop ? m_body : m_strip);
    // Room for the pointer on the side away from the title.
    layout->setContentsMargins(1, titleAtTop ? 1 : kPointer + 1, 1, titleAtTop ? kPointer + 1 : 1);
    // The size must be settled first, because the shape is computed from rect().
    adjustSize();
    ShapeWindow(this, balloon(QRectF(rect()), titleAtTop));
    // Turning the balloon over may leave its size unchanged, so the repaint is asked for
    // explicitly.
    update();
}

void THlAtr::Load(const HighlightAttribute &attribute)
{
    // Kept whole, so that the name and any field without a control come back unchanged from
    // Attribute().
    m_attribute = attribute;
    m_title->setText(attribute.name);
    m_bold->setChecked(attribute.bold);
    m_italic->setChecked(attribute.italic);
    m_underline->setChecked(attribute.underline);
    m_strikeout->setChecked(attribute.strikeOut);
    m_foreground = attribute.foreground;
    m_background = attribute.background;
    showColors();
}

HighlightAttribute THlAtr::Attribute() const
{
    HighlightAttribute a = m_attribute;
    a.bold = m_bold->isChecked();
    a.italic = m_italic->isChecked();
    a.underline = m_underline->isChecked();
    a.strikeOut = m_strikeout->isChecked();
    a.foreground = m_foreground;
    a.background = m_background;
    return a;
}

void THlAtr::showColors()
{
    const int size = Scaled(14, this);
    m_foregroundButton->setIcon(colorIcon(m_foreground, size));
    m_backgroundButton->setIcon(colorIcon(m_background, size));
}

void THlAtr::chooseColor(QToolButton *button)
{
    // Must be set before the popup opens, since the chosen handler reads it to decide which colour
    // to change; any button other than the foreground one counts as background.
    m_choosing = button;
    m_chooser->Popup(button->mapToGlobal(QPoint(0, button->height())),
                     button == m_foregroundButton ? m_foreground : m_background,
                     QStringLiteral("Automatic"), QStringLiteral("Other Colors..."));
}

// Places the balloon with its pointer's tip at y, above it if there is room. At a height of 150, y
// = 400 puts the top at 250, while y = 100 turns the balloon over and puts its top at 100. Load
// belongs before this call, as the title's text affects the size measured here.
void THlAtr::PlaceAt(int left, int y)
{
    // Arranged for the upper position first, so that height() is up to date for the test; this
    // also undoes an earlier placement below.
    arrange(true);
    const bool above = height() < y;
    if (!above)
        arrange(false);
    move(left, above ? y - height() : y);
}

void THlAtr::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 64, 128));
    painter.setBrush(palette().window());
    // The half-pixel inset centres the one-pixel pen on the edge pixels: at a width of 200 the
    // path runs from 0.5 to 199.5, and no part of the line is cut off.
    painter.drawPath(balloon(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_titleAtTop));
}

} // namespace Quilor
