/*
 * Walks through the project's values and returns the first one that make, the shell or a tool
 * would misread. Free-form names are held against a set of forbidden characters, while the CPU,
 * clock and segment values must consist of permitted ones. Helpers return the offending character
 * or a reason, and small lambdas turn that into a refusal; an empty optional means the value
 * passed. Names and paths go through two more tests, for how they start and for commas.
 */
#include "make/makefilecheck.h"

#include "make/compilerules.h"
#include "make/makegen.h"
#include "project/project.h"
#include "project/valueinput.h"
#include "shell/filenames.h"

#include <QFileInfo>

namespace Quilor {

namespace {

// What make or the shell reads as syntax in a word of a rule or a recipe.
bool isSyntax(QChar c)
{
    // Characters outside this set pass, letters beyond ASCII included; '@', '~', '-' and ','
    // matter only in certain places and have tests of their own.
    static const QString kSyntax = QStringLiteral(" $`\"'\\;#&|<>*?[]()=%:");
    return c.unicode() < 0x20 || c.unicode() == 0x7f || kSyntax.contains(c);
}

std::optional<QChar> firstSyntax(const QString &text)
{
    for (QChar c : text) {
        if (isSyntax(c))
            return c;
    }
    return std::nullopt;
}

// The first character that breaks the rule, or a blank for an empty value.
std::optional<QChar> firstRefused(const QString &text, bool (*accepted)(QChar))
{
    if (text.isEmpty())
        return QChar(u' ');
    for (QChar c : text) {
        if (!accepted(c))
            return c;
    }
    return std::nullopt;
}

bool isCpuChar(QChar c)
{
    // The ASCII limit is needed because isLetterOrNumber() also accepts letters and digits of
    // other scripts.
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_');
}

bool isDigit(QChar c)
{
    // Compared by range, since QChar's own digit test would let in digits of other scripts.
    return c >= u'0' && c <= u'9';
}

bool isSegmentNameChar(QChar c)
{
    return IsAcceptedChar(InputRule::LettersAndDigits, c);
}

bool isHexChar(QChar c)
{
    return IsAcceptedChar(InputRule::Hexadecimal, c);
}

// Names characters that would be invisible in a message; an escape character, 0x1b, becomes
// "U+001B".
QString describe(QChar c)
{
    switch (c.unicode()) {
    case u' ':
        return QStringLiteral("a blank");
    case u'\t':
        return QStringLiteral("a tab");
    case u'\n':
    case u'\r':
        return QStringLiteral("a line break");
    default:
        break;
    }
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return QStringLiteral("the control character U+") +
               QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
    return u'"' + QString(c) + u'"';
}

// Why a name of `path` (the parts between '/') cannot reach a tool's command line: one starting
// with "@" is read by gcc and binutils as a file of further options, one starting with "~" by the
// shell as a home folder, and a path starting with "-" as an option.
std::optional<QString> leadingRefusal(const QString &path)
{
    // Only the start of the whole path matters here: "-a.c" is refused, "src/-a.c" is not.
    if (path.startsWith(u'-'))
        return QStringLiteral("starts with \"-\", which the tools would read as an option");
    const QStringList names = path.split(u'/');
    // "@a.c" is reported as starting with "@", "src/@a.c" as holding a name that does.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        QString reason;
        if (name.startsWith(u'@'))
            reason = QStringLiteral("\"@\", which the tools would read as a file of options");
        else if (name.startsWith(u'~'))
            reason = QStringLiteral("\"~\", which the shell would read as a home folder");
        else
            continue;
        return (i == 0 ? QStringLiteral("starts with ")
                       : QStringLiteral("holds a name starting with ")) +
               reason;
    }
    return std::nullopt;
}

// A comma inside a -Wa, or -Wl, option splits it: the tool gets the rest as an option of its own.
std::optional<QString> commaRefusal(const QString &text, bool inOption, const char *option)
{
    // The comma does harm only when the option is really written, which the caller passes as
    // `inOption`.
    if (!inOption || !text.contains(u','))
        return std::nullopt;
    return QStringLiteral("holds \",\", which would split the %1 option")
        .arg(QLatin1String(option));
}

} // namespace

QString MakefileRefusal::Message() const
{
    return QStringLiteral("The project cannot be built: ") + What + u' ' + Reason + u'.';
}

