/*
 * Converts editor options to and from a settings tree and carries along elements it does not know.
 * ReadEditorOptions starts with the defaults and works on a copy of the element's children: each
 * reader takes its own child out of the copy and changes an option only when the text is valid.
 * Whatever is left in the copy becomes the kept element. EditorOptionsElement builds the known
 * elements anew and then merges the kept ones into them. A known element with an unreadable value
 * is still taken out, so the next write replaces it with the value in use.
 */
#include "tools/editoroptions.h"

#include "shell/colortext.h"
#include "shell/settings.h"

#include <algorithm>

namespace Quilor {

namespace {

// Indexed by EditorOption, so the order must match the enum: reading turns a position into an
// option and writing turns an option into a name. Moving one entry alone would change what stored
// settings mean.
const QLatin1StringView kOptionNames[EditorOptionCount] = {
    QLatin1StringView("ShowSpecialChars"),   QLatin1StringView("ShowScrollHint"),
    QLatin1StringView("DropFiles"),          QLatin1StringView("GroupUndo"),
    QLatin1StringView("EnhanceHomeKey"),     QLatin1StringView("HalfPageScroll"),
    QLatin1StringView("ScrollByOneLess"),    QLatin1StringView("ScrollPastEof"),
    QLatin1StringView("ScrollPastEol"),      QLatin1StringView("AutoIndent"),
    QLatin1StringView("SmartTabs"),          QLatin1StringView("SmartTabDelete"),
    QLatin1StringView("TabIndent"),          QLatin1StringView("TabsToSpaces"),
    QLatin1StringView("TrimTrailingSpaces"),
};

// Indexed by CaretShape in the order of the enum, for reading and writing alike.
const QLatin1StringView kCaretNames[] = {
    QLatin1StringView("VerticalLine"), QLatin1StringView("Block"),
    QLatin1StringView("HorizontalLine"), QLatin1StringView("HalfBlock")};

// Far beyond any useful spacing; keeps line heights inside what the control can compute with.
constexpr int kMaxLineSpacing = 10000;

SettingsElement leaf(const QString &name, const QString &text)
{
    return SettingsElement{name, text, {}};
}

QString truthText(bool on)
{
    return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Removes the first child called `name` from `rest` and gives it; what stays in `rest` is what
// this version does not read.
std::optional<SettingsElement> take(SettingsElement &rest, QLatin1StringView name)
{
    // Names are compared case-sensitively and the first match wins. A second child of the same
    // name stays in the rest and so ends up among the kept elements.
    auto it = std::find_if(rest.children.begin(), rest.children.end(),
                           [&](const SettingsElement &c) { return c.name == name; });
    if (it == rest.children.end())
        return std::nullopt;
    SettingsElement taken = std::move(*it);
    rest.children.erase(it);
    return taken;
}

// An object child: its known values are read by `read` out of it, and whatever it holds beyond
// them goes back into `rest`.
template <typename Read> void takeObject(SettingsElement &rest, QLatin1StringView name, Read read)
{
    std::optional<SettingsElement> object = take(rest, name);
    if (!object)
        return;
    read(*object);
    // A Gutter holding Color and an unknown Foo goes back as a Gutter with Foo alone, under its
    // own name so that mergeKept can match it later. An object that was read completely
    // disappears.
    if (!object->children.isEmpty())
        rest.children.append(std::move(*object));
}

// Both bounds are inclusive and nothing is clamped: with 1 to 16 and a current value of 8, "16"
// gives 16 while "17" or "abc" leaves 8. The child is removed in each of these cases.
void readInt(SettingsElement &rest, QLatin1StringView name, int &value, int min, int max)
{
    const std::optional<SettingsElement> e = take(rest, name);
    if (!e)
        return;
    bool ok = false;
    const int number = e->text.trimmed().toInt(&ok);
    if (ok && number >= min && number <= max)
        value = number;
}

void readBool(SettingsElement &rest, QLatin1StringView name, bool &value)
{
    if (const std::optional<SettingsElement> e = take(rest, name)) {
        if (const std::optional<bool> truth = ParseTruth(e->text))
            value = *truth;
    }
}

void readColor(SettingsElement &rest, QLatin1StringView name, int &value)
{
    if (const std::optional<SettingsElement> e = take(rest, name)) {
        // The parser reports "no colour" as an empty optional. The values read here are plain
        // integers that cannot express it, so that result leaves the old colour in place.
        std::optional<int> colour = value;
        if (ParseColorText(e->text, colour) && colour)
            value = *colour;
    }
}

void readCaret(SettingsElement &rest, QLatin1StringView name, CaretShape &value)
{
    const std::optional<SettingsElement> e = take(rest, name);
    if (!e)
        return;
    const QString word = e->text.trimmed();
    // The position in the table is the enum value: "block" matches entry 1 and gives
    // CaretShape::Block. An unknown word changes nothing.
    for (int i = 0; i < int(std::size(kCaretNames)); ++i) {
        if (word.compare(kCaretNames[i], Qt::CaseInsensitive) == 0)
            value = CaretShape(i);
    }
}

void readFont(SettingsElement &rest, EditorFont &font)
{
    takeObject(rest, QLatin1StringView("Font"), [&](SettingsElement &object) {
        if (const std::optional<SettingsElement> name = take(object, QLatin1StringView("Name")))
            font.name = name->text.trimmed();
        // Read into a local first, because the valid sizes have a gap: 0 stands for the font's own
        // size, and real sizes run from 3 to 73. A 2 passes the range check of readInt but is
        // dropped below, so the earlier size remains.
        int size = font.size;
        readInt(object, QLatin1StringView("Size"), size, 0, EditorOptions::MaxFontSize);
        if (size == 0 || size >= EditorOptions::MinFontSize)
            font.size = size;
    });
}

// Only ASCII letters, digits and underscores count, and at least one is needed: "Tab_2" passes,
// "Auto Indent" does not.
bool isOptionWord(const QString &word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_';
    });
}

// "AutoIndent,GroupUndo"; brackets around the list are allowed. A word that cannot be an option
// name makes the whole value unreadable; a well-formed name this version does not know is kept.
void readOptions(SettingsElement &rest, EditorOptions &o)
{
    const std::optional<SettingsElement> e = take(rest, QLatin1StringView("Options"));
    if (!e)
        return;
    QString inner = e->text.trimmed();
    if (inner.startsWith(u'[') && inner.endsWith(u']'))
        inner = inner.mid(1, inner.size() - 2);
    // Collected in locals so that the early return for a malformed word leaves the options as they
    // were. On success they replace the defaults instead of adding to them: "AutoIndent,Foo"
    // switches on AutoIndent alone, stores Foo as unknown and leaves GroupUndo off, although it is
    // on by default. An empty text switches everything off.
    EditorOptionSet set;
    QStringList others;
    for (const QString &part : inner.split(u',', Qt::SkipEmptyParts)) {
        const QString word = part.trimmed();
        if (!isOptionWord(word))
            return;
        // The distance from the start of the table is the option: "autoindent" matches entry 9,
        // which is EditorOption::AutoIndent. Case is ignored here, and the table's spelling is
        // used when writing.
        const auto *known = std::find_if(
            std::begin(kOptionNames), std::end(kOptionNames),
            [&](QLatin1StringView n) { return word.compare(n, Qt::CaseInsensitive) == 0; });
        if (known == std::end(kOptionNames))
            others << word;
        else
            set.set(EditorOption(known - std::begin(kOptionNames)), true);
    }
    o.options = set;
    o.otherOptions = others;
}

// Items of Command, Key and AlternateKey; an item with a value that is no number, or a negative
// one, is left out, so that command keeps the control's own keys.
void readKeyBindings(SettingsElement &rest, QList<KeyBinding> &bindings)
{
    const std::optional<SettingsElement> e = take(rest, QLatin1StringView("KeyBindings"));
    if (!e)
        return;
    // Tells whether a field is acceptable. A missing optional field is fine and leaves the value
    // at 0, meaning no key; a field that is present must hold a number of 0 or more, even if it is
    // optional.
    const auto number = [](const SettingsElement &item, QLatin1StringView name, bool required,
                           int &value) {
        const SettingsElement *c = item.child(name);
        if (!c)
            return !required;
        bool ok = false;
        value = c->text.trimmed().toInt(&ok);
        return ok && value >= 0;
    };
    // An Item with Command 5 and no keys becomes 5, 0, 0; the same Item with the Key "x" is
    // skipped, and the items after it are still read.
    QList<KeyBinding> read;
    for (const SettingsElement &item : e->children) {
        KeyBinding b;
        if (item.name == u"Item" && number(item, QLatin1StringView("Command"), true, b.command) &&
            number(item, QLatin1StringView("Key"), false, b.key) &&
            number(item, QLatin1StringView("AlternateKey"), false, b.alternateKey))
            read.append(b);
    }
    // The list is replaced as a whole, so an element without usable items leaves no bindings.
    bindings = read;
}

SettingsElement fontElement(const EditorFont &font)
{
    return SettingsElement{QStringLiteral("Font"),
                           {},
                           {leaf(QStringLiteral("Name"), font.name),
                            leaf(QStringLiteral("Size"), QString::number(font.size))}};
}

// Adds what was kept to the known tree: unknown children of an object go after its known ones.
void mergeKept(SettingsElement &known, const SettingsElement &kept)
{
    for (const SettingsElement &child : kept.children) {
        auto it = std::find_if(known.children.begin(), known.children.end(),
                               [&](const SettingsElement &c) { return c.name == child.name; });
        // Merges only when both sides have children: a kept Gutter with Foo puts Foo behind the
        // known gutter values instead of adding a second Gutter. Anything else is appended whole.
        // A duplicate leaf thus lands behind the known one, and take still finds the known one
        // first on the next read.
        if (it != known.children.end() && !it->children.isEmpty() && !child.children.isEmpty())
            mergeKept(*it, child);
        else
            known.children.append(child);
    }
}

} // namespace

