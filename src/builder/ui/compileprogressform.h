#pragma once

#include "builder/buildoutcome.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace Quilor {

// The small window that shows a build run: status, the file being compiled, the counts and, at
// the end, the outcome and the flash size. One is made for each build and freed when it closes.
// Its one button cancels the run while it reads "Cancel" and closes the window once it reads
// "Close"; Enter, Esc and the window's close request all press it, so a running build is never
// left without its window.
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

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setStatusLook(bool bold, const QColor &text, const QColor &background);

    bool m_closing = false;
    bool m_placed = false;
};

} // namespace Quilor
