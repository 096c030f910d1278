/*
 * Matches gdb's answers to the commands that caused them. Add numbers a command, stores its
 * handler and returns the line for the caller to write; Deliver finds the handler by the number in
 * the result. Numbers go on rising after Clear, so a late answer cannot reach a newer command's
 * handler.
 */
#include "debugger/micommandqueue.h"

#include <utility>

namespace Quilor {

QByteArray MiQuote(const QString &argument)
{
    QByteArray quoted("\"");
    for (const char c : argument.toUtf8()) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            // The cast keeps UTF-8 bytes from counting as negative. Three octal digits stop a
            // following digit from joining the escape.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                quoted +=
                    '\\' +
                    QByteArray::number(static_cast<unsigned char>(c), 8).rightJustified(3, '0');
            else
                quoted += c;
        }
    }
    return quoted + '"';
}

QByteArray MiCommandQueue::Add(const QByteArray &command, Handler handler)
{
    const qint64 token = m_next++;
    m_waiting.insert(token, {std::move(handler), Clock::now()});
    return QByteArray::number(token) + command + '\n';
}

bool MiCommandQueue::Deliver(const MiRecord &record)
{
    if (record.Kind != MiRecord::Type::Result)
        return false;
    const auto found = m_waiting.find(record.Token);
    if (found == m_waiting.end())
        return false;
    // Moved out and erased first, because the handler may call Add and change the hash.
    const Handler then = std::move(found->Then);
    m_waiting.erase(found);
    if (then)
        then(record);
    return true;
}

MiCommandQueue::Clock::time_point MiCommandQueue::OldestSent() const
{
    Clock::time_point oldest = Clock::time_point::max();
    for (const Waiting &waiting : m_waiting)
        oldest = std::min(oldest, waiting.Sent);
    return oldest;
}

} // namespace Quilor
