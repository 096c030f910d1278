/*
 * Puts a pipe in place of standard output and error, and has a reader thread turn what arrives
 * there into prefixed lines on a saved copy of the original standard error. Library prints and
 * Logger go in through the pipe and come out of Pump. Control skips the pipe and writes to that
 * copy directly, so its order against library lines holds only after Sync or Finish.
 */
#include "logroute.h"

#include <simavr/sim_avr.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Quilor::Sim {

namespace {

// A line no library print makes: the reader counts it instead of writing it out.
const std::string kSyncLine = "\x01quilor-sim sync";

// libsimavr colours some of its lines for a terminal; the lines are read by a program.
std::string withoutColours(const std::string &line)
{
    std::string plain;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Skips through the sequence's final byte: in "\x1b[31mred" that is the 'm', and "red" is
        // kept. A sequence cut off by the line end takes the rest of the line with it.
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < line.size() && !(line[end] >= '@' && line[end] <= '~'))
                ++end;
            i = end;
            continue;
        }
        plain += line[i];
    }
    return plain;
}

} // namespace

bool LogRoute::s_crashed = false;

bool WriteAll(int fd, const char *data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= std::size_t(written);
    }
    return true;
}

LogRoute::LogRoute()
{
    // Copies are numbered from 3 up, so the dup2 calls below cannot overwrite them.
    m_uartOut = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    m_errOut = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return; // the library then prints where it always would; the UART bytes stay apart
    m_pipeRead = fds[0];
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    // Unbuffered, or printed text could sit in stdio while a sync line written straight to the
    // descriptor overtook it.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    m_reader = std::thread([this] { Pump(); });
}

LogRoute::~LogRoute()
{
    Finish();
}

void LogRoute::Control(const std::string &text)
{
    const std::string line = "quilor-sim: " + text + "\n";
    WriteAll(m_errOut, line.data(), line.size());
}

void LogRoute::Sync()
{
    // With no reader to count the sync line, the wait below would never end.
    if (!m_reader.joinable() || m_finished)
        return;
    // On a line of its own even after a library print without a line end.
    const std::string line = "\n" + kSyncLine + "\n";
    std::unique_lock<std::mutex> locked(m_lock);
    const unsigned asked = ++m_syncsAsked;
    WriteAll(STDERR_FILENO, line.data(), line.size());
    m_synced.wait(locked, [&] { return m_syncsSeen >= asked; });
}

void LogRoute::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_reader.joinable()) {
        // Replacing both descriptors closes the pipe's last write ends. The reader then drains
        // what is left, reads end of file and can be joined.
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::close(devNull);
        m_reader.join();
        ::close(m_pipeRead);
    }
}

void LogRoute::Pump()
{
    std::string pending;
    char buffer[4096];
    const auto emit = [&](const std::string &text) {
        const std::string line = "simavr: " + withoutColours(text) + "\n";
        WriteAll(m_errOut, line.data(), line.size());
    };
    for (;;) {
        const ssize_t got = ::read(m_pipeRead, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // A read may end inside a line: after "ab\ncd" the "cd" stays here until its line end
        // arrives.
        pending.append(buffer, std::size_t(got));
        std::size_t start = 0;
        for (std::size_t end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n', start)) {
            std::string line = pending.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == kSyncLine) {
                const std::lock_guard<std::mutex> locked(m_lock);
                ++m_syncsSeen;
                m_synced.notify_all();
            } else if (!line.empty()) {
                // Empty lines are dropped, among them the one made by the line end that Sync puts
                // first.
                emit(line);
            }
            start = end + 1;
        }
        pending.erase(0, start);
    }
    if (!pending.empty())
        emit(pending);
}

void LogRoute::Logger(::avr_t *avr, int level, const char *format, va_list args)
{
    char text[1024];
    const int length = std::vsnprintf(text, sizeof text, format, args);
    // Checked before the level filter, so a crash is noted even when its message is not logged.
    if (length > 0 && std::strstr(text, "avr_sadly_crashed"))
        s_crashed = true;
    if (avr && avr->log < level)
        return;
    // Written into the route's pipe like any other library print: one place makes the lines.
    if (length > 0)
        WriteAll(STDERR_FILENO, text, std::min<std::size_t>(std::size_t(length), sizeof text - 1));
}

} // namespace Quilor::Sim
