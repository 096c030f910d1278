#include "builder/ui/serialmonitorpage.h"

#include "builder/ui/serialsegments.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSerialPortInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace Quilor {

namespace {

constexpr int kBaudRates[] = {300,   1200,   2400,   4800,   9600,   19200,   38400,
                              57600, 115200, 230400, 250000, 500000, 1000000, 2000000};
constexpr int kDefaultBaudRate = 9600;
// Received bytes are shown once per frame, not per read: a flood comes in reads of a few bytes,
// and every insertion lays its line out again. A frame shows what has come in batches until its
// time is spent, so the window keeps answering whatever the device sends; what it cannot take yet
// waits in the port, whose buffer is bounded, and then in the device's line.
// While the device is ahead, the view is drawn only every kFloodPaintMs: each drawing lays out
// the lines that have scrolled in, as costly as showing them.
constexpr int kFrameMs = 16;
constexpr int kFrameBudgetMs = 20;
constexpr int kFloodPaintMs = 100;
constexpr qint64 kBatchBytes = 16 * 1024;
constexpr qint64 kPortBufferBytes = 256 * 1024;
// The order must match the enumerators' values: SetLineEnding uses int(ending) as an index into
// the box filled from this array, and CurrentLineEnding maps the index back through it.
constexpr LineEnding kLineEndings[] = {LineEnding::None, LineEnding::LF, LineEnding::CR,
                                       LineEnding::CRLF};

} // namespace

QStringList SerialPortNames()
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        names << port.systemLocation();
    // Plain string order, so "/dev/ttyUSB10" comes before "/dev/ttyUSB2".
    std::sort(names.begin(), names.end());
    return names;
}

SerialMonitorPage::SerialMonitorPage(QWidget *parent)
    : QWidget(parent), PortBox(new QComboBox(this)), BaudBox(new QComboBox(this)),
      LineEndingBox(new QComboBox(this)), ConnectButton(new QPushButton(this)),
      ClearButton(new QPushButton(QStringLiteral("Clear"), this)), Output(new QPlainTextEdit(this)),
      Input(new QLineEdit(this)), SendButton(new QPushButton(QStringLiteral("Send"), this)),
      Status(new QLabel(this)), m_port(new QSerialPort(this)), m_frame(new QTimer(this))
{
    setObjectName(QStringLiteral("SerialMonitorPage"));
    PortBox->setEditable(true);
    PortBox->setInsertPolicy(QComboBox::NoInsert);
    PortBox->setMinimumContentsLength(14);
    BaudBox->setEditable(true);
    BaudBox->setInsertPolicy(QComboBox::NoInsert);
    BaudBox->setValidator(new QIntValidator(1, 10'000'000, BaudBox));
    for (int rate : kBaudRates)
        BaudBox->addItem(QString::number(rate));
    SetBaudRate(kDefaultBaudRate);
    for (LineEnding ending : kLineEndings)
        LineEndingBox->addItem(LineEndingName(ending));
    SetLineEnding(LineEnding::LF);

    Output->setAccessibleName(QStringLiteral("Serial monitor"));
    Input->setAccessibleName(QStringLiteral("Text to send"));
    Output->setReadOnly(true);
    Output->setUndoRedoEnabled(false);
    Output->setMaximumBlockCount(kSerialMaxLines);
    Output->setLineWrapMode(QPlainTextEdit::NoWrap);
    Output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Input->setPlaceholderText(QStringLiteral("Text to send"));
    Status->setTextFormat(Qt::PlainText);

    auto *settingsRow = new QHBoxLayout;
    for (const auto &[caption, box] : {std::pair{QStringLiteral("Port:"), PortBox},
                                       std::pair{QStringLiteral("Baud rate:"), BaudBox},
                                       std::pair{QStringLiteral("Line ending:"), LineEndingBox}}) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(box);
        settingsRow->addWidget(label);
        settingsRow->addWidget(box);
    }
    settingsRow->addWidget(ConnectButton);
    settingsRow->addWidget(ClearButton);
    settingsRow->addWidget(Status, 1);
    auto *sendRow = new QHBoxLayout;
    sendRow->addWidget(Input, 1);
    sendRow->addWidget(SendButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(settingsRow);
    layout->addWidget(Output, 1);
    layout->addLayout(sendRow);

    connect(ConnectButton, &QPushButton::clicked, this, &SerialMonitorPage::ConnectClick);
    connect(ClearButton, &QPushButton::clicked, Output, &QPlainTextEdit::clear);
    connect(SendButton, &QPushButton::clicked, this, &SerialMonitorPage::Send);
    connect(Input, &QLineEdit::returnPressed, this, &SerialMonitorPage::Send);
    m_port->setReadBufferSize(kPortBufferBytes);
    m_frame->setSingleShot(true);
    m_sincePaint.start();
    connect(m_frame, &QTimer::timeout, this, [this] { ShowReceived(kFrameBudgetMs); });
    connect(m_port, &QSerialPort::readyRead, this, &SerialMonitorPage::Received);
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialMonitorPage::PortFailed);
    RefreshPorts();
    UpdateControls();
}

