/*
 * Turns the text of avr-libc's device headers into a table of registers with their bits and
 * data-space addresses. IoRegistersOf drives the work: DeviceHeaderOf follows the conditionals of
 * avr/io.h to the processor's header, ParseIoRegisters reads its defines with the offset from
 * IoOffsetOf, and common.h fills in core registers the header lacks. The headers are scanned as
 * text, not preprocessed, so defines from several #if branches can all turn up and are merged by
 * name. Failures come back in the table's Error.
 */
#include "debugger/ioregisters.h"

#include "insight/macroscan.h"
#include "shell/regularfile.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace Quilor {

using namespace Qt::StringLiterals;

namespace {

// Device headers are a few thousand lines; anything far larger is no header of avr-libc.
constexpr qint64 kMaxHeaderBytes = 4 * 1024 * 1024;

QString readHeader(const QString &path)
{
    // Latin-1 maps each byte to one character, so an odd byte in a comment cannot make the
    // decoding fail.
    return QString::fromLatin1(ReadRegularFile(path, kMaxHeaderBytes).Bytes);
}

struct RegisterDefinition
{
    bool isIo = false;
    std::uint32_t address = 0;
    int size = 1;
};

// "_SFR_MEM8(0xC0)" and the like; the text is the define line after the macro name.
std::optional<RegisterDefinition> registerDefinition(QStringView body)
{
    // Anchored at the start only, so a comment after the closing parenthesis does no harm. The
    // argument must be a plain number: a define whose address is an expression is not taken as a
    // register.
    static const QRegularExpression pattern(
        uR"(^_SFR_(IO|MEM)(8|16)\s*\(\s*(0[xX][0-9a-fA-F]+|[0-9]+)\s*\))"_s);
    const auto match = pattern.match(body.trimmed().toString());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // Base 0 lets the prefix choose the base, so "0xC0" gives 192 and "32" gives 32. A number too
    // large for 32 bits clears ok.
    const uint address = match.captured(3).toUInt(&ok, 0);
    if (!ok)
        return std::nullopt;
    return RegisterDefinition{match.captured(1) == u"IO", address,
                              match.captured(2) == u"16" ? 2 : 1};
}

// A bit number: "7" or "(7)", at most 15 (the top bit of a 16-bit register).
std::optional<int> bitNumber(QStringView body)
{
    static const QRegularExpression pattern(uR"(^\(?\s*([0-9]{1,2})\s*\)?\s*(/[*/].*)?$)"_s);
    const auto match = pattern.match(body.trimmed().toString());
    if (!match.hasMatch())
        return std::nullopt;
    const int number = match.captured(1).toInt();
    if (number > 15)
        return std::nullopt;
    return number;
}

// The define line after "#define NAME".
QStringView bodyOf(const MacroDefinition &macro)
{
    // The result is a view that copies nothing, so it must not be used after the macro's text is
    // gone.
    const QStringView text = macro.text;
    const qsizetype at = text.indexOf(macro.name);
    return at < 0 ? QStringView() : text.sliced(at + macro.name.size());
}

// Gives an empty string for a // comment or one that does not open with a word. The caller then
// finds no register of that name and ends the current run of bits.
QString firstWordOfComment(QStringView line)
{
    static const QRegularExpression pattern(uR"(^/\*\s*([A-Za-z_][A-Za-z0-9_]*))"_s);
    const auto match = pattern.match(line.toString());
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// The pointer goes into Registers, so it is valid only until that list is changed. Null when no
// register has the name, which is matched with its case.
const IoRegister *IoRegisterTable::Find(QStringView name) const
{
    const auto it = std::find_if(Registers.cbegin(), Registers.cend(),
                                 [name](const IoRegister &reg) { return reg.Name == name; });
    return it == Registers.cend() ? nullptr : &*it;
}

QList<IoRegister> ParseIoRegisters(QStringView headerText, std::uint32_t ioOffset)
{
    const QList<MacroDefinition> macros = ScanMacroDefinitions(headerText, QString());
    // A macro's line number is used as a 1-based index into this list, so empty lines have to stay
    // in it.
    const QList<QStringView> lines = [&] {
        QList<QStringView> all;
        for (QStringView line : headerText.tokenize(u'\n'))
            all.append(line.trimmed());
        return all;
    }();

    QList<IoRegister> registers;
    // Runs parallel to registers, index for index: whatever appends to one must append to the
    // other.
    QList<bool> definedAsIo;
    qsizetype owner = -1; // the register that the next bit numbers belong to
    int previousLine = 0;
    const auto indexOf = [&](QStringView name) -> qsizetype {
        for (qsizetype i = 0; i < registers.size(); ++i)
            if (registers[i].Name == name)
                return i;
        return -1;
    };

    for (const MacroDefinition &macro : macros) {
        // Visits the lines between the previous define and this one. If several comments stand
        // there, the last one decides the owner, and one that names no known register leaves none.
        for (int line = previousLine + 1; line < macro.line && line <= lines.size(); ++line) {
            const QStringView text = lines[line - 1];
            if (text.startsWith(u"/*") || text.startsWith(u"//"))
                owner = indexOf(firstWordOfComment(text));
        }
        previousLine = macro.line;

        const QStringView body = bodyOf(macro);
        if (const auto definition = registerDefinition(body)) {
            // With an offset of 0x20, _SFR_IO8(0x05) ends up at 0x25, while _SFR_MEM8(0xC0) is a
            // data address already and stays 0xC0.
            const std::uint32_t address = definition->address + (definition->isIo ? ioOffset : 0);
            const qsizetype known = indexOf(macro.name);
            if (known < 0) {
                registers.append({macro.name, address, definition->size, {}});
                definedAsIo.append(definition->isIo);
                owner = registers.size() - 1;
            } else {
                // A name defined in several #if branches: the _SFR_IO form gives the right
                // data address on every core, so it wins over an _SFR_MEM one.
                if (definition->isIo && !definedAsIo[known]) {
                    // Only address and size are replaced. Bits gathered under the earlier
                    // definition stay.
                    registers[known].Address = address;
                    registers[known].Size = definition->size;
                    definedAsIo[known] = true;
                }
                owner = known;
            }
            continue;
        }
        const auto bit = bitNumber(body);
        // A vector number is a plain small number too and would pass for a bit, so it ends the run
        // like any other define that is no bit number.
        if (!bit || owner < 0 || macro.name.endsWith(u"_vect_num")) {
            owner = -1;
            continue;
        }
        QList<IoBit> &bits = registers[owner].Bits;
        // A bit repeated in another #if branch is kept once, with the number it had first.
        const bool seen = std::any_of(bits.cbegin(), bits.cend(),
                                      [&](const IoBit &b) { return b.Name == macro.name; });
        // The number must fit the register: bit 9 is kept in a two-byte register and dropped in a
        // one-byte one.
        if (!seen && *bit < registers[owner].Size * 8)
            bits.append({macro.name, *bit});
    }
    return registers;
}

std::uint32_t IoOffsetOf(const QString &processor)
{
    // These are listed by full name because they share the "attiny" prefix with classic parts such
    // as attiny85.
    static const QStringList reducedCores = {u"attiny4"_s,   u"attiny5"_s,  u"attiny9"_s,
                                             u"attiny10"_s,  u"attiny20"_s, u"attiny40"_s,
                                             u"attiny102"_s, u"attiny104"_s};
    const QString name = processor.toLower();
    if (name.startsWith(u"atxmega") || reducedCores.contains(name))
        return 0;
    return 0x20;
}

QString DeviceHeaderOf(const QString &processor, const QStringList &includeFolders)
{
    if (processor.isEmpty())
        return {};
    QString ioHeader;
    QString includeRoot;
    for (const QString &folder : includeFolders) {
        // The folder and the name are joined as they are, so each folder must end with a slash.
        // The first folder that has avr/io.h wins.
        if (QFileInfo::exists(folder + u"avr/io.h"_s)) {
            includeRoot = folder;
            ioHeader = folder + u"avr/io.h"_s;
            break;
        }
    }
    if (ioHeader.isEmpty())
        return {};
    const QString text = readHeader(ioHeader);
    // The lazy match stops at the first closing double underscore: "__AVR_ATmega328P__" gives
    // "ATmega328P", which equals "atmega328p" in the comparison below.
    static const QRegularExpression deviceMacro(uR"(__AVR_([A-Za-z0-9_]+?)__)"_s);
    static const QRegularExpression include(uR"(^#\s*include\s*<(avr/[A-Za-z0-9_]+\.h)>)"_s);
    bool selected = false;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        line = line.trimmed();
        // This comes before the test for a new condition, so one #elif line can end the selected
        // branch and still be checked for the processor itself.
        if (selected) {
            const auto match = include.match(line.toString());
            if (match.hasMatch())
                return includeRoot + match.captured(1);
            if (line.startsWith(u"#elif") || line.startsWith(u"#else") ||
                line.startsWith(u"#endif"))
                selected = false;
        }
        if (!line.startsWith(u"#if") && !line.startsWith(u"#elif"))
            continue;
        // One condition may list several devices that share a header; a single match selects the
        // branch.
        for (auto matches = deviceMacro.globalMatch(line.toString()); matches.hasNext();) {
            if (matches.next().captured(1).compare(processor, Qt::CaseInsensitive) == 0)
                selected = true;
        }
    }
    return {};
}

IoRegisterTable IoRegistersOf(const QString &processor, const QStringList &includeFolders)
{
    IoRegisterTable table;
    table.HeaderFile = DeviceHeaderOf(processor, includeFolders);
    if (table.HeaderFile.isEmpty()) {
        table.Error = u"avr-libc has no device header for the processor \"%1\"."_s.arg(processor);
        return table;
    }
    const QString text = readHeader(table.HeaderFile);
    if (text.isEmpty()) {
        table.Error = u"The device header %1 cannot be read."_s.arg(table.HeaderFile);
        return table;
    }
    const std::uint32_t offset = IoOffsetOf(processor);
    table.Registers = ParseIoRegisters(text, offset);
    // Taken from beside the device header, so both come from the same avr-libc folder.
    const QString common = QFileInfo(table.HeaderFile).absolutePath() + u"/common.h"_s;
    for (const IoRegister &reg : ParseIoRegisters(readHeader(common), offset)) {
        const bool core = reg.Name == u"SPL" || reg.Name == u"SPH" || reg.Name == u"SREG";
        // The device header's own definition has precedence; common.h only fills the gap.
        if (core && !table.Find(reg.Name))
            table.Registers.append(reg);
    }
    // Sorting comes last because the registers of common.h were appended at the end. The name
    // settles equal addresses, so ADC comes before ADCL.
    std::stable_sort(table.Registers.begin(), table.Registers.end(),
                     [](const IoRegister &a, const IoRegister &b) {
                         return a.Address != b.Address ? a.Address < b.Address : a.Name < b.Name;
                     });
    return table;
}

} // namespace Quilor