std::optional<MakefileRefusal> CheckMakefileValues(const TProject &project)
{
    // An empty value is reported before `c` is described, because the blank that callers pass for
    // it is only a marker and not a character of the value.
    auto refusal = [](QString what, const QString &value,
                      std::optional<QChar> c) -> std::optional<MakefileRefusal> {
        if (!c)
            return std::nullopt;
        if (value.isEmpty())
            return MakefileRefusal{std::move(what), QStringLiteral("is empty")};
        return MakefileRefusal{std::move(what),
                               QStringLiteral("holds %1, which make or the shell would read as "
                                              "part of a command")
                                   .arg(describe(*c))};
    };
    auto setting = [](const ProjectNode *node, const char *key) {
        return TProject::GetAnchorValue(node, QString::fromLatin1(key));
    };

    auto named = [](QString what, std::optional<QString> reason) -> std::optional<MakefileRefusal> {
        if (!reason)
            return std::nullopt;
        return MakefileRefusal{std::move(what), *reason};
    };
    // The same boxes decide whether the makefile gets the -Wa, listing option and the -Wl, map
    // option, so a comma is refused only where one of these would carry it.
    const bool listed = MakeGen::OutputBoxTicked(project, u"list");
    const bool mapped = MakeGen::OutputBoxTicked(project, u"map");

    // firstSyntax() finds nothing in an empty text, so an empty name is handed over with the blank
    // marker instead.
    const QString projectName = QStringLiteral("the project name");
    if (auto r = refusal(projectName, project.Name,
                         project.Name.isEmpty() ? std::optional<QChar>(u' ')
                                                : firstSyntax(project.Name)))
        return r;
    if (auto r = named(projectName, leadingRefusal(project.Name)))
        return r;
    if (auto r = named(projectName, commaRefusal(project.Name, mapped, "linker's map")))
        return r;
    // "atmega8" passes; "atmega8 -v" is refused for its blank, which would start a second word on
    // the command line.
    const QString cpu = setting(project.CpuTypeNode, "cpu");
    if (auto r = refusal(QStringLiteral("the CPU type"), cpu, firstRefused(cpu, isCpuChar)))
        return r;
    // Digits only, because the makefile appends "UL": 8000000 becomes -DF_CPU=8000000UL, while
    // "8e6" is refused for its "e".
    const QString clock = setting(project.ClockNode, "clock");
    if (auto r = refusal(QStringLiteral("the clock"), clock, firstRefused(clock, isDigit)))
        return r;
    // An empty level is built without optimisation.
    const QString optim = setting(project.OptimNode, "optim");
    if (!optim.isEmpty() && !project.OptimMenu.itemTexts().contains(optim)) {
        return MakefileRefusal{QStringLiteral("the optimisation level \"%1\"").arg(optim),
                               QStringLiteral("is none of the levels the menu offers")};
    }
    // A project without one of these nodes is skipped for it. Within a row the name is checked
    // before the address, whose refusal quotes the name.
    for (const ProjectNode *list :
         {project.FlashSegmentsNode, project.EepromSegmentsNode, project.RamSegmentsNode}) {
        for (qsizetype row = 0; list && row < list->childCount(); ++row) {
            const QString name = setting(list->child(row), "name");
            const QString address = setting(list->child(row), "addr");
            if (auto r = refusal(QStringLiteral("the memory segment name \"%1\"").arg(name), name,
                                 firstRefused(name, isSegmentNameChar)))
                return r;
            // Each character is checked, not the size of the number; an empty address is refused
            // as well.
            if (auto r = refusal(QStringLiteral("the address of memory segment %1").arg(name),
                                 address, firstRefused(address, isHexChar)))
                return r;
        }
    }
    // Paths are judged as the makefile writes them, relative to the project folder, so a blank in
    // a folder above it does not stop a source that lies below it.
    const QString folder = QFileInfo(project.FileName).absolutePath();
    for (const auto &entry : project.FileList) {
        // Files without a compile rule, such as headers, are not written to the makefile and may
        // have any name.
        if (!CompileRuleFor(entry->Path))
            continue;
        const QString written = RelativePath(folder, entry->Path);
        const QString file = QStringLiteral("the file %1").arg(written);
        if (auto r = refusal(file, written, firstSyntax(written)))
            return r;
        if (auto r = named(file, leadingRefusal(written)))
            return r;
        if (auto r = named(file, commaRefusal(written, listed, "assembler's listing")))
            return r;
    }
    return std::nullopt;
}

} // namespace Quilor
