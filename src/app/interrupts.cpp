/*
 * Carries Unix signals into Qt's event loop through a pipe. The handler just writes one byte, a
 * call that is allowed inside a signal handler. A socket notifier on the read end then wakes the
 * loop, drains the pipe and emits interrupted().
 */
#include "app/interrupts.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Quilor::CommandLine {

namespace {

int g_interruptPipe[2] = {-1, -1};

void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_interruptPipe[1], &byte, 1);
}

} // namespace

InterruptWatcher::InterruptWatcher(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
{
    if (g_interruptPipe[0] < 0 && ::pipe2(g_interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action
    {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : signalNumbers)
        ::sigaction(number, &action, nullptr);
    m_notifier = new QSocketNotifier(g_interruptPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Signals that pile up before this runs end as one interrupted(). The read does not block,
        // so the loop stops once the pipe is empty.
        while (::read(g_interruptPipe[0], bytes, sizeof bytes) > 0) {
        }
        emit interrupted();
    });
}

InterruptWatcher::~InterruptWatcher() = default;

} // namespace Quilor::CommandLine
