/*
 * Parses one line of simulator output into a SimControl record. The result starts as a Log holding
 * the whole line, and changes kind only when the prefix and the words after it fit a known form,
 * so an unknown line still reaches the caller as text. The numbers of the recognised forms are
 * picked out of "key=value" words by Field(), in whatever order they come.
 */
#include "debugger/simcontrol.h"

#include <QList>

namespace Quilor {

namespace {

// "key=value" fields after the line's word(s); a field that is missing or no number reads as 0.
std::uint64_t Field(const QList<QByteArrayView> &words, QByteArrayView key, int base = 10)
{
    // The '=' must follow the key directly, so "data" does not match "database=5". With "pc=0x1f4"
    // and base 16 the value is cut to "1f4" and gives 500.
    for (QByteArrayView word : words)
        if (word.startsWith(key) && word.size() > key.size() && word[key.size()] == '=') {
            QByteArrayView value = word.sliced(key.size() + 1);
            if (base == 16 && value.startsWith("0x"))
                value = value.sliced(2);
            return value.toULongLong(nullptr, base);
        }
    return 0;
}

} // namespace

SimControl ParseSimControl(QByteArrayView line)
{
    SimControl control;
    control.Text = QString::fromUtf8(line);
    constexpr QByteArrayView prefix("quilor-sim: ");
    if (!line.startsWith(prefix))
        return control;
    const QByteArrayView rest = line.sliced(prefix.size());
    // Tested before the split into words, so the message keeps its spaces as written.
    if (rest.startsWith("error: ")) {
        control.Kind = SimControl::Type::Error;
        control.Text = QString::fromUtf8(rest.sliced(7));
        return control;
    }
    QList<QByteArrayView> words;
    for (qsizetype start = 0; start < rest.size();) {
        qsizetype end = rest.indexOf(' ', start);
        if (end < 0)
            end = rest.size();
        // Two spaces in a row give an empty piece, which is dropped so that it can't shift the
        // word positions tested below.
        if (end > start)
            words.append(rest.sliced(start, end - start));
        start = end + 1;
    }
    if (words.size() == 2 && words[0] == "gdb-port") {
        bool ok = false;
        control.Port = words[1].toInt(&ok);
        // "gdb-port 0" or "gdb-port 70000" stays a Log line.
        if (ok && control.Port > 0 && control.Port < 65536)
            control.Kind = SimControl::Type::GdbPort;
    } else if (!words.isEmpty() && words[0] == "memory") {
        control.Kind = SimControl::Type::Memory;
        control.Sizes = {std::uint32_t(Field(words, "flash")), std::uint32_t(Field(words, "data")),
                         std::uint32_t(Field(words, "eeprom"))};
    } else if (!words.isEmpty() && words[0] == "halt") {
        control.Kind = SimControl::Type::Halt;
        control.Time = {Field(words, "cycles"), Field(words, "ns")};
    } else if (words.size() >= 2 && words[0] == "end") {
        control.Kind = SimControl::Type::End;
        control.Reason = QString::fromLatin1(words[1]);
        control.Time = {Field(words, "cycles"), Field(words, "ns")};
        control.Pc = std::uint32_t(Field(words, "pc", 16));
    }
    return control;
}

} // namespace Quilor
