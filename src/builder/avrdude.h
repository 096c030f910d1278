#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Quilor {

struct Settings;
struct ProgrammerSettings;

// One entry of avrdude's own lists of parts ("avrdude -p ?") and programmers ("avrdude -c ?").
struct AvrdudeEntry
{
    QString Id;          // "m328p", "arduino"
    QString Description; // "ATmega328P", "Arduino for bootloader using STK500 v1 protocol"
    friend bool operator==(const AvrdudeEntry &, const AvrdudeEntry &) = default;
};

// What the installed avrdude knows.
struct AvrdudeCatalog
{
    QList<AvrdudeEntry> Parts;
    QList<AvrdudeEntry> Programmers;
    // The ids of the programmers avrdude reaches over USB, which need no port; empty when this
    // avrdude cannot list them.
    QStringList UsbProgrammers;
    QString Error; // plain text; set when the lists could not be read
};

// The entries of one of avrdude's "Valid ... are:" listings ("  id = description" lines), in
// its order. Deprecated aliases ("deprecated, use 'x'") are left out: they name no new device.
QList<AvrdudeEntry> ParseAvrdudeList(QStringView text);

// The ids whose connection type is usb in avrdude's tab-separated dump of its programmers
// ("avrdude -c */At": ".prog<TAB>usbasp<TAB>connection_type<TAB>usb" lines).
QStringList ParseAvrdudeUsbProgrammers(QStringView text);

// Asks the avrdude on PATH for both lists and its USB programmers (each run takes some 25 ms).
AvrdudeCatalog ReadAvrdudeCatalog();

// True when the programmer needs a port and none is set: avrdude would fall back on its own
// default (/dev/ttyS0) and wait there for a minute. A programmer on USB needs none.
bool PortMissing(const ProgrammerSettings &programmer, const AvrdudeCatalog &catalog);

// The extended option that makes avrdude try to get in step with the programmer once instead of
// ten times, so that a boot loader that does not answer fails in seconds; empty when this
// avrdude does not take it for the programmer. Asked of avrdude itself, without a device.
QStringList QuickFailOptions(const ProgrammerSettings &programmer);

// avrdude's part id for a processor as avr-gcc names it ("atmega328p" -> "m328p"): the part whose
// description or id equals it, ignoring letter case. Empty when avrdude does not know it.
QString AvrdudePartFor(const QString &processor, const QList<AvrdudeEntry> &parts);

// The entry whose id equals `id`, ignoring letter case as avrdude does; null when none.
const AvrdudeEntry *FindAvrdudeEntry(const QString &id, const QList<AvrdudeEntry> &entries);

// The program-wide programmer settings, as avrdude takes them.
struct ProgrammerSettings
{
    QString Id;
    QString Port;     // empty: avrdude's default port for the programmer (USB programmers)
    int BaudRate = 0; // 0: the programmer's own rate
    QStringList Options;
    friend bool operator==(const ProgrammerSettings &, const ProgrammerSettings &) = default;
};

ProgrammerSettings ProgrammerSettingsOf(const Settings &settings);
void StoreProgrammerSettings(Settings &settings, const ProgrammerSettings &programmer);

// Empty when avrdude may be handed `options` after the command's own; otherwise why not, as
// plain text. Each entry is one argument, read the way avrdude reads its command line (options
// may be grouped, "-vV", and a value may be attached, "-B10"). Refused: any memory operation
// (-U), since the command writes the project's images and nothing else, such as fuses; the
// settings that have their own fields (-p -c -P -b); terminal mode (-t), which would wait for
// commands that never come; a log file (-l), which would take the output away from the log; and
// anything avrdude does not take as an option.
QString CheckProgrammerOptions(const QStringList &options);

// Extra options as one line of text, and back: arguments apart by spaces; one that holds a space
// or a quote is written in double quotes, with each quote in it tripled (QProcess::splitCommand's
// rules). Empty arguments are dropped.
QString ProgrammerOptionsText(const QStringList &options);
QStringList ProgrammerOptionsFromText(const QString &text);

// What to write, relative to the folder avrdude runs in.
struct ProgramImages
{
    QString FlashFile;
    QString EepromFile;  // empty: the EEPROM is left alone
    QChar Format = u'i'; // avrdude's letter for the files' format: i, s or r
};

// avrdude's file-format letter for the project's output format ("ihex", "srec", "binary").
QChar AvrdudeFormatLetter(const QString &outFormat);

// The argument vector: avrdude -p PART -c ID [-P PORT] [-b BAUD] OPTIONS
// -U flash:w:FILE:F [-U eeprom:w:FILE:F]. The format letter is always given: with it avrdude
// reads a file name that holds colons correctly.
QStringList AvrdudeCommand(const ProgrammerSettings &programmer, const QString &part,
                           const ProgramImages &images);

} // namespace Quilor
