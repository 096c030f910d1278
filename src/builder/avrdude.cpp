/*
 * Asks the installed avrdude which parts and programmers it knows, checks and converts the user's
 * programmer settings, and builds the command line that writes a project's images.
 * ReadAvrdudeCatalog runs avrdude and passes the output to the two parsers; its lists then feed
 * the lookups and PortMissing. Extra options travel as a list of separate arguments, and
 * AvrdudeCommand inserts them as they are, so CheckProgrammerOptions has to accept them
 * beforehand.
 */
#include "builder/avrdude.h"

#include "builder/outputgrammar.h"
#include "builder/runcaptured.h"
#include "shell/settings.h"

#include <QProcess>

namespace Quilor {

namespace {

// avrdude's one-letter options; those in the first set take a value.
const QString kOptionsWithValue = QStringLiteral("pbBCcEilPUx");
// Letters without a value, which may be bundled as in -FV. Being listed here does not make a
// letter acceptable: refusal is asked first and turns down t and ?.
const QString kFlagOptions = QStringLiteral("ADeFnOtVvq?");

// An empty result means only that the letter is not forbidden; an unknown letter also gives empty
// and is caught later by CheckProgrammerOptions.
QString refusal(QChar letter)
{
    const QString option = QStringLiteral("-") + letter;
    switch (letter.unicode()) {
    case u'U':
        return QStringLiteral("The option -U is not allowed among the extra options: Program "
                              "Device writes the project's flash and EEPROM images and nothing "
                              "else.");
    case u'p':
    case u'c':
    case u'P':
    case u'b':
        return QStringLiteral("The option ") + option +
               QStringLiteral(" is not allowed among the extra options: the processor comes from "
                              "the project, and the programmer, port and baud rate have fields of "
                              "their own.");
    case u't':
        return QStringLiteral("The option -t is not allowed among the extra options: avrdude's "
                              "terminal mode waits for commands that are never typed.");
    case u'l':
        return QStringLiteral("The option -l is not allowed among the extra options: avrdude's "
                              "messages belong in the log.");
    case u'?':
        return QStringLiteral("The option -? is not allowed among the extra options: it only "
                              "lists avrdude's options.");
    default:
        return {};
    }
}

} // namespace

// A line "  m328p = ATmega328P" becomes the entry with id m328p and description ATmega328P;
// avrdude's order is kept.
QList<AvrdudeEntry> ParseAvrdudeList(QStringView text)
{
    QList<AvrdudeEntry> entries;
    for (QStringView line : SplitOutputLines(text)) {
        // Entries are indented; the heading and avrdude's own messages are not.
        if (!line.startsWith(u' '))
            continue;
        // The first equals sign separates the two, so a description may contain more of them.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString id = line.left(equals).trimmed().toString();
        const QString description = line.sliced(equals + 1).trimmed().toString();
        // An id with a space inside marks an indented line of prose rather than an entry.
        if (id.isEmpty() || id.contains(u' ') || description.startsWith(u"deprecated"))
            continue;
        entries.append({id, description});
    }
    return entries;
}

QStringList ParseAvrdudeUsbProgrammers(QStringView text)
{
    QStringList ids;
    for (QStringView line : SplitOutputLines(text)) {
        // The wanted line has exactly four tab-separated fields: .prog, the id, connection_type,
        // usb. The last is trimmed so that trailing blanks do not spoil the match.
        const QList<QStringView> fields = line.split(u'\t');
        if (fields.size() == 4 && fields[0] == u".prog" && fields[2] == u"connection_type" &&
            fields[3].trimmed() == u"usb")
            ids.append(fields[1].toString());
    }
    return ids;
}

AvrdudeCatalog ReadAvrdudeCatalog()
{
    AvrdudeCatalog catalog;
    const auto list = [&](const QString &option, QList<AvrdudeEntry> &into) {
        const QString output = RunCaptured({QStringLiteral("avrdude"), option, QStringLiteral("?")},
                                           QString(), {}, {}, {})
                                   .Output;
        into = ParseAvrdudeList(output);
        // The first failure is kept: when avrdude cannot be started, the second list fails too and
        // must not replace the message.
        if (into.isEmpty() && catalog.Error.isEmpty()) {
            catalog.Error =
                output.endsWith(u"unable to run program file.")
                    ? QStringLiteral("avrdude cannot be run (") + output.trimmed() +
                          QStringLiteral("); it comes with the avrdude package.")
                    : QStringLiteral("avrdude gave no list for ") + option + QStringLiteral(" ?.");
        }
    };
    list(QStringLiteral("-p"), catalog.Parts);
    list(QStringLiteral("-c"), catalog.Programmers);
    // After an error the USB list stays empty, which PortMissing takes as "not known".
    if (catalog.Error.isEmpty()) {
        catalog.UsbProgrammers = ParseAvrdudeUsbProgrammers(
            RunCaptured({QStringLiteral("avrdude"), QStringLiteral("-c"), QStringLiteral("*/At")},
                        QString(), {}, {}, {})
                .Output);
    }
    return catalog;
}

// True only when the port is blank and the catalog has USB programmers but not this one; without
// such a list it does not complain.
bool PortMissing(const ProgrammerSettings &programmer, const AvrdudeCatalog &catalog)
{
    if (!programmer.Port.trimmed().isEmpty() || catalog.UsbProgrammers.isEmpty())
        return false;
    return !std::any_of(
        catalog.UsbProgrammers.begin(), catalog.UsbProgrammers.end(),
        [&](const QString &id) { return id.compare(programmer.Id, Qt::CaseInsensitive) == 0; });
}

QStringList QuickFailOptions(const ProgrammerSettings &programmer)
{
    // The user's own count wins.
    if (programmer.Options.join(u' ').contains(u"attempts="))
        return {};
    const QStringList option{QStringLiteral("-x"), QStringLiteral("attempts=1")};
    // avrdude reads the extended options before it opens the port, and /dev/null is no serial
    // line: the probe ends at once without touching a device.
    const QStringList probeCommand =
        QStringList{QStringLiteral("avrdude"), QStringLiteral("-c"), programmer.Id,
                    QStringLiteral("-P"), QStringLiteral("/dev/null")} +
        option;
    const QString probe = RunCaptured(probeCommand, QString(), {}, {}, {}).Output;
    // Only these phrases count as a refusal. The probe is expected to fail on /dev/null, so
    // failure alone says nothing about the option.
    const bool refused = probe.contains(u"invalid extended parameter") ||
                         probe.contains(u"does not support extended parameters") ||
                         probe.contains(u"unable to parse extended parameter");
    return refused ? QStringList() : option;
}

// The pointer leads into `entries`, so it is valid only while that list lives unchanged; null
// means no match.
const AvrdudeEntry *FindAvrdudeEntry(const QString &id, const QList<AvrdudeEntry> &entries)
{
    for (const AvrdudeEntry &entry : entries) {
        if (entry.Id.compare(id, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

// Descriptions are tried before ids: "atmega328p" matches the description ATmega328P and yields
// m328p, while "m328p" is found only by the second search. Empty means unknown.
QString AvrdudePartFor(const QString &processor, const QList<AvrdudeEntry> &parts)
{
    const QString name = processor.trimmed();
    if (name.isEmpty())
        return {};
    for (const AvrdudeEntry &part : parts) {
        if (part.Description.compare(name, Qt::CaseInsensitive) == 0)
            return part.Id;
    }
    const AvrdudeEntry *byId = FindAvrdudeEntry(name, parts);
    return byId ? byId->Id : QString();
}

ProgrammerSettings ProgrammerSettingsOf(const Settings &settings)
{
    // The values are matched by position, so their order has to follow the fields of
    // ProgrammerSettings.
    return {settings.ProgrammerId, settings.ProgrammerPort, settings.ProgrammerBaudRate,
            settings.ProgrammerOptions};
}

// Mirrors ProgrammerSettingsOf; a field handled in only one of them would be lost on the round
// trip.
void StoreProgrammerSettings(Settings &settings, const ProgrammerSettings &programmer)
{
    settings.ProgrammerId = programmer.Id;
    settings.ProgrammerPort = programmer.Port;
    settings.ProgrammerBaudRate = programmer.BaudRate;
    settings.ProgrammerOptions = programmer.Options;
}

// Returns the first complaint, or empty when all is well. With {"-FB", "10"}, F is a flag, B ends
// its argument and so consumes "10", which is never tested as an option.
QString CheckProgrammerOptions(const QStringList &options)
{
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString &argument = options[i];
        if (argument.size() < 2 || !argument.startsWith(u'-') || argument == u"--") {
            return QStringLiteral("\"") + argument +
                   QStringLiteral("\" is not an avrdude option: each extra option starts with "
                                  "\"-\" and a letter.");
        }
        for (qsizetype at = 1; at < argument.size(); ++at) {
            const QChar letter = argument[at];
            // Asked for every letter read as an option, so -U is also found inside a bundle such
            // as -FU.
            if (const QString refused = refusal(letter); !refused.isEmpty())
                return refused;
            if (kOptionsWithValue.contains(letter)) {
                // The rest of the argument is the value, or else the next argument is.
                if (at + 1 == argument.size() && ++i == options.size()) {
                    return QStringLiteral("The option -") + letter +
                           QStringLiteral(" needs a value after it.");
                }
                // What follows in this argument is the value, so its characters must not be read
                // as option letters.
                break;
            }
            if (!kFlagOptions.contains(letter)) {
                return QStringLiteral("avrdude has no option -") + letter + u'.';
            }
        }
    }
    return {};
}

// Writes text that ProgrammerOptionsFromText splits back into the same words.
// QProcess::splitCommand reads three quotes as one literal quote, hence the tripling; empty
// options are dropped.
QString ProgrammerOptionsText(const QStringList &options)
{
    QStringList words;
    for (const QString &option : options) {
        if (option.isEmpty())
            continue;
        if (option.contains(u' ') || option.contains(u'"') || option.contains(u'\t'))
            words << u'"' + QString(option).replace(u'"', QStringLiteral("\"\"\"")) + u'"';
        else
            words << option;
    }
    return words.join(u' ');
}

QStringList ProgrammerOptionsFromText(const QString &text)
{
    return QProcess::splitCommand(text);
}

// Any other name, including an empty one, gives i, avrdude's letter for Intel Hex.
QChar AvrdudeFormatLetter(const QString &outFormat)
{
    if (outFormat == u"srec")
        return u's';
    if (outFormat == u"binary")
        return u'r';
    return u'i';
}

// `part` goes in as given, so an empty answer from AvrdudePartFor has to be handled before this
// call.
QStringList AvrdudeCommand(const ProgrammerSettings &programmer, const QString &part,
                           const ProgramImages &images)
{
    QStringList command{QStringLiteral("avrdude"), QStringLiteral("-p"), part, QStringLiteral("-c"),
                        programmer.Id};
    if (!programmer.Port.isEmpty())
        command << QStringLiteral("-P") << programmer.Port;
    // Zero or less leaves -b out, and avrdude then picks the baud rate itself.
    if (programmer.BaudRate > 0)
        command << QStringLiteral("-b") << QString::number(programmer.BaudRate);
    command << programmer.Options;
    const QString format = QStringLiteral(":") + images.Format;
    // With the file app.hex and format i the argument reads flash:w:app.hex:i.
    command << QStringLiteral("-U") << QStringLiteral("flash:w:") + images.FlashFile + format;
    if (!images.EepromFile.isEmpty())
        command << QStringLiteral("-U") << QStringLiteral("eeprom:w:") + images.EepromFile + format;
    return command;
}

} // namespace Quilor
