/*
 * Moves the printing options between the flat keys of Settings and the nested PrintSettings. Items
 * and margins go through the parsers of their own modules, while the print font and the header and
 * footer colours are checked here. Reading starts from a default PrintSettings, so a refused font
 * value keeps its default. Copies and Title have no key: reading leaves them at their defaults and
 * writing passes over them.
 */
#include "tools/printsettings.h"

#include "shell/settings.h"

#include <cstdlib>

namespace Quilor {

namespace {

struct StyleName
{
    int bit;
    QLatin1StringView name;
};
// Used for reading and writing; the order of the rows is the order in which WritePrintFont() lists
// the styles.
constexpr StyleName kStyleNames[] = {{FontStyle::Bold, QLatin1StringView("Bold")},
                                     {FontStyle::Italic, QLatin1StringView("Italic")},
                                     {FontStyle::Underline, QLatin1StringView("Underline")},
                                     {FontStyle::StrikeOut, QLatin1StringView("StrikeOut")}};

const QLatin1StringView kName("Name");
const QLatin1StringView kHeight("Height");
const QLatin1StringView kColor("Color");
const QLatin1StringView kStyle("Style");

// Both colours must fit in 24 bits: 16777215 is kept, while -1 or 16777216 gives the default of a
// plain HeaderFooter.
HeaderFooter readHeaderFooter(const QString &items, FrameSet frames, int lineColor, int shadedColor,
                              bool mirror)
{
    const HeaderFooter defaults;
    HeaderFooter hf;
    hf.Items = ParseHeaderFooterItems(items);
    hf.Frames = frames;
    hf.LineColor = lineColor >= 0 && lineColor <= 0xffffff ? lineColor : defaults.LineColor;
    hf.ShadedColor =
        shadedColor >= 0 && shadedColor <= 0xffffff ? shadedColor : defaults.ShadedColor;
    hf.MirrorPosition = mirror;
    return hf;
}

} // namespace

// Runs as a member initialiser of PrintSettings, as DefaultFooter() does, so neither may create a
// PrintSettings: construction would never end.
HeaderFooter PrintSettings::DefaultHeader()
{
    HeaderFooter header;
    header.Items = ParseHeaderFooterItems(Settings::DefaultPrintHeader());
    return header;
}

HeaderFooter PrintSettings::DefaultFooter()
{
    HeaderFooter footer;
    footer.Items = ParseHeaderFooterItems(Settings::DefaultPrintFooter());
    return footer;
}

PrintFontSpec ReadPrintFont(const SettingsElement &element)
{
    // Takes the print font's defaults, with Courier New, not the Arial of a bare PrintFontSpec.
    // Charset and Pitch are not read from the element and keep these values.
    PrintFontSpec font = PrintSettings().Font;
    if (const SettingsElement *name = element.child(kName); name && !name->text.trimmed().isEmpty())
        font.Name = name->text.trimmed();
    if (const SettingsElement *height = element.child(kHeight)) {
        bool ok = false;
        const int h = height->text.trimmed().toInt(&ok);
        // Heights of -13 and 13 both give 10 points. A height of 700 passes this test but makes
        // 525 points, so the range check below refuses it.
        if (ok && h != 0 && std::abs(h) < 100000) {
            const int points = PointsFromFontHeight(h);
            if (points >= kMinFontPoints && points <= kMaxFontPoints)
                font.PointSize = points;
        }
    }
    if (const SettingsElement *color = element.child(kColor)) {
        bool ok = false;
        const int c = color->text.trimmed().toInt(&ok);
        if (ok && c >= 0 && c <= 0xffffff)
            font.Color = c;
    }
    if (const SettingsElement *style = element.child(kStyle)) {
        // The brackets are optional: "[Bold, Italic]" and "Bold,Italic" both give 1 | 2 = 3.
        QString inner = style->text.trimmed();
        if (inner.startsWith(u'[') && inner.endsWith(u']'))
            inner = inner.mid(1, inner.size() - 2);
        // Starts from no bits rather than the default style, so an element that names no known
        // style clears them all.
        int bits = 0;
        for (const QString &part : inner.split(u',', Qt::SkipEmptyParts)) {
            for (const StyleName &s : kStyleNames) {
                if (part.trimmed().compare(s.name, Qt::CaseInsensitive) == 0)
                    bits |= s.bit;
            }
        }
        font.Style = bits;
    }
    return font;
}

void WritePrintFont(const PrintFontSpec &font, SettingsElement &element)
{
    element.setChildText(kName, font.Name);
    element.setChildText(kHeight, QString::number(FontHeightFromPoints(font.PointSize)));
    element.setChildText(kColor, QString::number(font.Color));
    QStringList styles;
    for (const StyleName &s : kStyleNames) {
        if (font.Style & s.bit)
            styles << QString(s.name);
    }
    element.setChildText(kStyle, styles.join(u','));
}

PrintSettings ReadPrintSettings(const Settings &s)
{
    PrintSettings print;
    // Replaces the default header even when the key holds no items, so a header the user emptied
    // stays empty.
    print.Header = readHeaderFooter(s.PrintHeader, s.PrintHeaderFrames, s.PrintHeaderLineColor,
                                    s.PrintHeaderShadedColor, s.PrintHeaderMirrorPosition);
    print.Footer = readHeaderFooter(s.PrintFooter, s.PrintFooterFrames, s.PrintFooterLineColor,
                                    s.PrintFooterShadedColor, s.PrintFooterMirrorPosition);
    // In Settings, PrintMargins is the raw settings element, not the struct of that name.
    print.Margins = ReadPrintMargins(s.PrintMargins);
    print.LineNumbers = s.PrintLineNumbers;
    print.LineNumbersInMargin = s.PrintLineNumbersInMargin;
    print.Highlight = s.PrintHighlight;
    print.Colors = s.PrintColors;
    print.Wrap = s.PrintWrap;
    print.Font = ReadPrintFont(s.PrintFont);
    return print;
}

void WritePrintSettings(const PrintSettings &print, Settings &s)
{
    // The text is built anew from the parsed items, so a field refused on reading is now stored
    // with its default.
    s.PrintHeader = HeaderFooterItemsText(print.Header.Items);
    s.PrintHeaderFrames = print.Header.Frames;
    s.PrintHeaderLineColor = print.Header.LineColor;
    s.PrintHeaderShadedColor = print.Header.ShadedColor;
    s.PrintHeaderMirrorPosition = print.Header.MirrorPosition;
    s.PrintFooter = HeaderFooterItemsText(print.Footer.Items);
    s.PrintFooterFrames = print.Footer.Frames;
    s.PrintFooterLineColor = print.Footer.LineColor;
    s.PrintFooterShadedColor = print.Footer.ShadedColor;
    s.PrintFooterMirrorPosition = print.Footer.MirrorPosition;
    // Margins and font are written into the existing elements; assigning fresh ones would lose the
    // properties that are not ours.
    WritePrintMargins(print.Margins, s.PrintMargins);
    s.PrintLineNumbers = print.LineNumbers;
    s.PrintLineNumbersInMargin = print.LineNumbersInMargin;
    s.PrintHighlight = print.Highlight;
    s.PrintColors = print.Colors;
    s.PrintWrap = print.Wrap;
    WritePrintFont(print.Font, s.PrintFont);
}

} // namespace Quilor
