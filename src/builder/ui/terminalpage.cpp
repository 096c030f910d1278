#include "builder/ui/terminalpage.h"

#include "shell/ui/pictureicons.h"
#include "shell/ui/scaling.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace Quilor {

namespace {

const QColor kGrey(128, 128, 128);
const QColor kMaroon(128, 0, 0);

} // namespace

TerminalPage::TerminalPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Terminal"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("TerminalText"));
    m_text->setReadOnly(true);
    m_text->setUndoRedoEnabled(false);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setMaximumBlockCount(MaximumLines);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    m_text->setFont(fixed);

    m_stop = new QPushButton(CommandIcon(CommandPicture::Stop), QStringLiteral("Stop"), this);
    m_stop->setObjectName(QStringLiteral("TerminalStop"));
    m_stop->setToolTip(QStringLiteral("Stop the run"));
    m_stop->setEnabled(false);
    connect(m_stop, &QPushButton::clicked, this, &TerminalPage::stopRequested);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_stop);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Scaled(4, this));
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
}

void TerminalPage::append(const QString &text, const QColor &colour, bool ownLine)
{
    // The view follows the text only while it shows the end: a user reading back is left there.
    QScrollBar *bar = m_text->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour.isValid() ? QBrush(colour) : m_text->palette().text());
    QString piece = text;
    piece.remove(u'\r');
    if (ownLine) {
        if (cursor.positionInBlock() > 0)
            piece.prepend(u'\n');
        piece += u'\n';
    }
    cursor.insertText(piece, format);
    if (atEnd)
        bar->setValue(bar->maximum());
}

void TerminalPage::AppendText(const QString &text)
{
    append(text, QColor(), false);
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
}

void TerminalPage::SetRunning(bool running)
{
    m_stop->setEnabled(running);
}

QString TerminalPage::Text() const
{
    return m_text->toPlainText();
}

} // namespace Quilor
