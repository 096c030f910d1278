#include "build/runcaptured.h"

#include <QStringDecoder>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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

bool makePipe(Fd &readEnd, Fd &writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // Above the standard descriptors, so that setting up the child's 0, 1 and 2 cannot overwrite
    // one pipe end with another when this process was started with one of them closed.
    for (int &fd : fds) {
        if (fd <= STDERR_FILENO) {
            const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            ::close(fd);
            fd = moved;
        }
    }
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return fds[0] >= 0 && fds[1] >= 0;
}

void sleepMs(int ms)
{
    const timespec delay{0, long(ms) * 1000 * 1000};
    ::nanosleep(&delay, nullptr);
}

// Ends the child and everything it started (make's compilers hold the pipe too): a polite
// SIGTERM, then SIGKILL for whatever is still there. The group id stays reserved until the
// leader is reaped, so the SIGKILL cannot reach a stranger.
void terminateGroup(pid_t child)
{
    ::kill(-child, SIGTERM);
    for (int waited = 0; waited < kTerminateGraceMs; waited += 10) {
        siginfo_t info{};
        if (::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child)
            break;
        sleepMs(10);
    }
    ::kill(-child, SIGKILL);
}

// The pipe can break while the child lives on (it closed its output), so the wait still
// honours a cancel; `aborted` becomes true when it did.
int waitForExit(pid_t child, const CheckAbortCallback &checkAbort, bool &aborted)
{
    int status = 0;
    // A child that has closed the pipe is normally about to end: look again soon, then less often.
    int pauseMs = 1;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, aborted ? 0 : WNOHANG);
        if (done == child)
            break;
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        bool abort = false;
        if (checkAbort)
            checkAbort(abort);
        if (abort) {
            terminateGroup(child);
            aborted = true;
        } else {
            sleepMs(pauseMs);
            pauseMs = qMin(2 * pauseMs, kAbortPollMs);
        }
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

} // namespace

void RunCaptured(const QStringList &command, const QString &directory, bool appendExitCode,
                 QString &result, const CheckAbortCallback &checkAbort, const TextCallback &onPiece,
                 const TextCallback &onError, PieceEnd pieceEnd)
{
    result.clear();
    if (command.isEmpty() || command.first().isEmpty()) {
        result = unableToRun(ENOENT);
        return;
    }

    Fd outRead, outWrite, inRead, inWrite;
    if (!makePipe(outRead, outWrite) || !makePipe(inRead, inWrite)) {
        result = unableToRun(errno);
        return;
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

    // The child gets stdin from a pipe nobody writes, stdout and stderr on one pipe, its own
    // session (so a cancel can reach its whole process group, and a Ctrl+C in our terminal
    // reaches only us), the default signal dispositions and an empty signal mask.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDERR_FILENO);
    if (!dir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &noSignals);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = -1;
    const int spawnError = posix_spawnp(&child, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (spawnError != 0) {
        result = unableToRun(spawnError);
        return;
    }

    // Only the child may hold the write end, so the pipe ends when the last process it started
    // has gone. The input pipe's write end stays open and silent until the end.
    outWrite.close();
    inRead.close();

    // Non-blocking reads: while output flows each read is one system call; only an empty pipe
    // waits in poll, which wakes now and then to look at the abort flag.
    ::fcntl(outRead.get(), F_SETFL, ::fcntl(outRead.get(), F_GETFL) | O_NONBLOCK);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString pending;
    bool aborted = false;
    char buffer[kReadSize];
    for (;;) {
        bool abort = false;
        if (checkAbort)
            checkAbort(abort);
        if (abort) {
            terminateGroup(child);
            aborted = true;
            break;
        }
        const ssize_t got = ::read(outRead.get(), buffer, kReadSize);
        if (got == 0)
            break; // every writer has closed the pipe
        if (got < 0) {
            if (errno == EAGAIN) {
                pollfd wait{outRead.get(), POLLIN, 0};
                ::poll(&wait, 1, kAbortPollMs);
                continue;
            }
            if (errno == EINTR)
                continue;
            // A pipe that fails once does not recover; reading on would only repeat the error.
            if (onError)
                onError(QStringLiteral("Pipe read error, could not execute file"));
            break;
        }
        qsizetype length = 0;
        while (length < got && buffer[length] != '\0')
            ++length;
        // Decoded in place: a UTF-8 sequence split between reads completes in the next one, and
        // n bytes (plus at most 3 held back) never make more than n + 4 UTF-16 units.
        const qsizetype start = result.size();
        result.resize(start + length + 4);
        QChar *end = decoder.appendToBuffer(result.data() + start, QByteArrayView(buffer, length));
        result.truncate(end - result.constData());
        if (onPiece && pieceEnd == PieceEnd::EveryRead) {
            if (result.size() > start)
                onPiece(result.sliced(start));
        } else if (onPiece) {
            pending += QStringView(result).sliced(start);
            if (pending.endsWith(u'\n') || pending.endsWith(u'\r')) {
                pending.chop(1);
                onPiece(pending);
                pending.clear();
            }
        }
    }

    const int exitCode = waitForExit(child, checkAbort, aborted);
    if (appendExitCode)
        result += u' ' + QString::number(aborted ? 1u : unsigned(exitCode));
}

} // namespace Quilor
