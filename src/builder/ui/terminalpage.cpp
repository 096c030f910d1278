/*
 * Shows two views side by side in a stack: the simulated device's output with a line for sending
 * to it, and a serial monitor with a port of its own. Simulator bytes go through the decoder into
 * the text view, while status and error lines go through append into the same view, so callers
 * must keep them in order. SetRunning switches the controls that need a run, and send relies on
 * that state. Stop and typed lines leave the page only as signals.
 */
#include "builder/ui/terminalpage.h"

#include "builder/ui/serialmonitorpage.h"
#include "builder/ui/serialsegments.h"
#include "shell/ui/pictureicons.h"
#include "shell/ui/scaling.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace Quilor {

namespace {

// Status lines are grey and error lines maroon, which sets them apart from the firmware's own
// text.
const QColor kGrey(128, 128, 128);
const QColor kMaroon(128, 0, 0);

} // namespace

TerminalPage::TerminalPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Terminal"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("TerminalText"));
    m_text->setAccessibleName(QStringLiteral("Terminal"));
    m_text->setReadOnly(true);
    m_text->setUndoRedoEnabled(false);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The oldest lines are dropped beyond this count, which bounds a long run's output by lines;
    // AppendSerialSegments also bounds it by characters.
    m_text->setMaximumBlockCount(MaximumLines);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    m_text->setFont(fixed);

    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("TerminalInput"));
    m_input->setAccessibleName(QStringLiteral("Text to send to the firmware"));
    m_input->setPlaceholderText(QStringLiteral("Text to send to the firmware"));
    m_lineEnding = new QComboBox(this);
    m_lineEnding->setObjectName(QStringLiteral("TerminalLineEnding"));
    m_lineEnding->setAccessibleName(QStringLiteral("Line ending"));
    // Each entry carries its enum value as data, so send does not depend on the order of the
    // entries.
    for (LineEnding ending : {LineEnding::None, LineEnding::LF, LineEnding::CR, LineEnding::CRLF})
        m_lineEnding->addItem(LineEndingName(ending), int(ending));
    // Index 1 is LF in the list above.
    m_lineEnding->setCurrentIndex(1);
    m_send = new QPushButton(QStringLiteral("Send"), this);
    m_send->setObjectName(QStringLiteral("TerminalSend"));
    connect(m_send, &QPushButton::clicked, this, &TerminalPage::send);
    connect(m_input, &QLineEdit::returnPressed, this, &TerminalPage::send);
    auto *simulatorPage = new QWidget(this);
    auto *sendRow = new QHBoxLayout;
    sendRow->addWidget(m_input, 1);
    sendRow->addWidget(m_lineEnding);
    sendRow->addWidget(m_send);
    auto *simulatorLayout = new QVBoxLayout(simulatorPage);
    simulatorLayout->setContentsMargins(0, 0, 0, 0);
    simulatorLayout->addWidget(m_text, 1);
    simulatorLayout->addLayout(sendRow);

    m_serial = new SerialMonitorPage(this);
    m_views = new QStackedWidget(this);
    // The order matters: ShowView and CurrentView take index 0 as the simulator and 1 as the
    // serial port.
    m_views->addWidget(simulatorPage);
    m_views->addWidget(m_serial);

    const auto viewButton = [this](const QString &text, const QString &tip, const char *name) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1StringView(name));
        button->setToolTip(tip);
        button->setCheckable(true);
        return button;
    };
    m_simulatorButton =
        viewButton(QStringLiteral("Simulator"), QStringLiteral("What the simulated device sends"),
                   "TerminalSimulator");
    m_serialButton = viewButton(QStringLiteral("Serial Port"),
                                QStringLiteral("A device on a serial port"), "TerminalSerial");
    m_simulatorButton->setChecked(true);
    // A button group is exclusive by default, so one of the two stays checked and clicking the
    // checked one does not release it.
    auto *group = new QButtonGroup(this);
    group->addButton(m_simulatorButton);
    group->addButton(m_serialButton);
    connect(m_simulatorButton, &QPushButton::clicked, this, [this] { ShowView(View::Simulator); });
    connect(m_serialButton, &QPushButton::clicked, this, [this] { ShowView(View::SerialPort); });

    m_stop = new QPushButton(CommandIcon(CommandPicture::Stop), QStringLiteral("Stop"), this);
    m_stop->setObjectName(QStringLiteral("TerminalStop"));
    m_stop->setToolTip(QStringLiteral("Stop the run"));
    // Stop, the input field and Send stay disabled until SetRunning(true), as there is no run to
    // act on yet.
    m_stop->setEnabled(false);
    m_input->setEnabled(false);
    m_send->setEnabled(false);
    connect(m_stop, &QPushButton::clicked, this, &TerminalPage::stopRequested);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_simulatorButton);
    buttons->addWidget(m_serialButton);
    buttons->addSpacing(Scaled(8, this));
    buttons->addWidget(m_stop);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Scaled(4, this));
    layout->addWidget(m_views, 1);
    layout->addLayout(buttons);
}

