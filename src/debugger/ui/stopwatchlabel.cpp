/*
 * Formats cycle counts and simulated time into one line of label text, starting from zeros and
 * rewritten at each ShowStop.
 */
#include "debugger/ui/stopwatchlabel.h"

namespace Quilor {

using namespace Qt::StringLiterals;

StopwatchLabel::StopwatchLabel(QWidget *parent) : QLabel(parent)
{
    setObjectName(u"Stopwatch"_s);
    setAccessibleName(u"Stopwatch"_s);
    setTextFormat(Qt::PlainText);
    Reset();
}

QString StopwatchLabel::DurationText(std::uint64_t ns)
{
    // The unit is chosen from the whole nanosecond count: 999 stays "999 ns", while 1000 becomes
    // "1.000 µs".
    if (ns < 1000)
        return u"%1 ns"_s.arg(ns);
    if (ns < 1000'000)
        return u"%1 µs"_s.arg(double(ns) / 1e3, 0, 'f', 3);
    if (ns < 1000'000'000)
        return u"%1 ms"_s.arg(double(ns) / 1e6, 0, 'f', 3);
    return u"%1 s"_s.arg(double(ns) / 1e9, 0, 'f', 3);
}

QString StopwatchLabel::Text(const SimulatedTime &total, const SimulatedTime &sinceLast)
{
    // The cycle counts fill %1 and %2 first, which leaves %3 and %4 for the two durations.
    return u"Cycles %1 (+%2)  Time %3 (+%4)"_s.arg(total.Cycles)
        .arg(sinceLast.Cycles)
        .arg(DurationText(total.Nanoseconds), DurationText(sinceLast.Nanoseconds));
}

void StopwatchLabel::ShowStop(const DebugStop &stop)
{
    setText(Text(stop.Time, stop.SinceLast));
}

void StopwatchLabel::Reset()
{
    setText(Text({}, {}));
}

} // namespace Quilor
