#pragma once

#include "tools/headerfooter.h"
#include "tools/printmargins.h"

namespace Quilor {

struct Settings;

// Everything a printout is laid out with: what Page Setup edits and the settings file keeps, and
// the copies and title of the next print.
struct PrintSettings
{
    PrintMargins Margins;
    bool LineNumbers = false;
    bool LineNumbersInMargin = false;
    bool Highlight = true;
    bool Colors = false;
    bool Wrap = true;
    PrintFontSpec Font{QStringLiteral("Courier New"), 10, 0, 0, 1, 0};
    HeaderFooter Header = DefaultHeader();
    HeaderFooter Footer = DefaultFooter();
    int Copies = 1;
    QString Title;

    // The header and footer of a first start.
    static HeaderFooter DefaultHeader();
    static HeaderFooter DefaultFooter();
};

// The printing keys of the settings. Unreadable values give their defaults.
PrintSettings ReadPrintSettings(const Settings &settings);
// Writes the printing keys, keeping the properties of the object keys that are not ours.
void WritePrintSettings(const PrintSettings &print, Settings &settings);

// The print font as its settings element holds it (name, pixel height, colour, style).
PrintFontSpec ReadPrintFont(const SettingsElement &element);
void WritePrintFont(const PrintFontSpec &font, SettingsElement &element);

} // namespace Quilor
