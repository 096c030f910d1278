#pragma once

#include "debugger/debugstate.h"

#include <QLabel>

namespace Quilor {

// The stopwatch in the status bar while a session runs: cycles and simulated time since the
// start, and in brackets since the last halt.
class StopwatchLabel : public QLabel
{
    Q_OBJECT

public:
    explicit StopwatchLabel(QWidget *parent = nullptr);

    void ShowStop(const DebugStop &stop);
    void Reset();

    // "Cycles 1234 (+56)  Time 77.125 µs (+3.500 µs)"
    static QString Text(const SimulatedTime &total, const SimulatedTime &sinceLast);
    // Nanoseconds in the largest unit that keeps a whole part: "850 ns", "3.500 µs", "1.250 s".
    static QString DurationText(std::uint64_t nanoseconds);
};

} // namespace Quilor
