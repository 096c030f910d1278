#pragma once

#include "debugger/miparser.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <functional>

namespace Quilor {

// An argument of a machine-interface command as a C string: quotes, backslashes and every
// control character escaped, so no text (a file name, a watch expression typed by the user) can
// end the command or start another one.
QByteArray MiQuote(const QString &argument);

// The commands sent to gdb, each with the number it was sent with, waiting for the result record
// that carries the same number.
class MiCommandQueue
{
public:
    using Handler = std::function<void(const MiRecord &result)>;
    using Clock = std::chrono::steady_clock;

    // The line to write for `command` (without token, with its arguments quoted): "N-command\n".
    // `handler` gets the result record; it may add commands.
    QByteArray Add(const QByteArray &command, Handler handler = {});
    // Hands a result record to the handler of its command. False for a record that is not the
    // result of a waiting command (asynchronous output, a token never sent or already answered).
    bool Deliver(const MiRecord &record);
    bool IsWaiting() const { return !m_waiting.isEmpty(); }
    // When the command that has waited longest was sent; only while IsWaiting.
    Clock::time_point OldestSent() const;
    void Clear() { m_waiting.clear(); }

private:
    struct Waiting
    {
        Handler Then;
        Clock::time_point Sent;
    };

    qint64 m_next = 1;
    QHash<qint64, Waiting> m_waiting;
};

} // namespace Quilor
