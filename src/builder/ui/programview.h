#pragma once

#include "builder/buildfirst.h"
#include "builder/programmer.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace Quilor {

class BuildPanel;
class BuildView;
class SerialMonitorPage;
class TCompileProgressForm;
class TCompiler;
class TProject;
struct Settings;

// "Program Device" in the main window: builds like Make, then writes the project's images to the
// device with avrdude. The progress window follows avrdude's bars, its output goes into the log
// pane as it arrives, and the serial monitor lets go of its port meanwhile. Also the
// "Programmer..." options dialog, whose choice lives in the program's settings.
class ProgramView : public QObject, public ProgramObserver
{
    Q_OBJECT

public:
    // `settings` holds the programmer settings, read at each run; `window` owns the view and
    // parents its windows.
    ProgramView(TProject &project, TCompiler &compiler, BuildView &builds, BuildPanel &panel,
                SerialMonitorPage &serial, Settings &settings, QWidget *window);
    ~ProgramView() override;

    // The command: ignored while a build or a programming run is in progress.
    void ProgramExecute();
    // Options -> Programmer...
    void ProgrammerOptionsExecute();
    bool IsBusy() const { return m_make.IsBuilding() || m_programmer.IsBusy(); }

    // The progress window of the last programming run while it is open, else null.
    TCompileProgressForm *ProgressForm() const;

    void OpenProgress(const QString &status) override;
    void OutputArrived(const QString &text) override;
    void ShowProgress(const QString &phase, int percent) override;
    void ShowResult(const ProgramOutcome &outcome, const QString &log) override;
    void ShowError(const QString &text) override;
    void ProgramEnded() override;

signals:
    // avrdude has been started, after the build.
    void programStarted();
    // The run after the build has ended, or could not start.
    void programEnded();

private:
    void startProgramming();
    void closeProgress();

    TProject &m_project;
    BuildView &m_builds;
    BuildPanel &m_panel;
    SerialMonitorPage &m_serial;
    Settings &m_settings;
    QPointer<QWidget> m_window;
    BuildFirst m_make;
    TProgrammer m_programmer;
    AvrdudeCatalog m_catalog; // read when Program Device is pressed, used after the build
    QPointer<TCompileProgressForm> m_form;
    QString m_images; // the files written, for the progress window
};

} // namespace Quilor
