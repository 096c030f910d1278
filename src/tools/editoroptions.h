#pragma once

#include "shell/colorvalue.h"
#include "shell/settingselement.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Quilor {

// The switches of the options tree, in its order.
enum class EditorOption
{
    ShowSpecialChars,
    ShowScrollHint,
    DropFiles,
    GroupUndo,
    EnhanceHomeKey,
    HalfPageScroll,
    ScrollByOneLess,
    ScrollPastEof,
    ScrollPastEol,
    AutoIndent,
    SmartTabs,
    SmartTabDelete,
    TabIndent,
    TabsToSpaces,
    TrimTrailingSpaces,
};
constexpr int EditorOptionCount = int(EditorOption::TrimTrailingSpaces) + 1;

class EditorOptionSet
{
public:
    constexpr EditorOptionSet() = default;
    constexpr EditorOptionSet(std::initializer_list<EditorOption> options)
    {
        for (EditorOption o : options)
            m_bits |= bit(o);
    }
    constexpr bool has(EditorOption o) const { return (m_bits & bit(o)) != 0; }
    constexpr void set(EditorOption o, bool on)
    {
        m_bits = on ? m_bits | bit(o) : m_bits & ~bit(o);
    }
    friend bool operator==(const EditorOptionSet &, const EditorOptionSet &) = default;

private:
    static constexpr unsigned bit(EditorOption o) { return 1u << unsigned(o); }
    unsigned m_bits = 0;
};

enum class CaretShape
{
    VerticalLine,
    Block,
    HorizontalLine,
    HalfBlock,
};

// A font by name and point size. An empty name stands for the system's fixed-width font and a size
// of 0 for that font's own size, so a fresh editor follows the desktop.
struct EditorFont
{
    QString name;
    int size = 0;
    friend bool operator==(const EditorFont &, const EditorFont &) = default;
};

struct GutterOptions
{
    EditorFont font;
    int color = ColorValue(240, 240, 240);
    int digitCount = 4; // digits the line numbers get at least
    bool showLineNumbers = true;
    bool leadingZeros = false;
    bool zeroStart = false; // the first line is numbered 0
    friend bool operator==(const GutterOptions &, const GutterOptions &) = default;
};

// One command of the editing control with the keys bound to it. The command is the control's
// stable command number; a key is a Qt key combination (key code or'ed with modifiers), 0 for
// none.
struct KeyBinding
{
    int command = 0;
    int key = 0;
    int alternateKey = 0;
    friend bool operator==(const KeyBinding &, const KeyBinding &) = default;
};

// What every editor tab looks and behaves like. Colours are integers with red in the low byte.
struct EditorOptions
{
    static constexpr int MinFontSize = 3;
    static constexpr int MaxFontSize = 73;
    static constexpr int MinTabWidth = 1;
    static constexpr int MaxTabWidth = 16;
    static constexpr int MinDigitCount = 1;
    static constexpr int MaxDigitCount = 6;

    EditorFont font;
    EditorOptionSet options{EditorOption::AutoIndent, EditorOption::GroupUndo,
                            EditorOption::EnhanceHomeKey, EditorOption::SmartTabDelete,
                            EditorOption::TabIndent};
    // Option names from the settings file that this version does not know; written back until the
    // options dialog sets the whole option set.
    QStringList otherOptions;
    std::optional<int> activeLineColor; // none: the caret line is not coloured
    int selectedForeground = ColorValue(255, 255, 255);
    int selectedBackground = ColorValue(51, 153, 255);
    CaretShape insertCaret = CaretShape::VerticalLine;
    CaretShape overwriteCaret = CaretShape::Block;
    int tabWidth = 8;
    int extraLineSpacing = 0; // pixels between lines; may be negative
    GutterOptions gutter;
    // The commands whose keys differ from the control's own table; the others keep theirs.
    QList<KeyBinding> keyBindings;
    // What the settings element held beyond the values above, kept to be written back.
    SettingsElement kept;

    bool has(EditorOption o) const { return options.has(o); }
    friend bool operator==(const EditorOptions &, const EditorOptions &) = default;
};

// The options stored under `element` ("EditOptions"). An empty element gives the defaults; a value
// that does not parse or lies outside its bounds keeps its default.
EditorOptions ReadEditorOptions(const SettingsElement &element);
// The element "EditOptions" holding `options`, with the kept elements after the known ones.
SettingsElement EditorOptionsElement(const EditorOptions &options);

// The name an option has in the settings file.
QString EditorOptionName(EditorOption option);

} // namespace Quilor
