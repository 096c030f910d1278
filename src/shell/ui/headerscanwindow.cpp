#include "shell/ui/headerscanwindow.h"

#include "shell/ui/scaling.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace Quilor {

TScanWinAVR::TScanWinAVR(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ScanWinAVR"));
    setWindowTitle(QStringLiteral("Status"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Status1"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumWidth(Scaled(260, this));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgrBar"));
    m_bar->setFixedSize(Scaled(171, this), Scaled(17, this));
    m_bar->setTextVisible(false);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKButton1"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_label);
    layout->addWidget(m_bar, 0, Qt::AlignHCenter);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
}

void TScanWinAVR::SetStatus(const QString &text)
{
    m_status = text;
    QString lines = text;
    lines.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    lines.replace(QLatin1StringView("\n\r"), QLatin1StringView("\n"));
    m_label->setText(lines);
    // The scan runs without an event loop, which would carry out the layout's resize later: the
    // window takes its new size now, so no file name is cut.
    layout()->activate();
}

int TScanWinAVR::Run()
{
    m_startPending = true;
    return exec();
}

void TScanWinAVR::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_startPending)
        QTimer::singleShot(0, this, &TScanWinAVR::start);
}

void TScanWinAVR::start()
{
    if (!m_startPending || !isVisible())
        return;
    m_startPending = false;
    // The work that follows paints without an event loop, and a window paints only once the
    // window system has exposed it: let the exposure in now (no input, and not for long).
    QDeadlineTimer deadline(500);
    while (windowHandle() && !windowHandle()->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(2);
    }
    emit started();
}

void TScanWinAVR::reject()
{
    if (!m_ok->isHidden())
        QDialog::reject();
}

} // namespace Quilor
