/*
 * Converts a font between the settings' record and QFont, style flag by style flag, and forms its
 * caption.
 */
#include "tools/ui/printfont.h"

namespace Quilor {

QFont ToQFont(const PrintFontSpec &spec)
{
    QFont font(spec.Name);
    font.setPointSize(spec.PointSize);
    font.setBold(spec.Style & FontStyle::Bold);
    font.setItalic(spec.Style & FontStyle::Italic);
    font.setUnderline(spec.Style & FontStyle::Underline);
    font.setStrikeOut(spec.Style & FontStyle::StrikeOut);
    return font;
}

PrintFontSpec WithQFont(PrintFontSpec spec, const QFont &font)
{
    spec.Name = font.family();
    // A font sized in pixels reports -1 from both calls. The range test below turns that down, as
    // it does sizes outside the limits, and the spec keeps its former size.
    const int points = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    if (points >= kMinFontPoints && points <= kMaxFontPoints)
        spec.PointSize = points;
    spec.Style = (font.bold() ? FontStyle::Bold : 0) | (font.italic() ? FontStyle::Italic : 0) |
                 (font.underline() ? FontStyle::Underline : 0) |
                 (font.strikeOut() ? FontStyle::StrikeOut : 0);
    return spec;
}

QString FontCaption(const QFont &font)
{
    const int points = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    return font.family() + u' ' + QString::number(points);
}

} // namespace Quilor
