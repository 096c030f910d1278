// The memory report against avr-size -C for every device that both avr-gcc and avr-size know: a
// small program with code, data, zeroed, kept and EEPROM objects is linked for each, and the
// report's byte counts and percentages are compared with avr-size's. Also prints how long reading
// an image and making its report takes.
//
// usage: bench_memoryreport [CPU...]   (default: every device)
// Exits 1 when a byte count differs; a percentage that differs is listed with both capacities.

#include "builder/memoryreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace Quilor;

namespace {

// Every outside tool is started through one helper that returns its exit code and text. For each
// device a test program is linked, its image is read into a report, and the report is held against
// the parsed output of avr-size for the same image. Byte counts and percentages are tallied apart,
// and only the byte counts and the number of linked images decide the exit status. The images stay
// in a temporary folder until the end, since a second pass reads them again for the timing.
struct Run
{
    int exitCode = -1;
    QString out;
};

// Output and error text arrive merged in out. A tool that crashed gives -1, so a caller testing
// for 0 takes it as failed. The wait is limited to two minutes.
Run run(const QStringList &command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

QStringList words(QStringView text)
{
    QStringList list;
    for (QStringView word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        list << word.toString();
    return list;
}

QStringList gccDevices()
{
    const QString help = run({QStringLiteral("avr-gcc"), QStringLiteral("--target-help")}).out;
    const qsizetype start = help.indexOf(QStringLiteral("Known MCU names:"));
    // Without the heading there are no devices; main then links nothing and exits with 1, unless
    // devices were named as arguments.
    if (start < 0)
        return {};
    const qsizetype end = help.indexOf(QStringLiteral("\n\n"), start);
    QStringList devices;
    // The heading is 16 characters long, so the names start at start + 16 and run up to the first
    // blank line. They may be wrapped over several lines, as words splits at any white space.
    for (const QString &name : words(QStringView(help).sliced(start + 16, end - start - 16))) {
        // Architecture names (avr5, avrxmega2, avrtiny) are no devices.
        if (!name.startsWith(QStringLiteral("avr")))
            devices << name;
    }
    return devices;
}

QSet<QString> sizeDevices()
{
    const QString list = run({QStringLiteral("avr-size"), QStringLiteral("--mlist-devices")}).out;
    const qsizetype colon = list.indexOf(u':');
    // With no colon in the output, indexOf gives -1 and the names are taken from position 0, the
    // whole text.
    const QStringList names = words(QStringView(list).sliced(colon + 1));
    return QSet<QString>(names.begin(), names.end());
}

// Label -> (bytes, percentage or empty).
QHash<QString, std::pair<qint64, QString>> avrSizeLines(const QString &output)
{
    // MultilineOption lets ^ and $ match at every line of the output. "Data: 30 bytes (1.5% Full)"
    // gives Data with 30 and "1.5"; without the bracketed part the third capture is empty, which
    // stands for no percentage.
    static const QRegularExpression row(
        QStringLiteral("^(Program|Data|EEPROM):\\s+(\\d+) bytes(?: \\(([0-9.]+)% Full\\))?$"),
        QRegularExpression::MultilineOption);
    QHash<QString, std::pair<qint64, QString>> lines;
    auto it = row.globalMatch(output);
    while (it.hasNext()) {
        const auto m = it.next();
        lines.insert(m.captured(1), {m.captured(2).toLongLong(), m.captured(3)});
    }
    return lines;
}

QString link(const QString &cpu, const QString &folder)
{
    const QString data = QStringLiteral(QUILOR_SOURCE_DIR "/tests/data/memory/");
    const QString elf = QDir(folder).filePath(cpu + QStringLiteral(".elf"));
    // The four sizes differ, so a kind of object missing from a sum shows in the size of the
    // error.
    const QStringList c{u"-mmcu=" + cpu,     QStringLiteral("-Os"), "-DBSS_BYTES=20",
                        "-DDATA_BYTES=7",    "-DNOINIT_BYTES=3",    "-DEEPROM_BYTES=5",
                        data + "sections.c", QStringLiteral("-o"),  elf};
    // The C source is tried first and the assembler source only when that fails. An empty result
    // means that neither linked, and main then lists the device as not linked.
    if (run(QStringList{QStringLiteral("avr-gcc")} + c).exitCode == 0)
        return elf;
    // Devices avr-gcc compiles no C for.
    if (run({QStringLiteral("avr-gcc"), u"-mmcu=" + cpu, data + "sections.S", "-o", elf})
            .exitCode == 0)
        return elf;
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList devices = app.arguments().mid(1);
    if (devices.isEmpty()) {
        const QSet<QString> known = sizeDevices();
        for (const QString &cpu : gccDevices()) {
            // Keeps the order of avr-gcc and drops repeated names. Devices named on the command
            // line do not pass through this filter.
            if (known.contains(cpu) && !devices.contains(cpu))
                devices << cpu;
        }
    }
    QTemporaryDir dir;
    int linked = 0, bytesEqual = 0, percentEqual = 0, lines = 0;
    QStringList unlinked, bytesDiffer;
    QList<QString> images;
    for (const QString &cpu : devices) {
        const QString elf = link(cpu, dir.path());
        if (elf.isEmpty()) {
            unlinked << cpu;
            continue;
        }
        ++linked;
        images << elf;
        const MemoryReport report = MemoryReportOf(ReadElfFile(elf));
        const auto peer = avrSizeLines(
            run({QStringLiteral("avr-size"), QStringLiteral("-C"), u"--mcu=" + cpu, elf}).out);
        bool bytesOk = true, percentOk = true;
        QStringList notes;
        for (const auto &[label, usage] : {std::pair{QStringLiteral("Program"), report.Program},
                                           std::pair{QStringLiteral("Data"), report.Data},
                                           std::pair{QStringLiteral("EEPROM"), report.Eeprom}}) {
            // avr-size leaves out an EEPROM line with nothing in it.
            const auto it = peer.find(label);
            if (it == peer.end()) {
                // A line that avr-size left out agrees only with a count of zero. It is not added
                // to lines, and its percentage is not compared.
                bytesOk &= usage.Bytes == 0;
                continue;
            }
            ++lines;
            bytesOk &= it->first == usage.Bytes;
            // Compared as text, so the rounding and the number of decimals have to agree as well:
            // "1.5" and "1.50" would count as different.
            if (it->second != PercentText(usage)) {
                percentOk = false;
                const double percent = it->second.toDouble();
                const auto shown = [](const QString &text) {
                    return text.isEmpty() ? QStringLiteral("no percentage") : text + u'%';
                };
                // avr-size prints no capacity, so it is worked back from the percentage: 30 bytes
                // at 1.5% give 2000. This is approximate because the percentage is rounded. An
                // empty percentage converts to 0 and shows "?", which also avoids dividing by
                // zero.
                notes << QStringLiteral("%1 %2 here (of %3), %4 by avr-size (of about %5)")
                             .arg(label, shown(PercentText(usage)), QString::number(usage.Capacity),
                                  shown(it->second),
                                  percent > 0
                                      ? QString::number(qRound64(usage.Bytes * 100.0 / percent))
                                      : QStringLiteral("?"));
            }
        }
        bytesEqual += bytesOk;
        percentEqual += percentOk;
        if (!bytesOk)
            bytesDiffer << cpu;
        if (!percentOk)
            out << "  differs: " << cpu << ": " << notes.join(QStringLiteral("; ")) << '\n';
        // Shows the differences found so far while the remaining devices are still being linked.
        out.flush();
    }

    // The report's own cost: read the image, sum the sections, format the lines.
    QList<qint64> perImage;
    for (const QString &elf : images) {
        QElapsedTimer clock;
        clock.start();
        // One reading is too short to time well, so the mean of 200 is stored for each image, in
        // nanoseconds.
        constexpr int kRepeats = 200;
        for (int i = 0; i < kRepeats; ++i)
            MemoryReportLines(MemoryReportOf(ReadElfFile(elf)));
        perImage << clock.nsecsElapsed() / kRepeats;
    }
    // The median and the maximum below are taken by position and need the sorted order. With an
    // even number of images the median is the upper of the two middle values.
    std::sort(perImage.begin(), perImage.end());

    out << "devices known to avr-gcc and avr-size: " << devices.size() << ", linked: " << linked
        << (unlinked.isEmpty() ? QString() : u" (not linked: " + unlinked.join(u' ') + u')')
        << '\n';
    out << "byte counts equal to avr-size -C: " << bytesEqual << '/' << linked << " images ("
        << lines << " lines)"
        << (bytesDiffer.isEmpty() ? QString() : u"; differ: " + bytesDiffer.join(u' ')) << '\n';
    out << "percentages equal to avr-size -C: " << percentEqual << '/' << linked << " images\n";
    if (!perImage.isEmpty())
        out << "read + report per image: median " << perImage[perImage.size() / 2] / 1000.0
            << " us, max " << perImage.last() / 1000.0 << " us\n";
    // Without the test of linked, a run in which no device linked would pass, as its list of
    // differences is empty too.
    return bytesDiffer.isEmpty() && linked > 0 ? 0 : 1;
}
