/*
 * Builds the list of unsaved things, lets the user tick what to save, and saves the ticked ones,
 * project first and editors after it. The result says whether closing may go on. Saving and
 * finding editors goes through the hooks, so this code needs no editor or window classes.
 */
#include "project/ui/closequery.h"

#include "project/captions.h"
#include "project/project.h"
#include "shell/htmltext.h"
#include "shell/ui/asker.h"

#include <QFileInfo>

namespace Quilor {

// The name is escaped because the line is markup: a project called "a<b" would otherwise break it.
QString ProjectItemHtml(const QString &projectName)
{
    const QString name = HtmlEscaped(projectName);
    return QStringLiteral("<IMG src=\"idx:0\"> ") + name +
           QStringLiteral("<ind=\"100\"><font color=\"clgreen\">") + name +
           QStringLiteral(".qlr</font>");
}

QString EditorItemHtml(const QString &fileName, const QString &caption)
{
    return FileIconPrefix(fileName) + HtmlEscaped(caption) +
           QStringLiteral("<ind=\"100\"><font color=\"clgreen\">") + HtmlEscaped(fileName) +
           QStringLiteral("</font>");
}

namespace {

bool mayWrite(const CloseQueryHooks &hooks, const QString &path)
{
    if (hooks.checkWritable)
        return hooks.checkWritable(path);
    // Without a hook, a file that does not exist yet counts as writable, since saving creates it.
    const QFileInfo info(path);
    return !info.exists() || info.isWritable();
}

bool saveProject(TProject &project, const CloseQueryHooks &hooks)
{
    // A new project has no file to write to, so a missing hook counts as a failed save.
    if (project.IsNew)
        return hooks.saveNewProject && hooks.saveNewProject();
    if (!mayWrite(hooks, project.FileName))
        return false;
    QString error;
    if (project.SaveToFile(&error))
        return true;
    asker().ShowBox(QStringLiteral("<p>Unable to save the project <b>") +
                        project.FileName.toHtmlEscaped() + QStringLiteral("</b></p><p>") +
                        error.toHtmlEscaped() + QStringLiteral("</p>"),
                    MsgKind::Error, MsgButton::Ok);
    return false;
}

} // namespace

bool QueryCloseModified(TProject &project, const CloseQueryHooks &hooks)
{
    QList<SaveModifiedItem> items;
    const bool projectListed = project.IsModified;
    if (projectListed)
        items.append({ProjectItemHtml(project.Name), true});
    const QList<ModifiedEditor> editors =
        hooks.modifiedEditors ? hooks.modifiedEditors() : QList<ModifiedEditor>{};
    for (const ModifiedEditor &editor : editors)
        items.append({EditorItemHtml(editor.fileName, editor.caption), true});
    if (items.isEmpty())
        return true;

    if (!asker().SaveModified(items))
        return false;

    // The answers are read back by position, so this walk must follow the order in which items was
    // filled. With no project line, next stays 0 and items[0] belongs to the first editor; with
    // one, the editors start at items[1].
    qsizetype next = 0;
    if (projectListed && items[next++].checked && !saveProject(project, hooks))
        return false;
    // A file that could not be saved keeps the window open, so that its text is not lost.
    bool allSaved = true;
    for (const ModifiedEditor &editor : editors) {
        if (!items[next++].checked)
            continue;
        // An unset save function counts as a failure, and the loop still goes on to the remaining
        // editors.
        const std::function<bool()> &save = editor.isNew ? editor.saveAs : editor.save;
        if (!save || !save())
            allSaved = false;
    }
    return allSaved;
}

} // namespace Quilor
