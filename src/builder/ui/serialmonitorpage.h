#pragma once

#include "builder/serialtext.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace Quilor {

// The serial ports present, by device path ("/dev/ttyACM0"), sorted.
QStringList SerialPortNames();

// The Terminal page's serial monitor: a port, its baud rate and the line ending typed lines get;
// received bytes shown as they come, once a frame (text as UTF-8, other bytes as hex in grey, at
// most kSerialMaxLines lines and kSerialMaxCharacters characters); a line edit whose lines are
// sent. A port that stops working (unplugged, gone) is closed with a message in the status line;
// nothing waits for it.
class SerialMonitorPage : public QWidget
{
    Q_OBJECT

public:
    explicit SerialMonitorPage(QWidget *parent = nullptr);
    ~SerialMonitorPage() override;

    // Fills the port field's list from the ports present; the field's text stays.
    void RefreshPorts();
    void SetPortName(const QString &name);
    QString PortName() const;
    void SetBaudRate(int rate);
    int BaudRate() const; // 0 when the field holds no number
    void SetLineEnding(LineEnding ending);
    LineEnding CurrentLineEnding() const;

    // Connect and Disconnect. OpenPort gives false, with the reason in the status line, when the
    // port cannot be opened.
    bool OpenPort();
    void ClosePort();
    bool IsConnected() const;

    // Around a programming run, which needs the port to itself: ReleasePort closes a connected
    // port, ResumePort reopens it afterwards if ReleasePort closed it.
    void ReleasePort();
    void ResumePort();

    // The status line (plain text).
    QString Message() const;

    QComboBox *PortBox;
    QComboBox *BaudBox;
    QComboBox *LineEndingBox;
    QPushButton *ConnectButton; // "Connect" or "Disconnect"
    QPushButton *ClearButton;
    QPlainTextEdit *Output;
    QLineEdit *Input;
    QPushButton *SendButton;
    QLabel *Status;

signals:
    void ConnectionChanged(bool connected);

private:
    void ConnectClick();
    void Received();
    // Shows what the port holds, for at most `budgetMs` (all of it for -1).
    void ShowReceived(int budgetMs);
    void Send();
    void PortFailed(QSerialPort::SerialPortError error);
    void Show(const QList<SerialSegment> &segments);
    void SetMessage(const QString &text);
    void UpdateControls();

    QSerialPort *m_port;
    QTimer *m_frame;
    QElapsedTimer m_sincePaint; // while behind the device: since the view was last let draw
    SerialDecodeState m_decode;
    bool m_resume = false;
};

} // namespace Quilor
