/*
 * Holds the colours and font styles that tokens are painted with, one ordered list per language,
 * and moves them to and from the settings tree. The list starts from a built-in table; loading
 * then overlays stored values on it, and saving writes every attribute out again. An attribute is
 * addressed by position in the list and by property name when loading, so both the order and the
 * names of the table rows matter. Changes made through the class end in the `changed` signal.
 */
#include "highlightattributes.h"

#include "shell/colortext.h"
#include "shell/colorvalue.h"

#include <QStringList>

namespace Quilor {

namespace {

// Aggregate that lets a table row give just what differs from a plain look: `{{}, colour, true}`
// leaves the background unset and makes the text bold. Underline and strike-out have no place
// here, so no default uses them.
struct Look
{
    std::optional<int> background;
    std::optional<int> foreground;
    bool bold = false;
    bool italic = false;
};

HighlightAttribute Make(const char *property, const char *name, const Look &look)
{
    HighlightAttribute a;
    a.property = QString::fromLatin1(property);
    a.name = QString::fromLatin1(name);
    a.background = look.background;
    a.foreground = look.foreground;
    a.bold = look.bold;
    a.italic = look.italic;
    return a;
}

const QString BackgroundKey = QStringLiteral("Background");
const QString ForegroundKey = QStringLiteral("Foreground");
const QString StyleKey = QStringLiteral("Style");

// Writes the words in a fixed order, so bold and italic give "fsBold,fsItalic"; a plain look gives
// an empty text, which ParseStyle() reads back as all four off.
QString StyleText(const HighlightAttribute &a)
{
    QStringList parts;
    if (a.bold)
        parts << QStringLiteral("fsBold");
    if (a.italic)
        parts << QStringLiteral("fsItalic");
    if (a.underline)
        parts << QStringLiteral("fsUnderline");
    if (a.strikeOut)
        parts << QStringLiteral("fsStrikeOut");
    return parts.join(QLatin1Char(','));
}

// Collects the flags in locals and copies them at the end, so "fsBold,xyz" changes nothing at all
// rather than leaving bold set. Case and blanks around a word do not matter.
void ParseStyle(const QString &text, HighlightAttribute &a)
{
    bool bold = false, italic = false, underline = false, strikeOut = false;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &raw : parts) {
        const QString p = raw.trimmed().toLower();
        if (p == QLatin1String("fsbold"))
            bold = true;
        else if (p == QLatin1String("fsitalic"))
            italic = true;
        else if (p == QLatin1String("fsunderline"))
            underline = true;
        else if (p == QLatin1String("fsstrikeout"))
            strikeOut = true;
        else
            return; // an unknown style word: keep the look we have
    }
    a.bold = bold;
    a.italic = italic;
    a.underline = underline;
    a.strikeOut = strikeOut;
}

QList<SettingsElement> LookElements(const HighlightAttribute &a)
{
    return {SettingsElement{BackgroundKey, ColorText(a.background), {}},
            SettingsElement{ForegroundKey, ColorText(a.foreground), {}},
            SettingsElement{StyleKey, StyleText(a), {}}};
}

// Overlays what is stored: a missing child leaves that part of the look alone.
void LoadLook(const SettingsElement &e, HighlightAttribute &a)
{
    if (const SettingsElement *c = e.child(BackgroundKey))
        ParseColorText(c->text, a.background);
    if (const SettingsElement *c = e.child(ForegroundKey))
        ParseColorText(c->text, a.foreground);
    if (const SettingsElement *c = e.child(StyleKey))
        ParseStyle(c->text, a);
}

} // namespace

bool HighlightAttribute::sameLook(const HighlightAttribute &o) const
{
    return background == o.background && foreground == o.foreground && bold == o.bold &&
           italic == o.italic && underline == o.underline && strikeOut == o.strikeOut;
}

// The rows must stand in the order of AvrCAttr or AsmAttr, because defaultAttribute() returns
// those values as positions in this list. The orders differ: 8 is octal in C and hexadecimal in
// assembler. A property name is also the key in stored settings, so after a rename the values
// stored under the old name count as unknown.
QList<HighlightAttribute> HighlightAttributes::defaults(HighlightLanguage language)
{
    const int white = ColorValue(255, 255, 255);
    switch (language) {
    case HighlightLanguage::AvrC:
        return {
            Make("AsmAttri", "Assembler", {ColorValue(255, 255, 0), ColorValue(128, 0, 128)}),
            Make("CommentAttri", "Comment", {{}, ColorValue(0, 128, 128), false, true}),
            Make("DirecAttri", "Preprocessor", {{}, ColorValue(0, 128, 0)}),
            Make("IdentifierAttri", "Identifier", {{}, ColorValue(0, 0, 0)}),
            Make("InvalidAttri", "Illegal Char", {{}, ColorValue(255, 0, 0), true}),
            Make("KeyAttri", "\"C\" Keyword", {{}, ColorValue(0, 0, 128), true}),
            Make("NumberAttri", "Number", {{}, ColorValue(128, 0, 128)}),
            Make("HexAttri", "Hexadecimal", {{}, ColorValue(128, 0, 128)}),
            Make("OctalAttri", "Octal", {{}, ColorValue(128, 0, 128)}),
            Make("FloatAttri", "Float", {{}, ColorValue(128, 0, 0)}),
            Make("BinAttri", "Binary", {{}, ColorValue(0, 0, 128)}),
            Make("SpaceAttri", "Space", {white, white}),
            Make("StringAttri", "String", {{}, ColorValue(128, 128, 0)}),
            Make("CharAttri", "Character", {{}, ColorValue(128, 128, 0)}),
            Make("SymbolAttri", "Symbol", {{}, ColorValue(0, 0, 0), true}),
        };
    case HighlightLanguage::AvrAsm:
        return {
            Make("CommentAttri", "Comment", {{}, ColorValue(0, 128, 128), false, true}),
            Make("DirecAttri", "Preprocessor", {{}, ColorValue(0, 128, 0)}),
            Make("AsmDirecAttri", "Assembler Direcive", {{}, ColorValue(0, 0, 0), true}),
            Make("IdentifierAttri", "Identifier - Asm", {{}, ColorValue(0, 0, 0)}),
            Make("KeyAttri", "AVR Instruction", {{}, ColorValue(0, 100, 0), true}),
            Make("RegsAttri", "AVR Processor Register", {{}, ColorValue(0, 35, 70)}),
            Make("IoAttri", "AVR IO Register", {{}, ColorValue(0, 0, 191), true}),
            Make("NumberAttri", "Number", {{}, ColorValue(128, 0, 128)}),
            Make("HexAttri", "Hexadecimal", {{}, ColorValue(128, 0, 128)}),
            Make("BinAttri", "Binary", {{}, ColorValue(0, 64, 128)}),
            Make("OctalAttri", "Octal", {}),
            Make("FloatAttri", "Float", {}),
            Make("SpaceAttri", "Space", {white, white}),
            Make("StringAttri", "String", {{}, ColorValue(128, 128, 0)}),
            Make("SymbolAttri", "Symbol", {{}, ColorValue(0, 0, 0)}),
        };
    // Exactly one row: toSettings() and loadSettings() take first() without a check.
    case HighlightLanguage::Marker:
        return {Make("MarkerAttri", "Marker", {{}, ColorValue(128, 128, 128)})};
    }
    return {};
}

