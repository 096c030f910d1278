#pragma once

#include <string>

struct avr_t;
struct avr_irq_t;

namespace Quilor::Sim {

// One UART of the simulated processor joined to the outside: every byte the firmware writes goes
// to the output descriptor as it is written, and the bytes read from the input descriptor are
// fed into the UART's input as fast as its receive buffer takes them (libsimavr says XON/XOFF).
// Everything runs on the simulation thread; Poll() is called now and then to take new input.
class UartLink
{
public:
    // False when the processor has no UART of that name.
    bool Attach(avr_t *avr, char uart);
    // A descriptor of -1 drops the output or takes no input.
    void SetOutput(int fd) { m_output = fd; }
    void SetInput(int fd) { m_inputFd = fd; }
    // Serves the UART on a Unix-domain socket at `path`: one client at a time is its output and
    // input. False, with `error` set, when the socket cannot be made.
    bool Listen(const std::string &path, std::string &error);
    // Takes what waits on the input and a new client of the socket, without blocking.
    void Poll();
    ~UartLink();

private:
    static void Output(avr_irq_t *irq, unsigned value, void *self);
    static void Xon(avr_irq_t *irq, unsigned value, void *self);
    static void Xoff(avr_irq_t *irq, unsigned value, void *self);
    void Feed();
    void DropClient();

    avr_irq_t *m_input = nullptr;
    int m_output = -1;
    int m_inputFd = -1;
    int m_listener = -1;
    int m_client = -1;
    std::string m_socketPath;
    std::string m_pending; // read, not yet taken by the UART
    bool m_ready = true;   // XON: the receive buffer has room
};

} // namespace Quilor::Sim
