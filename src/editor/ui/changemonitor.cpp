/*
 * Compares the open editors' files with the disk and turns a difference into a question for the
 * user. Control passes between two slots: lookForChanges stores the affected editor in m_changed
 * and starts the question timer, and askWhenDue takes it from there and starts the watch timer
 * again. Each path through either slot must start one of the timers, or the watching ends for
 * good.
 */
#include "editor/ui/changemonitor.h"

#include "editor/filechange.h"
#include "editor/ui/editor.h"
#include "editor/ui/monitorededitors.h"
#include "shell/filenames.h"
#include "shell/ui/asker.h"

#include <QApplication>
#include <QFileInfo>

namespace Quilor {

ChangeMonitor::ChangeMonitor(MonitoredEditors &tabs, QObject *parent)
    : QObject(parent), m_tabs(tabs)
{
    m_watchTimer.setObjectName(QStringLiteral("FmonTimer"));
    // Single shot, so no tick can arrive while a handler is still at work or its message box runs
    // an event loop.
    m_watchTimer.setSingleShot(true);
    m_watchTimer.setInterval(PollInterval);
    m_questionTimer.setObjectName(QStringLiteral("Timer1"));
    m_questionTimer.setSingleShot(true);
    m_questionTimer.setInterval(QuestionDelay);
    connect(&m_watchTimer, &QTimer::timeout, this, &ChangeMonitor::lookForChanges);
    connect(&m_questionTimer, &QTimer::timeout, this, &ChangeMonitor::askWhenDue);
    m_watchTimer.start();
}

void ChangeMonitor::lookForChanges()
{
    if (const int pages = m_tabs.Count(); pages > 0) {
        // Steps before looking: with three pages the order is 1, 2, 0. An index left too high by
        // closed tabs also wraps to 0.
        m_monitorIndex = m_monitorIndex + 1 >= pages ? 0 : m_monitorIndex + 1;
        TEditor *editor = m_tabs.EditorAt(m_monitorIndex);
        if (editor && !editor->IsNew) {
            const FileChange change = CheckForChange(editor->FullPath, editor->FileTime);
            if (change == FileChange::Changed || change == FileChange::Gone) {
                m_changed = editor;
                m_questionTimer.start();
                return;
            }
        }
    }
    m_watchTimer.start();
}

void ChangeMonitor::askWhenDue()
{
    // A question shown over another box or dialog would take that box over and lose both
    // answers: it waits until Quilor has nothing modal on screen.
    if (m_changed && QApplication::activeModalWidget()) {
        // m_changed stays set, so the same question is tried again after another QuestionDelay.
        m_questionTimer.start();
        return;
    }
    // A tab closed during the wait takes its question with it.
    if (const QPointer<TEditor> editor = m_changed) {
        m_changed = nullptr;
        // Read before SetModified(true) below, so that mark cannot pass for the user's own edits.
        const bool unsavedEdits = editor->HasUnsavedEdits();
        editor->SetModified(true);
        m_tabs.EnableSaveActions(editor);
        // The box text is HTML, where an unescaped & or < in a file name would be read as markup.
        const QString name = FileNamePart(editor->FullPath).toHtmlEscaped();
        if (QFileInfo::exists(editor->FullPath)) {
            const QString changed =
                unsavedEdits ? QStringLiteral(" has changed on disk. Your unsaved changes in "
                                              "Quilor will be lost. </p>Reload from disk?")
                             : QStringLiteral(" has changed. </p>Reload from disk?");
            const MsgResult answer = asker().ShowBox(
                QStringLiteral("<p>File: <b>") + name + QStringLiteral("</b>") + changed,
                MsgKind::Confirmation, MsgButton::Yes | MsgButton::No);
            // The tab may have closed while the box was open, which leaves the QPointer null.
            if (answer == MsgResult::Yes && editor)
                m_tabs.ReloadEditor(editor);
        } else {
            asker().ShowBox(QStringLiteral("<p>File: <b>") + name +
                                QStringLiteral("</b></p> has been renamed or deleted..."),
                            MsgKind::Information, MsgButton::Ok);
        }
    }
    m_watchTimer.start();
}

} // namespace Quilor
