#include "builder/runcaptured.h"

#include "builder/outputkeeper.h"
#include "builder/runkeeper.h"

#include <QStringDecoder>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Quilor {

namespace {

// Reads start at 16 bytes, so that output that trickles in (a prompt, a progress bar) is handed
// on as it comes. A read that fills its buffer means the child writes faster than we read: the
// next read is twice as large, up to the pipe's whole capacity, so a flood of output costs one
// system call per 64 KiB instead of one per 16 bytes. A read that finds the pipe empty starts
// again at 16. A run whose every read is handed on (RunExtras::onRead) stays at 16 bytes: its
// reader follows progress bars step by step, and a quick device would draw a whole bar into
// one large read.
constexpr qsizetype kFirstReadSize = 16;
constexpr qsizetype kLargestReadSize = 64 * 1024;
// While the child is silent the abort flag is looked at this often; while output flows, whether
// the child has ended is looked at as often.
constexpr int kAbortPollMs = 50;
// A process group asked to stop gets this long before it is killed.
constexpr int kTerminateGraceMs = 2000;
constexpr int kPieceIntervalMs = 20;
constexpr qsizetype kPieceChars = 16 * 1024;

class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { close(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept : m_fd(other.release()) {}
    void reset(int fd)
    {
        close();
        m_fd = fd;
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// Above the standard descriptors, so that setting up the child's 0, 1 and 2 cannot overwrite one
// of our descriptors with another when this process was started with one of them closed.
int aboveStandard(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

bool makePipe(Fd &readEnd, Fd &writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.reset(aboveStandard(fds[0]));
    writeEnd.reset(aboveStandard(fds[1]));
    return readEnd.get() >= 0 && writeEnd.get() >= 0;
}

qint64 nowMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void sleepMs(int ms)
{
    const timespec delay{0, long(ms) * 1000 * 1000};
    ::nanosleep(&delay, nullptr);
}

// The runner's side of a run's keeper (see RunKeeper): learns of the child's end, asks the
// child to stop, and has everything of the run ended.
class KeeperHandle
{
public:
    KeeperHandle(pid_t keeper, int statusPipe, int controlPipe)
        : m_keeper(keeper), m_status(statusPipe), m_control(controlPipe)
    {
        ::fcntl(statusPipe, F_SETFL, ::fcntl(statusPipe, F_GETFL) | O_NONBLOCK);
    }
    ~KeeperHandle() { finish(); }
    pid_t pid() const { return m_keeper; }
    KeeperHandle(const KeeperHandle &) = delete;
    KeeperHandle &operator=(const KeeperHandle &) = delete;

    bool childEnded()
    {
        if (!m_ended) {
            int status = 0;
            const ssize_t got = ::read(m_status.get(), &status, sizeof status);
            if (got == ssize_t(sizeof status))
                m_childStatus = status;
            else if (got == 0)
                m_statusLost = true; // the keeper is gone without a word (killed from outside)
            m_ended = got >= 0;
        }
        return m_ended;
    }

    // Returns when the keeper has told the child's end or `ms` have passed.
    void waitForEnd(int ms) const
    {
        pollfd status{m_status.get(), POLLIN, 0};
        ::poll(&status, 1, ms);
    }

    // A polite SIGTERM to the child and everything in its process group, then the end of
    // everything the run started.
    void stop()
    {
        ::kill(-m_keeper, SIGTERM);
        for (int waited = 0; waited < kTerminateGraceMs && !childEnded(); waited += 10)
            sleepMs(10);
        finish();
    }

    // Has the keeper kill whatever of the run is left, and reaps the keeper.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_control.close();
        int status = 0;
        while (::waitpid(m_keeper, &status, 0) < 0 && errno == EINTR) {
        }
        childEnded();
    }

    // The child's wait status, once childEnded(); none when it could not be learnt.
    std::optional<int> childStatus() const
    {
        return m_statusLost ? std::nullopt : std::optional<int>(m_childStatus);
    }

private:
    const pid_t m_keeper;
    Fd m_status;
    Fd m_control;
    bool m_ended = false;
    bool m_finished = false;
    bool m_statusLost = false;
    int m_childStatus = 0;
};

// The pipe can break while the child lives on (it closed its output), so the wait still
// honours a cancel; `aborted` becomes true when it did. Whatever the run left running is ended
// once the child has.
int waitForExit(KeeperHandle &keeper, const CheckAbortCallback &checkAbort, bool &aborted)
{
    // A child that has closed the pipe is normally about to end: the keeper's word ends the wait
    // at once; a cancel is looked for soon, then less often.
    int pauseMs = 1;
    while (!keeper.childEnded()) {
        if (!aborted && checkAbort && checkAbort()) {
            keeper.stop();
            aborted = true;
        } else {
            keeper.waitForEnd(pauseMs);
            pauseMs = qMin(2 * pauseMs, kAbortPollMs);
        }
    }
    keeper.finish();
    if (!keeper.childStatus())
        return -1;
    const int status = *keeper.childStatus();
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

QString unableToRun(int error)
{
    return QString::number(unsigned(error)) + QStringLiteral(": unable to run program file.");
}

// Collects the text for the piece callback. A piece is the text read since the last one up to a
// line end, less that one character. While output floods in, pieces are handed on at most every
// kPieceIntervalMs (each hand-on may wait for the UI thread) and hold at most the last
// kPieceChars characters: enough to tell which file is being compiled.
class PieceCollector
{
public:
    explicit PieceCollector(const TextCallback &onPiece) : m_onPiece(onPiece) {}

    void add(QStringView text, qint64 now)
    {
        const qsizetype lineEnd = lastLineEnd(text);
        if (lineEnd < 0) {
            appendCapped(m_rest, text);
            return;
        }
        appendCapped(m_piece, m_rest);
        appendCapped(m_piece, text.first(lineEnd + 1));
        m_rest.clear();
        appendCapped(m_rest, text.sliced(lineEnd + 1));
        if (now - m_lastHandedOn >= kPieceIntervalMs) {
            handOn();
            m_lastHandedOn = now;
        }
    }

    // Hands on what waits (the pipe is empty, or the run is over).
    void handOn()
    {
        if (m_piece.isEmpty())
            return;
        m_piece.chop(1);
        m_onPiece(m_piece);
        m_piece.clear();
    }

private:
    static qsizetype lastLineEnd(QStringView text)
    {
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            if (text[i] == u'\n' || text[i] == u'\r')
                return i;
        }
        return -1;
    }

    static void appendCapped(QString &into, QStringView text)
    {
        if (text.size() >= kPieceChars) {
            into = text.last(kPieceChars).toString();
            return;
        }
        into += text;
        if (into.size() > kPieceChars)
            into.remove(0, into.size() - kPieceChars);
    }

    const TextCallback &m_onPiece;
    QString m_piece; // up to and with the last line end
    QString m_rest;  // after it
    qint64 m_lastHandedOn = std::numeric_limits<qint64>::min() / 2;
};

// A zero byte is kept as U+FFFD, so nothing after it is lost.
QByteArrayView withoutZeros(QByteArrayView bytes, QByteArray &spare)
{
    const char *zero =
        static_cast<const char *>(std::memchr(bytes.data(), '\0', size_t(bytes.size())));
    if (!zero)
        return bytes;
    const qsizetype clean = zero - bytes.data();
    spare.resize(clean + 3 * (bytes.size() - clean));
    char *out = spare.data();
    std::memcpy(out, bytes.data(), size_t(clean));
    out += clean;
    for (const char c : bytes.sliced(clean)) {
        if (c == '\0') {
            *out++ = '\xEF';
            *out++ = '\xBF';
            *out++ = '\xBD';
        } else {
            *out++ = c;
        }
    }
    return QByteArrayView(spare.constData(), out - spare.constData());
}

// The child's standard error on a pipe of its own, handed on in lines.
class ErrorLines
{
public:
    ErrorLines(int fd, const std::function<void(QByteArrayView)> &onLine)
        : m_fd(fd), m_onLine(onLine)
    {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    int fd() const { return m_open ? m_fd : -1; }

    // Reads what the pipe holds without waiting.
    void drain()
    {
        char buffer[4096];
        while (m_open) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && errno == EAGAIN)
                return;
            if (got <= 0) {
                m_open = false;
                break;
            }
            m_pending.append(buffer, got);
            qsizetype start = 0;
            for (qsizetype end = m_pending.indexOf('\n'); end >= 0;
                 end = m_pending.indexOf('\n', start)) {
                handOn(QByteArrayView(m_pending).sliced(start, end - start));
                start = end + 1;
            }
            m_pending.remove(0, start);
        }
        if (!m_pending.isEmpty())
            handOn(m_pending);
        m_pending.clear();
    }

    // Reads on until every writer has closed the pipe, for at most `graceMs`.
    void finish(int graceMs)
    {
        const qint64 end = nowMs() + graceMs;
        for (drain(); m_open && nowMs() < end; drain()) {
            pollfd ready{m_fd, POLLIN, 0};
            ::poll(&ready, 1, int(qBound(qint64(0), end - nowMs(), qint64(kAbortPollMs))));
        }
        if (!m_pending.isEmpty())
            handOn(m_pending);
        m_pending.clear();
    }

private:
    void handOn(QByteArrayView line)
    {
        if (line.endsWith('\r'))
            line.chop(1);
        m_onLine(line);
    }

    int m_fd;
    const std::function<void(QByteArrayView)> &m_onLine;
    QByteArray m_pending;
    bool m_open = true;
};

// A run just started: its keeper, and the read ends of the pipes its output comes on.
struct Spawned
{
    std::unique_ptr<KeeperHandle> keeper; // none when nothing runs
    Fd output;
    int error = 0; // why nothing runs
    Fd errors;     // the child's stderr when it is kept apart
    Fd input;      // the write end of the child's stdin when the caller writes it
};

// Starts the run's keeper, which starts the child, and waits until the child has been started
// (its exec has succeeded) or could not be.
Spawned spawn(const QByteArray &program, const QStringList &command, const QString &directory,
              const RunExtras &extras)
{
    Fd outRead, outWrite, errorRead, errorWrite, statusRead, statusWrite, controlRead, controlWrite;
    Fd stderrRead, stderrWrite, inputWrite;
    Fd input;
    if (extras.input)
        makePipe(input, inputWrite);
    else
        input.reset(aboveStandard(::open("/dev/null", O_RDONLY | O_CLOEXEC)));
    if (input.get() < 0 || !makePipe(outRead, outWrite) || !makePipe(errorRead, errorWrite) ||
        !makePipe(statusRead, statusWrite) || !makePipe(controlRead, controlWrite) ||
        (extras.onErrorLine && !makePipe(stderrRead, stderrWrite)))
        return {nullptr, Fd(), errno};

    std::vector<QByteArray> argBytes;
    argBytes.reserve(size_t(command.size()));
    for (const QString &arg : command)
        argBytes.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &arg : argBytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const QByteArray dir = directory.toLocal8Bit();

    const pid_t keeperPid = ::fork();
    if (keeperPid < 0)
        return {nullptr, Fd(), errno};
    if (keeperPid == 0)
        Internal::RunKeeper(program.constData(), argv.data(),
                            dir.isEmpty() ? nullptr : dir.constData(),
                            {input.get(), outWrite.get(), stderrWrite.get(), errorWrite.get(),
                             statusWrite.get(), controlRead.get()});

    // Only the keeper and the child may hold the write ends: the error pipe breaks at the exec,
    // the output pipe when the last process the child started has closed it.
    outWrite.close();
    stderrWrite.close();
    errorWrite.close();
    statusWrite.close();
    controlRead.close();
    input.close();
    auto keeper =
        std::make_unique<KeeperHandle>(keeperPid, statusRead.release(), controlWrite.release());
    int startError = 0;
    ssize_t got = 0;
    do
        got = ::read(errorRead.get(), &startError, sizeof startError);
    while (got < 0 && errno == EINTR);
    if (got == sizeof startError)
        return {nullptr, Fd(), startError}; // the keeper is reaped as its handle goes
    // A child that reads slowly must not stall whoever writes: a full pipe refuses the write.
    if (inputWrite.get() >= 0)
        ::fcntl(inputWrite.get(), F_SETFL, ::fcntl(inputWrite.get(), F_GETFL) | O_NONBLOCK);
    return {std::move(keeper), std::move(outRead), 0, std::move(stderrRead), std::move(inputWrite)};
}

// Reads the child's output from `output` into `kept` until every writer has closed the pipe, the
// grace period after the child's end is over, a read fails or the run is cancelled; true when it
// was cancelled (the run then has been stopped).
bool readOutput(int output, KeeperHandle &keeper, const CheckAbortCallback &checkAbort,
                const TextCallback &onPiece, const TextCallback &onError, const RunExtras &extras,
                OutputKeeper &kept, ErrorLines *errors)
{
    // Non-blocking reads: while output flows each read is one system call; only an empty pipe
    // waits in poll, which wakes now and then to look at the abort flag and the child.
    ::fcntl(output, F_SETFL, ::fcntl(output, F_GETFL) | O_NONBLOCK);
    QStringDecoder decoder(QStringDecoder::Utf8);
    PieceCollector pieces(onPiece);
    bool aborted = false;
    qint64 graceEnd = -1; // set when the child has exited
    qint64 nextExitCheck = nowMs() + kAbortPollMs;
    std::vector<char> buffer(static_cast<size_t>(kLargestReadSize));
    qsizetype readSize = kFirstReadSize;
    QByteArray replaced;
    for (;;) {
        if (checkAbort && checkAbort()) {
            keeper.stop();
            aborted = true;
            break;
        }
        const qint64 now = nowMs();
        if (graceEnd < 0 && now >= nextExitCheck) {
            nextExitCheck = now + kAbortPollMs;
            if (keeper.childEnded())
                graceEnd = now + kOrphanOutputGraceMs;
        }
        if (graceEnd >= 0 && now >= graceEnd)
            break; // what the child left running writes on; it is ended below
        if (errors)
            errors->drain();
        const ssize_t length = ::read(output, buffer.data(), size_t(readSize));
        if (length == 0)
            break; // every writer has closed the pipe
        if (length < 0) {
            if (errno == EAGAIN) {
                readSize = kFirstReadSize;
                if (onPiece)
                    pieces.handOn();
                if (graceEnd < 0 && keeper.childEnded())
                    graceEnd = nowMs() + kOrphanOutputGraceMs;
                const int wait =
                    graceEnd < 0 ? kAbortPollMs
                                 : int(qBound(qint64(0), graceEnd - nowMs(), qint64(kAbortPollMs)));
                pollfd ready[2] = {{output, POLLIN, 0}, {errors ? errors->fd() : -1, POLLIN, 0}};
                ::poll(ready, 2, wait);
                continue;
            }
            if (errno == EINTR)
                continue;
            // A pipe that fails once does not recover; reading on would only repeat the error.
            if (onError)
                onError(QStringLiteral("Pipe read error, could not execute file"));
            break;
        }
        if (length == readSize && !extras.onRead)
            readSize = qMin(2 * readSize, kLargestReadSize);
        if (extras.onOutputBytes)
            extras.onOutputBytes(QByteArrayView(buffer.data(), length));
        const QByteArrayView bytes = withoutZeros(QByteArrayView(buffer.data(), length), replaced);
        kept.append(bytes);
        if (extras.onRead || onPiece) {
            const QString text = decoder.decode(bytes);
            if (extras.onRead && !text.isEmpty())
                extras.onRead(text);
            if (onPiece)
                pieces.add(text, now);
        }
    }
    if (onPiece)
        pieces.handOn();
    return aborted;
}

} // namespace

namespace {

QString exitCodeLine(const QString &output, int exitCode)
{
    const bool ownLine = output.isEmpty() || output.endsWith(u'\n') || output.endsWith(u'\r');
    return (ownLine ? QStringLiteral(" ") : QStringLiteral("\n ")) +
           QString::number(unsigned(exitCode));
}

} // namespace

bool RunInput::Write(QByteArrayView bytes)
{
    const std::lock_guard<std::mutex> locked(m_lock);
    if (m_fd < 0)
        return false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t length =
            ::write(m_fd, bytes.data() + written, size_t(bytes.size() - written));
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return false;
        written += length;
    }
    return true;
}

void RunInput::Close()
{
    const std::lock_guard<std::mutex> locked(m_lock);
    m_closed = true;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void RunInput::Attach(int fd)
{
    const std::lock_guard<std::mutex> locked(m_lock);
    if (m_closed)
        ::close(fd); // closed before the child started: it reads its end at once
    else
        m_fd = fd;
}

void RunInput::Detach()
{
    const std::lock_guard<std::mutex> locked(m_lock);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int CapturedRun::ShownExitCode() const
{
    switch (End) {
    case RunEnd::NotStarted:
        return -1;
    case RunEnd::Cancelled:
        return 1;
    case RunEnd::Exited:
        break;
    }
    return ExitCode < 0 ? 1 : ExitCode;
}

QString CapturedRun::TextWithExitCode() const &
{
    if (!Started())
        return Output;
    return Output + exitCodeLine(Output, ShownExitCode());
}

QString CapturedRun::TextWithExitCode() &&
{
    if (Started())
        Output += exitCodeLine(Output, ShownExitCode());
    return std::move(Output);
}

QByteArray ProgramOnPath(const QString &program)
{
    const QByteArray name = program.toLocal8Bit();
    if (name.contains('/'))
        return name;
    const QByteArray path = qgetenv("PATH");
    for (const QByteArray &folder : path.split(':')) {
        const QByteArray candidate = (folder.isEmpty() ? QByteArray(".") : folder) + '/' + name;
        struct stat info
        {};
        if (::stat(candidate.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return {};
}

CapturedRun RunCaptured(const QStringList &command, const QString &directory,
                        const CheckAbortCallback &checkAbort, const TextCallback &onPiece,
                        const TextCallback &onError, const RunExtras &extras)
{
    CapturedRun run;
    const QByteArray program = command.isEmpty() ? QByteArray() : ProgramOnPath(command.first());
    if (program.isEmpty()) {
        run.Output = unableToRun(ENOENT);
        return run;
    }
    Spawned spawned = spawn(program, command, directory, extras);
    if (!spawned.keeper) {
        run.Output = unableToRun(spawned.error);
        return run;
    }
    KeeperHandle &keeper = *spawned.keeper;
    if (extras.onStarted)
        extras.onStarted(keeper.pid());
    if (extras.input)
        extras.input->Attach(spawned.input.release());
    std::optional<ErrorLines> errors;
    if (extras.onErrorLine)
        errors.emplace(spawned.errors.get(), extras.onErrorLine);
    OutputKeeper kept(extras.keptBytes, extras.onLeftOutLine);
    bool aborted = readOutput(spawned.output.get(), keeper, checkAbort, onPiece, onError, extras,
                              kept, errors ? &*errors : nullptr);
    if (errors)
        errors->finish(kOrphanOutputGraceMs);

    run.ExitCode = waitForExit(keeper, checkAbort, aborted);
    if (extras.input)
        extras.input->Detach();
    run.End = aborted ? RunEnd::Cancelled : RunEnd::Exited;
    run.Output = kept.takeText();
    return run;
}

} // namespace Quilor
