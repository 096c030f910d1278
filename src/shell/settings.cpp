/*
 * Turns the Settings struct into XML text and back, and reads and writes the file that holds it.
 * One table pairs each XML key with a struct member, and the member's type alone chooses how the
 * value is written and parsed. Reading goes from ReadSettingsFile through LoadSettingsFile to
 * ParseSettings, which builds an element tree and decodes it over a struct full of defaults.
 * Writing encodes the table in order and hands the finished text to the atomic writer. Elements
 * without a table entry travel along in Settings::Unknown.
 */
#include "shell/settings.h"

#include "shell/atomicfile.h"
#include "shell/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <variant>

namespace Quilor {

namespace {

// ParseSettings compares the root's name with this exactly, letter case included, so a change here
// would make existing files count as unreadable.
const QString kRoot = QStringLiteral("Configuration");
const QString kItem = QStringLiteral("Item");
// Written first with the fixed text FALSE and dropped on reading. It has no member in Settings, so
// it is handled apart from the table.
const QString kBackups = QStringLiteral("Backups");

using Member =
    std::variant<bool Settings::*, int Settings::*, QString Settings::*, QStringList Settings::*,
                 SettingsElement Settings::*, FrameSet Settings::*>;

// Ties an element name to the Settings member that holds its value. A member of a new type needs
// its own alternative in Member and its own branch in both encode and decode, whose final else is
// meant for SettingsElement.
struct Key
{
    QString name;
    Member member;
};

// The order here is the order of the elements in the written file. A new entry must be added to
// SettingsReadOrder as well: ParseSettings decodes only the names listed there, and a name found
// here no longer counts as unknown, so its value would be dropped on reading and saved again as
// the default.
const QList<Key> &keys()
{
    // Built once and constant from then on, because findKey hands out pointers into it.
    static const QList<Key> table = {
        {QStringLiteral("RecentProjects"), &Settings::RecentProjects},
        {QStringLiteral("RecentFiles"), &Settings::RecentFiles},
        {QStringLiteral("WinAVRDir"), &Settings::WinAVRDir},
        {QStringLiteral("ScanAvrLibc"), &Settings::ScanAvrLibc},
        {QStringLiteral("iah"), &Settings::HighlightInlineAsm},
        {QStringLiteral("JumpToLineColor"), &Settings::JumpToLineColor},
        {QStringLiteral("ErrorLineColor"), &Settings::ErrorLineColor},
        {QStringLiteral("WarningLineColor"), &Settings::WarningLineColor},
        {QStringLiteral("MarAttr"), &Settings::MarAttr},
        {QStringLiteral("EditOptions"), &Settings::EditOptions},
        {QStringLiteral("AvrC"), &Settings::AvrC},
        {QStringLiteral("AvrAsm"), &Settings::AvrAsm},
        {QStringLiteral("PrintHeader"), &Settings::PrintHeader},
        {QStringLiteral("PrintHeaderFrames"), &Settings::PrintHeaderFrames},
        {QStringLiteral("PrintHeaderLineColor"), &Settings::PrintHeaderLineColor},
        {QStringLiteral("PrintHeaderShadedColor"), &Settings::PrintHeaderShadedColor},
        {QStringLiteral("PrintHeaderMirrorPosition"), &Settings::PrintHeaderMirrorPosition},
        {QStringLiteral("PrintFooter"), &Settings::PrintFooter},
        {QStringLiteral("PrintFooterFrames"), &Settings::PrintFooterFrames},
        {QStringLiteral("PrintFooterLineColor"), &Settings::PrintFooterLineColor},
        {QStringLiteral("PrintFooterShadedColor"), &Settings::PrintFooterShadedColor},
        {QStringLiteral("PrintFooterMirrorPosition"), &Settings::PrintFooterMirrorPosition},
        {QStringLiteral("PrintMargins"), &Settings::PrintMargins},
        {QStringLiteral("PrintLineNumbers"), &Settings::PrintLineNumbers},
        {QStringLiteral("PrintLineNumbersInMargin"), &Settings::PrintLineNumbersInMargin},
        {QStringLiteral("PrintHighlight"), &Settings::PrintHighlight},
        {QStringLiteral("PrintColors"), &Settings::PrintColors},
        {QStringLiteral("PrintWrap"), &Settings::PrintWrap},
        {QStringLiteral("PrintFont"), &Settings::PrintFont},
        // Later additions stay last, so files written before them read as they always did.
        {QStringLiteral("ProgrammerId"), &Settings::ProgrammerId},
        {QStringLiteral("ProgrammerPort"), &Settings::ProgrammerPort},
        {QStringLiteral("ProgrammerBaudRate"), &Settings::ProgrammerBaudRate},
        {QStringLiteral("ProgrammerOptions"), &Settings::ProgrammerOptions},
        {QStringLiteral("BuildJobs"), &Settings::BuildJobs},
    };
    return table;
}

// An exact, case-sensitive match. Null means that the table does not know the name, which is how
// ParseSettings picks the elements for Unknown.
const Key *findKey(const QString &name)
{
    for (const Key &key : keys()) {
        if (key.name == name)
            return &key;
    }
    return nullptr;
}

struct FrameName
{
    FrameKind kind;
    QLatin1StringView name;
};
// Shared by both directions: frameText takes its output order from here, and parseFrames its
// accepted words.
constexpr FrameName kFrameNames[] = {{FrameKind::Line, QLatin1StringView("Line")},
                                     {FrameKind::Box, QLatin1StringView("Box")},
                                     {FrameKind::Shaded, QLatin1StringView("Shaded")}};

// Box and Shaded, 2 | 4 = 6, give "Box,Shaded" in whatever order they were set. An empty set gives
// empty text, which parseFrames turns back into an empty set.
QString frameText(FrameSet frames)
{
    QStringList names;
    for (const FrameName &f : kFrameNames) {
        if (frames.testFlag(f.kind))
            names << QString(f.name);
    }
    return names.join(u',');
}

// Takes the list with or without square brackets and in any letter case: "[line, Box]" loses its
// brackets, splits into "line" and " Box", and gives 1 | 2 = 3. One unknown word refuses the whole
// text, so that decode keeps the default rather than half a set. Empty text and "[]" are valid and
// mean no frames.
std::optional<FrameSet> parseFrames(const QString &text)
{
    FrameSet frames;
    QString inner = text.trimmed();
    if (inner.startsWith(u'[') && inner.endsWith(u']'))
        inner = inner.mid(1, inner.size() - 2);
    // The gap in "Line,,Box" is skipped, but a gap of blanks, as in "Line, ,Box", survives the
    // split, trims to an empty word and makes the whole text unreadable.
    const QStringList parts = inner.split(u',', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString word = part.trimmed();
        bool known = false;
        for (const FrameName &f : kFrameNames) {
            if (word.compare(f.name, Qt::CaseInsensitive) == 0) {
                frames |= f.kind;
                known = true;
            }
        }
        if (!known)
            return std::nullopt;
    }
    return frames;
}

SettingsElement leaf(const QString &name, const QString &text)
{
    return SettingsElement{name, text, {}};
}

// The visit calls the lambda with the member pointer that the key holds, so the branch is settled
// by type at compile time. The text forms must stay ones that decode accepts, or a saved value
// would come back as the default.
SettingsElement encode(const Settings &s, const Key &key)
{
    return std::visit(
        [&](auto member) -> SettingsElement {
            const auto &value = s.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) {
                return leaf(key.name, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            } else if constexpr (std::is_same_v<T, int>) {
                return leaf(key.name, QString::number(value));
            } else if constexpr (std::is_same_v<T, QString>) {
                return leaf(key.name, value);
            } else if constexpr (std::is_same_v<T, QStringList>) {
                // A list has no text of its own, only one Item child per entry in list order. An
                // empty list becomes an empty element, which clears the list again on reading.
                SettingsElement list{key.name, {}, {}};
                for (const QString &item : value)
                    list.children.append(leaf(kItem, item));
                return list;
            } else if constexpr (std::is_same_v<T, FrameSet>) {
                return leaf(key.name, frameText(value));
            } else {
                // The copy takes the key's name because reading finds the element by that name,
                // whatever the tree in the member is called.
                SettingsElement object = value;
                object.name = key.name;
                return object;
            }
        },
        key.member);
}

// An object read from the file keeps the default of every property the file does not name, as
// reading published properties one by one would; properties the defaults do not know are kept.
void mergeObject(SettingsElement &object, const SettingsElement &read)
{
    // Without default properties there is nothing to merge, so the file's element is taken whole,
    // its own text and any repeated names included.
    if (object.children.isEmpty()) {
        object = read;
        return;
    }
    // Known properties are replaced in place and new ones go to the end, so the defaults keep
    // their order. If the file gives PrintMargins only a Left of 2, Left becomes 2 and Right stays
    // at 0.6. A simple property repeated in the file ends up with its last value.
    for (const SettingsElement &property : read.children) {
        auto known =
            std::find_if(object.children.begin(), object.children.end(),
                         [&](const SettingsElement &c) { return c.name == property.name; });
        if (known == object.children.end())
            object.children.append(property);
        else if (known->children.isEmpty())
            *known = property;
        else
            mergeObject(*known, property);
    }
}

// Overwrites the member only when the element yields a value, so the struct must already hold the
// defaults. An unknown truth word, a number that is not decimal or does not fit an int, or a bad
// frame list leaves the member as it was.
void decode(Settings &s, const Key &key, const SettingsElement &element)
{
    std::visit(
        [&](auto member) {
            auto &value = s.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) {
                if (const std::optional<bool> truth = ParseTruth(element.text))
                    value = *truth;
            } else if constexpr (std::is_same_v<T, int>) {
                bool ok = false;
                const int number = element.text.trimmed().toInt(&ok);
                if (ok)
                    value = number;
            } else if constexpr (std::is_same_v<T, QString>) {
                // Any text is valid here and none is trimmed, so an element that is present but
                // empty replaces the default with an empty string.
                value = element.text;
            } else if constexpr (std::is_same_v<T, QStringList>) {
                // An element that is present replaces the list even when it has no entries.
                value.clear();
                for (const SettingsElement &item : element.children) {
                    // Checked before appending, so the list stops at the limit with the first
                    // entries of the file. Children of another name do not use up a place.
                    if (value.size() == kRecentListLimit)
                        break;
                    if (item.name == kItem)
                        value.append(item.text);
                }
            } else if constexpr (std::is_same_v<T, FrameSet>) {
                if (const std::optional<FrameSet> frames = parseFrames(element.text))
                    value = *frames;
            } else {
                mergeObject(value, element);
            }
        },
        key.member);
}

// Far deeper than any setting nests. The tree is copied, written and freed recursively, and the
// indented output grows with the square of the depth, so a deeper file counts as garbled.
constexpr qsizetype kMaxDepth = 64;

// Reads the whole document into a tree without recursion, so that deep nesting cannot exhaust
// the stack. Whitespace between elements is not text.
std::optional<SettingsElement> parseTree(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    // The open elements, outermost first. A finished one moves from the end into its parent, so
    // the size of the stack is the current depth.
    QList<SettingsElement> stack;
    std::optional<SettingsElement> root;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The root counts as the first level: with 64 elements open, the next start tag is
            // refused.
            if (root || stack.size() >= kMaxDepth)
                return std::nullopt; // a second root element, or nesting beyond any setting
            stack.append(SettingsElement{reader.name().toString(), {}, {}});
            break;
        case QXmlStreamReader::Characters:
            // The reader may deliver one element's text in several pieces, for instance around a
            // comment, so they are joined.
            if (!stack.isEmpty())
                stack.last().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            // There is always an element to take: the reader reports an end tag only for a start
            // tag it has reported, and a mismatch becomes an error instead.
            SettingsElement done = stack.takeLast();
            // The indentation between children arrives as text of their parent and would otherwise
            // be written back at the next save. An element without children keeps its blanks,
            // since they may be the value of a string setting.
            if (!done.children.isEmpty() && done.text.trimmed().isEmpty())
                done.text.clear();
            if (stack.isEmpty())
                root = std::move(done);
            else
                stack.last().children.append(std::move(done));
            break;
        }
        default:
            break;
        }
    }
    // An error ends the loop too, so it is looked for here. A file cut short counts as one, and
    // its partly built tree is thrown away.
    if (reader.hasError() || !root)
        return std::nullopt;
    return root;
}

