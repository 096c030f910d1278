/*
 * Turns the one-string form of header and footer items into structs and back, and replaces the
 * page placeholders in a text. Parsing takes two steps: splitItems() cuts and unescapes the
 * string, then itemFrom() checks each field and leaves the default where a value is refused, so
 * parsing reports no errors. HeaderFooterItemsText() is the inverse and has to keep the same field
 * order and escapes.
 */
#include "tools/headerfooter.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Quilor {

namespace {

constexpr QChar kItemSeparator = u'/';
constexpr QChar kEscape = u'\\';

// Positions of the fields within an item. HeaderFooterItemsText() lists its values in this order
// by hand, so a change here needs the same change there.
enum Field
{
    TextField,
    CharsetField,
    ColorField,
    HeightField,
    NameField,
    PitchField,
    PixelsPerInchField,
    SizeField,
    StyleField,
    LineField,
    AlignmentField,
    FieldCount
};

// The items of `text`, each a list of its fields with the text unescaped.
QList<QStringList> splitItems(const QString &text)
{
    QList<QStringList> items;
    QStringList fields;
    QString field;
    auto endItem = [&] {
        fields << field;
        field.clear();
        // A single empty field is what a leading, trailing or doubled "/" leaves, so it is
        // dropped. An item with more fields is kept even if its text is empty.
        if (fields.size() > 1 || !fields.front().isEmpty())
            items << fields;
        fields.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == kItemSeparator) {
            endItem();
        } else if (c == kEscape && i + 1 < text.size() && text[i + 1] == u'.') {
            fields << field;
            field.clear();
            ++i;
        } else if (c == kEscape && i + 1 < text.size() && text[i + 1] == u',') {
            field += kEscape;
            ++i;
        } else if (c == kEscape && i + 2 < text.size() && text[i + 1] == kEscape &&
                   text[i + 2] == u'.') {
            // All three characters are taken at the first backslash. Otherwise the second
            // backslash and the point would be read as a field separator.
            field += kItemSeparator;
            i += 2;
        } else {
            field += c; // a backslash starting no escape stands for itself
        }
    }
    endItem();
    return items;
}

// A backslash has to be escaped so that it cannot join a following point: `a\.b` becomes `a\,.b`,
// which no longer holds a field separator.
QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == kItemSeparator)
            out += QStringLiteral("\\\\.");
        else if (c == kEscape)
            out += QStringLiteral("\\,");
        else
            out += c;
    }
    return out;
}

std::optional<int> number(const QStringList &fields, int index)
{
    if (index >= fields.size())
        return std::nullopt;
    bool ok = false;
    const int value = fields[index].trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

HeaderFooterItem itemFrom(const QStringList &fields)
{
    HeaderFooterItem item;
    // splitItems() gives each item at least one field, so this index needs no check, unlike the
    // later ones.
    item.Text = fields[TextField];
    PrintFontSpec &font = item.Font;
    if (const auto charset = number(fields, CharsetField);
        charset && *charset >= 0 && *charset < 256)
        font.Charset = *charset;
    if (const auto color = number(fields, ColorField); color && *color >= 0 && *color <= 0xffffff)
        font.Color = *color;
    if (NameField < fields.size() && !fields[NameField].trimmed().isEmpty())
        font.Name = fields[NameField].trimmed();
    if (const auto pitch = number(fields, PitchField); pitch && *pitch >= 0 && *pitch <= 2)
        font.Pitch = *pitch;
    int ppi = number(fields, PixelsPerInchField).value_or(96);
    if (ppi < 1 || ppi > 10000)
        ppi = 96;
    // The height decides when there is one; the size is a rounded copy of it.
    const std::optional<int> height = number(fields, HeightField);
    const std::optional<int> size = number(fields, SizeField);
    // A height of -13 at 96 pixels per inch is 9.75, so 10 points. The size field steps in when
    // the height is missing, zero or huge, but not when a height gives points out of range: -1000
    // makes 750 points and leaves the default size.
    const std::optional<int> points = height && *height != 0 && std::abs(*height) < 100000
                                          ? PointsFromFontHeight(*height, ppi)
                                          : size;
    if (points && *points >= kMinFontPoints && *points <= kMaxFontPoints)
        font.PointSize = *points;
    if (const auto style = number(fields, StyleField); style && *style >= 0 && *style <= 15)
        font.Style = *style;
    if (const auto line = number(fields, LineField); line && *line >= 1)
        item.LineNumber = *line;
    if (const auto align = number(fields, AlignmentField); align && *align >= 0 && *align <= 2)
        item.Alignment = ItemAlignment(*align);
    return item;
}

} // namespace

// 10 points at 96 pixels per inch are 13.33 pixels, stored as -13. Rounding shifts the height by
// at most half a pixel, 0.375 points, so PointsFromFontHeight() gets the same whole points back.
int FontHeightFromPoints(int points, int pixelsPerInch)
{
    return -int(std::lround(double(points) * pixelsPerInch / 72.0));
}

int PointsFromFontHeight(int height, int pixelsPerInch)
{
    return int(std::lround(std::abs(double(height)) * 72.0 / pixelsPerInch));
}

QList<HeaderFooterItem> HeaderFooter::ItemsInLineOrder() const
{
    QList<HeaderFooterItem> sorted = Items;
    // std::sort could swap items of the same line. The sort works on a copy, so Items keeps its
    // own order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const HeaderFooterItem &a, const HeaderFooterItem &b) {
                         return a.LineNumber < b.LineNumber;
                     });
    return sorted;
}

QList<HeaderFooterItem> ParseHeaderFooterItems(const QString &text)
{
    QList<HeaderFooterItem> items;
    for (const QStringList &fields : splitItems(text))
        items << itemFrom(fields);
    return items;
}

QString HeaderFooterItemsText(const QList<HeaderFooterItem> &items)
{
    QStringList texts;
    for (const HeaderFooterItem &item : items) {
        const PrintFontSpec &f = item.Font;
        // The height is computed with the default of 96 pixels per inch and must agree with the
        // "96" written below, whatever resolution the item was read with.
        const QStringList fields = {escapeText(item.Text),
                                    QString::number(f.Charset),
                                    QString::number(f.Color),
                                    QString::number(FontHeightFromPoints(f.PointSize)),
                                    escapeText(f.Name),
                                    QString::number(f.Pitch),
                                    QStringLiteral("96"),
                                    QString::number(f.PointSize),
                                    QString::number(f.Style),
                                    QString::number(item.LineNumber),
                                    QString::number(int(item.Alignment))};
        texts << fields.join(QStringLiteral("\\."));
    }
    return texts.join(kItemSeparator);
}

QString ExpandFields(const QString &text, const PageFields &fields)
{
    const QLocale locale = QLocale::system();
    QString out = text;
    out.replace(QStringLiteral("$PAGENUM$"), QString::number(fields.PageNumber));
    out.replace(QStringLiteral("$PAGECOUNT$"), QString::number(fields.PageCount));
    out.replace(QStringLiteral("$TIME$"), locale.toString(fields.Now.time(), QLocale::ShortFormat));
    out.replace(QStringLiteral("$DATE$"), locale.toString(fields.Now.date(), QLocale::ShortFormat));
    // Replaced last, so a title that itself contains "$DATE$" or another placeholder is left as it
    // is.
    out.replace(QStringLiteral("$TITLE$"), fields.Title);
    return out;
}

} // namespace Quilor