SerialMonitorPage::~SerialMonitorPage()
{
    // The port is a child, deleted by the base class after this class's own members are gone. If
    // it closes then, its signals must not reach slots that use m_decode.
    m_port->disconnect(this);
}

// Clearing an editable box also wipes its text, and refilling it selects the first entry, so the
// text is saved and put back. A name that is not in the list survives: with "/dev/ttyUSB1" typed
// and just "/dev/ttyACM0" present, the field keeps "/dev/ttyUSB1".
void SerialMonitorPage::RefreshPorts()
{
    const QString typed = PortBox->currentText();
    PortBox->clear();
    PortBox->addItems(SerialPortNames());
    PortBox->setCurrentText(typed);
}

void SerialMonitorPage::SetPortName(const QString &name)
{
    PortBox->setCurrentText(name);
}

QString SerialMonitorPage::PortName() const
{
    return PortBox->currentText().trimmed();
}

void SerialMonitorPage::SetBaudRate(int rate)
{
    // Sets the text and not an index, so a rate missing from the list, such as 74880, works too.
    BaudBox->setCurrentText(QString::number(rate));
}

int SerialMonitorPage::BaudRate() const
{
    return BaudBox->currentText().toInt();
}

void SerialMonitorPage::SetLineEnding(LineEnding ending)
{
    LineEndingBox->setCurrentIndex(int(ending));
}

LineEnding SerialMonitorPage::CurrentLineEnding() const
{
    // With nothing selected the index is -1, which is raised to 0 and gives the first entry.
    return kLineEndings[qBound(0, LineEndingBox->currentIndex(), int(std::size(kLineEndings)) - 1)];
}

// An open port counts as success and keeps the settings it was opened with; no signal is sent
// again. On failure the controls stay as they are, since the port is still closed.
bool SerialMonitorPage::OpenPort()
{
    if (IsConnected())
        return true;
    const QString name = PortName();
    const int rate = BaudRate();
    if (name.isEmpty()) {
        SetMessage(QStringLiteral("Choose a port first."));
        return false;
    }
    if (rate <= 0) {
        SetMessage(QStringLiteral("Choose a baud rate first."));
        return false;
    }
    m_port->setPortName(name);
    m_port->setBaudRate(rate);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    // PortFailed may be called during a failed open, but it ignores errors while the port is
    // closed, so the failure is reported here alone.
    if (!m_port->open(QIODevice::ReadWrite)) {
        SetMessage(QStringLiteral("Cannot open ") + name + QStringLiteral(": ") +
                   m_port->errorString() + u'.');
        m_port->clearError();
        return false;
    }
    // Bytes left over from an earlier connection must not be joined to the first ones of this one.
    m_decode = {};
    SetMessage(QStringLiteral("Connected to ") + name + QStringLiteral(" at ") +
               QString::number(rate) + QStringLiteral(" baud."));
    UpdateControls();
    emit ConnectionChanged(true);
    return true;
}

void SerialMonitorPage::ClosePort()
{
    if (!IsConnected())
        return;
    ShowReceived(-1);
    m_port->close();
    Show(FinishSerialBytes(m_decode));
    SetMessage(QStringLiteral("Disconnected."));
    UpdateControls();
    emit ConnectionChanged(false);
}

