#include "project/projectloader.h"

#include "project/project.h"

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
    if (QFile file(path); !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));

    project.ResetFlags();
    project.BuildProjectSkeleton();
    project.FileName = QDir::cleanPath(info.absoluteFilePath());
    project.Folder = info.absolutePath();
    return project.LoadFromFile(project.FileName);
}

} // namespace Quilor
