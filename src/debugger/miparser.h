#pragma once

#include "debugger/mivalue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace Quilor {

// One line of gdb's machine-interface output.
struct MiRecord
{
    enum class Type
    {
        Result,        // ^done, ^running, ^connected, ^error, ^exit
        ExecAsync,     // *running, *stopped
        StatusAsync,   // +download...
        NotifyAsync,   // =breakpoint-modified, =thread-group-started...
        ConsoleStream, // ~"text": what gdb's command line would print
        TargetStream,  // @"text": the program's output through gdb
        LogStream,     // &"text": gdb's own messages and errors
        Prompt,        // (gdb): the end of a batch of output
    };

    Type Kind = Type::Prompt;
    // The number the command was sent with; -1 when the line carries none.
    qint64 Token = -1;
    // The result or async class: "done", "error", "stopped", "breakpoint-modified"...
    QString Class;
    // The results after the class, as one tuple.
    MiValue Results;
    // A stream record's text, unescaped.
    QString Text;
};

// Parses one line (without its line end). Nothing, with the reason in `error`, when the line is
// not machine-interface output.
std::optional<MiRecord> ParseMiRecord(QByteArrayView line, QString *error = nullptr);

// Cuts gdb's output, which arrives in pieces cut anywhere, into whole lines without their ends.
class MiLineSplitter
{
public:
    QList<QByteArray> Feed(QByteArrayView bytes);

private:
    QByteArray m_pending;
};

} // namespace Quilor
