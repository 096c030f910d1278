/*
 * Takes a device from the command to program it through to the shown result. ProgramExecute checks
 * the settings and starts a build, whose callback, startProgramming, plans the avrdude run and
 * starts it. From there the reporting methods, OpenProgress to ProgramEnded, carry status, output
 * and outcome to the progress window, the log and the bottom panel. The serial monitor gives up
 * its port before the run and gets it back when the run ends or does not start.
 * ProgrammerOptionsExecute stands apart and edits the stored settings that the next run reads.
 */
#include "builder/ui/programview.h"

#include "builder/ui/bottompanelcontroller.h"
#include "builder/ui/buildlog.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/buildview.h"
#include "builder/ui/compileprogressform.h"
#include "builder/ui/messagegrid.h"
#include "builder/ui/programmerdialog.h"
#include "builder/ui/serialmonitorpage.h"
#include "project/project.h"
#include "shell/htmltext.h"
#include "shell/settings.h"
#include "shell/ui/asker.h"

#include <QPushButton>

namespace Quilor {

ProgramView::ProgramView(TProject &project, TCompiler &compiler, BuildView &builds,
                         BuildPanel &panel, SerialMonitorPage &serial, Settings &settings,
                         QWidget *window)
    : QObject(window), m_project(project), m_builds(builds), m_panel(panel), m_serial(serial),
      m_settings(settings), m_window(window), m_make(compiler), m_programmer(this)
{
    // The serial monitor listens where the device is programmed, until the user says otherwise.
    if (m_serial.PortName().isEmpty())
        m_serial.SetPortName(ProgrammerSettingsOf(m_settings).Port);
    connect(&panel.Grid(), &MessageGrid::gridPressed, this, [this] {
        // A press in the grid dismisses a finished window; during a run the window stays.
        if (m_form && m_form->IsFinished())
            closeProgress();
    });
}

ProgramView::~ProgramView()
{
    // Detached first: m_programmer is destroyed after this body has run, and a late report would
    // otherwise reach a view that is already being taken down.
    m_programmer.SetObserver(nullptr);
    closeProgress();
}

TCompileProgressForm *ProgramView::ProgressForm() const
{
    return m_form;
}

void ProgramView::ProgramExecute()
{
    if (IsBusy())
        return;
    closeProgress();
    // Settings that no build can mend are said before the build, not after it.
    m_catalog = ReadAvrdudeCatalog();
    if (const QString refused =
            ProgrammingRefusal(m_project, ProgrammerSettingsOf(m_settings), m_catalog);
        !refused.isEmpty()) {
        ShowError(refused);
        // Sent even though no programStarted came before it, as on the early exits of
        // startProgramming. A listener must not rely on the two coming in pairs.
        emit programEnded();
        return;
    }
    m_make.Start([this] { startProgramming(); });
}

void ProgramView::startProgramming()
{
    const QString eeprom = m_project.Name + QStringLiteral("_eeprom.hex");
    bool withEeprom = false;
    if (EepromImageHasData(m_project)) {
        const MsgResult answer = asker().ShowBox(
            QStringLiteral("<b>") + HtmlEscaped(eeprom) +
                QStringLiteral("</b> holds EEPROM data.\r\nWrite it to the device's EEPROM too?"),
            MsgKind::Confirmation, MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
        // Cancel leaves before the log is cleared or the port released, so there is nothing to
        // undo. No goes on without the EEPROM image.
        if (answer == MsgResult::Cancel) {
            emit programEnded();
            return;
        }
        withEeprom = answer == MsgResult::Yes;
    }
    // The settings are read again rather than carried over from ProgramExecute, so what they hold
    // after the build counts.
    const ProgramPlan plan =
        PlanProgram(m_project, ProgrammerSettingsOf(m_settings), m_catalog, withEeprom);
    // Set before Start, because OpenProgress shows it. A project named Blink gives "Blink.hex", or
    // "Blink.hex, Blink_eeprom.hex" with the EEPROM.
    m_images = m_project.Name + QStringLiteral(".hex");
    if (withEeprom)
        m_images += QStringLiteral(", ") + eeprom;
    // A plan with an error leaves the log, the page and the serial port as they are, but is still
    // handed to Start below.
    if (plan.Error.isEmpty()) {
        // The build's window has said its piece; this run has its own.
        m_builds.CloseProgress();
        // The monitor may hold the very port avrdude is about to open, so it has to let go before
        // Start.
        m_serial.ReleasePort();
        SetBuildLogText(m_panel.Log(), QString());
        m_panel.Controller().ShowPage(BottomPage::Log);
    }
    if (!m_programmer.Start(plan)) {
        // Also reached when the plan had an error and the port was never released, so ResumePort
        // must cope with that.
        m_serial.ResumePort();
        emit programEnded();
        return;
    }
    emit programStarted();
}

void ProgramView::closeProgress()
{
    TCompileProgressForm *form = m_form;
    // Cleared before the form is closed, so code that runs during closing finds no window and a
    // repeated call does nothing.
    m_form = nullptr;
    if (form)
        form->CloseForm();
}

void ProgramView::OpenProgress(const QString &status)
{
    if (!m_form) {
        m_form = new TCompileProgressForm(m_window);
        connect(m_form->btnClose, &QPushButton::clicked, this, [this] {
            // The state at the moment of the click decides: during a run the button cancels it and
            // the window stays, afterwards it closes the window.
            if (m_programmer.IsBusy())
                m_programmer.CancelClick();
            else
                closeProgress();
        });
    }
    m_form->Start(status);
    m_form->ShowCurrentFile(status, m_images);
    m_form->ShowProgress(QString(), 0);
    m_form->show();
}

void ProgramView::OutputArrived(const QString &text)
{
    AppendBuildLogText(m_panel.Log(), text);
}

void ProgramView::ShowProgress(const QString &phase, int percent)
{
    if (m_form)
        m_form->ShowProgress(phase, percent);
}

void ProgramView::ShowResult(const ProgramOutcome &outcome, const QString &log)
{
    // Replaces the pieces appended by OutputArrived with the complete log. This has to happen
    // before ShowBuildLogLine below looks for a line in it.
    SetBuildLogText(m_panel.Log(), log);
    if (m_form) {
        m_form->ShowResult(outcome.Outcome);
        if (!outcome.ErrorLine.isEmpty())
            m_form->ShowProblem(outcome.ErrorLine);
    }
    m_panel.Controller().ShowPage(outcome.Outcome.Page);
    if (outcome.Outcome.Page == BottomPage::Log && outcome.Outcome.LogLine > 0)
        ShowBuildLogLine(m_panel.Log(), outcome.Outcome.LogLine);
}

void ProgramView::ShowError(const QString &text)
{
    asker().ShowBox(HtmlEscaped(text), MsgKind::Error, MsgButton::Ok);
}

void ProgramView::ProgramEnded()
{
    // The port is given back before the signal, so listeners find the monitor already resumed.
    m_serial.ResumePort();
    emit programEnded();
}

void ProgramView::ProgrammerOptionsExecute()
{
    const AvrdudeCatalog catalog = ReadAvrdudeCatalog();
    if (!catalog.Error.isEmpty()) {
        asker().ShowBox(HtmlEscaped(catalog.Error), MsgKind::Error, MsgButton::Ok);
        return;
    }
    // Kept to tell afterwards whether the monitor was following the programmer's port. If both
    // were on COM3 and the user picks COM5, the monitor moves to COM5 too; a monitor on COM7 stays
    // there, as does one that is connected.
    const ProgrammerSettings before = ProgrammerSettingsOf(m_settings);
    ProgrammerDialog dialog(before, catalog.Programmers, SerialPortNames(), m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ProgrammerSettings chosen = dialog.Result();
    StoreProgrammerSettings(m_settings, chosen);
    // A monitor port the user picked apart from the programmer's stays.
    if (!m_serial.IsConnected() &&
        (m_serial.PortName().isEmpty() || m_serial.PortName() == before.Port))
        m_serial.SetPortName(chosen.Port);
}

} // namespace Quilor
