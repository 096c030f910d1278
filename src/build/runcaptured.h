#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Quilor {

using CheckAbortCallback = std::function<void(bool &abort)>;
using TextCallback = std::function<void(const QString &text)>;

// When the output is handed on while the child runs: at line ends (a compiler's lines), or after
// every read (a progress bar that grows one character at a time without ending its line).
enum class PieceEnd
{
    LineEnd,
    EveryRead,
};

// Runs `command` (program and arguments; never a shell) in `directory` with its standard output
// and standard error joined on one pipe and a standard input that never delivers data, and reads
// the pipe in reads of at most 16 bytes until every process holding it has closed it.
//
// `result` becomes everything read (each read cut at a zero byte) followed, when
// `appendExitCode`, by one space and the exit code. A program that cannot be started gives
// "<errno>: unable to run program file." and calls no callback.
//
// `checkAbort` (may be empty) is asked before every read, while the child is silent and while it
// lives on after the pipe has broken; when it says stop, the child's whole process group is ended
// and the exit code is 1. `onPiece` (may be empty) receives the text read since its last call
// whenever a read ends in CR or LF, less that one character; with PieceEnd::EveryRead it
// receives each read's text whole instead. `onError` is told of a failed read.
void RunCaptured(const QStringList &command, const QString &directory, bool appendExitCode,
                 QString &result, const CheckAbortCallback &checkAbort, const TextCallback &onPiece,
                 const TextCallback &onError, PieceEnd pieceEnd = PieceEnd::LineEnd);

} // namespace Quilor
