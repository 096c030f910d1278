#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace Quilor {

class MonitoredEditors;
class TEditor;

// Watches the files of the open editors for changes by other programs, one editor per tick in
// page order, and offers to read a changed file again. Only one of its two timers runs at a time,
// and neither while a question is on screen, so no second question can follow the first; while
// another modal box or dialog is open, the question waits for it to close.
class ChangeMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr int PollInterval = 20;   // ms between two editors looked at
    static constexpr int QuestionDelay = 200; // ms from a change seen to the question

    // Starts polling at once.
    explicit ChangeMonitor(MonitoredEditors &tabs, QObject *parent = nullptr);

    // The page of the editor looked at last.
    int MonitorIndex() const { return m_monitorIndex; }

private:
    void lookForChanges();
    void askWhenDue();

    MonitoredEditors &m_tabs;
    QTimer m_watchTimer;
    QTimer m_questionTimer;
    int m_monitorIndex = 0;
    QPointer<TEditor> m_changed; // whose change is waiting for its question
};

} // namespace Quilor
