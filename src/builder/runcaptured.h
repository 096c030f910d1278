#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace Quilor {

// True when the run is to stop.
using CheckAbortCallback = std::function<bool()>;
using TextCallback = std::function<void(const QString &text)>;

// How a run came to its end.
enum class RunEnd
{
    NotStarted, // the program could not be started
    Exited,     // the child ended by itself (or a signal from outside the run ended it)
    Cancelled,  // the abort callback asked for a stop
};

// What a run leaves behind.
struct CapturedRun
{
    // Everything the child and the processes it started wrote, a zero byte shown as U+FFFD; past
    // the kept size only its beginning and end, with one line saying how much was left out. For
    // a program that could not be started: "<errno>: unable to run program file.".
    QString Output;
    RunEnd End = RunEnd::NotStarted;
    // The child's own exit code (128 + N when signal N ended it), also after a cancel (a program
    // that handles SIGTERM may end normally then); -1 when it was not started or its end could
    // not be learnt.
    int ExitCode = -1;

    bool Started() const { return End != RunEnd::NotStarted; }
    // The exit code the log shows: the child's, but 1 after a cancel and when the child's end
    // could not be learnt (such a run counts as failed); -1 when it was not started.
    int ShownExitCode() const;
    // The output as the log shows it: followed by one space and the shown exit code on a line of
    // its own; a run that never started shows its error alone.
    QString TextWithExitCode() const &;
    // The same, built in the output's own storage instead of a copy of it.
    QString TextWithExitCode() &&;
};

// The most a run keeps of its output; beyond it the middle is left out.
constexpr qsizetype kKeptOutputBytes = qsizetype(64) * 1024 * 1024;

// The standard input of a run that is given one (RunExtras::input): what is written reaches the
// child as it reads it. Any thread may write; the runner attaches the pipe while the child runs.
class RunInput
{
public:
    ~RunInput() { Detach(); }
    RunInput() = default;
    RunInput(const RunInput &) = delete;
    RunInput &operator=(const RunInput &) = delete;
    // False when no child reads it (not started yet, or ended) or when its pipe is full; a write
    // that fits goes whole.
    bool Write(QByteArrayView bytes);
    // Ends the input: the child reads its end, and nothing more can be written.
    void Close();

    // For the runner: the pipe's write end from the child's start, closed at its end.
    void Attach(int fd);
    void Detach();

private:
    std::mutex m_lock;
    int m_fd = -1;
    bool m_closed = false;
};

// What a run beyond a build's may ask for.
struct RunExtras
{
    // Receives each read's text as soon as it is read, nothing held back: for output whose lines
    // may end in something other than a line end (a simulator's colour resets). Such a run reads
    // 16 bytes at a time however fast the output comes.
    TextCallback onRead;
    qsizetype keptBytes = kKeptOutputBytes;
    // Receives, on the running thread, each line the kept output leaves out, as UTF-8 (see
    // OutputKeeper): what reads lines for a count sees the whole output this way.
    std::function<void(QByteArrayView line)> onLeftOutLine;
    // Told, on the running thread, the process id of the run's keeper once the child has
    // started: every process of the run is below it.
    std::function<void(qint64 keeper)> onStarted;
    // Receives, on the running thread, the child's output as the bytes it wrote, each read as it
    // comes, nothing held back or changed (zero bytes and invalid UTF-8 kept): for a child whose
    // output is data, such as a simulated device's UART.
    std::function<void(QByteArrayView bytes)> onOutputBytes;
    // When set, the child's standard error is a pipe of its own, not joined with the output:
    // each of its lines is handed here, on the running thread, without its line end (the last
    // one also when it has none). Nothing of it goes into the run's Output.
    std::function<void(QByteArrayView line)> onErrorLine;
    // When set, the child's standard input, which the caller writes; else /dev/null.
    std::shared_ptr<RunInput> input;
};
// How long the output of what the child left running is still read after the child has ended.
constexpr int kOrphanOutputGraceMs = 1000;

// The program as a run starts it: a name with a '/' as it is, else the first executable regular
// file of that name in PATH. Empty when there is none.
QByteArray ProgramOnPath(const QString &program);

// Runs `command` (program and arguments; never a shell) in `directory` with its standard output
// and standard error joined on one pipe and /dev/null as its standard input (unless `extras`
// asks for them apart and for an input), and reads the pipe
// in reads of 16 bytes while output trickles in, larger ones (up to 64 KiB) while it floods in
// (unless extras.onRead is set).
// The child runs under a keeper process of the run (RunKeeper), in a session of its own, and
// ends if this process dies. When the child has exited, what is still in the pipe is read for a
// short grace period; then everything the run left running is ended, also what started a session
// of its own, so no process of the run outlives it.
//
// `checkAbort` (may be empty) is asked before every read, while the child is silent and while it
// lives on after the pipe has broken; when it says stop, the child's process group gets SIGTERM,
// then everything of the run is ended, and the run ends as RunEnd::Cancelled. `onPiece` (may be
// empty) receives the text read since its last call up to a line end, less that one character, as
// soon as a read holds a line end; while output floods in, at most every 20 ms, and then only the
// last 16 Ki characters of that text. `onError` is told of a failed read. A program that cannot be
// started calls no callback.
CapturedRun RunCaptured(const QStringList &command, const QString &directory,
                        const CheckAbortCallback &checkAbort, const TextCallback &onPiece,
                        const TextCallback &onError, const RunExtras &extras = {});

} // namespace Quilor
