#include "shell/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Quilor {

namespace {

const QString kSettingsFileName = QStringLiteral("Quilor.xml");

QString homeOverride()
{
    return QDir::cleanPath(qEnvironmentVariable("QUILOR_HOME"));
}

// The executable's folder when it holds a settings file, else empty.
QString portableFolder()
{
    if (!QCoreApplication::instance())
        return {};
    const QString folder = QCoreApplication::applicationDirPath();
    if (QFileInfo(folder + u'/' + kSettingsFileName).isFile())
        return folder;
    return {};
}

QString chooseFolder(QStandardPaths::StandardLocation location)
{
    if (qEnvironmentVariableIsSet("QUILOR_HOME") && !qEnvironmentVariable("QUILOR_HOME").isEmpty())
        return homeOverride();
    const QString portable = portableFolder();
    if (!portable.isEmpty())
        return portable;
    return QStandardPaths::writableLocation(location);
}

} // namespace

QString SettingsFolder()
{
    return chooseFolder(QStandardPaths::AppConfigLocation);
}

QString CacheFolder()
{
    return chooseFolder(QStandardPaths::AppDataLocation);
}

QString SettingsFilePath()
{
    return SettingsFolder() + u'/' + kSettingsFileName;
}

QString RecoveryFolder()
{
    return CacheFolder() + QStringLiteral("/recovery");
}

} // namespace Quilor
