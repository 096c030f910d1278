#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Quilor {

using CheckAbortCallback = std::function<void(bool &abort)>;
using TextCallback = std::function<void(const QString &text)>;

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
// whenever a read ends in CR or LF, less that one character. `onError` is told of a failed read.
// What a run beyond a build's may ask for.
struct RunExtras
{
    // Receives each read's text as soon as it is read, nothing held back or dropped: for output
    // whose lines may end in something other than a line end (colour resets).
    TextCallback onRead;
    // Receives the child's own exit code, also when a stop ended it (a program that handles
    // SIGTERM may end normally then); -1 when it could not be started.
    int *childExitCode = nullptr;
};

void RunCaptured(const QStringList &command, const QString &directory, bool appendExitCode,
                 QString &result, const CheckAbortCallback &checkAbort, const TextCallback &onPiece,
                 const TextCallback &onError, const RunExtras &extras = {});

} // namespace Quilor
