#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace Quilor {

// The output of a run as it is kept: everything up to the kept size; beyond it the first half
// of that size and the last half, with one line between them saying how many bytes were left
// out. Holds no more than the kept size of raw bytes while the run goes on.
//
// `onLeftOutLine` (may be empty) receives, in order, each line of what is left out, without its
// line end, as the gap line cuts it: the one line the gap cuts at either end counts with the
// left-out lines. A left-out line longer than kLeftOutLineBytes is handed on shortened to that.
class OutputKeeper
{
public:
    using LineCallback = std::function<void(QByteArrayView line)>;
    static constexpr qsizetype kLeftOutLineBytes = 64 * 1024;

    explicit OutputKeeper(qsizetype keptBytes, LineCallback onLeftOutLine = {});

    void append(QByteArrayView bytes);

    // The kept output decoded from UTF-8; the raw bytes are let go on the way, so the text and
    // the bytes are never held whole at the same time. Leaves the keeper empty.
    QString takeText();

private:
    void startRing();
    void leaveOut(QByteArrayView bytes);
    void endLeftOutLine();

    const qsizetype m_kept;
    const qsizetype m_half;
    // Up to the kept size, everything in order. Once more came: only the beginning (m_half
    // bytes), and m_ring holds the last bytes read, the oldest at m_ringStart.
    QByteArray m_head;
    QByteArray m_ring;
    qsizetype m_ringStart = 0;
    qint64 m_left = 0;
    LineCallback m_onLeftOutLine;
    QByteArray m_leftOutLine; // the start of a left-out line whose end has not come yet
};

} // namespace Quilor
