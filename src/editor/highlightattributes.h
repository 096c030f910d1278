#pragma once

#include "shell/settingselement.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace Quilor {

// A named look for one kind of token. Colours are integers with red in the low byte; an unset
// colour means the editing control's own colour shows through.
struct HighlightAttribute
{
    QString property; // published name, also the name the settings file stores it under
    QString name;     // shown to the user
    std::optional<int> background;
    std::optional<int> foreground;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool sameLook(const HighlightAttribute &other) const;
};

enum class HighlightLanguage
{
    AvrC,
    AvrAsm,
    Marker, // the grey start and end texts of inline assembler inside C
};

// Indices into the AVR C attribute list, in the order of its published properties.
namespace AvrCAttr {
enum : int
{
    Asm,
    Comment,
    Directive,
    Identifier,
    Invalid,
    Key,
    Number,
    Hex,
    Octal,
    Float,
    Binary,
    Space,
    String,
    Char,
    Symbol,
    Count
};
}

// Indices into the AVR assembler attribute list, in the order of its published properties.
namespace AsmAttr {
enum : int
{
    Comment,
    Directive,
    AsmDirective,
    Identifier,
    Key,
    Registers,
    Io,
    Number,
    Hex,
    Binary,
    Octal,
    Float,
    Space,
    String,
    Symbol,
    Count
};
}

// The attributes of one language, shared by every lexer of that language: one lexer object per
// editor reads them, and `changed` makes all those editors repaint.
class HighlightAttributes : public QObject
{
    Q_OBJECT
public:
    enum class Role
    {
        Comment,
        Identifier,
        Keyword,
        String,
        WhiteSpace,
        Symbol,
    };

    explicit HighlightAttributes(HighlightLanguage language, QObject *parent = nullptr);

    HighlightLanguage language() const { return m_language; }
    int count() const { return int(m_attributes.size()); }
    const HighlightAttribute &at(int index) const { return m_attributes.at(index); }
    // -1 when no attribute has that property name.
    int indexOf(QStringView property) const;
    // The attribute the control asks for by role; -1 for the marker, which has no roles.
    int defaultAttribute(Role role) const;

    // Takes the look of `attribute`; the property and display names stay.
    void setAttribute(int index, const HighlightAttribute &attribute);
    // Copies every look from a list of the same language (the options dialog's private copies).
    void assign(const HighlightAttributes &other);
    void resetToDefaults();

    // The settings tree stored under `key`: one child per attribute named by its property, each
    // with "Background", "Foreground" and "Style"; the marker, being one attribute, stores those
    // three directly. Elements this version does not know are written back as they were read.
    SettingsElement toSettings(const QString &key) const;
    // Values that do not parse keep the attribute's current look.
    void loadSettings(const SettingsElement &element);

    static QList<HighlightAttribute> defaults(HighlightLanguage language);

signals:
    void changed();

private:
    HighlightLanguage m_language;
    QList<HighlightAttribute> m_attributes;
    QList<SettingsElement> m_unknown;
};

// Characters that belong to a word for word selection: ASCII letters, digits, '_' and the
// Latin-1 letters 192-214, 216-246, 248-255.
bool IsHighlightIdentifierChar(char32_t code);

} // namespace Quilor
