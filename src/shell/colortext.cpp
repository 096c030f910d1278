/*
 * Converts an optional colour to and from the text of a settings file; ColorText writes an unset
 * colour as the one word that ParseColorText reads back as no value.
 */
#include "shell/colortext.h"

namespace Quilor {

namespace {

const QString NoColour = QStringLiteral("clNone");

constexpr qint64 NoColourCode = 0x1FFFFFFF;
constexpr qint64 DefaultColourCode = 0x20000000;

} // namespace

QString ColorText(const std::optional<int> &colour)
{
    return colour ? QString::number(*colour) : NoColour;
}

bool ParseColorText(const QString &text, std::optional<int> &colour)
{
    const QString t = text.trimmed();
    if (t.compare(NoColour, Qt::CaseInsensitive) == 0) {
        colour.reset();
        return true;
    }
    bool ok = false;
    // Decimal only, so "0xFF" fails here; 16777215 passes the range check below and 16777216 does
    // not.
    const qint64 value = t.toLongLong(&ok);
    if (!ok)
        return false;
    if (value == NoColourCode || value == DefaultColourCode) {
        colour.reset();
        return true;
    }
    if (value < 0 || value > 0xFFFFFF)
        return false;
    colour = int(value);
    return true;
}

} // namespace Quilor
