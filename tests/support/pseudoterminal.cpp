/*
 * Makes a pseudo-terminal pair and moves bytes through its near descriptor, while another program
 * opens the far end by name. The constructor only creates the pair, so holdFarEnd() has to follow
 * where the far end must stay open and raw. Both descriptors are -1 while unset, which lets
 * close() run again from the destructor.
 */
#include "support/pseudoterminal.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace Quilor::Test {

PseudoTerminal::PseudoTerminal()
{
    m_near = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The far end can be opened only after grantpt and unlockpt, and the && chain stops at the
    // first failure so that errno still tells its cause.
    const char *name = m_near >= 0 && ::grantpt(m_near) == 0 && ::unlockpt(m_near) == 0
                           ? ::ptsname(m_near)
                           : nullptr;
    if (!name) {
        m_error = QStringLiteral("posix_openpt: ") + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    m_farName = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::holdFarEnd()
{
    m_far = ::open(m_farName.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_far < 0)
        return false;
    termios raw{};
    ::tcgetattr(m_far, &raw);
    ::cfmakeraw(&raw);
    return ::tcsetattr(m_far, TCSANOW, &raw) == 0;
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // A write may take only part of the bytes, so the rest is offered again from where it stopped.
    while (left > 0) {
        const ssize_t put = ::write(m_near, data, size_t(left));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        left -= put;
    }
    return true;
}

QByteArray PseudoTerminal::read(int limit, int timeoutMs)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    // Each poll waits at most 10 ms, so the deadline is checked again even when nothing arrives.
    while (bytes.size() < limit && clock.elapsed() < timeoutMs) {
        pollfd wait{m_near, POLLIN, 0};
        if (::poll(&wait, 1, 10) <= 0)
            continue;
        char buffer[256];
        const ssize_t got =
            ::read(m_near, buffer, size_t(qMin<qsizetype>(limit - bytes.size(), 256)));
        if (got > 0)
            bytes.append(buffer, got);
        else if (got < 0 && errno != EAGAIN && errno != EINTR)
            ::usleep(10 * 1000); // no one holds the far end right now
    }
    return bytes;
}

void PseudoTerminal::close()
{
    if (m_far >= 0)
        ::close(m_far);
    if (m_near >= 0)
        ::close(m_near);
    m_far = -1;
    m_near = -1;
}

} // namespace Quilor::Test
