/*
 * Asks avr-gcc where its device-specs folder is and turns the file names found there into
 * processor names; a failure at any step ends in an empty list.
 */
#include "builder/knownprocessors.h"

#include "builder/runcaptured.h"

#include <QDir>
#include <QFileInfo>

namespace Quilor {

QStringList ProcessorsInDeviceSpecs(const QString &folder)
{
    // QDir takes an empty path for the current directory, so without this test specs files lying
    // there would be listed.
    if (folder.isEmpty())
        return {};
    const QString prefix = QStringLiteral("specs-");
    QStringList names;
    const QStringList files =
        QDir(folder).entryList({prefix + u'*'}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &file : files) {
        // "specs-atmega328p" gives "atmega328p"; a file named just "specs-" gives nothing.
        const QString name = file.sliced(prefix.size());
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString DeviceSpecsFolder()
{
    const CapturedRun run =
        RunCaptured({QStringLiteral("avr-gcc"), QStringLiteral("-print-file-name=device-specs")},
                    QDir::tempPath(), {}, {}, {});
    if (run.ExitCode != 0)
        return {};
    // A gcc that has no such file prints the bare name back.
    const QString folder = run.Output.trimmed();
    return QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir() ? folder : QString();
}

QStringList InstalledProcessors()
{
    return ProcessorsInDeviceSpecs(DeviceSpecsFolder());
}

} // namespace Quilor
