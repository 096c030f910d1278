#include "gdbport.h"

#include <simavr/sim_avr.h>
#include <simavr/sim_gdb.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Quilor::Sim {

namespace {

bool isListening(int fd)
{
    int listening = 0;
    socklen_t size = sizeof listening;
    return ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening;
}

// The highest descriptor looked at: the host opens only a handful.
int highestDescriptor()
{
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    return int(files.rlim_cur < 4096 ? files.rlim_cur : 4096);
}

} // namespace

bool GdbConnectionWatch::Gone()
{
    if (m_gone)
        return true;
    if (m_client < 0) {
        for (int fd = 3; fd < 64; ++fd) {
            sockaddr_in address{};
            socklen_t size = sizeof address;
            if (!isListening(fd) &&
                ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0 &&
                address.sin_family == AF_INET && ntohs(address.sin_port) == m_port) {
                m_client = fd;
                break;
            }
        }
        return false;
    }
    pollfd client{m_client, POLLRDHUP, 0};
    // libsimavr closes its end when it reads gdb's; either is the end of the session.
    m_gone = ::poll(&client, 1, 0) > 0 && (client.revents & (POLLRDHUP | POLLHUP | POLLNVAL));
    return m_gone;
}

int StartGdbServer(avr_t *avr, int port, std::string &error)
{
    // Non-blocking: libsimavr accepts after a select() that a stop signal may cut short with
    // the listening socket still marked, and a blocking accept would then hang until gdb came.
    const int ours = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int reuse = 1;
    ::setsockopt(ours, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (ours < 0 || ::bind(ours, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(ours, 1) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        if (ours >= 0)
            ::close(ours);
        return -1;
    }
    socklen_t size = sizeof address;
    ::getsockname(ours, reinterpret_cast<sockaddr *>(&address), &size);

    // Every listening socket already open is not libsimavr's.
    const int highest = highestDescriptor();
    std::string before(std::size_t(highest), '\0');
    for (int fd = 3; fd < highest; ++fd)
        before[std::size_t(fd)] = isListening(fd) ? 1 : 0;

    avr->gdb_port = 0; // any free port: it is replaced below
    if (avr_gdb_init(avr) != 0) {
        ::close(ours);
        error = "libsimavr's gdb server did not start";
        return -1;
    }
    for (int fd = 3; fd < highest; ++fd) {
        if (fd != ours && !before[std::size_t(fd)] && isListening(fd)) {
            ::dup2(ours, fd); // dup2 keeps no close-on-exec flag: the new fd is libsimavr's now
            ::close(ours);
            return ntohs(address.sin_port);
        }
    }
    ::close(ours);
    error = "libsimavr's gdb socket was not found";
    return -1;
}

} // namespace Quilor::Sim