// Text goes before the children, because the tree does not record where between them it stood. For
// trees read from a file, kMaxDepth bounds the recursion.
void writeElement(QXmlStreamWriter &writer, const SettingsElement &element)
{
    if (element.children.isEmpty()) {
        if (element.text.isEmpty())
            writer.writeEmptyElement(element.name);
        else
            writer.writeTextElement(element.name, element.text);
        return;
    }
    writer.writeStartElement(element.name);
    if (!element.text.isEmpty())
        writer.writeCharacters(element.text);
    for (const SettingsElement &child : element.children)
        writeElement(writer, child);
    writer.writeEndElement();
}

} // namespace

// The raw literals keep each backslash as it stands, and the pieces join into one string with
// nothing between them.
QString Settings::DefaultPrintHeader()
{
    return QStringLiteral(
        R"(This is the first line in the header\.1\.0\.-13\.Arial\.0\.96\.10\.0\.1\.0/)"
        R"($TITLE$\.1\.0\.-13\.Arial\.0\.96\.10\.0\.2\.0/)"
        R"(Page: $PAGENUM$ of $PAGECOUNT$\.1\.0\.-13\.Arial\.0\.96\.10\.0\.3\.1/)"
        R"(Print Date: $DATE$. Time: $TIME$\.1\.0\.-8\.Arial\.0\.96\.6\.0\.4\.1)");
}

