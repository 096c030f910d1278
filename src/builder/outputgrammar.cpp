#include "builder/outputgrammar.h"

#include "shell/filenames.h"

#include <QDir>

#include <optional>

namespace Quilor {

namespace {

bool isPositiveNumber(QStringView text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0;
}

// gcc's include chain ("In file included from a.h:2:0," and its indented "from b.c:3:" lines)
// only says where the next diagnostic came from.
bool isIncludeChain(QStringView line)
{
    if (line.startsWith(u"In file included from "))
        return true;
    return !line.isEmpty() && line.front().isSpace() && line.trimmed().startsWith(u"from ");
}

struct Located
{
    QStringView file;
    QStringView line;
    QStringView rest;
};

// The first "FILE:LINE:" in the line, LINE a number above 0. FILE stays as written: a folder
// prefix ("drivers/uart.c", "/usr/lib/avr/include/avr/io.h") is what a jump needs to find the
// file again.
std::optional<Located> locate(QStringView line)
{
    qsizetype colon = line.indexOf(u':');
    while (colon >= 0) {
        const qsizetype next = line.indexOf(u':', colon + 1);
        if (next < 0)
            break;
        const QStringView field = line.sliced(colon + 1, next - colon - 1);
        if (isPositiveNumber(field))
            return Located{line.first(colon).trimmed(), field.trimmed(),
                           line.sliced(next + 1).trimmed()};
        // A file name holds no ": "; past one the line is prose ("make: *** [x.qlm:12: a.o]").
        if (colon + 1 < line.size() && line[colon + 1].isSpace())
            break;
        colon = next;
    }
    return std::nullopt;
}

// "12: note: x" and "note: x" explain the diagnostic before them.
bool isNote(QStringView rest)
{
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits].isDigit())
        ++digits;
    if (digits > 0 && digits < rest.size() && rest[digits] == u':')
        rest = rest.sliced(digits + 1).trimmed();
    return rest.startsWith(u"note:") || rest == u"first defined here";
}

// Sorting one line: the rows found go to `out` (only counted unless `keepRows`).
struct GrammarState
{
    ParsedOutput &out;
    bool keepRows = true;
    // The linker prints a region overflow twice in a row; the repeat is no second error.
    QString region; // the overflow the line last sorted told of, if it told of one
    QString regionBefore;
};

void add(GrammarState &state, MessageKind kind, std::optional<int> line, QStringView file,
         QStringView message)
{
    ParsedOutput &out = state.out;
    if (kind == MessageKind::Error)
        ++out.ErrorCount;
    else
        ++out.WarningCount;
    if (state.keepRows)
        out.Messages.append({kind, line, file.toString(), message.trimmed().toString()});
}

// Errors that carry no line number: the linker's "FILE:(SECTION+0xOFF): undefined reference to"
// and "multiple definition of", its region overflows (flash and RAM), and the compiler driver's
// own errors.
bool addUnlocated(GrammarState &state, QStringView line)
{
    if (const qsizetype open = line.indexOf(u":("); open > 0) {
        const qsizetype close = line.indexOf(u"):", open);
        if (close > 0) {
            const QStringView message = line.sliced(close + 2).trimmed();
            if (message.startsWith(u"undefined reference to") ||
                message.startsWith(u"multiple definition of")) {
                add(state, MessageKind::Error, std::nullopt, line.first(open).trimmed(), message);
                return true;
            }
        }
    }

    qsizetype phrase = line.indexOf(u"will not fit in region");
    if (phrase < 0 && line.contains(u"' overflowed by "))
        phrase = line.indexOf(u"region `");
    // A RAM overflow: ".bss" or ".data" placed past the end of the data region.
    if (phrase < 0)
        phrase = line.indexOf(u"' is not within region `");
    if (phrase >= 0) {
        const qsizetype prefix = line.first(phrase).lastIndexOf(u": ");
        const QStringView message = (prefix < 0 ? line : line.sliced(prefix + 2)).trimmed();
        state.region = message.toString();
        if (state.region != state.regionBefore)
            add(state, MessageKind::Error, std::nullopt, QStringLiteral("link"), message);
        return true;
    }

    const qsizetype colon = line.indexOf(u": ");
    if (colon <= 0)
        return false;
    const QStringView program = line.first(colon);
    for (QChar c : program) {
        if (c.isSpace() || c == u':')
            return false;
    }
    // collect2 only repeats that the linker failed; the linker's own line says why.
    if (program == u"collect2" || program.endsWith(u"/collect2"))
        return false;
    const QStringView rest = line.sliced(colon + 2);
    for (QStringView kind : {QStringView(u"error:"), QStringView(u"fatal error:")}) {
        if (rest.startsWith(kind)) {
            add(state, MessageKind::Error, std::nullopt, program, rest.sliced(kind.size()));
            return true;
        }
    }
    return false;
}

