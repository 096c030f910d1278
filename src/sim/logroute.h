#pragma once

#include <condition_variable>
#include <cstdarg>
#include <mutex>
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

    // Where the UART bytes go: a copy of the descriptor the host was started with as its standard
    // output, taken before standard output was pointed into the log pipe.
    int UartOutput() const { return m_uartOut; }
    // One control line; `text` has no line end.
    void Control(const std::string &text);
    // Waits until what the library printed so far has been written out: the firmware's first
    // bytes then come after the lines of its loading, and a reader sees them in that order.
    void Sync();
    // Writes out what the library printed so far, so that a control line written next comes
    // after it. The route takes no more library output afterwards.
    void Finish();

    // libsimavr's logger (avr_global_logger_set).
    static void Logger(::avr_t *avr, int level, const char *format, va_list args);
    // True once libsimavr has given up on the firmware (avr_sadly_crashed). Without gdb it then
    // ends the run as crashed itself; under gdb it only halts the CPU, and tells gdb nothing, so
    // only its log says so.
    static bool Crashed() { return s_crashed; }

private:
    void Pump();

    int m_uartOut = -1;
    int m_errOut = -1;
    int m_pipeRead = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_synced;
    unsigned m_syncsAsked = 0; // written on the caller's thread
    unsigned m_syncsSeen = 0;  // written by the reader, under m_lock
    static bool s_crashed;     // the logger runs on the simulation thread
    bool m_finished = false;
};

// Writes all of `length` bytes, retrying short writes; false when the descriptor fails.
bool WriteAll(int fd, const char *data, std::size_t length);

} // namespace Quilor::Sim