QString Settings::DefaultPrintFooter()
{
    return QStringLiteral(R"($PAGENUM$\\.$PAGECOUNT$\.1\.0\.-13\.Arial\.0\.96\.10\.0\.1\.1/)"
                          R"(Printed by Quilor\.1\.0\.-8\.Arial\.0\.96\.6\.0\.1\.0)");
}

// The values are text, as in the file, so that this tree merges and writes like a parsed one. The
// names must match the file's exactly: mergeObject would append a differently spelt property
// beside the default instead of replacing it.
SettingsElement Settings::DefaultPrintMargins()
{
    SettingsElement margins{QStringLiteral("PrintMargins"), {}, {}};
    const std::pair<const char *, const char *> values[] = {{"UnitSystem", "Inches"},
                                                            {"Left", "1"},
                                                            {"Right", "0.6"},
                                                            {"Top", "1"},
                                                            {"Bottom", "1"},
                                                            {"Header", "0.6"},
                                                            {"Footer", "0.6"},
                                                            {"LeftHFTextIndent", "0.08"},
                                                            {"RightHFTextIndent", "0.08"},
                                                            {"HFInternalMargin", "0.02"},
                                                            {"MirrorMargins", "FALSE"}};
    for (const auto &[name, text] : values)
        margins.children.append(leaf(QString::fromLatin1(name), QString::fromLatin1(text)));
    return margins;
}

