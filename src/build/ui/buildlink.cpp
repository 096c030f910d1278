#include "build/ui/buildlink.h"

#include "build/compiler.h"
#include "build/ui/buildview.h"
#include "build/ui/messagegrid.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/ui/mainformlink.h"
#include "project/ui/projectcommands.h"
#include "shell/ui/colors.h"
#include "shell/ui/mainform.h"

namespace Quilor {

BuildLink::BuildLink(TMainForm &form, MainFormLink &link) : QObject(&form)
{
    EditorTabs *editors = link.Editors;
    ProjectCommands *commands = link.Commands;
    BuildView *builds = form.Builds;

    builds->Prepare = [editors, commands](int kind) {
        if (commands->EnsureProjectSaved(QStringLiteral(
                "The project has been saved\r\nPress <b>OK</b> to start compilation")))
            return false;
        if (kind == BuildKind::Compile) {
            if (TEditor *active = editors->EditorAt(-1))
                active->Save();
        } else if (kind == BuildKind::Make || kind == BuildKind::Build) {
            editors->SaveAllExecute();
        }
        return true;
    };
    builds->ActiveFile = [editors] {
        const TEditor *active = editors->EditorAt(-1);
        return active ? active->FullPath : QString();
    };
    // The file as the tool wrote it, relative to the project's folder, which a build made the
    // current one.
    form.CompGridView->JumpTo = [editors](const QString &file, int line, int colour) {
        if (!editors->ShowFile(file))
            return;
        if (TEditor *active = editors->EditorAt(-1))
            active->MarkLine(line, ColorFromValue(colour));
    };
    connect(commands, &ProjectCommands::buildOutputCleared, builds, &BuildView::ClearOutput);
}

} // namespace Quilor
