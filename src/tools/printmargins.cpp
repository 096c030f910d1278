/*
 * Converts page margins between millimetres, in which they are held, and the unit their settings
 * element names. Reading and writing walk the same table of names and members, so a distance is
 * stored under the name it is read from. Reading has to settle the unit before the distances, and
 * a value that fails its checks leaves the default in place.
 */
#include "tools/printmargins.h"

#include "shell/settings.h"

#include <cmath>

namespace Quilor {

namespace {

// Both conversions use this factor, multiplying one way and dividing the other. A mil is a
// thousandth of an inch, hence 0.0254.
double millimetresPer(MarginUnit unit)
{
    switch (unit) {
    case MarginUnit::Millimeters:
        return 1.0;
    case MarginUnit::Centimeters:
        return 10.0;
    case MarginUnit::Inches:
        return 25.4;
    case MarginUnit::Mils:
        return 0.0254;
    }
    return 1.0;
}

struct UnitName
{
    MarginUnit unit;
    QLatin1StringView name;
    QLatin1StringView shortName;
};
constexpr UnitName kUnitNames[] = {
    {MarginUnit::Millimeters, QLatin1StringView("Millimeters"), QLatin1StringView("mm")},
    {MarginUnit::Centimeters, QLatin1StringView("Centimeters"), QLatin1StringView("cm")},
    {MarginUnit::Inches, QLatin1StringView("Inches"), QLatin1StringView("inch")},
    {MarginUnit::Mils, QLatin1StringView("Mils"), QLatin1StringView("mils")},
};

// Far wider than any sheet; a larger figure is a garbled value.
constexpr double kMaxMillimetres = 10000.0;

using Distance = double PrintMargins::*;
// Pairs a property name with a pointer to the member that holds its value. A new distance needs a
// row in kDistances and is then both read and written.
struct DistanceName
{
    QLatin1StringView name;
    Distance member;
};
const DistanceName kDistances[] = {
    {QLatin1StringView("Left"), &PrintMargins::Left},
    {QLatin1StringView("Right"), &PrintMargins::Right},
    {QLatin1StringView("Top"), &PrintMargins::Top},
    {QLatin1StringView("Bottom"), &PrintMargins::Bottom},
    {QLatin1StringView("Gutter"), &PrintMargins::Gutter},
    {QLatin1StringView("Header"), &PrintMargins::Header},
    {QLatin1StringView("Footer"), &PrintMargins::Footer},
    {QLatin1StringView("LeftHFTextIndent"), &PrintMargins::LeftHFTextIndent},
    {QLatin1StringView("RightHFTextIndent"), &PrintMargins::RightHFTextIndent},
    {QLatin1StringView("HFInternalMargin"), &PrintMargins::HFInternalMargin},
};

const QLatin1StringView kUnitSystem("UnitSystem");
const QLatin1StringView kMirrorMargins("MirrorMargins");

} // namespace

double ToMillimeters(double value, MarginUnit unit)
{
    return value * millimetresPer(unit);
}

double FromMillimeters(double millimeters, MarginUnit unit)
{
    return millimeters / millimetresPer(unit);
}

PrintMargins ReadPrintMargins(const SettingsElement &element)
{
    PrintMargins margins;
    if (const SettingsElement *unit = element.child(kUnitSystem)) {
        const QString word = unit->text.trimmed();
        // Either spelling is accepted in upper or lower case. An unknown word leaves the default,
        // and the distances below are then read as inches.
        for (const UnitName &u : kUnitNames) {
            if (word.compare(u.name, Qt::CaseInsensitive) == 0 ||
                word.compare(u.shortName, Qt::CaseInsensitive) == 0)
                margins.Unit = u.unit;
        }
    }
    for (const DistanceName &d : kDistances) {
        const SettingsElement *property = element.child(d.name);
        if (!property)
            continue;
        bool ok = false;
        const double mm = ToMillimeters(property->text.trimmed().toDouble(&ok), margins.Unit);
        if (ok && std::isfinite(mm) && mm >= 0 && mm <= kMaxMillimetres)
            margins.*d.member = mm;
    }
    if (const SettingsElement *mirror = element.child(kMirrorMargins)) {
        if (const std::optional<bool> on = ParseTruth(mirror->text))
            margins.MirrorMargins = *on;
    }
    return margins;
}

void WritePrintMargins(const PrintMargins &margins, SettingsElement &element)
{
    for (const UnitName &u : kUnitNames) {
        // The long name is written even if the short one was read.
        if (u.unit == margins.Unit)
            element.setChildText(kUnitSystem, u.name);
    }
    for (const DistanceName &d : kDistances) {
        // Fifteen significant digits hide the binary noise of the unit conversion (0.6 in, not
        // 0.6000000000000001).
        element.setChildText(
            d.name, QString::number(FromMillimeters(margins.*d.member, margins.Unit), 'g', 15));
    }
    element.setChildText(kMirrorMargins,
                         margins.MirrorMargins ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

} // namespace Quilor
