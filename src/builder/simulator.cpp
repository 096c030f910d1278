/*
 * Builds simavr's command lines, checks the values that go into them, words the messages for
 * refused runs and sorts what simavr prints. SimulatorOutputFilter holds text back until its line
 * feed has come; takeLine then splits the line wherever the colour switches between UART and
 * status. The unfinished text and the current colour outlive a call, so a filter serves one run,
 * is fed in order and is closed with Finish.
 */
#include "builder/simulator.h"

namespace Quilor {

namespace {

const QString kProgram = QStringLiteral("simavr");
constexpr char16_t kEscape = 0x1b;

// The loop covers the first character too, so a non-ASCII letter that passes the first test is
// still refused. A name can never start with '-' and be taken for an option.
bool isCoreName(QStringView word)
{
    if (word.isEmpty() || !word.front().isLetter())
        return false;
    for (QChar c : word) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'_')
            return false;
    }
    return true;
}

} // namespace

QStringList SimulatorCommand(const QString &cpu, const QString &clock, const QString &elfPath)
{
    // A relative name starting with '-' would be read as an option.
    const QString elf = elfPath.startsWith(u'-') ? QStringLiteral("./") + elfPath : elfPath;
    return {kProgram, QStringLiteral("-m"), cpu, QStringLiteral("-f"), clock, elf};
}

QStringList ListCoresCommand()
{
    return {kProgram, QStringLiteral("--list-cores")};
}

QStringList ParseCoreList(QStringView output)
{
    QStringList cores;
    const QList<QStringView> lines = output.split(u'\n');
    qsizetype at = 0;
    // Without a title line this runs to the end, the loop below never starts and the list stays
    // empty.
    while (at < lines.size() && !lines[at].trimmed().endsWith(u':'))
        ++at;
    // The names stand on indented lines below the title.
    for (++at; at < lines.size(); ++at) {
        const QStringView line = lines[at];
        if (line.isEmpty() || !line.front().isSpace())
            break;
        for (QStringView word : line.split(u' ', Qt::SkipEmptyParts)) {
            // Splitting at blanks leaves tabs or a CR on a word; they would make isCoreName refuse
            // it.
            word = word.trimmed();
            if (isCoreName(word) && !cores.contains(word))
                cores.append(word.toString());
        }
    }
    return cores;
}

bool IsClockValue(QStringView clock)
{
    // Ten digits are enough for 4294967295 and cannot overflow the conversion below. Leading zeros
    // count too: "00016000000" is refused for its length.
    if (clock.isEmpty() || clock.size() > 10)
        return false;
    for (QChar c : clock) {
        if (c < u'0' || c > u'9')
            return false;
    }
    const qulonglong hz = clock.toULongLong();
    return hz > 0 && hz <= 0xffffffffu;
}

QString SimulatorMissingMessage()
{
    return QStringLiteral("simavr was not found. Install the Debian package simavr "
                          "(apt-get install simavr).");
}

QString UnknownCoreMessage(const QString &cpu)
{
    return QStringLiteral("simavr cannot simulate the processor %1. \"simavr --list-cores\" lists "
                          "the processors it supports.")
        .arg(cpu);
}

QString NoCoreListMessage()
{
    return QStringLiteral("\"simavr --list-cores\" listed no processors.");
}

QString BadClockMessage(const QString &clock)
{
    return QStringLiteral("The clock \"%1\" is not a frequency in Hz.").arg(clock);
}

QList<SimulatorOutput> SimulatorOutputFilter::Feed(QStringView text)
{
    QList<SimulatorOutput> out;
    m_pending += text;
    qsizetype start = 0;
    // The lines are views into m_pending, so nothing is removed until all are taken: "ab\ncd"
    // hands on "ab", moves start to 3 and leaves "cd".
    for (qsizetype end = m_pending.indexOf(u'\n'); end >= 0;
         end = m_pending.indexOf(u'\n', start)) {
        takeLine(QStringView(m_pending).sliced(start, end - start), out);
        start = end + 1;
    }
    m_pending.remove(0, start);
    return out;
}

QList<SimulatorOutput> SimulatorOutputFilter::Finish()
{
    QList<SimulatorOutput> out;
    if (!m_pending.isEmpty())
        takeLine(m_pending, out);
    m_pending.clear();
    return out;
}

void SimulatorOutputFilter::takeLine(QStringView line, QList<SimulatorOutput> &out)
{
    // The CR has to go first, or a '.' before it would not be the segment's last character.
    if (line.endsWith(u'\r'))
        line.chop(1);
    QString segment;
    // Files the gathered text under the stream in force now; an empty segment gives nothing, so
    // blank lines vanish.
    const auto flush = [&](bool atLineEnd) {
        if (segment.isEmpty())
            return;
        if (!m_uart) {
            out.append({SimulatorStream::Status, segment});
        } else {
            // The '.' standing for the line end; a line that filled simavr's buffer has none
            // (and one whose 256th character is a real '.' cannot be told apart).
            if (atLineEnd && segment.endsWith(u'.')) {
                segment.chop(1);
                segment += u'\n';
            }
            out.append({SimulatorStream::Uart, segment});
        }
        segment.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != kEscape) {
            segment += line[i];
            continue;
        }
        // A control sequence: ESC [ parameters final-byte. Only colour changes mean anything.
        if (i + 1 >= line.size() || line[i + 1] != u'[')
            continue;
        qsizetype final = i + 2;
        while (final < line.size() && !(line[final] >= u'@' && line[final] <= u'~'))
            ++final;
        // A sequence that the line's end cuts off is dropped with the rest of the line; the text
        // before it is still flushed below.
        if (final >= line.size())
            break;
        if (line[final] == u'm') {
            bool uart = m_uart;
            // The last parameter decides: "0;32" means UART, while "0" or an empty one means
            // status.
            for (QStringView parameter : line.sliced(i + 2, final - i - 2).split(u';'))
                uart = parameter == u"32";
            if (uart != m_uart) {
                // The flush must come before the switch, since the text so far belongs to the old
                // colour. It does not reach the line end, so a '.' there is kept.
                flush(false);
                m_uart = uart;
            }
        }
        i = final;
    }
    flush(true);
}

} // namespace Quilor
