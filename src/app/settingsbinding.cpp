/*
 * Carries settings between the settings file and the parts of the window. The constructor reads
 * the file into m_config, the LoadInto() overloads copy from there into each part, and Save()
 * gathers the values back and writes them. m_config stays the one full copy in between, so a part
 * must be loaded before Save() takes its values, or its initial state replaces what was read.
 */
#include "app/settingsbinding.h"

#include "editor/ui/editortabs.h"
#include "project/ui/projectcommands.h"
#include "shell/apppaths.h"
#include "shell/toolchain.h"
#include "shell/ui/asker.h"
#include "tools/editoroptions.h"
#include "tools/printsettings.h"
#include "tools/ui/printcomponent.h"

#include <utility>

namespace Quilor {

SettingsBinding::SettingsBinding() : m_config(ReadSettingsFile(SettingsFilePath(), &m_readNotice))
{}

QString SettingsBinding::TakeReadNotice()
{
    return std::exchange(m_readNotice, QString());
}

void SettingsBinding::LoadInto(EditorTabs &editors) const
{
    editors.SetHighlightInlineAsm(m_config.HighlightInlineAsm);
    editors.RecentFiles = m_config.RecentFiles;
    const HighlighterSettings &looks = editors.Highlighters();
    looks.avrC->loadSettings(m_config.AvrC);
    looks.avrAsm->loadSettings(m_config.AvrAsm);
    looks.marker->loadSettings(m_config.MarAttr);
    editors.SetEditorOptions(ReadEditorOptions(m_config.EditOptions));
}

void SettingsBinding::LoadInto(ProjectCommands &projects) const
{
    projects.RecentProjects = m_config.RecentProjects;
}

void SettingsBinding::LoadInto(PrintComponent &printing) const
{
    printing.Settings = ReadPrintSettings(m_config);
}

void SettingsBinding::LoadInto(ToolChain &toolChain) const
{
    toolChain.Folder = m_config.WinAVRDir;
    toolChain.Located = false;
}

// Updates m_config in place instead of building new settings, so whatever no part hands back is
// written as it stands there.
void SettingsBinding::Save(const EditorTabs &editors, const ProjectCommands &projects,
                           const ToolChain &toolChain, const PrintComponent &printing)
{
    m_config.RecentFiles = editors.RecentFiles;
    m_config.RecentProjects = projects.RecentProjects;
    m_config.WinAVRDir = toolChain.Folder;
    WritePrintSettings(printing.Settings, m_config);
    const HighlighterSettings &looks = editors.Highlighters();
    m_config.HighlightInlineAsm = looks.highlightInlineAsm;
    // The new element replaces the old one whole, so the old name is passed in to carry it over;
    // the same goes for the two below.
    m_config.AvrC = looks.avrC->toSettings(m_config.AvrC.name);
    m_config.AvrAsm = looks.avrAsm->toSettings(m_config.AvrAsm.name);
    m_config.MarAttr = looks.marker->toSettings(m_config.MarAttr.name);
    m_config.EditOptions = EditorOptionsElement(editors.Options());
    QString error;
    const QString path = SettingsFilePath();
    // A failure is only reported: m_config keeps the gathered values. Path and error are escaped
    // because the box's text is HTML.
    if (!WriteSettingsFile(path, m_config, &error)) {
        asker().ShowBox(QStringLiteral("<p>Unable to write the settings file <b>") +
                            path.toHtmlEscaped() + QStringLiteral("</b></p><p>") +
                            error.toHtmlEscaped() + QStringLiteral("</p>"),
                        MsgKind::Error, MsgButton::Ok);
    }
}

} // namespace Quilor
