/*
 * Gives tests their surroundings: a project in a saved state, files and folder trees, and child
 * processes whose exit code and output they can check. Helpers that meet a broken environment end
 * the whole run through qFatal instead of returning an error, so callers need no checks of their
 * own. runQuilor() goes through runProgram(), while runInChild() forks the test process itself to
 * run a function under limits.
 */
#include "support/testsupport.h"

#include "project/project.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Quilor::Test {

void MakeSavedProject(TProject &project)
{
    project.BuildProjectSkeleton();
    project.ApplyNewProjectDefaults();
    project.Name = QStringLiteral("p");
    project.MakefileName = QStringLiteral("p.qlm");
    project.FileName = QStringLiteral("/work/p/p.qlr");
    project.Folder = QStringLiteral("/work/p");
    project.IsOpen = true;
    project.IsNew = false;
    // The modified mark is cleared last, so it does not matter what the steps above did to it.
    project.SetModified(false);
}

QString dataPath(const QString &relative)
{
    return QStringLiteral(QUILOR_TEST_DATA "/") + relative;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QString requireProgram(const QString &program)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        qFatal("%s is not installed: run scripts/setup", qPrintable(program));
    return found;
}

void requireToolChain()
{
    for (const char *tool : {"make", "avr-gcc", "avr-objcopy", "avr-objdump"})
        requireProgram(QString::fromLatin1(tool));
}

// Walks files only, hidden ones included, so an empty folder is not recreated. QFile::copy does
// not overwrite, so a file that already exists in `target` ends the run.
void copyTree(const QString &source, const QString &target)
{
    QDirIterator it(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = target + u'/' + QDir(source).relativeFilePath(from);
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (!QFile::copy(from, to))
            qFatal("cannot copy %s", qPrintable(from));
    }
}

// The exit status carries only eight bits, so a body that returns 256 is seen as 0. Codes 125 and
// 126 also stand for a limit or a user change that failed.
int runInChild(const std::function<int()> &body, const ChildLimits &limits)
{
    const pid_t pid = fork();
    if (pid < 0)
        qFatal("fork failed");
    if (pid == 0) {
        if (limits.fileSizeLimit >= 0) {
            // With the signal's default action the child would be killed at the limit; ignored,
            // the write fails with EFBIG and the body can handle it.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(limits.fileSizeLimit), rlim_t(limits.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(125);
        }
        if (limits.asNobody && geteuid() == 0) {
            const passwd *nobody = getpwnam("nobody");
            // The group has to change first, because after setuid the process may no longer change
            // it.
            if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
                _exit(126);
        }
        // _exit skips the exit handlers and stream buffers inherited from the parent, which would
        // otherwise run or be flushed twice.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProcessResult runPython(const QString &script, const QStringList &args, const QByteArray &input)
{
    QProcess process;
    process.start(requireProgram(QStringLiteral("python3")),
                  QStringList{QStringLiteral("-c"), script} + args);
    if (!process.waitForStarted())
        qFatal("python3 cannot be started");
    process.write(input);
    // Closing the channel gives the script its end of input; without it, a script that reads to
    // the end would wait until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(5 * 60 * 1000))
        qFatal("python3 did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

ProcessResult runProgram(const QStringList &command, const QString &workingDirectory)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // The command needs at least one word, since first() may not be called on an empty list.
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(10 * 60 * 1000))
        qFatal("%s did not finish", qPrintable(command.first()));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

ProcessResult runQuilor(const QStringList &args, const QString &workingDirectory)
{
    return runProgram(QStringList{QStringLiteral(QUILOR_EXECUTABLE)} + args, workingDirectory);
}

} // namespace Quilor::Test
