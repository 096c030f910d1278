/*
 * Ties BuildView and the message grid to the editors and the project commands. The constructor
 * does the linking: it stores lambdas in the hooks Prepare, ActiveFile and JumpTo, then installs
 * this object as an event filter on the application. From then on control arrives either through a
 * hook or through eventFilter, which acts only while a progress window is visible.
 */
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

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QTabWidget>

namespace Quilor {

BuildLink::BuildLink(TMainForm &form, MainFormLink &link) : QObject(&form), m_form(form)
{
    EditorTabs *editors = link.Editors;
    ProjectCommands *commands = link.Commands;
    BuildView *builds = form.Builds;

    builds->Prepare = [editors, commands](int kind) {
        // A true result ends the preparation with false, so no editor is written in that case.
        if (commands->EnsureProjectSaved(QStringLiteral(
                "The project has been saved\r\nPress <b>OK</b> to start compilation")))
            return false;
        // Compile writes only the active editor, Make and Build go through the save for all;
        // another kind saves nothing and still goes ahead.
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
        // Without this return the line would be marked in whichever editor happens to be active.
        if (!editors->ShowFile(file))
            return;
        if (TEditor *active = editors->EditorAt(-1))
            active->MarkLine(line, ColorFromValue(colour));
    };
    connect(commands, &ProjectCommands::buildOutputCleared, builds, &BuildView::ClearOutput);
    // Editors come and go with their tabs; the application sees every press on any of them.
    qApp->installEventFilter(this);
}

BuildLink::~BuildLink()
{
    qApp->removeEventFilter(this);
}

bool BuildLink::eventFilter(QObject *watched, QEvent *event)
{
    // The widget test must come before the cast below, because the application's filter also sees
    // objects that are not widgets.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        m_form.Builds->ProgressVisible()) {
        // The press may land on a child of the editor, so the parents are searched up to
        // PageControl. A Scintilla widget outside PageControl does not count.
        for (auto *widget = static_cast<QWidget *>(watched); widget && widget != m_form.PageControl;
             widget = widget->parentWidget()) {
            if (qobject_cast<QsciScintillaBase *>(widget) &&
                m_form.PageControl->isAncestorOf(widget)) {
                m_form.Builds->CloseFinishedProgress();
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Quilor
