#pragma once

#include "debugger/debugstate.h"

#include <QObject>

namespace Quilor {

class BreakpointList;
class EditorTabs;
class TEditor;

// The debugger's side of the editor tabs: every editor shows the breakpoints of its file in its
// debug margin and follows clicks there, the list follows the dots as edits move them, and the
// line where the firmware stopped is shown with an arrow, opening its file when it is not open.
class BreakpointMargins : public QObject
{
    Q_OBJECT

public:
    BreakpointMargins(EditorTabs &tabs, BreakpointList &breakpoints, QObject *parent = nullptr);

    // F9: the breakpoint at the caret's line of the active editor.
    void ToggleAtCaret();
    // The active editor's file and caret line (Run to Cursor); unknown without a saved file.
    SourceLine CaretLine() const;

    // Opens the file when it is not open (read-only when it lies outside the project folder,
    // as avr-libc's sources do) and marks the line; a place without source clears the mark.
    void ShowExecutionPoint(const SourceLine &place);
    void ClearExecutionPoint();
    const SourceLine &ExecutionPoint() const { return m_execution; }

private:
    void attach(TEditor *editor);
    void showBreakpoints(const QString &file);
    void followEdit(TEditor *editor);
    TEditor *editorOf(const QString &file) const;

    EditorTabs &m_tabs;
    BreakpointList &m_breakpoints;
    SourceLine m_execution;
    bool m_settingMarkers = false;
};

} // namespace Quilor
