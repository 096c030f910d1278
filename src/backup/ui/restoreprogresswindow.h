#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Quilor {

// The steps of a restore, top to bottom in the window.
enum class RestoreStep
{
    Save,
    Backup,
    Close,
    Restore
};

// How a step label looks: grey while pending, blue while running, navy once finished.
enum class StepLook
{
    Pending,
    Running,
    Finished
};

// The "Progress" window of a restore: four step labels, a status label beside each and one
// progress bar that moves next to the step that uses it. One instance is made at start-up and
// reused. The steps before the extraction run on this thread without an event loop, so every
// change is painted at once by an explicit repaint and never waits for one. The extraction runs on
// a worker thread while this window, application-modal so that nothing touches the unloaded
// project meanwhile, offers Cancel.
class TRestPrjFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TRestPrjFrm(QWidget *parent = nullptr);

    // A fresh run: the first step running, the others pending, the bar and every status hidden;
    // the window is shown (not modal) and painted.
    void Begin();
    void SetLook(RestoreStep step, StepLook look);
    // The status beside the step ("Done", "Skipped"), shown.
    void ShowStatus(RestoreStep step, const QString &text);
    // The bar, at 0, 8 pixels right of the step's label at its top.
    void ShowBarAt(RestoreStep step);
    void HideBar();
    // Moves the bar (0 to 100) and paints the window.
    void SetProgress(int percent);
    void Repaint();
    // Shows or hides Cancel; while it is shown, Esc and the close button cancel too.
    void SetCancellable(bool cancellable);

    QLabel *StepLabel(RestoreStep step) const;
    QLabel *StatusLabel(RestoreStep step) const;
    QProgressBar *Bar() const { return m_bar; }
    QPushButton *CancelButton() const { return m_cancel; }

signals:
    void CancelRequested();

protected:
    // Outside the extraction the steps cannot be stopped half-way: Esc does not close the window.
    void reject() override;

private:
    void waitUntilExposed();

    std::array<QLabel *, 4> m_steps{};
    std::array<QLabel *, 4> m_statuses{};
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace Quilor
