/*
 * Turns a function's texts into the HTML of a code hint and moves its bold parameter. OpenHint
 * escapes each text as it stores it, so HintText joins the items unchanged; escaping them there
 * again would spoil the head's markup.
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
    if (inner.startsWith(u'('))
        inner[0] = u' ';
    if (inner.endsWith(u')'))
        inner[inner.size() - 1] = u' ';
    inner = inner.trimmed();
    hint.Items << QStringLiteral("<FONT color=\"clBlue\">") + HtmlEscaped(typeText) + u' ' +
                      HtmlEscaped(name) + QStringLiteral(" ( </FONT>");
    for (const QString &piece : inner.split(u','))
        hint.Items << HtmlEscaped(piece.trimmed());
    return hint;
}

bool StepHint(TchList &hint)
{
    // ParamIndex may reach Items.size() - 1, one past the last parameter, where HintText finds
    // nothing to make bold: a head and two parameters allow 0, 1 and 2.
    if (hint.ParamIndex >= hint.Items.size() - 1)
        return false;
    ++hint.ParamIndex;
    return true;
}

QString HintText(const TchList &hint)
{
    if (hint.Items.isEmpty())
        return {};
    QString text = hint.Items.constFirst();
    for (qsizetype i = 1; i < hint.Items.size(); ++i) {
        if (i > 1)
            text += QStringLiteral(", ");
        if (i == hint.ParamIndex + 1)
            text += QStringLiteral("<b>") + hint.Items[i] + QStringLiteral("</b>");
        else
            text += hint.Items[i];
    }
    return text + QStringLiteral("<FONT color=\"clBlue\"> )</FONT>");
}

} // namespace Quilor
