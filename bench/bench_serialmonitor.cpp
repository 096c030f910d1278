// The serial monitor under a chatty device: the decoder alone, then the Terminal page fed through
// a pseudo-terminal as fast as the line takes it. Prints MB/s, the longest stall of the event
// loop while the page keeps up (a timer asks every 10 ms), and the shown document's size, which
// the line cap bounds whatever the amount received.
//
// Random bytes are the hardest case: most show as hex in another colour.
//
// usage: bench_serialmonitor [MEGABYTES [RANDOM_MEGABYTES]]   (defaults 20 and 10)

#include "builder/serialtext.h"
#include "builder/ui/serialmonitorpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

using namespace Quilor;

namespace {

// 60-character lines, every tenth with a few bytes that are not UTF-8, and some without any line
// end at all (a device that prints a stream of values).
QByteArray deviceOutput(qsizetype bytes, bool lineEnds)
{
    QByteArray text;
    text.reserve(bytes + 100);
    for (int n = 0; text.size() < bytes; ++n) {
        QByteArray line = "t=" + QByteArray::number(n) + " adc=" + QByteArray::number(n % 1024) +
                          " temp=" + QByteArray::number(20 + n % 7) + ".5";
        if (n % 10 == 0)
            line += " \xff\xfe";
        line = line.leftJustified(58, ' ');
        text += lineEnds ? line + "\r\n" : line;
    }
    text.truncate(bytes);
    return text + "\nBENCH-END\n";
}

// Bytes of every value, none more likely than another (a device at the wrong baud rate, or one
// that sends binary frames).
QByteArray randomBytes(qsizetype bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator random(2024);
    for (char &b : data)
        b = char(random.bounded(256));
    return data + "\nBENCH-END\n";
}

void benchDecoder(const QByteArray &input, const char *name)
{
    QElapsedTimer clock;
    clock.start();
    SerialDecodeState state;
    qsizetype segments = 0;
    for (qsizetype at = 0; at < input.size(); at += 4096)
        segments +=
            DecodeSerialBytes(
                QByteArrayView(input).sliced(at, qMin<qsizetype>(4096, input.size() - at)), state)
                .size();
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("decoder, %-16s %8.1f MB/s (%lld segments)\n", name, input.size() / 1e6 / seconds,
                qlonglong(segments));
}

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

void benchPage(const QByteArray &input, const char *name)
{
    const qint64 startMemory = residentKilobytes();
    const int device = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(device);
    ::unlockpt(device);
    SerialMonitorPage page;
    page.resize(900, 400);
    page.show();
    page.SetPortName(QString::fromLocal8Bit(::ptsname(device)));
    page.SetBaudRate(115200);
    if (!page.OpenPort()) {
        std::printf("cannot open the pseudo-terminal: %s\n", qPrintable(page.Message()));
        return;
    }

    qint64 longestStall = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStall = qMax(longestStall, sinceTick.restart()); });
    ticker.start(10);

    QElapsedTimer clock;
    clock.start();
    std::thread writer([&] {
        for (qsizetype at = 0; at < input.size();) {
            const ssize_t put = ::write(device, input.constData() + at, size_t(input.size() - at));
            if (put > 0)
                at += put;
            else if (errno != EINTR)
                break;
        }
    });
    // The input ends in a line of its own: once it is on screen, every byte has been shown.
    const auto done = [&] {
        const QTextBlock last = page.Output->document()->lastBlock();
        return last.previous().text() == u"BENCH-END";
    };
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double seconds = clock.nsecsElapsed() / 1e9;
    writer.join();
    const qint64 shownMemory = residentKilobytes();
    // Nothing more comes: the memory must stay where it is.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("page,    %-16s %8.2f MB/s, menu latency (longest event-loop stall) %lld ms, "
                "%d lines, %lld characters kept, memory +%lld MB at the end, +%lld MB 2 s later\n",
                name, input.size() / 1e6 / seconds, qlonglong(longestStall),
                page.Output->document()->blockCount(),
                qlonglong(page.Output->document()->characterCount()),
                (shownMemory - startMemory) / 1024, (residentKilobytes() - startMemory) / 1024);
    page.ClosePort();
    ::close(device);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 20;
    const double randomMegabytes = argc > 2 ? QByteArray(argv[2]).toDouble() : 10;
    const QByteArray lines = deviceOutput(megabytes * 1000 * 1000, true);
    const QByteArray stream = deviceOutput(megabytes * 1000 * 1000, false);
    const QByteArray random = randomBytes(qsizetype(randomMegabytes * 1000 * 1000));
    benchDecoder(lines, "lines");
    benchDecoder(stream, "no line ends");
    benchDecoder(random, "random bytes");
    benchPage(lines, "lines");
    benchPage(stream, "no line ends");
    // Target: at least 1 MB/s with the menu answering within 100 ms.
    benchPage(random, "random bytes");
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM"))
                std::printf("peak memory: %s\n", line.mid(6).trimmed().constData());
        }
    }
    return 0;
}
