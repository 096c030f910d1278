/*
 * Puts the user's questions and choices in front of the edits of the project tree. The two
 * removals go in the order check, ask, edit, so a refusal at either of the first steps leaves the
 * tree as it was. Adding is split in two: AddFileCommand() collects the paths, creating files
 * where wanted, and AddChosenFiles() adds them and passes the added ones to the services.
 */
#include "project/ui/treeeditcommands.h"

#include "project/project.h"
#include "project/treeediting.h"
#include "shell/atomicfile.h"
#include "shell/ui/asker.h"

#include <QFileInfo>

namespace Quilor {

QString SourceFileFilter()
{
    return QStringLiteral("C files (*.c *.h);;Assembler files (*.s);;Quilor makefiles (*.qlm);;"
                          "All files (*)");
}

QStringList AddFileCommand(TProject &project, ProjectNode *target, const AddFileServices &services)
{
    if (!target || !IsInSubtree(project.FilesNode, target))
        return {};
    if (services.ensureProjectSaved &&
        services.ensureProjectSaved(
            QStringLiteral("The project has been saved\r\nYou can now add a file to the project")))
        return {};
    // Taken after the save step, which may have given the project its file name, so that the
    // dialog starts in the project's folder.
    project.Folder = QFileInfo(project.FileName).absolutePath();
    FileDialogRequest request;
    request.title = QStringLiteral("Add File to Project");
    request.filter = SourceFileFilter();
    request.folder = project.Folder;
    request.multiple = true;
    request.mayNotExist = true;
    QStringList chosen;
    QStringList created;
    // Each path is settled by itself: declining or failing to create one file skips only that one.
    // If a.c exists, b.c is created and c.c is declined, chosen holds a.c and b.c, and created
    // holds b.c.
    for (const QString &path : asker().OpenFiles(request)) {
        if (QFileInfo::exists(path)) {
            chosen << path;
            continue;
        }
        if (asker().ShowBox(QStringLiteral("File: <b>") + path.toHtmlEscaped() +
                                QStringLiteral("</b> does not exist.\r\nDo you want to create it?"),
                            MsgKind::Confirmation,
                            MsgButton::Yes | MsgButton::No) != MsgResult::Yes)
            continue;
        QString error;
        if (!WriteFileAtomically(path, {}, &error)) {
            asker().ShowBox(QStringLiteral("File: <b>") + path.toHtmlEscaped() +
                                QStringLiteral("</b> could not be created:<br>") +
                                error.toHtmlEscaped(),
                            MsgKind::Error, MsgButton::Ok);
            continue;
        }
        chosen << path;
        created << path;
    }
    const QStringList added = AddChosenFiles(project, target, chosen, services);
    if (services.openFile) {
        for (const QString &path : created) {
            // A chosen path is not certain to be added, so a created file is opened only if it is
            // in the returned list.
            if (added.contains(path))
                services.openFile(path);
        }
    }
    return added;
}

QStringList AddChosenFiles(TProject &project, ProjectNode *target, const QStringList &paths,
                           const AddFileServices &services)
{
    if (paths.isEmpty())
        return {};
    const AddFilesResult result = AddFiles(project, target, paths);
    for (const QString &path : result.added) {
        if (services.updateParserForFile)
            services.updateParserForFile(path);
        if (services.attachOpenEditor)
            services.attachOpenEditor(path);
    }
    // An error does not undo the list: whatever is in result.added has already gone to the
    // services and is still returned.
    if (!result.errorHtml.isEmpty())
        asker().ShowBox(result.errorHtml, MsgKind::Error, MsgButton::Ok);
    return result.added;
}

// False covers a node that may not be removed, a question not answered with Yes, and a false from
// RemoveFromFiles() itself.
bool RemoveFromFilesCommand(TProject &project, ProjectNode *node)
{
    if (!CanRemoveFromFiles(project, node))
        return false;
    if (asker().ShowBox(RemoveFromFilesQuestionHtml(node), MsgKind::Warning,
                        MsgButton::Yes | MsgButton::No) != MsgResult::Yes)
        return false;
    return RemoveFromFiles(project, node);
}

bool RemoveSegmentCommand(TProject &project, ProjectNode *segment)
{
    // Checked before asking, so the question is put only for a segment node.
    if (!IsSegmentNode(project, segment))
        return false;
    if (asker().ShowBox(RemoveSegmentQuestionHtml(segment), MsgKind::Warning,
                        MsgButton::Yes | MsgButton::No) != MsgResult::Yes)
        return false;
    return RemoveSegment(project, segment);
}

} // namespace Quilor
