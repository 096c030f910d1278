#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace Quilor {
class TProject;
}

namespace Quilor::Test {

// A new project with its defaults, as right after its first save as /work/p/p.qlr: open, not new,
// not modified. Nothing is written to disk.
void MakeSavedProject(TProject &project);

// tests/data/<relative>
QString dataPath(const QString &relative);
QByteArray readBytes(const QString &path);
// Writes bytes to a file, creating its folder; fails the calling test on error.
void writeBytes(const QString &path, const QByteArray &bytes);
// The full path of a program on PATH. Fails loudly (qFatal) when it is missing: the tool chain is
// part of the test environment, installed by scripts/setup, never skipped.
QString requireProgram(const QString &program);
// requireProgram for make, avr-gcc, avr-objcopy and avr-objdump.
void requireToolChain();
// Copies a folder tree (e.g. examples/blink) into `target`.
void copyTree(const QString &source, const QString &target);

struct ProcessResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs `body` in a forked child and returns its exit code (body's result), or -1 when the child
// died. The child can be limited: `fileSizeLimit` bytes per file (writes past it fail with EFBIG,
// as on a full disk), or run as the user "nobody" so permissions hold even when tests run as root.
struct ChildLimits
{
    qint64 fileSizeLimit = -1;
    bool asNobody = false;
};
int runInChild(const std::function<int()> &body, const ChildLimits &limits);

// Runs a Python 3 script (`python3 -c script args...`) with `input` on its standard input; fails
// loudly when python3 is missing.
ProcessResult runPython(const QString &script, const QStringList &args = {},
                        const QByteArray &input = {});

// Runs a program (first word, found on PATH) in `workingDirectory` and waits for it.
ProcessResult runProgram(const QStringList &command, const QString &workingDirectory = {});
// Runs the quilor executable with the arguments in `workingDirectory`.
ProcessResult runQuilor(const QStringList &args, const QString &workingDirectory = {});

} // namespace Quilor::Test
