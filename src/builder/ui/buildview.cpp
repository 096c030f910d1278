/*
 * Passes a build's events on to the widgets that show them: the compiler calls this observer,
 * which fills the message grid and the log, picks the bottom panel's page and updates the progress
 * window. The progress window is made on demand in OpenProgress and may go at any time, so the
 * calls that update it test m_form first, while the grid, log and panel are updated regardless. A
 * press in the grid or in a watched editor closes the window once its build has finished.
 */
#include "builder/ui/buildview.h"

#include "builder/compiler.h"
#include "builder/ui/bottompanelcontroller.h"
#include "builder/ui/buildlog.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/compileprogressform.h"
#include "builder/ui/messagegrid.h"
#include "shell/ui/asker.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

namespace Quilor {

BuildView::BuildView(TCompiler &compiler, BuildPanel &panel, BuildWorkspace *workspace,
                     QWidget *window)
    : QObject(window), m_compiler(&compiler), m_panel(panel), m_workspace(workspace),
      m_window(window)
{
    compiler.SetObserver(this);
    connect(&panel.Grid(), &MessageGrid::gridPressed, this, &BuildView::CloseFinishedProgress);
}

BuildView::~BuildView()
{
    if (m_editorPages)
        qApp->removeEventFilter(this);
    // The compiler may already be gone, which the QPointer shows as null; if it lives on, it must
    // not keep calling a destroyed observer.
    if (m_compiler)
        m_compiler->SetObserver(nullptr);
    if (m_form)
        m_form->CloseForm();
}

void BuildView::WatchEditorPresses(QTabWidget *editorPages)
{
    m_editorPages = editorPages;
    // Editors come and go with their tabs; the application sees every press on any of them.
    qApp->installEventFilter(this);
}

bool BuildView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && m_editorPages &&
        ProgressVisible()) {
        // The press may land on a child of the editor, such as its viewport, so the parents are
        // searched too. Reaching the tab widget itself means that no editor was hit, as with a
        // press on its tab bar.
        for (auto *widget = static_cast<QWidget *>(watched); widget && widget != m_editorPages;
             widget = widget->parentWidget()) {
            // The ancestor test leaves out Scintilla controls elsewhere, such as the log pane.
            if (qobject_cast<QsciScintillaBase *>(widget) && m_editorPages->isAncestorOf(widget)) {
                CloseFinishedProgress();
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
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
    if (ProgressVisible() && m_form->IsFinished())
        CloseProgress();
}

void BuildView::ClearOutput()
{
    // Called directly rather than through ShowPage, so the panel collapses even while it is held
    // open.
    m_panel.Controller().HideBottomPanel();
    m_panel.Grid().ClearMessages();
    SetBuildLogText(m_panel.Log(), QString());
}

bool BuildView::PrepareBuild(BuildKind kind)
{
    return m_workspace ? m_workspace->PrepareBuild(kind) : true;
}

QString BuildView::ActiveFileName()
{
    return m_workspace ? m_workspace->ActiveFileName() : QString();
}

void BuildView::OpenProgress(const QString &status)
{
    if (!m_form) {
        m_form = new TCompileProgressForm(m_window);
        // The window's keys (Save, Exit ...) work while this one has the focus, too.
        if (m_window)
            m_form->addActions(m_window->actions());
        // The one button serves as both Cancel and Close, and the compiler decides what a click
        // means. The view closes the window itself only when no compiler is left to do so.
        connect(m_form->btnClose, &QPushButton::clicked, this, [this] {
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

void BuildView::MessagesReady(const QList<BuildMessage> &messages, QString log)
{
    m_panel.Grid().SetMessages(messages);
    // Moved, not copied: SetBuildLogText can free the text as it goes in only when nobody else
    // shares it.
    SetBuildLogText(m_panel.Log(), std::move(log));
}

void BuildView::ShowResult(const BuildOutcome &outcome)
{
    if (m_form)
        m_form->ShowResult(outcome);
    // The panel shows the outcome also when the progress window has gone.
    m_panel.Controller().ShowPage(outcome.Page);
    // Log lines count from 1, so 0 means there is no line to go to. The log must already hold this
    // run's text, from MessagesReady.
    if (outcome.Page == BottomPage::Log && outcome.LogLine > 0)
        ShowBuildLogLine(m_panel.Log(), outcome.LogLine);
}

void BuildView::ShowFlashSize(qint64 bytes)
{
    if (m_form)
        m_form->ShowFlashSize(bytes);
}

void BuildView::ShowMemoryReport(const MemoryReport &report)
{
    if (m_form)
        m_form->ShowMemoryReport(report);
}

void BuildView::ShowLinkOverflows(const QList<MemoryOverflow> &overflows)
{
    if (m_form)
        m_form->ShowLinkOverflows(overflows);
}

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
