#pragma once

#include "project/parserlink.h"

#include <QObject>

namespace Quilor {

class EditorTabs;
class ProjectCommands;
class ProjectTreeEditor;
class ProjectTreeView;
class TMainForm;

// Puts the project tree, the editor tabs and the project commands on the main window and
// connects them to its actions, menus, panels, settings and start-up and shut-down hooks. It
// lives as long as the window (its child).
class MainFormLink : public QObject
{
    Q_OBJECT

public:
    // `parser` is the code-insight side's; without one the parser calls do nothing.
    explicit MainFormLink(TMainForm &form, ParserLink *parser = nullptr);
    ~MainFormLink() override;

    EditorTabs *Editors = nullptr;
    ProjectCommands *Commands = nullptr;
    ProjectTreeView *Tree = nullptr;
    ProjectTreeEditor *TreeEditor = nullptr;

private:
    void updateActions();

    TMainForm &m_form;
    NullParserLink m_noParser;
};

} // namespace Quilor
