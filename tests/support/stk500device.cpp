/*
 * Plays the device end of a serial programming session: a thread takes one command at a time from
 * the pseudo-terminal, checks its end byte and answers. serve() reads the command byte and
 * handle() the rest, both through readBytes(), which is where the thread waits and notices a stop.
 * Answers go through send(), which counts them and can fall silent. The memory images are shared
 * with the test's thread under m_memoryLock, while m_address is used by the serving thread alone.
 * parseIntelHex() stands apart and builds an image that a test can compare with flash().
 */
#include "support/stk500device.h"

#include <QList>

#include <optional>
#include <poll.h>
#include <unistd.h>

namespace Quilor::Test {

namespace {

// Protocol bytes.
constexpr quint8 kEop = 0x20; // Sync_CRC_EOP, ends every command
constexpr quint8 kOk = 0x10;
constexpr quint8 kFailed = 0x11;
constexpr quint8 kUnknown = 0x12;
constexpr quint8 kInSync = 0x14;
constexpr quint8 kNoSync = 0x15;

enum Command : quint8
{
    GetSync = 0x30,
    GetSignOn = 0x31,
    SetParameter = 0x40,
    GetParameter = 0x41,
    SetDevice = 0x42,
    SetDeviceExt = 0x45,
    EnterProgmode = 0x50,
    LeaveProgmode = 0x51,
    ChipErase = 0x52,
    CheckAutoinc = 0x53,
    LoadAddress = 0x55,
    Universal = 0x56,
    ProgPage = 0x64,
    ReadPage = 0x74,
    ReadSign = 0x75,
};

// A parameter without a case of its own reads as 0, so the host still gets an answer in step.
quint8 parameterValue(quint8 parameter)
{
    switch (parameter) {
    case 0x80: // hardware version
        return 2;
    case 0x81: // software major
        return 4;
    case 0x82: // software minor
        return 4;
    default:
        return 0;
    }
}

} // namespace

// Both images start as 0xFF, the state that an erase also leaves. The thread starts last, once the
// terminal is held open and the images exist, and not at all after an error.
Stk500Device::Stk500Device(const Options &options)
    : m_options(options), m_flash(options.flashSize, char(0xff)),
      m_eeprom(options.eepromSize, char(0xff))
{
    m_error = m_terminal.error();
    if (m_error.isEmpty() && !m_terminal.holdFarEnd())
        m_error = QStringLiteral("cannot open the terminal's far end");
    if (m_error.isEmpty())
        m_thread = std::thread([this] { serve(); });
}

// The thread sees m_stop between its 20 ms polls. It must be joined here, before the terminal and
// the images it uses are destroyed; after a failed construction there is no thread to join.
Stk500Device::~Stk500Device()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QByteArray Stk500Device::flash() const
{
    std::lock_guard lock(m_memoryLock);
    return m_flash;
}

QByteArray Stk500Device::eeprom() const
{
    std::lock_guard lock(m_memoryLock);
    return m_eeprom;
}

int Stk500Device::flashBytesReceived() const
{
    std::lock_guard lock(m_memoryLock);
    return m_flashReceived;
}

// Gathers exactly `count` bytes, however the terminal splits them. False means that the device is
// stopping, and callers then give up without an answer. A count of 0 succeeds at once, which
// commands without operands rely on.
bool Stk500Device::readBytes(char *into, int count)
{
    while (count > 0) {
        if (m_stop)
            return false;
        pollfd wait{m_terminal.nearFd(), POLLIN, 0};
        if (::poll(&wait, 1, 20) <= 0)
            continue;
        const ssize_t got = ::read(m_terminal.nearFd(), into, size_t(count));
        if (got > 0) {
            into += got;
            count -= int(got);
        }
    }
    return true;
}

bool Stk500Device::readEnd()
{
    char end = 0;
    return readBytes(&end, 1) && quint8(end) == kEop;
}

void Stk500Device::reply(const QByteArray &payload)
{
    QByteArray answer;
    answer.append(char(kInSync)).append(payload).append(char(kOk));
    send(answer);
}

void Stk500Device::send(const QByteArray &answer)
{
    // "No sync" answers count too. With answerCommands at 3 the first three answers go out, and
    // the fourth is counted but not written.
    ++m_commands;
    if (m_options.answerCommands < 0 || m_commands <= m_options.answerCommands)
        m_terminal.write(answer);
}

void Stk500Device::serve()
{
    char command = 0;
    while (readBytes(&command, 1))
        handle(quint8(command));
}

// Reads the command's operands and its end byte, then answers. A command whose end byte is not
// where its length puts it is out of step: the answer is "no sync", and the next byte starts
// afresh, which is how the host's repeated GET_SYNC brings both sides back in step.
void Stk500Device::handle(quint8 command)
{
    auto operands = [this](int count) {
        QByteArray bytes(count, '\0');
        if (!readBytes(bytes.data(), count))
            return std::optional<QByteArray>();
        return std::optional<QByteArray>(bytes);
    };
    int operandCount = 0;
    switch (command) {
    case SetParameter:
        operandCount = 2;
        break;
    case GetParameter:
        operandCount = 1;
        break;
    case SetDevice:
        operandCount = 20;
        break;
    case LoadAddress:
        operandCount = 2;
        break;
    case Universal:
        operandCount = 4;
        break;
    case ProgPage:
    case ReadPage:
        operandCount = 3; // size high, size low, memory 'F' or 'E'
        break;
    default:
        break;
    }
    // Operands are taken by length, not by looking for the end byte, because an operand may itself
    // be 0x20.
    std::optional<QByteArray> args = operands(operandCount);
    if (!args)
        return;
    const auto arg = [&](int i) {
        return quint8(args->at(i));
    };

    QByteArray data;
    if (command == SetDeviceExt) {
        // The first operand counts the operands, itself included; what they say does not
        // matter to a device that only stores pages.
        std::optional<QByteArray> size = operands(1);
        // A count byte of 5 means that four more bytes follow. A count of 0 would make the
        // remaining length negative, so it is turned away first.
        if (!size || quint8(size->at(0)) < 1 || !operands(quint8(size->at(0)) - 1))
            return;
    } else if (command == ProgPage) {
        // The size comes high byte first: 0x00 0x80 announces 128 bytes. The page data stands
        // before the end byte, so it has to be read before readEnd().
        const int length = arg(0) << 8 | arg(1);
        std::optional<QByteArray> page = operands(length);
        if (!page)
            return;
        data = *page;
    }
    if (!readEnd()) {
        send(QByteArray(1, char(kNoSync)));
        return;
    }

    switch (command) {
    case GetSync:
    case SetParameter:
    case SetDevice:
    case SetDeviceExt:
    case EnterProgmode:
    case LeaveProgmode:
    case CheckAutoinc:
        reply({});
        break;
    case GetSignOn:
        reply(QByteArrayLiteral("AVR STK"));
        break;
    case GetParameter:
        reply(QByteArray(1, char(parameterValue(arg(0)))));
        break;
    case ChipErase: {
        // Only the flash is erased; the EEPROM image keeps its contents.
        std::lock_guard lock(m_memoryLock);
        m_flash.fill(char(0xff));
        reply({});
        break;
    }
    case LoadAddress:
        // The address comes low byte first, unlike the page size: 0x40 0x01 loads word 0x0140,
        // which is byte 0x0280 of the image. Page commands leave it unchanged, so the host loads
        // it anew for each page.
        m_address = quint32(arg(0)) | quint32(arg(1)) << 8;
        reply({});
        break;
    case Universal:
        // Fuse, lock and calibration reads all come back as 0; the chip-erase instruction
        // (0xAC 0x80) empties the flash.
        if (arg(0) == 0xac && arg(1) == 0x80) {
            std::lock_guard lock(m_memoryLock);
            m_flash.fill(char(0xff));
        }
        reply(QByteArray(1, '\0'));
        break;
    case ProgPage:
    case ReadPage: {
        const bool isFlash = arg(2) == 'F';
        if (!isFlash && arg(2) != 'E') {
            reply({});
            break;
        }
        // A unique_lock, so that it can be released before answering: a terminal write may block,
        // and flash() or eeprom() should not wait for that.
        std::unique_lock lock(m_memoryLock);
        QByteArray &memory = isFlash ? m_flash : m_eeprom;
        // avrdude loads word addresses for the EEPROM too (measured with avrdude 7.1).
        const qsizetype start = qsizetype(m_address) * 2;
        const qsizetype length = arg(0) << 8 | arg(1);
        // A page must lie wholly inside the memory, or nothing is stored or read. In 32 KiB of
        // flash, word 0x3FC0 is byte 32640, so a page of 128 bytes ends exactly at 32768 and fits,
        // while 129 bytes fail.
        if (start + length > memory.size()) {
            lock.unlock();
            send(QByteArray(1, char(kInSync)).append(char(kFailed)));
            break;
        }
        QByteArray answer;
        if (command == ProgPage) {
            // `data` holds exactly `length` bytes, as both come from the same operands, so the
            // image keeps its size.
            memory.replace(start, length, data);
            if (isFlash)
                m_flashReceived += int(length);
        } else {
            answer = memory.mid(start, length);
        }
        lock.unlock();
        reply(answer);
        break;
    }
    case ReadSign:
        reply(m_options.signature);
        break;
    default:
        send(QByteArray(1, char(kInSync)).append(char(kUnknown)));
        break;
    }
}

// Each record holds a count, a two-byte offset, a type, the data and a checksum, which makes five
// bytes around the data. The record :0100000041BE puts 0x41 at address 0: its bytes add up to
// 0x100, which is 0 in the eight-bit sum.
QByteArray parseIntelHex(const QByteArray &text)
{
    QByteArray image;
    quint32 base = 0;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (!line.startsWith(':'))
            return {};
        const QByteArray bytes = QByteArray::fromHex(line.mid(1));
        // fromHex skips characters that are not hex digits, so a damaged line shows up as a wrong
        // length. An odd number of digits is refused separately.
        if (bytes.size() < 5 || bytes.size() != 5 + quint8(bytes[0]) || (line.size() - 1) % 2)
            return {};
        quint8 sum = 0;
        for (char b : bytes)
            sum += quint8(b);
        if (sum != 0)
            return {};
        const int count = quint8(bytes[0]);
        const quint32 offset = quint32(quint8(bytes[1])) << 8 | quint8(bytes[2]);
        const quint8 type = quint8(bytes[3]);
        if (type == 0x00) {
            const qsizetype at = qsizetype(base + offset);
            // The image only grows, so records may come in any order, and a later one overwrites
            // an earlier one at the same address.
            if (image.size() < at + count)
                image.resize(at + count, char(0xff));
            image.replace(at, count, bytes.mid(4, count));
        } else if (type == 0x01) {
            // The end record stops the reading, so lines after it are not even checked.
            break;
        } else if (type == 0x02 && count == 2) {
            // Both base records move the records that follow. Type 2 counts in units of 16 bytes,
            // so 0x1000 gives base 0x10000; type 4 holds the upper 16 bits, so 0x0001 gives the
            // same base.
            base = (quint32(quint8(bytes[4])) << 8 | quint8(bytes[5])) << 4;
        } else if (type == 0x04 && count == 2) {
            base = (quint32(quint8(bytes[4])) << 8 | quint8(bytes[5])) << 16;
        }
    }
    return image;
}

} // namespace Quilor::Test
