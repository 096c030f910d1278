/*
 * Converts gdb's parsed results into the plain values of the debug state, each function from its
 * argument alone. Fields that are absent mostly turn into defaults instead of errors, a missing
 * number into 0; MemoryBlockOf is the one that can refuse its input. GdbAddress is the reverse of
 * the address split made there.
 */
#include "debugger/mirecords.h"

namespace Quilor {

namespace {

// avr-gdb puts flash, SRAM and EEPROM into one address range; these are the starts of the latter
// two.
constexpr quint32 kSramBase = 0x800000;
constexpr quint32 kEepromBase = 0x810000;

std::uint32_t NumberOf(const MiValue &value)
{
    return std::uint32_t(value.Number().value_or(0));
}

} // namespace

StackFrame StackFrameOf(const MiValue &frame)
{
    StackFrame result;
    result.Level = int(NumberOf(frame["level"]));
    result.Function = frame["func"].Text();
    // A frame without debug information has no line, which becomes 0, so IsKnown is false.
    result.Place = {frame["fullname"].Text(), int(NumberOf(frame["line"]))};
    result.Address = NumberOf(frame["addr"]);
    return result;
}

QList<StackFrame> StackFramesOf(const MiValue &stack)
{
    QList<StackFrame> frames;
    for (const MiValue &frame : stack.Children())
        frames.append(StackFrameOf(frame));
    return frames;
}

SourceLine BreakpointPlaceOf(const MiValue &bkpt)
{
    const MiValue &locations = bkpt["locations"];
    // With several locations the places are in the list, not in the breakpoint itself.
    const MiValue &place = locations.Children().isEmpty() ? bkpt : locations.Children().first();
    return {place["fullname"].Text(), int(NumberOf(place["line"]))};
}

StopReason StopReasonOf(const MiValue &stopped, bool pauseAsked)
{
    const QString &reason = stopped["reason"].Text();
    if (reason == u"breakpoint-hit")
        return stopped["disp"].Text() == u"del" ? StopReason::EndOfStep : StopReason::Breakpoint;
    if (reason == u"end-stepping-range" || reason == u"location-reached")
        return StopReason::EndOfStep;
    if (reason == u"function-finished")
        return StopReason::FunctionFinished;
    // A signal nobody asked for falls through to Other.
    if (reason == u"signal-received" && pauseAsked)
        return StopReason::Paused;
    return StopReason::Other;
}

CpuRegisters RegistersOf(const MiValue &values)
{
    CpuRegisters registers;
    // Entries are placed by their number, not their position. Registers not listed stay 0, and
    // numbers above 34 are ignored.
    for (const MiValue &entry : values.Children()) {
        const std::uint32_t number = NumberOf(entry["number"]);
        const std::uint32_t value = NumberOf(entry["value"]);
        if (number < 32)
            registers.R[number] = std::uint8_t(value);
        else if (number == 32)
            registers.Sreg = std::uint8_t(value);
        else if (number == 33)
            registers.Sp = std::uint16_t(value);
        else if (number == 34)
            registers.Pc = value;
    }
    return registers;
}

std::optional<MemoryBlock> MemoryBlockOf(const MiValue &memory)
{
    if (memory.Children().isEmpty())
        return std::nullopt;
    // Only the first block is read, even if gdb returns more.
    const MiValue &first = memory.Children().first();
    const std::optional<qulonglong> begin = first["begin"].Number();
    const QByteArray hex = first["contents"].Text().toLatin1();
    if (!begin || hex.size() % 2 != 0)
        return std::nullopt;
    MemoryBlock block;
    quint32 address = quint32(*begin + NumberOf(first["offset"]));
    // The higher base must be tested first, or EEPROM would pass for SRAM: 0x810010 is EEPROM
    // 0x10, 0x800100 is SRAM 0x100.
    if (address >= kEepromBase) {
        block.Space = MemorySpace::Eeprom;
        address -= kEepromBase;
    } else if (address >= kSramBase) {
        block.Space = MemorySpace::Sram;
        address -= kSramBase;
    } else {
        block.Space = MemorySpace::Flash;
    }
    block.Address = address;
    block.Bytes = QByteArray::fromHex(hex);
    // fromHex skips characters that are not hex digits, so a short result reveals bad contents.
    if (block.Bytes.size() * 2 != hex.size())
        return std::nullopt;
    return block;
}

quint32 GdbAddress(MemorySpace space, quint32 address)
{
    switch (space) {
    case MemorySpace::Sram:
        return kSramBase + address;
    case MemorySpace::Eeprom:
        return kEepromBase + address;
    case MemorySpace::Flash:
        break;
    }
    return address;
}

bool IsArrayType(const QString &type)
{
    return type.endsWith(u']');
}

VariableNode VariableNodeOf(const MiValue &variable, const QString &name, bool arrayParent)
{
    VariableNode node;
    node.Id = variable["name"].Text();
    node.Name = arrayParent ? u'[' + name + u']' : name;
    node.Type = variable["type"].Text();
    node.Value = variable["value"].Text();
    node.ChildCount = int(NumberOf(variable["numchild"]));
    // Only a value without children can be edited; a struct or array is changed through its
    // members.
    node.Editable = node.ChildCount == 0;
    return node;
}

} // namespace Quilor
