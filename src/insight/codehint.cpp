/*
 * Turns a function's texts into a parameter hint and renders it. The argument text is cut at its
 * commas into escaped items behind a head item, StepHint moves a counter along them, and HintHtml
 * joins them with one in bold.
 */
#include "insight/codehint.h"

#include "shell/htmltext.h"

namespace Quilor {

TchList OpenHint(const QString &typeText, const QString &name, const QString &args, int openOffset)
{
    TchList hint;
    hint.OpenOffset = openOffset;
    if (args.isEmpty())
        return hint;
    QString inner = args;
    // The brackets become blanks that the trim removes; the head and HintHtml supply those shown.
    if (inner.startsWith(u'('))
        inner[0] = u' ';
    if (inner.endsWith(u')'))
        inner[inner.size() - 1] = u' ';
    inner = inner.trimmed();
    hint.ItemsHtml << QStringLiteral("<FONT color=\"clBlue\">") + HtmlEscaped(typeText) + u' ' +
                          HtmlEscaped(name) + QStringLiteral(" ( </FONT>");
    for (const QString &piece : inner.split(u','))
        hint.ItemsHtml << HtmlEscaped(piece.trimmed());
    return hint;
}

bool StepHint(TchList &hint)
{
    // With two parameters the list has 3 items, so ParamIndex goes 0, 1, 2 and then stays.
    if (hint.ParamIndex >= hint.ItemsHtml.size() - 1)
        return false;
    ++hint.ParamIndex;
    return true;
}

QString HintHtml(const TchList &hint)
{
    if (hint.ItemsHtml.isEmpty())
        return {};
    QString text = hint.ItemsHtml.constFirst();
    for (qsizetype i = 1; i < hint.ItemsHtml.size(); ++i) {
        if (i > 1)
            text += QStringLiteral(", ");
        if (i == hint.ParamIndex + 1)
            text += QStringLiteral("<b>") + hint.ItemsHtml[i] + QStringLiteral("</b>");
        else
            text += hint.ItemsHtml[i];
    }
    return text + QStringLiteral("<FONT color=\"clBlue\"> )</FONT>");
}

} // namespace Quilor
