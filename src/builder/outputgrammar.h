#pragma once

#include "builder/runcaptured.h"

#include <optional>

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Quilor {

enum class MessageKind
{
    None, // the grid's empty last row
    Error,
    Warning,
    Found, // a line the project search found
};

// One row of the message grid.
struct BuildMessage
{
    MessageKind Kind = MessageKind::None;
    std::optional<int> Line; // above 0; none when the tool named no line
    QString File;            // the file as the tool wrote it, the program's name, or "link"
    QString Message;

    // The kind as the grid and the command line show it: "E", "W" or "F"; empty for none.
    QString KindText() const;
    // The line as the grid and the command line show it: the number, or "n/a".
    QString LineText() const;

    friend bool operator==(const BuildMessage &, const BuildMessage &) = default;
};

struct ParsedOutput
{
    QList<BuildMessage> Messages;
    int ErrorCount = 0;
    int WarningCount = 0;
    int ExitCode = -1; // the child's own (see CapturedRun::ExitCode)
};

// Counts the rows the output grammar finds in lines given one at a time (UTF-8, without their
// line ends), keeping none of them: for the lines a run leaves out of the output it keeps, so a
// flood of warnings is counted whole.
class MessageTally
{
public:
    void AddLine(QByteArrayView utf8);
    int ErrorCount() const { return m_counts.ErrorCount; }
    int WarningCount() const { return m_counts.WarningCount; }

private:
    ParsedOutput m_counts;
    QString m_region;
};

// Sorts a finished run's output into messages. A file named by its full path inside
// `projectFolder` (the linker names sources so) is named relative to it, as the compiler does.
// The counts include those `leftOut` found in the lines the kept output leaves out.
ParsedOutput ParseBuildOutput(const CapturedRun &run, const QString &projectFolder = {},
                              const MessageTally &leftOut = {});

// Calls `take` with each line of `output`, split at CR LF, CR or LF, without holding a list of
// them (a run's output may have a million lines).
template <typename Take> void ForEachOutputLine(QStringView output, Take &&take)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < output.size(); ++i) {
        const QChar c = output[i];
        if (c != u'\r' && c != u'\n')
            continue;
        take(output.sliced(start, i - start));
        if (c == u'\r' && i + 1 < output.size() && output[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    take(output.sliced(start));
}

// The output split at CR LF, CR or LF.
QList<QStringView> SplitOutputLines(QStringView output);
// The number of lines SplitOutputLines gives.
qsizetype CountOutputLines(QStringView output);

// The section names whose sizes make up the flash image: .text, .data and one per Flash segment
// of the project (`segmentNames` in tree order), each once.
QStringList FlashSectionNames(const QStringList &segmentNames);

// The sum of the sizes of `sections` in an "avr-objdump -h" listing, each section counted once.
qint64 FlashSizeFromListing(QStringView listing, QStringList sections);

} // namespace Quilor
