/*
 * Gives tests references to the private parts of a Workbench. Probe() wraps a workbench in a small
 * object holding just a reference, and each accessor looks its part up at the moment of the call,
 * so nothing is copied or owned.
 */
#pragma once

#include "app/workbench.h"

namespace Quilor::Test {

// The parts the composition root made, for tests that drive the program through them: the
// program itself reaches its parts only through the window and the connections it made.
class WorkbenchProbe
{
public:
    // The workbench must outlive the probe and the references obtained from it.
    explicit WorkbenchProbe(Workbench &workbench) : m_wb(workbench) {}

    // The accessors are const but return mutable references, since constness of the probe does not
    // extend to the workbench it refers to. Where the member is dereferenced, the part must
    // already have been created before the call.
    TMainActions &Actions() const { return *m_wb.m_actions; }
    TProject &Project() const { return m_wb.m_project; }
    Settings &Config() const { return m_wb.m_config; }
    ToolChain &ToolChainFolder() const { return m_wb.m_toolChain; }
    EditorTabs &Editors() const { return *m_wb.m_editors; }
    ProjectCommands &Commands() const { return *m_wb.m_commands; }
    ProjectTreeView &Tree() const { return *m_wb.m_tree; }
    ProjectTreeEditor &TreeEditor() const { return *m_wb.m_treeEditor; }
    TCompiler &Compiler() const { return *m_wb.m_compiler; }
    BuildPanel &Panel() const { return *m_wb.m_buildPanel; }
    BuildView &Builds() const { return *m_wb.m_builds; }
    SimulatorView &Simulator() const { return *m_wb.m_simulator; }
    ProgramView &Programmer() const { return *m_wb.m_programmer; }
    TerminalPage &Terminal() const { return *m_wb.m_terminal; }
    BackupCommands &Backups() const { return *m_wb.m_backups; }
    GlobalsPage &Globals() const { return *m_wb.m_globals; }
    TFindForm &FindForm() const { return *m_wb.m_find; }
    ProjectSearch &ProjectFinder() const { return *m_wb.m_projectSearch; }
    CodeInsight &HintsAndCompletion() const { return *m_wb.m_codeInsight; }
    NavigationCommands &Navigation() const { return *m_wb.m_navigation; }

private:
    Workbench &m_wb;
};

// Returning by value suits use in one expression, as in Probe(workbench).Editors().
inline WorkbenchProbe Probe(Workbench &workbench)
{
    return WorkbenchProbe(workbench);
}

} // namespace Quilor::Test
