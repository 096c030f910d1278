/*
 * Shows a hint as rich text in a small framed label that its owner fills, places and shows.
 * SetHintHtml sizes the box, which PlaceAt relies on to keep it within the panel, so the text must
 * be set first.
 */
#include "insight/ui/codehintbox.h"

#include "shell/htmltext.h"
#include "shell/ui/scaling.h"

#include <QGraphicsDropShadowEffect>

namespace Quilor {

CodeHintBox::CodeHintBox(QWidget *panel) : QLabel(panel)
{
    setObjectName(QStringLiteral("CodeHint"));
    // An explicit hide keeps the box from appearing together with its panel.
    hide();
    setTextFormat(Qt::RichText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setMargin(Scaled(2, panel));
    setIndent(Scaled(2, panel));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(Scaled(6, panel), Scaled(6, panel));
    shadow->setBlurRadius(Scaled(6, panel));
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);
    resize(Scaled(6, panel), Scaled(19, panel));
}

void CodeHintBox::SetHintHtml(const QString &html)
{
    m_html = html;
    setText(HtmlToRichText(html));
    setAccessibleName(HtmlToPlainText(html));
    resize(sizeHint());
}

void CodeHintBox::Clear()
{
    m_html.clear();
    clear();
    setAccessibleName(QString());
    hide();
}

void CodeHintBox::PlaceAt(QPoint below, int lineTop)
{
    const QWidget *panel = parentWidget();
    QPoint at = below;
    if (panel) {
        // In a panel 400 wide, a box 150 wide asked for at 300 moves to 250; one wider than the
        // panel starts at 0.
        at.setX(std::max(0, std::min(at.x(), panel->width() - width())));
        if (at.y() + height() > panel->height())
            at.setY(std::max(0, lineTop - height()));
    }
    move(at);
    raise();
}

} // namespace Quilor
