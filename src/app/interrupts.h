#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

namespace Quilor::CommandLine {

// Turns the signals a terminal or a job control sends (SIGINT, SIGTERM, ...) into a Qt signal on
// the main thread, so a command ends its run as its window's Cancel or Stop button would. At most
// one object per process; the handlers stay installed after it has gone and then do nothing.
class InterruptWatcher : public QObject
{
    Q_OBJECT

public:
    explicit InterruptWatcher(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~InterruptWatcher() override;

    // False when the handlers could not be installed.
    bool IsWatching() const { return m_notifier != nullptr; }

signals:
    void interrupted();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace Quilor::CommandLine
