#pragma once

#include "support/pseudoterminal.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace Quilor::Test {

// The device side of an STK500 version 1 boot loader (the protocol of Atmel's application note
// AVR061, which the Arduino boot loader speaks) on a pseudo-terminal, so that a real avrdude
// programs it through portName(). It keeps a flash and an EEPROM image: pages written land there
// and page reads are served from there, so avrdude's verify pass compares what it sent.
class Stk500Device
{
public:
    struct Options
    {
        QByteArray signature = QByteArray("\x1e\x95\x0f", 3); // ATmega328P
        int flashSize = 32 * 1024;
        int eepromSize = 1024;
        // After this many complete commands the device answers nothing more; -1 never.
        int answerCommands = -1;
    };

    Stk500Device() : Stk500Device(Options{}) {}
    explicit Stk500Device(const Options &options);
    ~Stk500Device();
    Stk500Device(const Stk500Device &) = delete;
    Stk500Device &operator=(const Stk500Device &) = delete;

    // Empty when the pseudo-terminal could not be made; error() says why.
    QString portName() const { return m_error.isEmpty() ? m_terminal.farName() : QString(); }
    QString error() const { return m_error; }

    // The memory images: 0xFF where nothing was written.
    QByteArray flash() const;
    QByteArray eeprom() const;
    // The number of flash bytes received in page writes.
    int flashBytesReceived() const;

private:
    void serve();
    bool readBytes(char *into, int count);
    bool readEnd();
    // Answers the command: in step, the payload, OK.
    void reply(const QByteArray &payload);
    // Writes an answer; once the device has gone silent, counts it only.
    void send(const QByteArray &answer);
    void handle(quint8 command);

    Options m_options;
    PseudoTerminal m_terminal;
    QString m_error;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_commands = 0;
    mutable std::mutex m_memoryLock;
    QByteArray m_flash;
    QByteArray m_eeprom;
    int m_flashReceived = 0;
    quint32 m_address = 0; // the last loaded address, in words
    std::thread m_thread;
};

// The bytes of an Intel HEX file as one image from address 0 (gaps as 0xFF); empty on a
// malformed line or a bad checksum.
QByteArray parseIntelHex(const QByteArray &text);

} // namespace Quilor::Test
