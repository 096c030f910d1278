#pragma once

#include <cstdarg>
#include <string>
#include <thread>

struct avr_t;

namespace Quilor::Sim {

// Keeps stderr to whole lines of two kinds: control lines ("quilor-sim: ...") written here, and
// everything libsimavr prints — through its logger or straight to stdout or stderr — as lines
// starting "simavr: ". Standard output and error are pointed into a pipe read by a thread of
// ours, so no stray library print can land among the UART bytes; the UART bytes go to the
// descriptor UartOutput() returns.
class LogRoute
{
public:
    LogRoute();
    ~LogRoute();
    LogRoute(const LogRoute &) = delete;
    LogRoute &operator=(const LogRoute &) = delete;

    // The original standard output.
    int UartOutput() const { return m_uartOut; }
    // One control line; `text` has no line end.
    void Control(const std::string &text);
    // Writes out what the library printed so far, so that a control line written next comes
    // after it. The route takes no more library output afterwards.
    void Finish();

    // libsimavr's logger (avr_global_logger_set).
    static void Logger(::avr_t *avr, int level, const char *format, va_list args);

private:
    void Pump();

    int m_uartOut = -1;
    int m_errOut = -1;
    int m_pipeRead = -1;
    std::thread m_reader;
    bool m_finished = false;
};

// Writes all of `length` bytes, retrying short writes; false when the descriptor fails.
bool WriteAll(int fd, const char *data, std::size_t length);

} // namespace Quilor::Sim
