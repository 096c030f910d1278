#pragma once

#include "shell/settings.h"

#include <QString>

namespace Quilor {

class EditorTabs;
class PrintComponent;
class ProjectCommands;
struct ToolChain;

// The settings file and the parts whose state it keeps from one run to the next: read once at
// start-up, handed to each part as it is made, gathered back from the parts and written at close.
class SettingsBinding
{
public:
    // Reads the settings file; one that cannot be read leaves the defaults and a notice.
    SettingsBinding();

    // Every setting; the parts that follow a setting during the run read it here.
    Settings &Config() { return m_config; }
    // Why the settings file could not be read, once (it is said at the first activation); empty
    // when it was read.
    QString TakeReadNotice();

    // The recent files, the inline-assembler switch, the highlighter colours (an empty or missing
    // element keeps the defaults) and the editor options.
    void LoadInto(EditorTabs &editors) const;
    void LoadInto(ProjectCommands &projects) const;
    void LoadInto(PrintComponent &printing) const;
    // The folder of the last run, still to be located.
    void LoadInto(ToolChain &toolChain) const;

    // Takes back what the parts changed and writes the file; a failed write is shown to the user
    // and leaves the old file whole.
    void Save(const EditorTabs &editors, const ProjectCommands &projects,
              const ToolChain &toolChain, const PrintComponent &printing);

private:
    Settings m_config;
    QString m_readNotice;
};

} // namespace Quilor