HighlightAttributes::HighlightAttributes(HighlightLanguage language, QObject *parent)
    : QObject(parent), m_language(language), m_attributes(defaults(language))
{}

int HighlightAttributes::indexOf(QStringView property) const
{
    for (int i = 0; i < m_attributes.size(); ++i) {
        if (m_attributes.at(i).property == property)
            return i;
    }
    return -1;
}

// The two languages number the same role differently: Keyword is 5 in C and 4 in assembler.
int HighlightAttributes::defaultAttribute(Role role) const
{
    if (m_language == HighlightLanguage::Marker)
        return -1;
    const bool c = m_language == HighlightLanguage::AvrC;
    switch (role) {
    case Role::Comment:
        return c ? int(AvrCAttr::Comment) : int(AsmAttr::Comment);
    case Role::Identifier:
        return c ? int(AvrCAttr::Identifier) : int(AsmAttr::Identifier);
    case Role::Keyword:
        return c ? int(AvrCAttr::Key) : int(AsmAttr::Key);
    case Role::String:
        return c ? int(AvrCAttr::String) : int(AsmAttr::String);
    case Role::WhiteSpace:
        return c ? int(AvrCAttr::Space) : int(AsmAttr::Space);
    case Role::Symbol:
        return c ? int(AvrCAttr::Symbol) : int(AsmAttr::Symbol);
    }
    return -1;
}

void HighlightAttributes::setAttribute(int index, const HighlightAttribute &attribute)
{
    // `index` must be a valid position; the -1 that indexOf() can give is not.
    HighlightAttribute &a = m_attributes[index];
    // An equal look sends no signal and so spares the editors a repaint.
    if (a.sameLook(attribute))
        return;
    a.background = attribute.background;
    a.foreground = attribute.foreground;
    a.bold = attribute.bold;
    a.italic = attribute.italic;
    a.underline = attribute.underline;
    a.strikeOut = attribute.strikeOut;
    emit changed();
}

void HighlightAttributes::assign(const HighlightAttributes &other)
{
    if (&other == this || other.m_language != m_language)
        return;
    m_attributes = other.m_attributes;
    // The unknown elements go along, so saving this list writes what saving `other` would.
    m_unknown = other.m_unknown;
    emit changed();
}

void HighlightAttributes::resetToDefaults()
{
    // m_unknown stays, so a reset followed by a save still writes the elements kept from loading.
    m_attributes = defaults(m_language);
    emit changed();
}

SettingsElement HighlightAttributes::toSettings(const QString &key) const
{
    SettingsElement root{key, {}, {}};
    if (m_language == HighlightLanguage::Marker) {
        root.children = LookElements(m_attributes.first());
    } else {
        for (const HighlightAttribute &a : m_attributes)
            root.children.append(SettingsElement{a.property, {}, LookElements(a)});
    }
    // They follow the known elements, whatever their place was when read.
    root.children.append(m_unknown);
    return root;
}

// Starts from the looks held now, not from the defaults, so an attribute without an element keeps
// what it had.
void HighlightAttributes::loadSettings(const SettingsElement &element)
{
    // Cleared first, or loading twice would write each unknown element twice.
    m_unknown.clear();
    if (m_language == HighlightLanguage::Marker) {
        LoadLook(element, m_attributes.first());
        for (const SettingsElement &c : element.children) {
            if (c.name != BackgroundKey && c.name != ForegroundKey && c.name != StyleKey)
                m_unknown.append(c);
        }
    } else {
        for (const SettingsElement &c : element.children) {
            const int i = indexOf(c.name);
            if (i < 0)
                m_unknown.append(c);
            else
                LoadLook(c, m_attributes[i]);
        }
    }
    // Sent once for the whole tree, even if no look changed.
    emit changed();
}

// 215 and 247, the multiplication and division signs, are the gaps between the Latin-1 letters;
// anything above 255 is no word character.
bool IsHighlightIdentifierChar(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 192 && c <= 214) || (c >= 216 && c <= 246) || (c >= 248 && c <= 255);
}

} // namespace Quilor
