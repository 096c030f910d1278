/*
 * Keeps the debug margins of the open editors in step with the breakpoint list, in both
 * directions. A click in a margin toggles the list, and the list's signals then redraw the dots in
 * the editors of that file; a text edit that moves dots is passed back to the list as old and new
 * lines. The execution point is held here too, so that an editor opened later can still be given
 * its arrow.
 */
#include "debugger/ui/breakpointmargins.h"

#include "debugger/breakpointlist.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/project.h"
#include "shell/filenames.h"

#include <QFileInfo>
#include <QPointer>

namespace Quilor {

BreakpointMargins::BreakpointMargins(EditorTabs &tabs, BreakpointList &breakpoints, QObject *parent)
    : QObject(parent), m_tabs(tabs), m_breakpoints(breakpoints)
{
    // The signal covers tabs opened from now on; those already open are attached by the loop.
    connect(&tabs, &EditorTabs::editorOpened, this, &BreakpointMargins::attach);
    for (int n = 0; n < tabs.Count(); ++n)
        attach(tabs.EditorAt(n));
    const auto refresh = [this](const Breakpoint &b) {
        showBreakpoints(b.File);
    };
    connect(&breakpoints, &BreakpointList::BreakpointAdded, this, refresh);
    connect(&breakpoints, &BreakpointList::BreakpointRemoved, this, refresh);
    connect(&breakpoints, &BreakpointList::BreakpointMoved, this,
            [this](const Breakpoint &, const Breakpoint &to) { showBreakpoints(to.File); });
}

void BreakpointMargins::attach(TEditor *editor)
{
    if (!editor || !editor->Edit)
        return;
    EditControl *edit = editor->Edit;
    edit->SetDebugMarginVisible(true);
    // The editor can be deleted while these connections still exist, so the lambdas hold a
    // QPointer, which turns null, rather than the bare pointer.
    const QPointer<TEditor> alive(editor);
    connect(edit, &EditControl::debugMarginClicked, this, [this, alive](int line) {
        if (alive && !alive->FullPath.isEmpty())
            m_breakpoints.Toggle(alive->FullPath, line);
    });
    connect(edit, &EditControl::textChanged, this, [this, alive] {
        if (alive)
            followEdit(alive);
    });
    // An editor opened after the breakpoints were set, or after the firmware stopped, catches up
    // here.
    edit->SetBreakpointLines(m_breakpoints.LinesIn(editor->FullPath));
    if (m_execution.IsKnown() && SameFileName(m_execution.File, editor->FullPath))
        edit->SetExecutionLine(m_execution.Line);
}

TEditor *BreakpointMargins::editorOf(const QString &file) const
{
    return file.isEmpty() ? nullptr : m_tabs.FindEditor(file);
}

void BreakpointMargins::showBreakpoints(const QString &file)
{
    const QList<int> lines = m_breakpoints.LinesIn(file);
    // While this is set followEdit() returns at once, so a change signalled during the update is
    // not mistaken for the user's edit and sent back to the list.
    m_settingMarkers = true;
    for (int n = 0; n < m_tabs.Count(); ++n) {
        TEditor *editor = m_tabs.EditorAt(n);
        if (editor && editor->Edit && SameFileName(editor->FullPath, file))
            editor->Edit->SetBreakpointLines(lines);
    }
    m_settingMarkers = false;
}

void BreakpointMargins::followEdit(TEditor *editor)
{
    if (m_settingMarkers || editor->FullPath.isEmpty())
        return;
    const QList<int> before = m_breakpoints.LinesIn(editor->FullPath);
    const QList<int> after = editor->Edit->BreakpointLines();
    // The two lists are paired by index below, which needs equal sizes. Equal contents mean that
    // the edit moved no dot.
    if (after.size() != before.size() || after == before)
        return;
    // A text replaced whole (a reload) takes the dots with it: they come back where they were,
    // rather than the breakpoints going with them.
    QList<int> from, to;
    // A line of 0 or less marks a dot that is gone. With before {10, 20} and after {12, 0} just
    // one pair is left, so the dots are drawn again from the list; with after {12, 22} both pairs
    // go to FollowEdit().
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (after[i] > 0) {
            from.append(before[i]);
            to.append(after[i]);
        }
    }
    if (from.size() != before.size()) {
        showBreakpoints(editor->FullPath);
        return;
    }
    m_breakpoints.FollowEdit(editor->FullPath, from, to);
}

void BreakpointMargins::ToggleAtCaret()
{
    const SourceLine place = CaretLine();
    if (place.IsKnown())
        m_breakpoints.Toggle(place.File, place.Line);
}

SourceLine BreakpointMargins::CaretLine() const
{
    TEditor *editor = m_tabs.ActiveEditor();
    if (!editor || !editor->Edit || editor->FullPath.isEmpty() || editor->IsNew)
        return {};
    return {editor->FullPath, editor->Edit->CaretXY().line};
}

void BreakpointMargins::ShowExecutionPoint(const SourceLine &place)
{
    ClearExecutionPoint();
    if (!place.IsKnown())
        return;
    // Set before the file is opened, because attach() reads it to mark a new editor.
    m_execution = place;
    if (!QFileInfo::exists(place.File))
        return; // gdb names a source that is not on this machine: the panes still show the stop
    const QString folder = m_tabs.Project().Folder;
    const QString relative = folder.isEmpty() ? QString() : RelativePath(folder, place.File);
    // An empty relative path, as when there is no project folder, counts as outside the project,
    // just like one that climbs out with "../".
    const bool inProject = !relative.isEmpty() && !relative.startsWith(u"../");
    TEditor *editor = m_tabs.OpenForNavigation(place.File, !inProject);
    if (!editor)
        editor = editorOf(place.File);
    if (editor && editor->Edit) {
        // attach() marked it when the file was opened just now; an open one is marked here.
        editor->Edit->SetExecutionLine(place.Line);
        m_tabs.SetActive(editor);
    }
}

void BreakpointMargins::ClearExecutionPoint()
{
    if (TEditor *editor = editorOf(m_execution.File); editor && editor->Edit)
        editor->Edit->SetExecutionLine(0);
    m_execution = {};
}

} // namespace Quilor
