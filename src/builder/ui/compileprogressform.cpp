/*
 * Shows the progress of one build in a small fixed-size dialog: status and file, then counts or a
 * progress bar, then memory rows and a note that appear after the build. Start puts the window
 * into its running state and ShowResult into its finished one; the button's caption, "Cancel" or
 * "Close", is the only record of which it is. The size reports are meant to follow ShowResult, and
 * the window grows to fit them. Esc and the title bar's close button only click the button; the
 * window really closes through CloseForm alone.
 */
#include "builder/ui/compileprogressform.h"

#include "builder/ui/memorybar.h"
#include "shell/ui/colors.h"
#include "shell/ui/scaling.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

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

// Changes the label's own palette, so its other colours and the other labels stay as they are.
void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
// The window's smallest size, in pixels at 96 dpi; it goes through Scaled before use.
constexpr int kWidth = 266;
constexpr int kHeight = 115;

} // namespace

TCompileProgressForm::TCompileProgressForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    // A dialog of the main window stays above it; staying above every window would hide the
    // questions asked while a build runs. Without the close button's hint the window manager
    // would offer every button, minimise and maximise too.
    setObjectName(QStringLiteral("CompileProgressForm"));
    // Closing also deletes the form, but only once control is back in the event loop. That lets a
    // handler of btnClose's click call CloseForm while the button is still emitting its signal.
    setAttribute(Qt::WA_DeleteOnClose);
    // The keyboard stays where the build was started; the window is there to be read.
    setAttribute(Qt::WA_ShowWithoutActivating);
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
    // A label does not paint its background by default; without this the background colour set by
    // setStatusLook would not show.
    lblStatus->setAutoFillBackground(true);
    // File names are shown as they are, also when they contain characters that would look like
    // markup.
    lblFile->setTextFormat(Qt::PlainText);
    for (QLabel *label : {lblStatus, lblFile})
        label->setMinimumWidth(1); // a long file name must not widen the fixed window

    btnClose = new QPushButton(QStringLiteral("Cancel"), this);
    btnClose->setDefault(true);
    btnClose->setAutoDefault(true);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setMaximumHeight(lblErr->sizeHint().height());
    ProgressBar->setAccessibleName(QStringLiteral("Progress"));

    // addMemoryRow puts its widgets into m_layout, so this must be set before the first memory row
    // is added.
    m_layout = new QGridLayout(this);
    QGridLayout *layout = m_layout;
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
    // The bar lies in the same grid row as the four count labels. showCounts keeps just one of the
    // two visible.
    layout->addWidget(ProgressBar, 2, 0, 1, 4);
    ProgramRow = addMemoryRow(QStringLiteral("Program:"), 3);
    DataRow = addMemoryRow(QStringLiteral("Data:"), 4);
    EepromRow = addMemoryRow(QStringLiteral("EEPROM:"), 5);
    lblMemoryNote = makeLabel(QString(), Qt::AlignLeft, false, this);
    lblMemoryNote->setTextFormat(Qt::PlainText);
    lblMemoryNote->setWordWrap(true);
    layout->addWidget(lblMemoryNote, 6, 0, 1, 4);
    layout->addWidget(btnClose, 7, 0, 1, 4, Qt::AlignHCenter);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    hideMemoryRows();
    showCounts(true);
    setFixedSize(Scaled(kWidth, this), Scaled(kHeight, this));
}

// Makes the three widgets of one memory row and places them in the given grid row, with the figure
// spanning the last two columns. showMemoryRow fills them in later.
TCompileProgressForm::MemoryRow TCompileProgressForm::addMemoryRow(const QString &caption, int row)
{
    MemoryRow memory;
    memory.Caption = makeLabel(caption, Qt::AlignLeft, true, this);
    memory.Bar = new MemoryBar(this);
    memory.Bar->setAccessibleName(caption);
    memory.Figure = makeLabel(QString(), Qt::AlignLeft, false, this);
    memory.Figure->setTextFormat(Qt::PlainText);
    setTextColour(memory.Figure, kNavy);
    m_layout->addWidget(memory.Caption, row, 0);
    m_layout->addWidget(memory.Bar, row, 1, Qt::AlignVCenter);
    m_layout->addWidget(memory.Figure, row, 2, 1, 2);
    return memory;
}

