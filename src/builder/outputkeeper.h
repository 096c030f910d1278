#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Quilor {

// The output of a run as it is kept: everything up to the kept size; beyond it the first half
// of that size and the last half, with one line between them saying how many bytes were left
// out. Holds no more than the kept size of raw bytes while the run goes on.
class OutputKeeper
{
public:
    explicit OutputKeeper(qsizetype keptBytes);

    void append(QByteArrayView bytes);

    // The kept output decoded from UTF-8; the raw bytes are let go on the way, so the text and
    // the bytes are never held whole at the same time. Leaves the keeper empty.
    QString takeText();

private:
    void startRing();

    const qsizetype m_kept;
    const qsizetype m_half;
    // Up to the kept size, everything in order. Once more came: only the beginning (m_half
    // bytes), and m_ring holds the last bytes read, the oldest at m_ringStart.
    QByteArray m_head;
    QByteArray m_ring;
    qsizetype m_ringStart = 0;
    qint64 m_left = 0;
};

} // namespace Quilor
