/*
 * Shows the four steps of a restore, each with a colour and a status text, plus one bar that moves
 * to the step at work and a Cancel button. The window is built once at fixed positions and used
 * again, so Begin has to come first in each run to clear the last one. Colour and status changes
 * appear when the caller asks for Repaint, because the work between them runs without an event
 * loop. Cancelling is only reported through CancelRequested; the window stops nothing itself.
 */
#include "backup/ui/restoreprogresswindow.h"

#include "shell/ui/scaling.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QWindow>

#include <algorithm>

namespace Quilor {

namespace {

// The order must match the values of RestoreStep, which index the labels built from these texts.
const char *const kStepTexts[] = {"Save Current Project", "Back-Up Current Project",
                                  "Close Current Project", "Restore Project"};

// Grey, blue and navy, in the order of StepLook.
const QRgb kLookColours[] = {0x808080, 0x0000ff, 0x000080};

} // namespace

// The title hint alone leaves the window without a close button; Escape still arrives at reject().
TRestPrjFrm::TRestPrjFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("RestPrjFrm"));
    setWindowTitle(QStringLiteral("Progress"));
    setWindowModality(Qt::ApplicationModal);

    const int margin = Scaled(12, this);
    const int rowHeight = Scaled(24, this);
    const int gap = Scaled(8, this);
    const int barWidth = Scaled(120, this);

    int labelWidth = 0;
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(QString::fromLatin1(kStepTexts[i]), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        // Measured after the font turns bold, or the widest label would come out too narrow and
        // the columns would overlap.
        label->adjustSize();
        label->move(margin, margin + i * rowHeight);
        labelWidth = std::max(labelWidth, label->width());
        m_steps[i] = label;
    }

    // The statuses stand in one column past the bar's place beside the widest label, so the bar
    // never covers one.
    const int statusLeft = margin + labelWidth + gap + barWidth + gap;
    int statusWidth = 0;
    for (int i = 0; i < 4; ++i) {
        // Sized for the longer text; outside a layout the label keeps that size.
        auto *status = new QLabel(QStringLiteral("Skipped"), this);
        status->setObjectName(QStringLiteral("Done%1").arg(i + 1));
        status->adjustSize();
        statusWidth = status->width();
        status->setText(QStringLiteral("Done"));
        status->move(statusLeft, m_steps[i]->y());
        status->hide();
        m_statuses[i] = status;
    }

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->resize(barWidth, m_steps[0]->height());
    m_bar->hide();

    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->adjustSize();
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &TRestPrjFrm::CancelRequested);

    const int width = statusLeft + statusWidth + margin;
    // Three full rows and the height of the last label: unscaled, with a label 16 high, 12 + 72 +
    // 16 = 100, so the button starts at 108.
    const int stepsBottom = margin + 3 * rowHeight + m_steps[3]->height();
    m_cancel->move(width - margin - m_cancel->width(), stepsBottom + gap);
    // The button's room is kept even while it is hidden, so the window does not change size.
    // bottom() is the last row inside the button, hence the 1.
    setFixedSize(width, m_cancel->geometry().bottom() + 1 + margin);
}

void TRestPrjFrm::Begin()
{
    SetLook(RestoreStep::Save, StepLook::Running);
    for (RestoreStep step : {RestoreStep::Backup, RestoreStep::Close, RestoreStep::Restore})
        SetLook(step, StepLook::Pending);
    m_bar->hide();
    m_cancel->hide();
    for (QLabel *status : m_statuses)
        status->hide();
    // Comes before the wait because windowHandle() is null until the window has been created.
    show();
    waitUntilExposed();
    Repaint();
}

void TRestPrjFrm::waitUntilExposed()
{
    // A window paints only once the window system has exposed it, and the work that follows
    // runs without an event loop: let the exposure in now (no input, and not for long).
    QDeadlineTimer deadline(500);
    // Gives up after 500 ms and carries on even if the window is still not exposed; the short
    // sleep keeps the loop from spinning.
    while (!windowHandle()->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!windowHandle()->isExposed())
            QThread::msleep(2);
    }
}

void TRestPrjFrm::SetLook(RestoreStep step, StepLook look)
{
    QLabel *label = m_steps[std::size_t(step)];
    QPalette colours = label->palette();
    // QColor ignores the alpha of a QRgb, so the table's values without one still give opaque
    // colours.
    colours.setColor(QPalette::WindowText, QColor(kLookColours[int(look)]));
    label->setPalette(colours);
}

void TRestPrjFrm::ShowStatus(RestoreStep step, const QString &text)
{
    QLabel *status = m_statuses[std::size_t(step)];
    status->setText(text);
    status->show();
}

void TRestPrjFrm::ShowBarAt(RestoreStep step)
{
    const QLabel *label = m_steps[std::size_t(step)];
    // right() is the last column inside the label, hence the 1. Unscaled, a widest label of 150 at
    // 12 puts the bar at 161 + 1 + 8 = 170; it ends at 290, short of the statuses at 298.
    m_bar->move(label->geometry().right() + 1 + Scaled(8, this), label->y());
    // Without this the bar would start the restore with the backup's last value.
    m_bar->setValue(0);
    m_bar->show();
}

void TRestPrjFrm::HideBar()
{
    m_bar->hide();
}

void TRestPrjFrm::SetProgress(int percent)
{
    // QProgressBar ignores a value outside its range, so an unclamped 104 would leave the bar
    // where it was instead of full.
    m_bar->setValue(std::clamp(percent, 0, 100));
    Repaint();
}

void TRestPrjFrm::Repaint()
{
    // Paints at once, labels and bar included, where update() would wait for the event loop.
    repaint();
}

QLabel *TRestPrjFrm::StepLabel(RestoreStep step) const
{
    return m_steps[std::size_t(step)];
}

QLabel *TRestPrjFrm::StatusLabel(RestoreStep step) const
{
    return m_statuses[std::size_t(step)];
}

void TRestPrjFrm::SetCancellable(bool cancellable)
{
    m_cancel->setVisible(cancellable);
    // The button may still be disabled from an earlier cancel, so it is enabled on each call.
    m_cancel->setEnabled(true);
}

void TRestPrjFrm::reject()
{
    // Replaces QDialog's handling, so Escape does not close the window. It counts as Cancel while
    // the button is shown and does nothing during the other steps.
    if (m_cancel->isVisible())
        emit CancelRequested();
}

} // namespace Quilor
