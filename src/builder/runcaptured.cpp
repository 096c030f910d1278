#include "builder/runcaptured.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

namespace Quilor {

namespace {

constexpr int kReadSize = 16;
// While the child is silent the abort flag is looked at this often.
constexpr int kAbortPollMs = 50;
// A process group asked to stop gets this long before it is killed.
constexpr int kTerminateGraceMs = 2000;
// While output flows without a pause, whether the child has ended is looked at every so many
// reads.
constexpr int kReadsBetweenExitChecks = 4096;

class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { close(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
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

// True once the child has ended; it stays unreaped, so its process group id cannot be reused.
bool hasExited(pid_t child)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child;
}

// Ends the child and everything it started (make's compilers hold the pipe too): a polite
// SIGTERM, then SIGKILL for whatever is still there.
void terminateGroup(pid_t child)
{
    ::kill(-child, SIGTERM);
    for (int waited = 0; waited < kTerminateGraceMs && !hasExited(child); waited += 10)
        sleepMs(10);
    ::kill(-child, SIGKILL);
}

// The pipe can break while the child lives on (it closed its output), so the wait still
// honours a cancel; `aborted` becomes true when it did. Whatever the child left running in its
// group is ended before the child is reaped.
int waitForExit(pid_t child, const CheckAbortCallback &checkAbort, bool &aborted)
{
    // A child that has closed the pipe is normally about to end: look again soon, then less often.
    int pauseMs = 1;
    while (!hasExited(child)) {
        bool abort = false;
        if (checkAbort && !aborted)
            checkAbort(abort);
        if (abort) {
            terminateGroup(child);
            aborted = true;
        } else {
            sleepMs(pauseMs);
            pauseMs = qMin(2 * pauseMs, kAbortPollMs);
        }
    }
    ::kill(-child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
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

// The program as execve needs it: a name with a '/' as it is, else the first executable file of
// that name in PATH. Empty when there is none.
QByteArray resolveProgram(const QString &program)
{
    const QByteArray name = program.toLocal8Bit();
    if (name.contains('/'))
        return name;
    const QByteArray path = qgetenv("PATH");
    for (const QByteArray &folder : path.split(':')) {
        const QByteArray candidate = (folder.isEmpty() ? QByteArray(".") : folder) + '/' + name;
        struct stat info{};
        if (::stat(candidate.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// The child tells of a failure before its exec by its errno on `errorPipe`, and ends.
[[noreturn]] void failInChild(int errorPipe)
{
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void execChild(const char *program, char *const *argv, const char *directory,
                            int input, int output, int errorPipe, pid_t parent)
{
    const auto fail = [errorPipe] { failInChild(errorPipe); };
    // Its own session: a cancel reaches its whole process group, and a Ctrl+C in our terminal
    // reaches only us. It ends when we die, even by SIGKILL.
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::_exit(127);
    if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
        ::dup2(output, STDERR_FILENO) < 0)
        fail();
    if (directory && ::chdir(directory) != 0)
        fail();
    // The default dispositions and an empty mask, whatever this process set for itself.
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGXFSZ})
        ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(program, argv, environ);
    failInChild(errorPipe);
}

// The output as it is kept: everything up to the kept size, beyond it the first and the last
// half of it.
class OutputKeeper
{
public:
    explicit OutputKeeper(qsizetype keptBytes) : m_half(qMax<qsizetype>(keptBytes / 2, 1)) {}

    void append(const char *bytes, qsizetype length)
    {
        if (m_head.size() < m_half) {
            const qsizetype room = qMin(length, m_half - m_head.size());
            m_head.append(bytes, room);
            bytes += room;
            length -= room;
        }
        if (length == 0)
            return;
        m_tail.append(bytes, length);
        // Trimmed in steps of half the kept size, so trimming costs no more than the copying.
        if (m_tail.size() > 2 * m_half) {
            const qsizetype excess = m_tail.size() - m_half;
            m_left += excess;
            m_tail.remove(0, excess);
        }
    }

    QString text()
    {
        if (m_tail.size() > m_half) {
            const qsizetype excess = m_tail.size() - m_half;
            m_left += excess;
            m_tail.remove(0, excess);
        }
        if (m_left == 0)
            return QString::fromUtf8(m_head + m_tail);
        // The gap falls between lines where the kept parts have line ends.
        const qsizetype headEnd = m_head.lastIndexOf('\n');
        if (headEnd >= 0) {
            m_left += m_head.size() - headEnd - 1;
            m_head.truncate(headEnd + 1);
        } else {
            m_head.append('\n');
        }
        const qsizetype tailStart = m_tail.indexOf('\n');
        if (tailStart >= 0 && tailStart + 1 < m_tail.size()) {
            m_left += tailStart + 1;
            m_tail.remove(0, tailStart + 1);
        }
        return QString::fromUtf8(m_head) +
               QStringLiteral("[\u2026 %1 bytes of output left out \u2026]\n").arg(m_left) +
               QString::fromUtf8(m_tail);
    }

private:
    const qsizetype m_half;
    QByteArray m_head;
    QByteArray m_tail;
    qint64 m_left = 0;
};

} // namespace

QString CapturedRun::TextWithExitCode() const
{
    if (!Started())
        return Output;
    const bool ownLine = Output.isEmpty() || Output.endsWith(u'\n') || Output.endsWith(u'\r');
    return Output + (ownLine ? QStringLiteral(" ") : QStringLiteral("\n ")) +
           QString::number(unsigned(ExitCode));
}

CapturedRun RunCaptured(const QStringList &command, const QString &directory,
                        const CheckAbortCallback &checkAbort, const TextCallback &onPiece,
                        const TextCallback &onError, const RunExtras &extras)
{
    CapturedRun run;
    const QByteArray program = command.isEmpty() ? QByteArray() : resolveProgram(command.first());
    if (program.isEmpty()) {
        run.Output = unableToRun(ENOENT);
        return run;
    }

    Fd outRead, outWrite, errorRead, errorWrite;
    Fd input(aboveStandard(::open("/dev/null", O_RDONLY | O_CLOEXEC)));
    if (input.get() < 0 || !makePipe(outRead, outWrite) || !makePipe(errorRead, errorWrite)) {
        run.Output = unableToRun(errno);
        return run;
    }

    std::vector<QByteArray> argBytes;
    argBytes.reserve(size_t(command.size()));
    for (const QString &arg : command)
        argBytes.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &arg : argBytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const QByteArray dir = directory.toLocal8Bit();

    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        run.Output = unableToRun(errno);
        return run;
    }
    if (child == 0)
        execChild(program.constData(), argv.data(), dir.isEmpty() ? nullptr : dir.constData(),
                  input.get(), outWrite.get(), errorWrite.get(), parent);

    // Only the child may hold the write ends: the error pipe breaks at the exec, the output pipe
    // when the last process the child started has closed it.
    outWrite.close();
    errorWrite.close();
    input.close();
    int startError = 0;
    ssize_t got = 0;
    do
        got = ::read(errorRead.get(), &startError, sizeof startError);
    while (got < 0 && errno == EINTR);
    if (got == sizeof startError) {
        int status = 0;
        ::waitpid(child, &status, 0);
        run.Output = unableToRun(startError);
        return run;
    }

    // Non-blocking reads: while output flows each read is one system call; only an empty pipe
    // waits in poll, which wakes now and then to look at the abort flag and the child.
    ::fcntl(outRead.get(), F_SETFL, ::fcntl(outRead.get(), F_GETFL) | O_NONBLOCK);
    OutputKeeper kept(extras.keptBytes);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString pending;
    bool aborted = false;
    qint64 graceEnd = -1; // set when the child has exited
    int readsSinceCheck = 0;
    char buffer[kReadSize];
    // A zero byte is kept as U+FFFD, so nothing after it is lost.
    static const char kReplacement[] = "\xEF\xBF\xBD";
    for (;;) {
        bool abort = false;
        if (checkAbort)
            checkAbort(abort);
        if (abort) {
            terminateGroup(child);
            aborted = true;
            break;
        }
        if (graceEnd < 0 && ++readsSinceCheck >= kReadsBetweenExitChecks) {
            readsSinceCheck = 0;
            if (hasExited(child))
                graceEnd = nowMs() + kOrphanOutputGraceMs;
        }
        if (graceEnd >= 0 && nowMs() >= graceEnd)
            break; // what the child left running writes on; it is ended below
        const ssize_t length = ::read(outRead.get(), buffer, kReadSize);
        if (length == 0)
            break; // every writer has closed the pipe
        if (length < 0) {
            if (errno == EAGAIN) {
                if (graceEnd < 0 && hasExited(child))
                    graceEnd = nowMs() + kOrphanOutputGraceMs;
                const int wait =
                    graceEnd < 0 ? kAbortPollMs
                                 : int(qBound(qint64(0), graceEnd - nowMs(), qint64(kAbortPollMs)));
                pollfd ready{outRead.get(), POLLIN, 0};
                ::poll(&ready, 1, wait);
                continue;
            }
            if (errno == EINTR)
                continue;
            // A pipe that fails once does not recover; reading on would only repeat the error.
            if (onError)
                onError(QStringLiteral("Pipe read error, could not execute file"));
            break;
        }
        QByteArray piece;
        const char *bytes = buffer;
        qsizetype size = length;
        if (std::memchr(buffer, '\0', size_t(length))) {
            for (ssize_t i = 0; i < length; ++i) {
                if (buffer[i] == '\0')
                    piece.append(kReplacement, 3);
                else
                    piece.append(buffer[i]);
            }
            bytes = piece.constData();
            size = piece.size();
        }
        kept.append(bytes, size);
        if (extras.onRead || onPiece) {
            const QString text = decoder.decode(QByteArrayView(bytes, size));
            if (extras.onRead && !text.isEmpty())
                extras.onRead(text);
            if (onPiece)
                pending += text;
        }
        if (onPiece) {
            if (pending.endsWith(u'\n') || pending.endsWith(u'\r')) {
                pending.chop(1);
                onPiece(pending);
                pending.clear();
            }
        }
    }

    const int exitCode = waitForExit(child, checkAbort, aborted);
    // A child whose end could not be read counts as failed.
    run.ExitCode = aborted || exitCode < 0 ? 1 : exitCode;
    run.ChildExitCode = exitCode;
    run.Output = kept.text();
    return run;
}

} // namespace Quilor