void TerminalPage::ShowView(View view)
{
    const bool serial = view == View::SerialPort;
    // Ports come and go (a board plugged in): the list is read again whenever it is shown.
    if (serial)
        m_serial->RefreshPorts();
    m_views->setCurrentIndex(serial ? 1 : 0);
    // The buttons are set here too because SetRunning changes the view without a click. setChecked
    // does not emit clicked, so this does not call ShowView again.
    m_serialButton->setChecked(serial);
    m_simulatorButton->setChecked(!serial);
}

TerminalPage::View TerminalPage::CurrentView() const
{
    return m_views->currentIndex() == 1 ? View::SerialPort : View::Simulator;
}

QPushButton *TerminalPage::ViewButton(View view) const
{
    return view == View::SerialPort ? m_serialButton : m_simulatorButton;
}

// Inserts through a cursor of its own, so the user's selection and cursor are not used for the
// insertion. With ownLine the text is kept apart from what surrounds it; an invalid colour stands
// for the palette's text colour.
void TerminalPage::append(const QString &text, const QColor &colour, bool ownLine)
{
    // The view follows the text only while it shows the end: a user reading back is left there.
    QScrollBar *bar = m_text->verticalScrollBar();
    // Taken before the insertion, which moves the maximum.
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour.isValid() ? QBrush(colour) : m_text->palette().text());
    QString piece = text;
    piece.remove(u'\r');
    if (ownLine) {
        // Firmware output may have stopped in mid-line: after "abc" a status "done" goes in as
        // "\ndone\n", at the start of a line as "done\n".
        if (cursor.positionInBlock() > 0)
            piece.prepend(u'\n');
        piece += u'\n';
    }
    cursor.insertText(piece, format);
    if (atEnd)
        bar->setValue(bar->maximum());
}

// m_decode carries over from one call to the next, so pieces must be passed in the order they
// arrived.
void TerminalPage::AppendBytes(QByteArrayView bytes)
{
    AppendSerialSegments(*m_text, DecodeSerialBytes(bytes, m_decode));
}

// Flushes what the decoder still holds at the end of a run; called before the closing status line,
// so that line comes last.
void TerminalPage::FinishBytes()
{
    AppendSerialSegments(*m_text, FinishSerialBytes(m_decode));
}

void TerminalPage::AppendStatus(const QString &line)
{
    append(line, kGrey, true);
}

void TerminalPage::AppendError(const QString &line)
{
    append(line, kMaroon, true);
}

void TerminalPage::Clear()
{
    m_text->clear();
    // The decoder starts afresh with the empty view, so nothing left from an earlier run gets into
    // the next one's text.
    m_decode = {};
}

// Starting a run brings the simulator view to the front; ending one leaves the user on whichever
// view is showing.
void TerminalPage::SetRunning(bool running)
{
    m_stop->setEnabled(running);
    m_input->setEnabled(running);
    m_send->setEnabled(running);
    if (running)
        ShowView(View::Simulator);
}

void TerminalPage::send()
{
    // Both the button and the Return key lead here, and the button's enabled state tells whether a
    // run is in progress.
    if (!m_send->isEnabled())
        return;
    // An empty field is passed on too, with the chosen line ending. The text is read before the
    // field is cleared for the next line.
    emit inputTyped(SerialLine(m_input->text(), LineEnding(m_lineEnding->currentData().toInt())));
    m_input->clear();
}

QString TerminalPage::Text() const
{
    return m_text->toPlainText();
}

} // namespace Quilor
