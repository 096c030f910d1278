#pragma once

#include "builder/avrdude.h"
#include "builder/avrdudeoutput.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

namespace Quilor {

class TDevRun;
class TProject;

// What the programming driver tells whoever shows the run: the main window (progress window,
// log pane, bottom panel) or the command line. All calls come on the UI thread; the defaults do
// nothing.
class ProgramObserver
{
public:
    virtual ~ProgramObserver() = default;

    // A run starts: the progress window opens with "Programming..." and a "Cancel" button wired
    // to TProgrammer::CancelClick.
    virtual void OpenProgress(const QString &status) { Q_UNUSED(status); }
    // avrdude's output as it arrives, unchanged (line ends included, possibly in mid-line).
    virtual void OutputArrived(const QString &text) { Q_UNUSED(text); }
    // The progress bar: "Reading" or "Writing" and 0 to 100.
    virtual void ShowProgress(const QString &phase, int percent)
    {
        Q_UNUSED(phase);
        Q_UNUSED(percent);
    }
    // The run has ended: its outcome and the log's whole text.
    virtual void ShowResult(const ProgramOutcome &outcome, const QString &log)
    {
        Q_UNUSED(outcome);
        Q_UNUSED(log);
    }
    // Why nothing was started, or a read error of the runner; plain text (escape it for a
    // rich-text box). A read error's run waits until this returns.
    virtual void ShowError(const QString &text) { Q_UNUSED(text); }
    // The driver holds no worker any more.
    virtual void ProgramEnded() {}
};

// One avrdude run, made ready: the command and the folder it runs in, or why it cannot run.
struct ProgramPlan
{
    QStringList Command;
    QString Directory;
    QString Error; // plain text; empty when the plan can run
};

// Why the project cannot be programmed with these settings, whatever a build makes (plain
// text): no processor avrdude knows, no programmer it knows, no port for a programmer that needs
// one, extra options it may not be handed.
// Empty when it can.
QString ProgrammingRefusal(const TProject &project, const ProgrammerSettings &programmer,
                           const AvrdudeCatalog &catalog);

// The flash image NAME.hex, and with `withEeprom` the EEPROM image NAME_eeprom.hex, of the
// project's folder, written with the programmer settings: refused as ProgrammingRefusal says, or
// when an image is missing.
ProgramPlan PlanProgram(const TProject &project, const ProgrammerSettings &programmer,
                        const AvrdudeCatalog &catalog, bool withEeprom);

// Whether the project's EEPROM image holds any data: avr-objcopy writes the file even for a
// program without EEPROM variables, with no data in it.
bool EepromImageHasData(const TProject &project);

// The programming driver: runs avrdude on a worker, hands its output and progress bars on as
// they come and reports the outcome. Idle -> running -> idle; at most one run at a time.
class TProgrammer : public QObject
{
    Q_OBJECT

public:
    explicit TProgrammer(ProgramObserver *observer = nullptr, QObject *parent = nullptr);
    ~TProgrammer() override;

    void SetObserver(ProgramObserver *observer) { m_observer = observer; }

    // Starts the plan. False when nothing was started: a run is in progress, or the plan holds
    // an error (then shown through ShowError).
    bool Start(const ProgramPlan &plan);
    // The progress window's button: ends the run in progress (its outcome is "Aborted").
    void CancelClick();
    bool IsBusy() const { return m_worker != nullptr; }

    // The last run's outcome and its whole output (the command line, avrdude's text, one space,
    // the exit code).
    ProgramOutcome Outcome;
    QString LogText;

private:
    void PieceArrived(const QString &text);
    void Terminated(TDevRun *worker);

    ProgramObserver *m_observer;
    ProgramObserver m_silent;
    ProgramObserver &observer() { return m_observer ? *m_observer : m_silent; }
    TDevRun *m_worker = nullptr;
    // Read on the worker thread before every read: a cancel or a silent device.
    std::atomic<bool> m_stop = false;
    bool m_cancelled = false;
    bool m_closing = false;
    AvrdudeOutputWatch m_watch;
    QString m_commandLine;
};

} // namespace Quilor
