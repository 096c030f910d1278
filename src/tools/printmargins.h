#pragma once

#include "shell/settingselement.h"

#include <QString>
#include <QStringList>

namespace Quilor {

// The unit the page margins are shown and stored in.
enum class MarginUnit
{
    Millimeters,
    Centimeters,
    Inches,
    Mils
};

double ToMillimeters(double value, MarginUnit unit);
double FromMillimeters(double millimeters, MarginUnit unit);

// The page margins of a printout. Every distance is held in millimetres whatever the unit, so a
// change of unit changes only how they are shown; the settings file holds them in the unit.
struct PrintMargins
{
    MarginUnit Unit = MarginUnit::Inches;
    double Left = 25.4;    // paper edge to text
    double Right = 15.24;  // paper edge to text
    double Top = 25.4;     // paper edge to text
    double Bottom = 25.4;  // paper edge to text
    double Gutter = 0;     // added beside the binding: left, or right on mirrored even pages
    double Header = 15.24; // top edge to the header
    double Footer = 15.24; // bottom edge to the footer
    double LeftHFTextIndent = 2.032;
    double RightHFTextIndent = 2.032;
    double HFInternalMargin = 0.508; // between a header's or footer's frame and its text
    bool MirrorMargins = false;      // even pages swap left and right
};

// Reads the margins from their settings element. A missing or unreadable property keeps its
// default; properties in the unit the element names.
PrintMargins ReadPrintMargins(const SettingsElement &element);
// Writes the margins into `element`, replacing the properties it knows and keeping the rest.
void WritePrintMargins(const PrintMargins &margins, SettingsElement &element);

} // namespace Quilor
