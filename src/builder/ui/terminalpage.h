#pragma once

#include "builder/serialtext.h"

#include <QByteArrayView>
#include <QColor>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace Quilor {

class SerialMonitorPage;

// The bottom panel's "Terminal" page: the bytes a simulated device sends, as they arrive and shown
// as the serial monitor shows them, between lines of the tool that talks to it, with a Stop
// button for whatever runs and a line that types into the device while it runs. Everything is
// shown as plain text, so nothing a device or a tool writes can become markup. The page shows
// either the simulated device or a real one on a serial port (the serial monitor); two buttons
// switch.
class TerminalPage : public QWidget
{
    Q_OBJECT

public:
    explicit TerminalPage(QWidget *parent = nullptr);

    // The device's bytes, continuing its last line, decoded as the serial monitor decodes them
    // (line ends, and control bytes and invalid UTF-8 as hex); a partial line shows at once.
    void AppendBytes(QByteArrayView bytes);
    // The device has ended: what an unfinished UTF-8 sequence held is shown.
    void FinishBytes();
    // A line of the tool's own, in grey, on a line of its own.
    void AppendStatus(const QString &line);
    // A line saying why something could not run, in maroon, on a line of its own.
    void AppendError(const QString &line);
    void Clear();
    // The Stop button can be pressed, and lines typed, while something runs. A run that starts
    // brings the simulator's text to the front.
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
    QLineEdit *InputLine() const { return m_input; }
    QComboBox *LineEndingBox() const { return m_lineEnding; }
    QPushButton *SendButton() const { return m_send; }
    QPushButton *ViewButton(View view) const;

    // Lines beyond this are dropped from the top, so a chatty device cannot fill the memory.
    static constexpr int MaximumLines = 20000;

signals:
    void stopRequested();
    // A line typed to the device: its UTF-8 and the chosen line ending.
    void inputTyped(const QByteArray &bytes);

private:
    void append(const QString &text, const QColor &colour, bool ownLine);
    void send();

    QStackedWidget *m_views;
    QPlainTextEdit *m_text;
    SerialMonitorPage *m_serial;
    QPushButton *m_simulatorButton;
    QPushButton *m_serialButton;
    QPushButton *m_stop;
    QLineEdit *m_input;
    QComboBox *m_lineEnding;
    QPushButton *m_send;
    SerialDecodeState m_decode;
};

} // namespace Quilor
