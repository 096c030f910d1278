/*
 * Looks for the simulator host in a fixed order of places, asking the file system afresh on each
 * call, and words the message for when none has it.
 */
#include "builder/simhostlocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Quilor {

namespace {

const QString kHostName = QStringLiteral("quilor-sim");

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString SimHostPath()
{
    const QString fromEnvironment = qEnvironmentVariable("QUILOR_SIM");
    // A value that names no executable file is passed over without a word, and the search goes on
    // beside the program.
    if (!fromEnvironment.isEmpty() && isExecutableFile(fromEnvironment))
        return QFileInfo(fromEnvironment).absoluteFilePath();
    // applicationDirPath() needs the application object; before there is one, only the environment
    // can name the host.
    if (!QCoreApplication::instance())
        return {};
    const QDir programDir(QCoreApplication::applicationDirPath());
    // cleanPath folds the "..": from /usr/bin the second candidate is
    // /usr/libexec/quilor/quilor-sim.
    for (const QString &candidate :
         {programDir.filePath(kHostName),
          QDir::cleanPath(programDir.filePath(QStringLiteral("../libexec/quilor/") + kHostName))}) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

QString SimHostMissingMessage()
{
#ifdef QUILOR_SIM_BUILT
    return QStringLiteral("The simulator host quilor-sim was not found beside quilor. Reinstall "
                          "Quilor, or build it again with cmake --build.");
#else
    return QStringLiteral("This Quilor was built without the simulator host quilor-sim: libsimavr "
                          "was missing. Install the Debian packages libsimavr-dev and libelf-dev "
                          "(scripts/setup does) and build Quilor again.");
#endif
}

} // namespace Quilor