QString EditorOptionName(EditorOption option)
{
    // The index is not checked, so the argument has to be one of the enum's named values.
    return QString(kOptionNames[int(option)]);
}

EditorOptions ReadEditorOptions(const SettingsElement &element)
{
    EditorOptions o;
    // A copy of the children, since the readers remove what they take while the caller's element
    // is const.
    SettingsElement rest{QStringLiteral("EditOptions"), {}, element.children};
    readFont(rest, o.font);
    readOptions(rest, o);
    if (const std::optional<SettingsElement> e = take(rest, QLatin1StringView("ActiveLineColor"))) {
        // Not read through readColor, because here an empty optional is a valid result: it means
        // that the caret line is not coloured. Only a failed parse keeps the default.
        std::optional<int> colour = o.activeLineColor;
        if (ParseColorText(e->text, colour))
            o.activeLineColor = colour;
    }
    takeObject(rest, QLatin1StringView("SelectedColor"), [&](SettingsElement &object) {
        readColor(object, QLatin1StringView("Foreground"), o.selectedForeground);
        readColor(object, QLatin1StringView("Background"), o.selectedBackground);
    });
    readCaret(rest, QLatin1StringView("InsertCaret"), o.insertCaret);
    readCaret(rest, QLatin1StringView("OverwriteCaret"), o.overwriteCaret);
    readInt(rest, QLatin1StringView("TabWidth"), o.tabWidth, EditorOptions::MinTabWidth,
            EditorOptions::MaxTabWidth);
    // The lower bound is negative because lines may also be moved closer together.
    readInt(rest, QLatin1StringView("ExtraLineSpacing"), o.extraLineSpacing, -kMaxLineSpacing,
            kMaxLineSpacing);
    takeObject(rest, QLatin1StringView("Gutter"), [&](SettingsElement &object) {
        GutterOptions &g = o.gutter;
        readFont(object, g.font);
        readColor(object, QLatin1StringView("Color"), g.color);
        readInt(object, QLatin1StringView("DigitCount"), g.digitCount, EditorOptions::MinDigitCount,
                EditorOptions::MaxDigitCount);
        readBool(object, QLatin1StringView("ShowLineNumbers"), g.showLineNumbers);
        readBool(object, QLatin1StringView("LeadingZeros"), g.leadingZeros);
        readBool(object, QLatin1StringView("ZeroStart"), g.zeroStart);
    });
    readKeyBindings(rest, o.keyBindings);
    // The kept element takes part in comparing EditorOptions, so it is set only when something
    // remains; reading an empty element then gives the same as a fresh EditorOptions.
    if (!rest.children.isEmpty())
        o.kept = std::move(rest);
    return o;
}

