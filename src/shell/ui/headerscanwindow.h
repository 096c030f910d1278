#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Quilor {

// The small modal "Status" window of the header scan: a centred status label, a progress bar
// and an OK button. The work it shows runs on this thread inside `started`, so every change is
// painted at once by an explicit repaint.
class TScanWinAVR : public QDialog
{
    Q_OBJECT

public:
    explicit TScanWinAVR(QWidget *parent = nullptr);

    // The status text as given (CR LF line ends); the label shows its lines.
    void SetStatus(const QString &text);
    QString Status() const { return m_status; }
    QProgressBar *Bar() const { return m_bar; }
    QPushButton *OkButton() const { return m_ok; }
    // Shows the window modally; `started` follows once it is on screen.
    int Run();

signals:
    void started();

protected:
    void showEvent(QShowEvent *event) override;
    // Without its OK button the window is busy: Esc and the close box wait.
    void reject() override;

private:
    void start();

    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_ok;
    QString m_status;
    bool m_startPending = false;
};

} // namespace Quilor
