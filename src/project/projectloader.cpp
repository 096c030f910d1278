/*
 * Opens a project in two stages: checks on the file, which leave the project untouched when they
 * fail, and then the load, after which an unusable result is torn down again. Failures in both
 * stages go through one helper that fills the optional message and returns nothing. The skeleton
 * and the folder must be in place before the file is read.
 */
#include "project/projectloader.h"

#include "project/project.h"
#include "shell/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Quilor {

std::optional<QList<ProjectFileEntry *>> LoadProject(TProject &project, const QString &path,
                                                     QString *error)
{
    const QFileInfo info(path);
    auto fail = [&](const QString &message) -> std::optional<QList<ProjectFileEntry *>> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!info.exists())
        return fail(QStringLiteral("File not found: %1").arg(path));
    if (!info.isFile())
        return fail(QStringLiteral("Not a project file: %1").arg(path));
    // A file of exactly 64 MB still passes.
    if (info.size() > kMaxProjectFileBytes)
        return fail(QStringLiteral("Not a project file: %1 is larger than %2 MB")
                        .arg(path)
                        .arg(kMaxProjectFileBytes / (1024 * 1024)));
    // Opened here only for the error text, since LoadFromFile treats a file it cannot open as
    // empty.
    if (QFile file(path); !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));

    project.ResetFlags();
    project.BuildProjectSkeleton();
    project.FileName = QDir::cleanPath(info.absoluteFilePath());
    project.Folder = info.absolutePath();
    QList<ProjectFileEntry *> reopen = project.LoadFromFile(project.FileName);
    // A file that read as nothing (not our XML, another encoding) names no project; a name that
    // is not a plain file name would put the makefile and the outputs outside the folder.
    QString unusable;
    if (project.Name.isEmpty())
        unusable = QStringLiteral("Not a usable project: %1 names no project").arg(path);
    else if (!IsPlainFileName(project.Name))
        unusable = QStringLiteral("Not a usable project: the project name in %1 is not a plain "
                                  "file name")
                       .arg(path);
    if (!unusable.isEmpty()) {
        // The tree goes first because its nodes point at the entries that FileList.clear()
        // destroys.
        project.ClearTree();
        project.ResetFlags();
        project.FileList.clear();
        project.Name.clear();
        return fail(unusable);
    }
    return reopen;
}

} // namespace Quilor
