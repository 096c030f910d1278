#pragma once

#include <QObject>

class QSocketNotifier;

namespace Quilor {

// Turns SIGINT, SIGTERM, SIGHUP and SIGQUIT (Ctrl+C, kill, a closed terminal, Ctrl+\) into a
// signal on the event loop, so that a running build is cancelled and its process group ended
// before the program exits. The children run in their own session: only we receive these. One
// instance at a time; the signals' default handling comes back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace Quilor