void TCompileProgressForm::hideMemoryRows()
{
    for (MemoryRow *row : {&ProgramRow, &DataRow, &EepromRow}) {
        row->Caption->hide();
        row->Bar->hide();
        row->Figure->hide();
    }
    lblMemoryNote->hide();
    lblMemoryNote->clear();
}

void TCompileProgressForm::showCounts(bool shown)
{
    for (QLabel *label : {Label2, lblErr, Label4, lblWarn})
        label->setVisible(shown);
    ProgressBar->setVisible(!shown);
}

void TCompileProgressForm::fitToContents()
{
    // The rows the window was made for fit its fixed size; what was added makes it grow.
    m_layout->invalidate();
    // Never narrower than the standard window: at 96 dpi a layout that needs 250 pixels still gets
    // 266, and one that needs 300 gets 300.
    const int width = std::max(Scaled(kWidth, this), m_layout->totalMinimumSize().width());
    // The note wraps, so its height depends on the width; the height is therefore asked for the
    // width just chosen.
    const int height = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width)
                                                     : m_layout->totalSizeHint().height();
    setFixedSize(width, std::max(Scaled(kHeight, this), height));
}

// Gives a screen reader the caption together with the value, for example "Errors: 3". The name is
// a copy of both texts, so this has to run again after either of them changes.
void TCompileProgressForm::nameValuesAfterCaptions()
{
    const std::pair<const QLabel *, QLabel *> pairs[] = {{Label3, lblStatus},
                                                         {Label5, lblFile},
                                                         {Label2, lblErr},
                                                         {Label4, lblWarn},
                                                         {ProgramRow.Caption, ProgramRow.Figure},
                                                         {DataRow.Caption, DataRow.Figure},
                                                         {EepromRow.Caption, EepromRow.Figure}};
    for (const auto &[caption, value] : pairs)
        value->setAccessibleName(caption->text() + u' ' + value->text());
}

void TCompileProgressForm::setStatusLook(bool bold, const QColor &text, const QColor &background)
{
    setBold(lblStatus, bold);
    // Starts from the dialog's palette, not the label's, so an invalid colour means the window's
    // normal one and nothing is left over from an earlier result.
    QPalette colours = palette();
    if (text.isValid())
        colours.setColor(QPalette::WindowText, text);
    if (background.isValid())
        colours.setColor(QPalette::Window, background);
    lblStatus->setPalette(colours);
}

void TCompileProgressForm::Start(const QString &status)
{
    hideMemoryRows();
    showCounts(true);
    ProgressBar->reset();
    // Brings a window that fitToContents had enlarged back to the standard size, now that the
    // memory rows are hidden.
    setFixedSize(Scaled(kWidth, this), Scaled(kHeight, this));
    setStatusLook(false, QColor(), QColor());
    lblStatus->setText(status);
    lblFile->clear();
    lblErr->setText(QStringLiteral("0"));
    lblWarn->setText(QStringLiteral("0"));
    btnClose->setText(QStringLiteral("Cancel"));
    nameValuesAfterCaptions();
}

void TCompileProgressForm::ShowCurrentFile(const QString &status, const QString &file)
{
    lblStatus->setText(status);
    lblFile->setText(file);
    nameValuesAfterCaptions();
}

void TCompileProgressForm::ShowResult(const BuildOutcome &outcome)
{
    lblErr->setNum(outcome.ErrorCount);
    lblWarn->setNum(outcome.WarningCount);
    // This caption is also what marks the build as finished: IsFinished compares against it, so
    // the two texts must stay the same.
    btnClose->setText(QStringLiteral("Close"));
    // An outcome without a colour passes an invalid QColor, which setStatusLook takes as "keep the
    // window's own".
    setStatusLook(true, outcome.TextColor ? ColorFromValue(*outcome.TextColor) : QColor(),
                  outcome.BackgroundColor ? ColorFromValue(*outcome.BackgroundColor) : QColor());
    lblStatus->setText(outcome.Text);
    lblFile->clear();
    nameValuesAfterCaptions();
}

