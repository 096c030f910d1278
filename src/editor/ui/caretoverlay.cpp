/*
 * Draws the caret shapes that Scintilla lacks on a mouse-transparent child of the viewport. Caret
 * moves, focus changes, blink ticks and new shapes all lead to refresh, which picks the control's
 * own caret style, runs or stops the blink timer and compares the wanted rectangle with m_painted.
 * Painting uses only m_painted, so refresh must run before a change shows.
 */
#include "editor/ui/caretoverlay.h"

#include <Qsci/qsciscintilla.h>

#include <QEvent>
#include <QPainter>

namespace Quilor {

namespace {

using Sci = QsciScintillaBase;

bool drawnByOverlay(CaretShape shape)
{
    return shape == CaretShape::HorizontalLine || shape == CaretShape::HalfBlock;
}

} // namespace

CaretOverlay::CaretOverlay(QsciScintilla *sci) : QWidget(sci->viewport()), m_sci(sci)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(sci->viewport()->size());
    // The viewport reports size changes, the control itself reports focus changes.
    sci->viewport()->installEventFilter(this);
    sci->installEventFilter(this);
    connect(sci, &QsciScintillaBase::SCN_UPDATEUI, this, [this] {
        // A moved caret shows at once and blinks from there.
        m_blinkOn = true;
        if (m_blink.isActive())
            m_blink.start();
        refresh();
    });
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        refresh();
    });
    refresh();
}

void CaretOverlay::setShapes(CaretShape insert, CaretShape overwrite)
{
    m_insert = insert;
    m_overwrite = overwrite;
    refresh();
}

CaretShape CaretOverlay::shape() const
{
    return m_sci->SendScintilla(Sci::SCI_GETOVERTYPE) ? m_overwrite : m_insert;
}

QRect CaretOverlay::drawnCaret() const
{
    if (!drawnByOverlay(shape()) || !m_blinkOn || !m_sci->hasFocus())
        return {};
    return caretRect();
}

QRect CaretOverlay::caretRect() const
{
    const auto send = [this](unsigned message, unsigned long w = 0, long l = 0) {
        return long(m_sci->SendScintilla(message, w, l));
    };
    const long pos = send(Sci::SCI_GETCURRENTPOS);
    const long line = send(Sci::SCI_LINEFROMPOSITION, pos);
    const int x = int(send(Sci::SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(send(Sci::SCI_POINTYFROMPOSITION, 0, pos));
    const int height = int(send(Sci::SCI_TEXTHEIGHT, line));
    const int blank = int(m_sci->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, " "));
    int width = blank;
    // The caret is as wide as the character after it; at a line end it takes the width of a blank.
    if (pos < send(Sci::SCI_GETLINEENDPOSITION, line)) {
        const int next =
            int(send(Sci::SCI_POINTXFROMPOSITION, 0, send(Sci::SCI_POSITIONAFTER, pos)));
        // The next position can lie further left, for example on the next display line of a
        // wrapped line; the blank width then stays.
        if (next > x)
            width = next - x;
    }
    int textLeft = 0;
    for (int margin = 0; margin < m_sci->margins(); ++margin)
        textLeft += m_sci->marginWidth(margin);
    if (x < textLeft)
        return {}; // scrolled under the gutter
    const QRect cell(x, y, width, height);
    // For a height of 17 the half block is 17 - 8 = 9 pixels, so an odd pixel goes to the caret.
    // The + 1 below is needed because QRect::bottom() is the last row inside the rectangle.
    const int thickness = shape() == CaretShape::HorizontalLine ? 2 : height - height / 2;
    return QRect(cell.left(), cell.bottom() + 1 - thickness, cell.width(), thickness)
        .intersected(rect());
}

void CaretOverlay::refresh()
{
    const CaretShape current = shape();
    const bool own = drawnByOverlay(current);
    const long style = own                            ? Sci::CARETSTYLE_INVISIBLE
                       : current == CaretShape::Block ? Sci::CARETSTYLE_BLOCK
                                                      : Sci::CARETSTYLE_LINE;
    // Setting the style repaints the whole text, so only a change is passed on.
    if (m_sci->SendScintilla(Sci::SCI_GETCARETSTYLE) != style)
        m_sci->SendScintilla(Sci::SCI_SETCARETSTYLE, style);
    setVisible(own);
    const int period = int(m_sci->SendScintilla(Sci::SCI_GETCARETPERIOD));
    if (!own || !m_sci->hasFocus() || period <= 0) {
        m_blink.stop();
        // A stopped timer must not leave the caret in its hidden phase.
        m_blinkOn = true;
    } else if (!m_blink.isActive() || m_blink.interval() != period) {
        // Started only when stopped or when the rate changed, since each start begins the interval
        // anew and would delay the next blink.
        m_blink.start(period);
    }
    const QRect now = drawnCaret();
    if (now != m_painted) {
        // The old place is repainted too, or the previous caret would stay visible.
        update(m_painted);
        update(now);
        m_painted = now;
    }
}

bool CaretOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        resize(parentWidget()->size());
    } else if (watched == m_sci &&
               (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_blinkOn = true;
        refresh();
    }
    return QWidget::eventFilter(watched, event);
}

void CaretOverlay::paintEvent(QPaintEvent *)
{
    if (m_painted.isEmpty())
        return;
    QPainter painter(this);
    // Inverted, as the control's own block caret shows the character under it.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    // Difference with white turns each colour channel c into 255 - c, so 30 becomes 225.
    painter.fillRect(m_painted, Qt::white);
}

} // namespace Quilor
