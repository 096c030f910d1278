#include "builder/knownprocessors.h"

#include "builder/runcaptured.h"
#include "shell/apppaths.h"
#include "shell/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace Quilor {

namespace {

const QString kSpecsPrefix = QStringLiteral("specs-");
constexpr char kCacheFileName[] = "device-specs.cache";
// Far more than one identity line and one folder name.
constexpr qint64 kMaxCacheBytes = 64 * 1024;

// What decides the folder the avr-gcc of a run names: the path it is started by, the file behind
// that path (replaced or touched by an install) and the variable that moves its search. Empty
// when there is no avr-gcc.
QByteArray compilerIdentity()
{
    const QByteArray program = ProgramOnPath(QStringLiteral("avr-gcc"));
    struct stat info
    {};
    if (program.isEmpty() || ::stat(program.constData(), &info) != 0)
        return {};
    QByteArray identity = program;
    for (const qint64 field : {qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
                               qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec),
                               qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec)})
        identity += '\0' + QByteArray::number(field);
    return identity + '\0' + qgetenv("GCC_EXEC_PREFIX");
}

bool isFolderName(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isAbsolute() && info.isDir();
}

QString askCompiler()
{
    const CapturedRun run =
        RunCaptured({QStringLiteral("avr-gcc"), QStringLiteral("-print-file-name=device-specs")},
                    QDir::tempPath(), {}, {}, {});
    if (run.ExitCode != 0)
        return {};
    // A gcc that has no such file prints the bare name back.
    const QString folder = run.Output.trimmed();
    return isFolderName(folder) ? folder : QString();
}

QString cacheFilePath()
{
    return CacheFolder() + u'/' + QLatin1StringView(kCacheFileName);
}

// The cache holds the identity in hex on its first line and the folder on its second; anything
// else, or another identity, is no answer.
QString cachedFolder(const QByteArray &identity)
{
    QFile file(cacheFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(kMaxCacheBytes);
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() != 3 || !lines[2].isEmpty() || lines[0] != identity.toHex())
        return {};
    const QString folder = QString::fromUtf8(lines[1]);
    return isFolderName(folder) ? folder : QString();
}

void keepFolder(const QByteArray &identity, const QString &folder)
{
    if (folder.contains(u'\n') || !QDir().mkpath(CacheFolder()))
        return;
    // A cache that cannot be written only means asking avr-gcc again next time.
    WriteGeneratedFile(cacheFilePath(), identity.toHex() + '\n' + folder.toUtf8() + '\n');
}

} // namespace

QStringList ProcessorsInDeviceSpecs(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QStringList names;
    const QStringList files =
        QDir(folder).entryList({kSpecsPrefix + u'*'}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &file : files) {
        const QString name = file.sliced(kSpecsPrefix.size());
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

bool IsProcessorInDeviceSpecs(const QString &folder, const QString &processor)
{
    if (folder.isEmpty() || processor.isEmpty() || processor.contains(u'/'))
        return false;
    const QFileInfo file(folder + u'/' + kSpecsPrefix + processor);
    return file.isFile() && file.isReadable();
}

QString DeviceSpecsFolder()
{
    const QByteArray identity = compilerIdentity();
    if (identity.isEmpty())
        return {};
    QString folder = cachedFolder(identity);
    if (folder.isEmpty()) {
        folder = askCompiler();
        if (!folder.isEmpty())
            keepFolder(identity, folder);
    }
    return folder;
}

QStringList InstalledProcessors()
{
    return ProcessorsInDeviceSpecs(DeviceSpecsFolder());
}

} // namespace Quilor
