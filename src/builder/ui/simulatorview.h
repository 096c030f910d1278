#pragma once

#include "builder/buildfirst.h"
#include "builder/simulatorrun.h"

#include <QObject>

namespace Quilor {

class TCompiler;
class TProject;
class TerminalPage;

// "Run in Simulator" in the main window: builds like Make, then runs the linked image in
// quilor-sim with the project's processor and clock, its UART on a Terminal page whose Stop
// button ends it and whose send line types into it.
class SimulatorView : public QObject, public SimulatorObserver
{
    Q_OBJECT

public:
    // `parent` owns the view.
    SimulatorView(TProject &project, TCompiler &compiler, TerminalPage &terminal,
                  QObject *parent = nullptr);
    ~SimulatorView() override;

    // The command: a run in progress is stopped first when the user agrees; a build in progress
    // is left alone.
    void RunExecute();
    // Ends the run in progress, if any (the Terminal page's Stop button).
    void Stop();
    bool IsRunning() const { return m_run.IsRunning(); }

    void UartBytes(const QByteArray &bytes) override;
    void StatusLine(const QString &text) override;
    void RunRefused(const QString &message) override;
    void RunEnded(const SimulatorResult &result) override;

signals:
    // The build is done and the simulator is about to start: the Terminal page wants showing.
    void runStarting();
    // The run has ended or was refused.
    void runEnded();

private:
    void startRun();

    TProject &m_project;
    TerminalPage &m_terminal;
    BuildFirst m_make;
    TSimulatorRun m_run;
    bool m_runAgain = false; // the run in progress is being stopped for a new one
};

} // namespace Quilor
