#pragma once

#include <QColor>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace Quilor {

class SerialMonitorPage;

// The bottom panel's "Terminal" page: text a device sends, as it arrives, between lines of the
// tool that talks to it, with a Stop button for whatever runs. Everything is shown as plain
// text, so nothing a device or a tool writes can become markup. The page shows either the
// simulated device or a real one on a serial port (the serial monitor); two buttons switch.
class TerminalPage : public QWidget
{
    Q_OBJECT

public:
    explicit TerminalPage(QWidget *parent = nullptr);

    // The device's text, continuing its last line; "\n" ends a line, a CR is dropped.
    void AppendText(const QString &text);
    // A line of the tool's own, in grey, on a line of its own.
    void AppendStatus(const QString &line);
    // A line saying why something could not run, in maroon, on a line of its own.
    void AppendError(const QString &line);
    void Clear();
    // The Stop button can be pressed while something runs. A run that starts brings the
    // simulator's text to the front.
    void SetRunning(bool running);

    enum class View
    {
        Simulator,
        SerialPort,
    };
    void ShowView(View view);
    View CurrentView() const;
    SerialMonitorPage &Serial() const { return *m_serial; }

    QString Text() const;
    QPlainTextEdit *TextView() const { return m_text; }
    QPushButton *StopButton() const { return m_stop; }
    QPushButton *ViewButton(View view) const;

    // Lines beyond this are dropped from the top, so a chatty device cannot fill the memory.
    static constexpr int MaximumLines = 20000;

signals:
    void stopRequested();

private:
    void append(const QString &text, const QColor &colour, bool ownLine);

    QStackedWidget *m_views;
    QPlainTextEdit *m_text;
    SerialMonitorPage *m_serial;
    QPushButton *m_simulatorButton;
    QPushButton *m_serialButton;
    QPushButton *m_stop;
};

} // namespace Quilor