// Because this tree has children, a file that names only Height keeps the default Name and Color.
SettingsElement Settings::DefaultPrintFont()
{
    return SettingsElement{QStringLiteral("PrintFont"),
                           {},
                           {leaf(QStringLiteral("Name"), QStringLiteral("Courier New")),
                            leaf(QStringLiteral("Height"), QStringLiteral("-13")),
                            leaf(QStringLiteral("Color"), QStringLiteral("0"))}};
}

// Derived from the table, so it follows what SettingsText writes. Unknown elements are not listed.
const QStringList &SettingsWriteOrder()
{
    static const QStringList order = [] {
        QStringList names{kBackups};
        for (const Key &key : keys())
            names << key.name;
        return names;
    }();
    return order;
}

// Kept by hand, apart from the table. Each name must exist in keys(), because ParseSettings
// dereferences the result of findKey without a check. The names fill separate members, so their
// order does not alter the result.
const QStringList &SettingsReadOrder()
{
    static const QStringList order = {
        QStringLiteral("RecentProjects"),
        QStringLiteral("RecentFiles"),
        QStringLiteral("WinAVRDir"),
        QStringLiteral("ScanAvrLibc"),
        QStringLiteral("iah"),
        QStringLiteral("JumpToLineColor"),
        QStringLiteral("ErrorLineColor"),
        QStringLiteral("WarningLineColor"),
        QStringLiteral("PrintHeader"),
        QStringLiteral("PrintHeaderFrames"),
        QStringLiteral("PrintHeaderLineColor"),
        QStringLiteral("PrintHeaderShadedColor"),
        QStringLiteral("PrintHeaderMirrorPosition"),
        QStringLiteral("PrintFooter"),
        QStringLiteral("PrintFooterFrames"),
        QStringLiteral("PrintFooterLineColor"),
        QStringLiteral("PrintFooterShadedColor"),
        QStringLiteral("PrintFooterMirrorPosition"),
        QStringLiteral("PrintMargins"),
        QStringLiteral("PrintLineNumbers"),
        QStringLiteral("PrintLineNumbersInMargin"),
        QStringLiteral("PrintHighlight"),
        QStringLiteral("PrintColors"),
        QStringLiteral("PrintWrap"),
        QStringLiteral("PrintFont"),
        QStringLiteral("AvrC"),
        QStringLiteral("AvrAsm"),
        QStringLiteral("EditOptions"),
        QStringLiteral("MarAttr"),
        QStringLiteral("ProgrammerId"),
        QStringLiteral("ProgrammerPort"),
        QStringLiteral("ProgrammerBaudRate"),
        QStringLiteral("ProgrammerOptions"),
        QStringLiteral("BuildJobs"),
    };
    return order;
}

