#pragma once

#include <QByteArray>
#include <QString>

namespace Quilor::Test {

// The near end of a pseudo-terminal pair: what a device on a serial line would see. The far end,
// farName() ("/dev/pts/N"), is what the program under test opens as its serial port.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Empty when the pair could not be made; error() says why.
    QString farName() const { return m_farName; }
    QString error() const { return m_error; }
    int nearFd() const { return m_near; }

    // Holds the far end open in raw mode, so that the near end never reads a hang-up while the
    // program under test has it closed, and nothing is echoed before the program sets it up.
    bool holdFarEnd();
    // Writes all of `bytes`; false on an error.
    bool write(const QByteArray &bytes);
    // The bytes that arrive within `timeoutMs`, at most `limit`; returns early once `limit` have
    // come.
    QByteArray read(int limit, int timeoutMs);
    // Ends the pair from this side, as an unplugged device would.
    void close();

private:
    int m_near = -1;
    int m_far = -1;
    QString m_farName;
    QString m_error;
};

} // namespace Quilor::Test
