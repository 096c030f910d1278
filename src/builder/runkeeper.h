#pragma once

#include <sys/types.h>

namespace Quilor::Internal {

// The descriptors a run's keeper is handed; every other one it closes.
struct KeeperFds
{
    int input = -1;     // the child's standard input
    int output = -1;    // the write end of the output pipe: the child's stdout (and stderr)
    int errors = -1;    // the write end of a pipe for the child's stderr alone; -1: joined
    int errorPipe = -1; // the child writes its errno here when it cannot be started (close-on-exec)
    int status = -1;    // the keeper writes the child's wait status here once it has ended
    int control = -1;   // the read end of a pipe the runner holds open while the run goes on
};

// Runs in the process just forked for one run, and never returns: the keeper of the run. It
// leads a session of its own, is a child subreaper, and starts the child in that session. So
// whatever the run starts stays below the keeper, even a process that starts a session of its
// own or whose parent has ended. The keeper reaps them as they end and tells the child's end on
// `status`. When the control pipe closes (the runner is done, or has died), it kills every
// process still below it, reaps them, and exits. SIGTERM to its process group stops the child
// and not the keeper.
//
// Only async-signal-safe calls: the runner forked it from a process with many threads.
[[noreturn]] void RunKeeper(const char *program, char *const *argv, const char *directory,
                            const KeeperFds &fds);

} // namespace Quilor::Internal
