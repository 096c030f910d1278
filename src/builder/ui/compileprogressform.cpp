#include "builder/ui/compileprogressform.h"

#include "shell/ui/colors.h"
#include "shell/ui/scaling.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace Quilor {

namespace {

QLabel *makeLabel(const QString &text, Qt::Alignment alignment, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

void setBold(QLabel *label, bool bold)
{
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

TCompileProgressForm::TCompileProgressForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    // A dialog of the main window stays above it; staying above every window would hide the
    // questions asked while a build runs. Without the close button's hint the window manager
    // would offer every button, minimise and maximise too.
    setObjectName(QStringLiteral("CompileProgressForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("  Progress"));
    setModal(false);

    Label3 = makeLabel(QStringLiteral("Status:"), Qt::AlignLeft, false, this);
    lblStatus = makeLabel(QString(), Qt::AlignHCenter, false, this);
    Label5 = makeLabel(QStringLiteral("File:"), Qt::AlignLeft, false, this);
    lblFile = makeLabel(QString(), Qt::AlignLeft, true, this);
    Label2 = makeLabel(QStringLiteral("Errors:"), Qt::AlignLeft, false, this);
    lblErr = makeLabel(QString(), Qt::AlignRight, false, this);
    Label4 = makeLabel(QStringLiteral("Warnings:"), Qt::AlignLeft, false, this);
    lblWarn = makeLabel(QString(), Qt::AlignRight, false, this);
    lblStatus->setAutoFillBackground(true);
    lblFile->setTextFormat(Qt::PlainText);
    for (QLabel *label : {lblStatus, lblFile})
        label->setMinimumWidth(1); // a long file name must not widen the fixed window

    btnClose = new QPushButton(QStringLiteral("Cancel"), this);
    btnClose->setDefault(true);
    btnClose->setAutoDefault(true);

    auto *layout = new QGridLayout(this);
    const int margin = Scaled(8, this);
    layout->setContentsMargins(margin, margin / 2, margin, margin);
    layout->setVerticalSpacing(Scaled(2, this));
    layout->setHorizontalSpacing(margin);
    layout->addWidget(Label3, 0, 0);
    layout->addWidget(lblStatus, 0, 1, 1, 3);
    layout->addWidget(Label5, 1, 0);
    layout->addWidget(lblFile, 1, 1, 1, 3);
    layout->addWidget(Label2, 2, 0);
    layout->addWidget(lblErr, 2, 1);
    layout->addWidget(Label4, 2, 2);
    layout->addWidget(lblWarn, 2, 3);
    layout->addWidget(btnClose, 3, 0, 1, 4, Qt::AlignHCenter);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    setFixedSize(Scaled(266, this), Scaled(115, this));
}

void TCompileProgressForm::setStatusLook(bool bold, const QColor &text, const QColor &background)
{
    setBold(lblStatus, bold);
    QPalette colours = palette();
    if (text.isValid())
        colours.setColor(QPalette::WindowText, text);
    if (background.isValid())
        colours.setColor(QPalette::Window, background);
    lblStatus->setPalette(colours);
}

void TCompileProgressForm::Start(const QString &status)
{
    setStatusLook(false, QColor(), QColor());
    lblStatus->setText(status);
    lblFile->clear();
    lblErr->setText(QStringLiteral("0"));
    lblWarn->setText(QStringLiteral("0"));
    btnClose->setText(QStringLiteral("Cancel"));
}

void TCompileProgressForm::ShowCurrentFile(const QString &status, const QString &file)
{
    lblStatus->setText(status);
    lblFile->setText(file);
}

void TCompileProgressForm::ShowResult(const BuildOutcome &outcome)
{
    lblErr->setNum(outcome.ErrorCount);
    lblWarn->setNum(outcome.WarningCount);
    btnClose->setText(QStringLiteral("Close"));
    setStatusLook(true, outcome.TextColor ? ColorFromValue(*outcome.TextColor) : QColor(),
                  outcome.BackgroundColor ? ColorFromValue(*outcome.BackgroundColor) : QColor());
    lblStatus->setText(outcome.Text);
    lblFile->clear();
}

void TCompileProgressForm::ShowFlashSize(qint64 bytes)
{
    QPalette navy = lblFile->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblFile->setPalette(navy);
    lblFile->setText(QStringLiteral("%1 bytes").arg(bytes));
    Label5->setText(QStringLiteral("Flash:"));
    setBold(Label5, true);
}

bool TCompileProgressForm::IsFinished() const
{
    return btnClose->text() == u"Close";
}

void TCompileProgressForm::CloseForm()
{
    m_closing = true;
    close();
}

void TCompileProgressForm::reject()
{
    // Esc presses the button: it cancels a running build rather than hiding its window.
    if (m_closing)
        QDialog::reject();
    else
        btnClose->click();
}

void TCompileProgressForm::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    // A close request from the window system acts like the button, after this event is done:
    // the button's own close must not run inside a close that is still in progress.
    event->ignore();
    QMetaObject::invokeMethod(btnClose, &QPushButton::click, Qt::QueuedConnection);
}

void TCompileProgressForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Enter and Esc work at once.
    activateWindow();
    btnClose->setFocus();
    if (m_placed)
        return;
    m_placed = true;
    if (const QScreen *where = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace Quilor