// Uses the file field for the size of the program. It has to come after ShowResult, which clears
// that field.
void TCompileProgressForm::ShowFlashSize(qint64 bytes)
{
    setTextColour(lblFile, kNavy);
    lblFile->setText(QStringLiteral("%1 bytes").arg(bytes));
    Label5->setText(QStringLiteral("Flash:"));
    setBold(Label5, true);
    nameValuesAfterCaptions();
}

void TCompileProgressForm::showMemoryRow(MemoryRow &row, const MemoryUsage &usage)
{
    QString figure = QStringLiteral("%1 bytes").arg(usage.Bytes);
    // Without a known capacity there is nothing to compare with: 512 bytes then reads just "512
    // bytes", with no percentage, and the bar stays hidden.
    if (usage.Capacity > 0)
        figure += QStringLiteral(" (") + PercentText(usage) + QStringLiteral(" %)");
    row.Figure->setText(figure);
    row.Bar->SetUsage(usage);
    row.Caption->show();
    row.Figure->show();
    row.Bar->setVisible(usage.Capacity > 0);
}

// An invalid colour gives the note the dialog's palette again, which also undoes the colour of an
// earlier warning.
void TCompileProgressForm::showNote(const QString &text, const QColor &colour)
{
    lblMemoryNote->setText(text);
    if (colour.isValid())
        setTextColour(lblMemoryNote, colour);
    else
        lblMemoryNote->setPalette(palette());
    lblMemoryNote->show();
}

void TCompileProgressForm::ShowMemoryReport(const MemoryReport &report)
{
    showMemoryRow(ProgramRow, report.Program);
    showMemoryRow(DataRow, report.Data);
    showMemoryRow(EepromRow, report.Eeprom);
    // There is room for one note. Missing device information comes first, and the RAM warning is
    // looked at only when that information is there.
    if (!report.HasDeviceInfo)
        showNote(NoDeviceInfoNotice(), QColor());
    else if (const QString warning = RamWarning(report); !warning.isEmpty())
        showNote(warning, kMaroon);
    nameValuesAfterCaptions();
    fitToContents();
}

void TCompileProgressForm::ShowLinkOverflows(const QList<MemoryOverflow> &overflows)
{
    QStringList lines;
    for (const MemoryOverflow &overflow : overflows)
        lines << OverflowText(overflow);
    // The note is plain text, so each line break starts a new line, one for each overflow.
    ShowProblem(lines.join(u'\n'));
}

void TCompileProgressForm::ShowProgress(const QString &phase, int percent)
{
    showCounts(false);
    // QProgressBar replaces %p with the percentage: the phase "Reading" at 42 shows "Reading 42%".
    // An empty phase leaves the bar without text.
    ProgressBar->setFormat(phase.isEmpty() ? QString() : phase + QStringLiteral(" %p%"));
    // The range is 0 to 100, and QProgressBar ignores a value outside it.
    ProgressBar->setValue(percent);
}

void TCompileProgressForm::ShowProblem(const QString &text)
{
    showNote(text, kMaroon);
    fitToContents();
}

bool TCompileProgressForm::IsFinished() const
{
    return btnClose->text() == u"Close";
}

void TCompileProgressForm::CloseForm()
{
    // Must be set before close(): QDialog's closeEvent calls reject(), which would otherwise click
    // the button again instead of closing. It is not reset here, since the form is deleted after
    // closing.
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
    // If the button is destroyed before the queued click is delivered, Qt drops the call.
    QMetaObject::invokeMethod(btnClose, &QPushButton::click, Qt::QueuedConnection);
}

void TCompileProgressForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Enter and Esc press the button once the user has clicked into the window.
    btnClose->setFocus();
    // Centred only at the first showing; when the window is shown again, it stays where the user
    // has moved it.
    if (m_placed)
        return;
    m_placed = true;
    if (const QScreen *where = screen()) {
        // The frame includes the title bar and borders, and move() also takes the frame's corner,
        // so the whole window is centred in the part of the screen that is free of panels.
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace Quilor
