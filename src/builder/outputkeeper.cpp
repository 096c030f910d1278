#include "builder/outputkeeper.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace Quilor {

namespace {

// Room left after the text, so that the log's exit-code line joins it without a copy.
constexpr qsizetype kSpareChars = 16;

// Decodes `bytes` as QString::fromUtf8 would, straight into `out`.
QChar *decodeInto(QChar *out, QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder.appendToBuffer(out, bytes);
}

qsizetype decodedRoom(QByteArrayView bytes)
{
    return QStringDecoder(QStringDecoder::Utf8).requiredSpace(bytes.size());
}

} // namespace

OutputKeeper::OutputKeeper(qsizetype keptBytes, LineCallback onLeftOutLine)
    : m_kept(qMax<qsizetype>(keptBytes, 2)), m_half(m_kept / 2),
      m_onLeftOutLine(std::move(onLeftOutLine))
{}

void OutputKeeper::append(QByteArrayView bytes)
{
    if (m_ring.isEmpty()) {
        const qsizetype room = m_kept - m_head.size();
        const qsizetype taken = qMin(bytes.size(), room);
        // Grown here, not by append: append moves the bytes into a new block each time it grows,
        // which holds the output twice for a moment; reserve lets realloc grow it in place.
        if (m_head.size() + taken > m_head.capacity())
            m_head.reserve(qMin(m_kept, qMax(2 * m_head.capacity(), m_head.size() + taken)));
        m_head.append(bytes.first(taken));
        if (taken == bytes.size())
            return;
        bytes = bytes.sliced(taken);
        startRing();
    }
    // The ring is full: every byte that comes in pushes the oldest out.
    const qsizetype ringSize = m_ring.size();
    m_left += bytes.size();
    char *ring = m_ring.data();
    if (bytes.size() >= ringSize) {
        leaveOut(QByteArrayView(m_ring).sliced(m_ringStart));
        leaveOut(QByteArrayView(m_ring).first(m_ringStart));
        leaveOut(bytes.first(bytes.size() - ringSize));
        std::memcpy(ring, bytes.data() + bytes.size() - ringSize, size_t(ringSize));
        m_ringStart = 0;
        return;
    }
    const qsizetype first = qMin(bytes.size(), ringSize - m_ringStart);
    leaveOut(QByteArrayView(m_ring).sliced(m_ringStart, first));
    leaveOut(QByteArrayView(m_ring).first(bytes.size() - first));
    std::memcpy(ring + m_ringStart, bytes.data(), size_t(first));
    std::memcpy(ring, bytes.data() + first, size_t(bytes.size() - first));
    m_ringStart = (m_ringStart + bytes.size()) % ringSize;
}

void OutputKeeper::startRing()
{
    m_ring = m_head.sliced(m_half);
    m_ringStart = 0;
    m_head.truncate(m_half);
    m_head.squeeze();
    // takeText cuts the head after its last line end: what follows is left out.
    if (const qsizetype end = m_head.lastIndexOf('\n'); end >= 0)
        leaveOut(QByteArrayView(m_head).sliced(end + 1));
}

void OutputKeeper::leaveOut(QByteArrayView bytes)
{
    if (!m_onLeftOutLine)
        return;
    // CR LF gives an empty line between its two ends, which no reader of lines minds.
    while (!bytes.isEmpty()) {
        qsizetype end = 0;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        const qsizetype room = kLeftOutLineBytes - m_leftOutLine.size();
        m_leftOutLine.append(bytes.first(qMin(end, room)));
        if (end == bytes.size())
            return;
        endLeftOutLine();
        bytes = bytes.sliced(end + 1);
    }
}

void OutputKeeper::endLeftOutLine()
{
    m_onLeftOutLine(m_leftOutLine);
    m_leftOutLine.clear();
}

QString OutputKeeper::takeText()
{
    if (m_ring.isEmpty()) {
        QString text(decodedRoom(m_head) + kSpareChars, Qt::Uninitialized);
        const QChar *end = decodeInto(text.data(), m_head);
        m_head = QByteArray();
        text.resize(end - text.constData());
        return text;
    }

    std::rotate(m_ring.begin(), m_ring.begin() + m_ringStart, m_ring.end());
    m_ringStart = 0;
    // The gap falls between lines where the kept parts have line ends.
    QByteArrayView head(m_head);
    QByteArrayView tail(m_ring);
    qint64 left = m_left;
    QString gap;
    if (const qsizetype headEnd = head.lastIndexOf('\n'); headEnd >= 0) {
        left += head.size() - headEnd - 1;
        head = head.first(headEnd + 1);
    } else {
        gap = QStringLiteral("\n");
    }
    if (const qsizetype tailStart = tail.indexOf('\n');
        tailStart >= 0 && tailStart + 1 < tail.size()) {
        left += tailStart + 1;
        leaveOut(tail.first(tailStart + 1));
        tail = tail.sliced(tailStart + 1);
    } else if (m_onLeftOutLine) {
        endLeftOutLine(); // the gap line ends it
    }
    gap += QStringLiteral("[\u2026 %1 bytes of output left out \u2026]\n").arg(left);

    QString text(decodedRoom(head) + gap.size() + decodedRoom(tail) + kSpareChars,
                 Qt::Uninitialized);
    QChar *out = decodeInto(text.data(), head);
    m_head = QByteArray();
    out = std::copy(gap.cbegin(), gap.cend(), out);
    out = decodeInto(out, tail);
    m_ring = QByteArray();
    m_left = 0;
    text.resize(out - text.constData());
    return text;
}

} // namespace Quilor