// Blanks around the word are ignored, so " yes " gives true. Having no value, as for "1" or empty
// text, lets decode tell an unreadable setting from a plain false.
std::optional<bool> ParseTruth(const QString &text)
{
    const QString word = text.trimmed().toUpper();
    if (word == u"TRUE" || word == u"YES" || word == u"Y")
        return true;
    if (word == u"FALSE" || word == u"NO" || word == u"N")
        return false;
    return std::nullopt;
}

// Fills a fresh Settings and moves it over the caller's only at the end, so a false return leaves
// the caller's object as it was.
bool ParseSettings(const QByteArray &bytes, Settings &settings)
{
    const std::optional<SettingsElement> root = parseTree(bytes);
    if (!root || root->name != kRoot)
        return false;
    Settings read;
    // The first element of a name counts; a repeated one is neither decoded nor kept as unknown. A
    // key that the file lacks keeps its default.
    for (const QString &name : SettingsReadOrder()) {
        if (const SettingsElement *element = root->child(name))
            decode(read, *findKey(name), *element);
    }
    // Backups is left out because SettingsText writes its own; kept here, it would add another
    // copy with each load and save.
    for (const SettingsElement &element : root->children) {
        if (element.name != kBackups && !findKey(element.name))
            read.Unknown.append(element);
    }
    settings = std::move(read);
    return true;
}

// Known keys are written even when they hold their defaults, so a default changed later does not
// reach a file saved before.
QByteArray SettingsText(const Settings &settings)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    writer.writeStartElement(kRoot);
    writer.writeTextElement(kBackups, QStringLiteral("FALSE"));
    for (const Key &key : keys())
        writeElement(writer, encode(settings, key));
    for (const SettingsElement &element : settings.Unknown)
        writeElement(writer, element);
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

// The reason is stored only when no value is returned, and the pointer may be null.
std::optional<Settings> LoadSettingsFile(const QString &path, QString *why)
{
    Settings settings;
    const FileBytes file = ReadRegularFile(path, kMaxSettingsFileBytes);
    // No file is a normal first start. A symbolic link whose target is gone is not, and goes on to
    // the failure below.
    if (file.Failure == ReadFailure::Missing && !QFileInfo(path).isSymLink())
        return settings;
    if (file.Failure) {
        if (why)
            *why = ReadFailureText(*file.Failure, kMaxSettingsFileBytes, file.ErrorText);
        return std::nullopt;
    }
    if (!ParseSettings(file.Bytes, settings)) {
        if (why)
            *why = QStringLiteral("not a settings file");
        return std::nullopt;
    }
    return settings;
}

// Gives usable settings in every case. A file that fails to load is moved away before the defaults
// are returned, since the next save to this path would otherwise replace the user's data with
// them.
Settings ReadSettingsFile(const QString &path, QString *noticeHtml)
{
    if (std::optional<Settings> settings = LoadSettingsFile(path))
        return std::move(*settings);
    const QString kept = path + QStringLiteral(".damaged");
    // QFile::rename does not overwrite, so an older kept file has to go first.
    QFile::remove(kept);
    const bool moved = QFile::rename(path, kept);
    // The paths are escaped because the notice is HTML. Both go into a single arg call, so that a
    // "%2" inside the first path is not taken for the placeholder.
    if (noticeHtml) {
        *noticeHtml = moved ? QStringLiteral("The settings file <b>%1</b> could not be read; the "
                                             "defaults are in use.\r\nThe old file was kept as "
                                             "<b>%2</b>.")
                                  .arg(path.toHtmlEscaped(), kept.toHtmlEscaped())
                            : QStringLiteral("The settings file <b>%1</b> could not be read; the "
                                             "defaults are in use.")
                                  .arg(path.toHtmlEscaped());
    }
    return Settings();
}

bool WriteSettingsFile(const QString &path, const Settings &settings, QString *error)
{
    // The folder may not exist yet; mkpath creates missing parents too and accepts one that is
    // there. Its result is not used, as success is what the atomic write reports.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteFileAtomically(path, SettingsText(settings), error);
}

} // namespace Quilor
