#pragma once

#include "shell/settings.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace Quilor {

// Font styles as a set of bits.
namespace FontStyle {
constexpr int Bold = 1;
constexpr int Italic = 2;
constexpr int Underline = 4;
constexpr int StrikeOut = 8;
} // namespace FontStyle

// A font as the printing settings hold it. Sizes are whole points; the settings file gives them
// as pixel heights at 96 pixels per inch (-13 is 10 points).
struct PrintFontSpec
{
    QString Name = QStringLiteral("Arial");
    int PointSize = 10;
    int Style = 0; // FontStyle bits
    int Color = 0; // 24-bit, red in the low byte
    int Charset = 1;
    int Pitch = 0;
    friend bool operator==(const PrintFontSpec &, const PrintFontSpec &) = default;
};

// Between point sizes and the negative pixel heights of the settings file.
int FontHeightFromPoints(int points, int pixelsPerInch = 96);
int PointsFromFontHeight(int height, int pixelsPerInch = 96);
// Sizes outside this range are garbled values.
constexpr int kMinFontPoints = 1;
constexpr int kMaxFontPoints = 500;

enum class ItemAlignment
{
    Left = 0,
    Center = 1,
    Right = 2
};

// One text of a header or footer. Items with the same line number share a printed line.
struct HeaderFooterItem
{
    QString Text;
    PrintFontSpec Font;
    int LineNumber = 1; // from 1
    ItemAlignment Alignment = ItemAlignment::Left;
    friend bool operator==(const HeaderFooterItem &, const HeaderFooterItem &) = default;
};

// A printout's header or footer: its items, its frame and whether its items swap sides on even
// pages.
struct HeaderFooter
{
    QList<HeaderFooterItem> Items;
    FrameSet Frames;
    int LineColor = 0;
    int ShadedColor = 12632256;
    bool MirrorPosition = false;
    // The font a new line of the Page Setup boxes starts with.
    PrintFontSpec DefaultFont;

    // The items sorted by line number, items of one line in their list order.
    QList<HeaderFooterItem> ItemsInLineOrder() const;
};

// The serialised form of a header's or footer's items: items separated by "/", the fields of an
// item (text, charset, colour, height, name, pitch, pixels per inch, size, style, line number,
// alignment) by a backslash and a point. Inside the text a "/" is written as two backslashes and
// a point, a backslash as a backslash and a comma. Fields that are missing or unreadable keep
// their defaults; empty items are skipped.
QList<HeaderFooterItem> ParseHeaderFooterItems(const QString &text);
QString HeaderFooterItemsText(const QList<HeaderFooterItem> &items);

// What the fields of an item's text stand for on one page.
struct PageFields
{
    int PageNumber = 1;
    int PageCount = 1;
    QString Title;
    QDateTime Now;
};

// The text with "$PAGENUM$", "$PAGECOUNT$", "$TIME$", "$DATE$" and "$TITLE$" replaced. Date and
// time take the short formats of the system's locale.
QString ExpandFields(const QString &text, const PageFields &fields);

} // namespace Quilor
