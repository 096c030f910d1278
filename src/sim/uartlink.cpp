/*
 * Carries bytes between the simulated UART's IRQs and file descriptors. Output writes each
 * firmware byte at once, while input goes from Poll into m_pending and from there through Feed,
 * which runs only while m_ready is set. Attach must come first, since it finds the input IRQ that
 * Feed raises. After Listen, Poll also accepts a client, which becomes both output and input until
 * DropClient.
 */
#include "uartlink.h"

#include "logroute.h"

#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_io.h>
#include <simavr/sim_irq.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Quilor::Sim {

bool UartLink::Attach(avr_t *avr, char uart)
{
    const uint32_t ioctl = AVR_IOCTL_UART_GETIRQ(uart);
    avr_irq_t *output = avr_io_getirq(avr, ioctl, UART_IRQ_OUTPUT);
    if (!output)
        return false;
    m_input = avr_io_getirq(avr, ioctl, UART_IRQ_INPUT);
    // Without this libsimavr prints the UART's lines on its log, '.' for every unprintable byte.
    uint32_t flags = 0;
    avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS(uart), &flags);
    // The flags were read first so that the others keep their values.
    flags &= ~uint32_t(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
    avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS(uart), &flags);
    // The callbacks hold this object's address, so it must not move once attached.
    avr_irq_register_notify(output, &UartLink::Output, this);
    avr_irq_register_notify(avr_io_getirq(avr, ioctl, UART_IRQ_OUT_XON), &UartLink::Xon, this);
    avr_irq_register_notify(avr_io_getirq(avr, ioctl, UART_IRQ_OUT_XOFF), &UartLink::Xoff, this);
    return true;
}

UartLink::~UartLink()
{
    DropClient();
    if (m_listener >= 0) {
        ::close(m_listener);
        ::unlink(m_socketPath.c_str());
    }
}

bool UartLink::Listen(const std::string &path, std::string &error)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal length is refused too, because the terminating zero needs a byte of sun_path.
    if (path.size() >= sizeof address.sun_path) {
        error = "socket path too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 1) != 0) {
        error = "cannot listen on " + path + ": " + std::strerror(errno);
        return false;
    }
    // Set only on success, so the destructor does not remove a file that made bind fail.
    m_socketPath = path;
    return true;
}

void UartLink::Poll()
{
    if (m_listener >= 0 && m_client < 0) {
        // Blocking, like stdout: a slow reader holds the firmware up instead of losing bytes.
        m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (m_client >= 0) {
            m_output = m_client;
            m_inputFd = m_client;
        }
    }
    // Stops reading while the firmware lags, leaving further input in the descriptor. A read
    // starting at 4095 bytes can still bring the total to 4607.
    if (m_inputFd < 0 || m_pending.size() >= 4096)
        return;
    pollfd waiting{m_inputFd, POLLIN, 0};
    // The zero timeout keeps the simulation from blocking in read when no input waits.
    if (::poll(&waiting, 1, 0) <= 0)
        return;
    char buffer[512];
    const ssize_t got = ::read(m_inputFd, buffer, sizeof buffer);
    if (got > 0) {
        m_pending.append(buffer, std::size_t(got));
        Feed();
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        // The input has ended; what was read still reaches the firmware.
        if (m_inputFd == m_client)
            DropClient();
        else
            m_inputFd = -1;
    }
}

// Leaves m_pending alone, so bytes received before the client went are still fed.
void UartLink::DropClient()
{
    if (m_client < 0)
        return;
    ::close(m_client);
    if (m_output == m_client)
        m_output = -1;
    if (m_inputFd == m_client)
        m_inputFd = -1;
    m_client = -1;
}

void UartLink::Feed()
{
    // Raising a byte may call Xoff at once, which ends the loop.
    std::size_t taken = 0;
    // If Xoff arrives during the third of ten bytes, three are erased and seven wait for Xon.
    while (m_ready && taken < m_pending.size())
        avr_raise_irq(m_input, uint8_t(m_pending[taken++]));
    m_pending.erase(0, taken);
}

void UartLink::Output(avr_irq_t *, unsigned value, void *self)
{
    auto *link = static_cast<UartLink *>(self);
    if (link->m_output < 0)
        return;
    const char byte = char(value & 0xff);
    // Only a socket client is dropped on failure, which frees Poll to accept the next one; any
    // other output stays set.
    if (!WriteAll(link->m_output, &byte, 1) && link->m_output == link->m_client)
        link->DropClient();
}

void UartLink::Xon(avr_irq_t *, unsigned, void *self)
{
    auto *link = static_cast<UartLink *>(self);
    // Set before Feed, whose loop would otherwise take nothing.
    link->m_ready = true;
    link->Feed();
}

void UartLink::Xoff(avr_irq_t *, unsigned, void *self)
{
    static_cast<UartLink *>(self)->m_ready = false;
}

} // namespace Quilor::Sim
