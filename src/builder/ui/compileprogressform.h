#pragma once

#include "builder/buildoutcome.h"
#include "builder/memoryreport.h"

#include <QDialog>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace Quilor {

class MemoryBar;

// The small window that shows a build run: status, the file being compiled, the counts and, at
// the end, the outcome, the flash size and how full the device is (or what a failed link
// overflowed). One is made for each build and freed when it closes.
// Its one button cancels the run while it reads "Cancel" and closes the window once it reads
// "Close"; Enter, Esc and the window's close request all press it, so a running build is never
// left without its window. It shows without taking the keyboard from the main window.
class TCompileProgressForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCompileProgressForm(QWidget *parent = nullptr);

    // A fresh run: the status text in normal weight, no file, zero counts, button "Cancel".
    void Start(const QString &status);
    // While the run goes on: "Compiling..." and the file seen in the output, or "..." and "".
    void ShowCurrentFile(const QString &status, const QString &file);
    // The run has ended: counts, the outcome in bold with its colours, button "Close".
    void ShowResult(const BuildOutcome &outcome);
    // After a link: "Flash:" in bold and "N bytes" in navy.
    void ShowFlashSize(qint64 bytes);
    // Under the flash size: a row for each memory with a bar and "N bytes (x.y %)" (bytes alone
    // without a capacity), and the notice of an image without device information. The window
    // grows to fit.
    void ShowMemoryReport(const MemoryReport &report);
    // After a failed link: a line for each memory it overflowed.
    void ShowLinkOverflows(const QList<MemoryOverflow> &overflows);
    // A run that moves a device's memory rather than compiling: the counts give way to a bar,
    // "Writing 40%", or an empty bar for no phase.
    void ShowProgress(const QString &phase, int percent);
    // Why the run failed, in maroon under the outcome (plain text); the window grows to fit.
    void ShowProblem(const QString &text);
    // The run has ended (the button reads "Close"), though a size report may still run.
    bool IsFinished() const;
    // Closes and frees the window without pressing its button.
    void CloseForm();

    QLabel *Label3;    // "Status:"
    QLabel *lblStatus; // status, then the outcome
    QLabel *Label5;    // "File:", then "Flash:"
    QLabel *lblFile;   // the file being compiled, then the flash size
    QLabel *Label2;    // "Errors:"
    QLabel *lblErr;
    QLabel *Label4; // "Warnings:"
    QLabel *lblWarn;
    QPushButton *btnClose;
    QProgressBar *ProgressBar; // in place of the counts, shown by ShowProgress

    struct MemoryRow
    {
        QLabel *Caption = nullptr; // "Program:", "Data:", "EEPROM:" in bold
        MemoryBar *Bar = nullptr;  // hidden without a capacity
        QLabel *Figure = nullptr;  // in navy
    };
    MemoryRow ProgramRow;
    MemoryRow DataRow;
    MemoryRow EepromRow;
    QLabel *lblMemoryNote; // the notice, or the overflows in maroon

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setStatusLook(bool bold, const QColor &text, const QColor &background);
    MemoryRow addMemoryRow(const QString &caption, int row);
    void showMemoryRow(MemoryRow &row, const MemoryUsage &usage);
    void showNote(const QString &text, const QColor &colour);
    void hideMemoryRows();
    void showCounts(bool shown);
    void fitToContents();
    // A screen reader reads a value label alone, so each one is named after its caption and
    // value ("Errors: 3"); called whenever a value changes.
    void nameValuesAfterCaptions();

    QGridLayout *m_layout;

    bool m_closing = false;
    bool m_placed = false;
};

} // namespace Quilor
