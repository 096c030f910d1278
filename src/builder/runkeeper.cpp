#include "builder/runkeeper.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iterator>

extern char **environ;

namespace Quilor::Internal {

namespace {

// The most children one look at /proc takes; more are found on the next round.
constexpr int kChildrenPerRound = 512;

// The child tells of a failure before its exec by its errno on `errorPipe`, and ends.
[[noreturn]] void failInChild(int errorPipe)
{
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

[[noreturn]] void execChild(const char *program, char *const *argv, const char *directory,
                            const KeeperFds &fds)
{
    if (::dup2(fds.input, STDIN_FILENO) < 0 || ::dup2(fds.output, STDOUT_FILENO) < 0 ||
        ::dup2(fds.errors >= 0 ? fds.errors : fds.output, STDERR_FILENO) < 0)
        failInChild(fds.errorPipe);
    if (directory && ::chdir(directory) != 0)
        failInChild(fds.errorPipe);
    // The default dispositions and an empty mask, whatever the keeper and the runner set.
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGXFSZ})
        ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(program, argv, environ);
    failInChild(fds.errorPipe);
}

// Closes every descriptor above the standard ones but those in `keep`.
void closeAllBut(int *keep, int count)
{
    for (int i = 1; i < count; ++i) {
        for (int j = i; j > 0 && keep[j - 1] > keep[j]; --j) {
            const int swap = keep[j];
            keep[j] = keep[j - 1];
            keep[j - 1] = swap;
        }
    }
    unsigned next = STDERR_FILENO + 1;
    for (int i = 0; i < count; ++i) {
        if (keep[i] < 0)
            continue; // a descriptor the run does without
        const unsigned fd = unsigned(keep[i]);
        if (fd > next)
            ::close_range(next, fd - 1, 0);
        if (fd >= next)
            next = fd + 1;
    }
    ::close_range(next, ~0u, 0);
}

void onChildEnded(int)
{}

void sleepMs(int ms)
{
    const timespec delay{0, long(ms) * 1000 * 1000};
    ::nanosleep(&delay, nullptr);
}

class Keeper
{
public:
    Keeper(pid_t child, int statusPipe) : m_child(child), m_statusPipe(statusPipe) {}

    // Reaps whatever has ended; false once nothing is left below the keeper.
    bool reap()
    {
        for (;;) {
            int status = 0;
            const pid_t ended = ::waitpid(-1, &status, WNOHANG);
            if (ended == 0)
                return true;
            if (ended < 0)
                return errno != ECHILD;
            if (ended == m_child)
                tellStatus(status);
        }
    }

    // Kills what is left, round by round: a process whose parent is killed becomes the keeper's
    // child for the next round. A reaped process cannot be named here, so no pid is reused
    // between the look and the kill.
    void killEverything()
    {
        while (reap()) {
            pid_t children[kChildrenPerRound];
            const int count = childrenOfSelf(children);
            if (count < 0) {
                // No list of children (a kernel without it): at least the child goes.
                ::kill(m_child, SIGKILL);
                while (reapBlocking(m_child))
                    ;
                return;
            }
            for (int i = 0; i < count; ++i)
                ::kill(children[i], SIGKILL);
            sleepMs(1);
        }
    }

private:
    bool reapBlocking(pid_t pid)
    {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, 0);
        if (ended == m_child)
            tellStatus(status);
        return ended < 0 && errno == EINTR;
    }

    void tellStatus(int status)
    {
        [[maybe_unused]] const ssize_t written = ::write(m_statusPipe, &status, sizeof status);
    }

    // The keeper's children from /proc/PID/task/PID/children; -1 when it cannot be read.
    static int childrenOfSelf(pid_t *children)
    {
        char path[64] = "/proc/";
        char digits[16];
        int length = 0;
        for (pid_t pid = ::getpid(); pid > 0; pid /= 10)
            digits[length++] = char('0' + pid % 10);
        char *at = path + 6;
        for (int copy = 0; copy < 2; ++copy) {
            for (int i = length - 1; i >= 0; --i)
                *at++ = digits[i];
            const char *part = copy == 0 ? "/task/" : "/children";
            while (*part)
                *at++ = *part++;
        }
        *at = '\0';
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        char text[kChildrenPerRound * 8];
        ssize_t size = 0;
        while (size < ssize_t(sizeof text)) {
            const ssize_t got = ::read(fd, text + size, sizeof text - size);
            if (got > 0)
                size += got;
            else if (got == 0 || errno != EINTR)
                break;
        }
        ::close(fd);
        int count = 0;
        pid_t number = 0;
        bool inNumber = false;
        // A number cut off at the buffer's end is left for the next round.
        for (ssize_t i = 0; i < size && count < kChildrenPerRound; ++i) {
            if (text[i] >= '0' && text[i] <= '9') {
                number = number * 10 + (text[i] - '0');
                inNumber = true;
            } else {
                if (inNumber)
                    children[count++] = number;
                number = 0;
                inNumber = false;
            }
        }
        return count;
    }

    const pid_t m_child;
    const int m_statusPipe;
};

} // namespace

void RunKeeper(const char *program, char *const *argv, const char *directory, const KeeperFds &fds)
{
    ::setsid();
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // A cancel sends SIGTERM to the whole group: the keeper stays to clean up after it.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE})
        ::signal(sig, SIG_IGN);
    // Descriptors of other runs this process had open would keep their pipes from breaking.
    int keep[] = {fds.input, fds.output, fds.errors, fds.errorPipe, fds.status, fds.control};
    closeAllBut(keep, int(std::size(keep)));

    sigset_t childEnded;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    sigset_t waiting;
    ::sigprocmask(SIG_BLOCK, &childEnded, &waiting);
    sigdelset(&waiting, SIGCHLD);
    struct sigaction action
    {};
    action.sa_handler = onChildEnded;
    ::sigaction(SIGCHLD, &action, nullptr);

    // vfork: the keeper is a copy of a large process, and copying it again for a child that only
    // sets up its descriptors and signals and execs (system calls on its own stack, no handler
    // can run: every signal is ignored, blocked or default) costs more than the run of a small
    // tool. The keeper waits meanwhile, and learns of a failed exec on the error pipe as before.
    const pid_t child = ::vfork();
    if (child < 0)
        failInChild(fds.errorPipe);
    if (child == 0)
        execChild(program, argv, directory, fds);
    ::close(fds.input);
    ::close(fds.output);
    if (fds.errors >= 0)
        ::close(fds.errors);
    ::close(fds.errorPipe);

    Keeper keeper(child, fds.status);
    for (;;) {
        keeper.reap();
        // SIGCHLD is let through only while waiting here, so no end goes unnoticed.
        pollfd control{fds.control, POLLIN, 0};
        if (::ppoll(&control, 1, nullptr, &waiting) > 0)
            break; // the runner is done: it closed the pipe, or it has died
    }
    keeper.killEverything();
    ::_exit(0);
}

} // namespace Quilor::Internal
