/*
 * Turns the build driver's reports into changes of the progress window, the message grid, the log
 * and the bottom panel. The constructor registers the view as the compiler's observer, and the
 * compiler then drives it through the overridden methods. They share m_form, which OpenProgress
 * fills and CloseProgress empties; the methods that report progress test it first, so a run can go
 * on without its window.
 */
#include "build/ui/buildview.h"

#include "build/compiler.h"
#include "build/ui/bottompanelcontroller.h"
#include "build/ui/buildlog.h"
#include "build/ui/compileprogressform.h"
#include "build/ui/messagegrid.h"
#include "shell/ui/asker.h"

#include <QPushButton>

namespace Quilor {

BuildView::BuildView(TCompiler &compiler, MessageGrid &grid, QsciScintilla &log,
                     BottomPanelController &panel, QWidget *window)
    : QObject(window), m_compiler(&compiler), m_grid(grid), m_log(log), m_panel(panel),
      m_window(window)
{
    compiler.SetObserver(this);
    connect(&grid, &MessageGrid::gridPressed, this, &BuildView::CloseFinishedProgress);
}

BuildView::~BuildView()
{
    // m_compiler is a QPointer and reads as null if the compiler was destroyed first. Otherwise
    // the compiler must drop its pointer to this view before the view goes.
    if (m_compiler)
        m_compiler->SetObserver(nullptr);
    if (m_form)
        m_form->CloseForm();
}

TCompileProgressForm *BuildView::ProgressForm() const
{
    return m_form;
}

bool BuildView::ProgressVisible() const
{
    return m_form && m_form->isVisible();
}

void BuildView::CloseFinishedProgress()
{
    // ProgressVisible also rules out a null m_form, so it has to stay the first operand.
    if (ProgressVisible() && m_form->IsFinished())
        CloseProgress();
}

void BuildView::ClearOutput()
{
    m_panel.HideBottomPanel();
    m_grid.ClearMessages();
    SetBuildLogText(m_log, QString());
}

bool BuildView::PrepareBuild(int kind)
{
    // Calling an empty std::function throws, hence the test; an unset hook lets the build go on.
    return Prepare ? Prepare(kind) : true;
}

QString BuildView::ActiveFileName()
{
    return ActiveFile ? ActiveFile() : QString();
}

void BuildView::OpenProgress(const QString &status)
{
    // A window that is still open is reused and only restarted. The button is therefore connected
    // once per window, not once per build.
    if (!m_form) {
        m_form = new TCompileProgressForm(m_window);
        connect(m_form->btnClose, &QPushButton::clicked, this, [this] {
            // While the compiler exists, the button only tells it about the click and leaves the
            // window alone; the window is closed directly only when there is no compiler left.
            if (m_compiler)
                m_compiler->CancelClick();
            else
                CloseProgress();
        });
    }
    m_form->Start(status);
    m_form->show();
}

void BuildView::CloseProgress()
{
    // Forgotten at once, so later status updates of this run skip the window.
    TCompileProgressForm *form = m_form;
    m_form = nullptr;
    if (form)
        form->CloseForm();
}

void BuildView::ShowCurrentFile(const QString &status, const QString &file)
{
    if (m_form)
        m_form->ShowCurrentFile(status, file);
}

void BuildView::MessagesReady(const QList<BuildMessage> &messages, const QString &log)
{
    m_grid.SetMessages(messages);
    SetBuildLogText(m_log, log);
}

void BuildView::ShowResult(const BuildOutcome &outcome)
{
    if (m_form)
        m_form->ShowResult(outcome);
    // The panel shows the outcome also when the progress window has gone.
    m_panel.ShowPage(outcome.Page);
    // A LogLine of 0 means that there is no line to go to, so the log then stays where it is.
    if (outcome.Page == BottomPage::Log && outcome.LogLine > 0)
        ShowBuildLogLine(m_log, outcome.LogLine);
}

void BuildView::ShowFlashSize(qint64 bytes)
{
    if (m_form)
        m_form->ShowFlashSize(bytes);
}

// The text is escaped so that characters such as "<" are not taken as markup: "<stdin>" is passed
// on as "&lt;stdin&gt;".
void BuildView::ShowError(const QString &text)
{
    // The runner's read error, in a box titled "Error".
    asker().ShowBox(text.toHtmlEscaped(), MsgKind::Error, MsgButton::Ok);
}

void BuildView::BuildEnded()
{
    emit buildEnded();
}

} // namespace Quilor