void parseLine(GrammarState &state, QStringView line)
{
    state.regionBefore = std::exchange(state.region, QString());
    if (line.first(qMin<qsizetype>(8, line.size()))
            .trimmed()
            .compare(u"Warning:", Qt::CaseInsensitive) == 0)
        add(state, MessageKind::Warning, std::nullopt, QStringLiteral("link"), line.sliced(8));

    if (isIncludeChain(line))
        return;
    if (const auto at = locate(line)) {
        if (isNote(at->rest))
            return;
        MessageKind kind = MessageKind::Error;
        QStringView message = at->rest;
        if (const qsizetype e = message.indexOf(u"rror:"); e >= 0) {
            message = message.sliced(e + 5);
        } else if (const qsizetype w = message.indexOf(u"arning:"); w >= 0) {
            kind = MessageKind::Warning;
            message = message.sliced(w + 7);
        }
        add(state, kind, at->line.toInt(), at->file, message);
        return;
    }
    addUnlocated(state, line);
}

} // namespace

void MessageTally::AddLine(QByteArrayView utf8)
{
    // Every row the grammar finds stands on a line with a colon; most of a flood has none.
    if (!utf8.contains(':')) {
        m_region.clear();
        return;
    }
    const QString line = QString::fromUtf8(utf8);
    GrammarState state{m_counts, false, std::move(m_region)};
    parseLine(state, line);
    m_region = std::move(state.region);
}

QString BuildMessage::KindText() const
{
    switch (Kind) {
    case MessageKind::Error:
        return QStringLiteral("E");
    case MessageKind::Warning:
        return QStringLiteral("W");
    case MessageKind::Found:
        return QStringLiteral("F");
    case MessageKind::None:
        break;
    }
    return {};
}

QString BuildMessage::LineText() const
{
    return Line ? QString::number(*Line) : QStringLiteral("n/a");
}

QList<QStringView> SplitOutputLines(QStringView output)
{
    QList<QStringView> lines;
    ForEachOutputLine(output, [&lines](QStringView line) { lines.append(line); });
    return lines;
}

qsizetype CountOutputLines(QStringView output)
{
    qsizetype lines = 0;
    ForEachOutputLine(output, [&lines](QStringView) { ++lines; });
    return lines;
}

ParsedOutput ParseBuildOutput(const CapturedRun &run, const QString &projectFolder,
                              const MessageTally &leftOut)
{
    ParsedOutput out;
    GrammarState state{out};
    ForEachOutputLine(run.Output, [&state](QStringView line) { parseLine(state, line); });
    out.ErrorCount += leftOut.ErrorCount();
    out.WarningCount += leftOut.WarningCount();
    out.ExitCode = run.ExitCode;
    if (!projectFolder.isEmpty()) {
        for (BuildMessage &message : out.Messages) {
            if (!QDir::isAbsolutePath(message.File))
                continue;
            const QString relative = RelativePath(projectFolder, message.File);
            if (!relative.startsWith(u"../"))
                message.File = relative;
        }
    }
    return out;
}

QStringList FlashSectionNames(const QStringList &segmentNames)
{
    QStringList names{QStringLiteral(".text"), QStringLiteral(".data")};
    for (const QString &name : segmentNames) {
        const QString section = u'.' + name;
        if (!names.contains(section))
            names.append(section);
    }
    return names;
}

qint64 FlashSizeFromListing(QStringView listing, QStringList sections)
{
    qint64 total = 0;
    for (QStringView line : SplitOutputLines(listing)) {
        for (qsizetype n = 0; n < sections.size(); ++n) {
            // The name must stand alone: ".text" is no match inside ".text.foo" or "my.text.elf".
            const QString &name = sections[n];
            qsizetype at = line.indexOf(name);
            while (at >= 0) {
                const qsizetype end = at + name.size();
                const bool alone =
                    (at == 0 || line[at - 1].isSpace()) && end < line.size() && line[end].isSpace();
                if (alone)
                    break;
                at = line.indexOf(name, at + 1);
            }
            if (at < 0)
                continue;
            const QStringView after = line.sliced(at + name.size() + 1).trimmed();
            const qsizetype blank = after.indexOf(u' ');
            if (blank < 0)
                continue;
            bool ok = false;
            const qint64 size = after.first(blank).toLongLong(&ok, 16);
            if (ok && size >= 0)
                total += size;
            sections.removeAt(n);
            break;
        }
    }
    return total;
}

} // namespace Quilor