bool SerialMonitorPage::IsConnected() const
{
    return m_port->isOpen();
}

void SerialMonitorPage::ReleasePort()
{
    // Set afresh at each call: if the port is already closed, there is nothing for ResumePort to
    // reopen.
    m_resume = IsConnected();
    if (m_resume) {
        ClosePort();
        // Replaces the "Disconnected." that ClosePort has just written.
        SetMessage(QStringLiteral("Closed while the device is programmed."));
    }
}

void SerialMonitorPage::ResumePort()
{
    if (m_resume) {
        // One attempt per release. OpenPort reads the fields as they are now, and if it fails its
        // message stays in the status line.
        m_resume = false;
        OpenPort();
    }
}

QString SerialMonitorPage::Message() const
{
    return Status->text();
}

void SerialMonitorPage::ConnectClick()
{
    if (IsConnected())
        ClosePort();
    else if (OpenPort())
        Input->setFocus(); // what comes next is a line to send
}

void SerialMonitorPage::Received()
{
    if (!m_frame->isActive())
        m_frame->start(kFrameMs);
}

void SerialMonitorPage::ShowReceived(int budgetMs)
{
    QElapsedTimer spent;
    spent.start();
    while (IsConnected() && (budgetMs < 0 || spent.elapsed() < budgetMs)) {
        const QByteArray bytes = m_port->read(kBatchBytes);
        if (bytes.isEmpty())
            break;
        Show(DecodeSerialBytes(bytes, m_decode));
    }
    // Behind the device: the next frame comes as soon as the window has handled what waits.
    const bool behind = IsConnected() && m_port->bytesAvailable() > 0;
    if (behind)
        m_frame->start(0);
    QWidget *view = Output->viewport();
    if (!behind || m_sincePaint.hasExpired(kFloodPaintMs)) {
        view->setUpdatesEnabled(true);
        m_sincePaint.start();
    } else if (view->updatesEnabled()) {
        view->setUpdatesEnabled(false);
    }
}

// Both the button and Enter in the field come here. The write is buffered, so the page does not
// wait for the device.
void SerialMonitorPage::Send()
{
    if (!IsConnected())
        return;
    m_port->write(SerialLine(Input->text(), CurrentLineEnding()));
    Input->clear();
}

void SerialMonitorPage::PortFailed(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !IsConnected())
        return;
    // Read errors and a vanished device do not heal: the port is closed, so nothing polls it.
    // A device that is unplugged or hangs up ends the reads: the port then reports a read (or
    // resource) error with whatever text errno last held ("Inappropriate ioctl for device"),
    // which would only mislead.
    const bool gone = error == QSerialPort::ReadError || error == QSerialPort::ResourceError;
    const QString reason =
        gone ? QStringLiteral("the device is no longer there") : m_port->errorString();
    ShowReceived(-1); // what came before the end is still shown
    m_port->close();
    m_port->clearError();
    Show(FinishSerialBytes(m_decode));
    m_resume = false;
    SetMessage(QStringLiteral("The connection to ") + PortName() + QStringLiteral(" ended: ") +
               reason + u'.');
    UpdateControls();
    emit ConnectionChanged(false);
}

void SerialMonitorPage::Show(const QList<SerialSegment> &segments)
{
    AppendSerialSegments(*Output, segments);
}

void SerialMonitorPage::SetMessage(const QString &text)
{
    Status->setText(text);
}

void SerialMonitorPage::UpdateControls()
{
    const bool connected = IsConnected();
    ConnectButton->setText(connected ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
    // The fields take effect on opening, so they are locked until the port closes. This also keeps
    // the user from changing the name that PortFailed puts in its message.
    PortBox->setEnabled(!connected);
    BaudBox->setEnabled(!connected);
    Input->setEnabled(connected);
    SendButton->setEnabled(connected);
    // Coming to the page, one types: a line to send, or else the port to open.
    setFocusProxy(connected ? static_cast<QWidget *>(Input) : PortBox);
}

} // namespace Quilor
