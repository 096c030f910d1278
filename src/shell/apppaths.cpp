/*
 * Works out the folder that holds the settings, the cache and the recovery journal. The lookup
 * runs afresh on each call: a non-empty QUILOR_HOME wins, then a portable install, then the
 * platform's standard location. A folder given to SetProgramFolder therefore affects the calls
 * made after it, and paths handed out earlier do not change.
 */
#include "shell/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Quilor {

namespace {

const QString kSettingsFileName = QStringLiteral("Quilor.xml");
QString g_programFolder; // empty: the executable's

QString homeOverride()
{
    return QDir::cleanPath(qEnvironmentVariable("QUILOR_HOME"));
}

// The program's folder when it holds a settings file, else empty.
QString portableFolder()
{
    // applicationDirPath() needs an application object, so before one exists the install counts as
    // not portable unless a folder was set.
    if (g_programFolder.isEmpty() && !QCoreApplication::instance())
        return {};
    const QString folder =
        g_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_programFolder;
    if (QFileInfo(folder + u'/' + kSettingsFileName).isFile())
        return folder;
    return {};
}

QString chooseFolder(QStandardPaths::StandardLocation location)
{
    // An empty variable counts as unset; used as a folder it would put "/Quilor.xml" in the file
    // system's root.
    if (qEnvironmentVariableIsSet("QUILOR_HOME") && !qEnvironmentVariable("QUILOR_HOME").isEmpty())
        return homeOverride();
    const QString portable = portableFolder();
    if (!portable.isEmpty())
        return portable;
    return QStandardPaths::writableLocation(location);
}

} // namespace

void SetProgramFolder(const QString &folder)
{
    g_programFolder = folder;
}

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
