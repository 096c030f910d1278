#pragma once

#include <string>

struct avr_t;

namespace Quilor::Sim {

// Starts libsimavr's gdb server on 127.0.0.1:`port` (0: a free port the kernel picks) and
// returns the port it listens on, or -1 with `error` set. libsimavr itself listens on every
// address and only on a port given in advance; its listening socket is swapped for one of ours,
// bound to the loopback address, before anything has waited on it.
int StartGdbServer(avr_t *avr, int port, std::string &error);

// Tells when gdb's connection to the server on `port` has come and gone. libsimavr resumes the
// firmware when gdb leaves and says so only in its log, so the host looks at the connection.
class GdbConnectionWatch
{
public:
    explicit GdbConnectionWatch(int port) : m_port(port) {}
    // True once a connection has been made and has closed; a few system calls at most.
    bool Gone();

private:
    int m_port;
    int m_client = -1;
    bool m_gone = false;
};

} // namespace Quilor::Sim
