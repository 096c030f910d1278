#include "builder/beforemake.h"

#include "builder/knownprocessors.h"
#include "make/dependencyfile.h"
#include "make/makefilecheck.h"
#include "make/makeoutputs.h"
#include "project/project.h"
#include "shell/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Quilor {

namespace {

// Far more than the header list of any real source.
constexpr qint64 kMaxDependencyBytes = 4 * 1024 * 1024;

std::optional<QString> unknownProcessor(const TProject &project, const QString &deviceSpecsFolder)
{
    const QString cpu = TProject::GetAnchorValue(project.CpuTypeNode, QStringLiteral("cpu"));
    if (deviceSpecsFolder.isEmpty() || IsProcessorInDeviceSpecs(deviceSpecsFolder, cpu))
        return std::nullopt;
    return QStringLiteral("avr-gcc does not know the processor \"%1\"; choose one from the list")
        .arg(cpu);
}

// The tool chain writes through a link, and waits on a named pipe for ever.
std::optional<QString> unsafeOutput(const TProject &project)
{
    const QDir folder(project.Folder);
    for (const QString &output : MakeGen::MakefileOutputs(project)) {
        const QFileInfo info(folder.filePath(output));
        QString reason;
        if (info.isSymLink())
            reason = QStringLiteral("is a symbolic link, which the tool chain would write through");
        else if (info.exists() && !info.isFile())
            reason = QStringLiteral("is not a regular file");
        else
            continue;
        return MakefileRefusal{QStringLiteral("the output ") + output, reason}.Message();
    }
    return std::nullopt;
}

} // namespace

BeforeMake CheckBeforeMake(const TProject &project, const QString &deviceSpecsFolder)
{
    BeforeMake result;
    result.Refusal = unknownProcessor(project, deviceSpecsFolder);
    if (!result.Refusal)
        result.Refusal = unsafeOutput(project);
    if (result.Refusal)
        return result;

    // A received folder's dependency file would be read by make as part of the makefile; the
    // compiler writes a new one with the object, so deleting it costs one compile at most.
    const QDir folder(project.Folder);
    for (const QString &name : MakeGen::DependencyFiles(project)) {
        const QString path = folder.filePath(name);
        // One open and one read each: a build reads every dependency file of the project.
        const FileBytes read = ReadRegularFile(path, kMaxDependencyBytes);
        if (read.Failure == ReadFailure::Missing ||
            (!read.Failure && MakeGen::IsPlainDependencyText(read.Bytes, project.Folder)))
            continue;
        if (!QFile::remove(path)) {
            result.Refusal =
                MakefileRefusal{QStringLiteral("the dependency file ") + name,
                                QStringLiteral("holds more than the compiler writes, and it "
                                               "cannot be deleted")}
                    .Message();
            return result;
        }
        result.Warnings.append({MessageKind::Warning, std::nullopt, name,
                                QStringLiteral("Deleted before make read it: it held more than "
                                               "the header list the compiler writes.")});
    }
    return result;
}

} // namespace Quilor