SettingsElement EditorOptionsElement(const EditorOptions &o)
{
    QStringList words;
    // Known names come out in enum order, whatever their order was when read, with the unknown
    // ones after them. If no option is on and none is unknown, the text is empty, which
    // readOptions takes as all off and not as the defaults.
    for (int i = 0; i < EditorOptionCount; ++i) {
        if (o.has(EditorOption(i)))
            words << QString(kOptionNames[i]);
    }
    words << o.otherOptions;

    const GutterOptions &g = o.gutter;
    SettingsElement gutter{QStringLiteral("Gutter"),
                           {},
                           {fontElement(g.font),
                            leaf(QStringLiteral("Color"), QString::number(g.color)),
                            leaf(QStringLiteral("DigitCount"), QString::number(g.digitCount)),
                            leaf(QStringLiteral("ShowLineNumbers"), truthText(g.showLineNumbers)),
                            leaf(QStringLiteral("LeadingZeros"), truthText(g.leadingZeros)),
                            leaf(QStringLiteral("ZeroStart"), truthText(g.zeroStart))}};

    SettingsElement bindings{QStringLiteral("KeyBindings"), {}, {}};
    // All three numbers are written, even a key of 0, which reads back as no key.
    for (const KeyBinding &b : o.keyBindings) {
        bindings.children.append(SettingsElement{
            QStringLiteral("Item"),
            {},
            {leaf(QStringLiteral("Command"), QString::number(b.command)),
             leaf(QStringLiteral("Key"), QString::number(b.key)),
             leaf(QStringLiteral("AlternateKey"), QString::number(b.alternateKey))}});
    }

    // Only ActiveLineColor goes through ColorText, as it alone may be absent; the other colours
    // are written as decimal integers.
    SettingsElement root{
        QStringLiteral("EditOptions"),
        {},
        {fontElement(o.font), leaf(QStringLiteral("Options"), words.join(u',')),
         leaf(QStringLiteral("ActiveLineColor"), ColorText(o.activeLineColor)),
         SettingsElement{
             QStringLiteral("SelectedColor"),
             {},
             {leaf(QStringLiteral("Foreground"), QString::number(o.selectedForeground)),
              leaf(QStringLiteral("Background"), QString::number(o.selectedBackground))}},
         leaf(QStringLiteral("InsertCaret"), QString(kCaretNames[int(o.insertCaret)])),
         leaf(QStringLiteral("OverwriteCaret"), QString(kCaretNames[int(o.overwriteCaret)])),
         leaf(QStringLiteral("TabWidth"), QString::number(o.tabWidth)),
         leaf(QStringLiteral("ExtraLineSpacing"), QString::number(o.extraLineSpacing)), gutter,
         bindings}};
    // Comes last, because the merge looks for matching names among the known children built above.
    mergeKept(root, o.kept);
    return root;
}

} // namespace Quilor
