#pragma once

#include <QString>
#include <QStringList>

namespace Quilor {

// One level of a code hint. Item 0 is the head (type, name and the opening bracket, in blue),
// items 1 to n the parameters; every item is an HTML fragment with the source texts escaped.
// ParamIndex is the parameter shown in bold, counted from 0; OpenOffset the text offset at which
// the hint's `(` was typed.
struct TchList
{
    QStringList ItemsHtml;
    int ParamIndex = 0;
    int OpenOffset = 0;
    void Reset()
    {
        ItemsHtml.clear();
        ParamIndex = 0;
        OpenOffset = 0;
    }
};

// A new hint level for a function with these texts, opened at `openOffset`. Without `args` the
// level holds no items (and so has nothing to show); with args "()" it holds the head and one
// empty parameter.
TchList OpenHint(const QString &typeText, const QString &name, const QString &args, int openOffset);
// A `,` typed inside the call: the bold moves on to the next parameter, and from the last one to
// none. False when nothing changed.
bool StepHint(TchList &hint);
// The box's HTML for the level.
QString HintHtml(const TchList &hint);

} // namespace Quilor
