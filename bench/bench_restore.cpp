// Restoring an archive of 200 000 small entries over a copy of examples/blink: the time to check
// the archive (Open) and to write it (Extract), which runs on a worker thread in the window.
//   build/bench/bench_restore [entries]
#include "backup/restorearchive.h"
#include "project/project.h"
#include "project/projectloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace Quilor;

namespace {

// Making the drivers folder also makes the target folder above it; QFile::copy creates neither.
// Copy results are not checked here: a missing blink.qlr shows when main loads the project.
void copyBlink(const QString &to)
{
    const QDir from(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"));
    QDir().mkpath(to + QStringLiteral("/drivers"));
    for (const QString &name :
         {"blink.qlr", "main.c", "blink.h", "drivers/uart.c", "drivers/uart.h"})
        QFile::copy(from.filePath(name), to + u'/' + name);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 200000;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("blink"));
    copyBlink(folder);
    const QString archive = dir.filePath(QStringLiteral("many.zip"));

    // Python writes the archive before any clock starts. The entries spread over 500 folders:
    // number 1234 becomes gen/234/f1234.c and holds "int v1234;". ZipFile stores without
    // compression by default, so the cost measured is that of many entries, not of unpacking data.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                 "    for i in range(int(sys.argv[2])):\n"
                                 "        z.writestr('gen/%03d/f%d.c' % (i % 500, i), "
                                 "'int v%d;\\n' % i)\n"),
                  archive, QString::number(entries)});
    // The first test also catches a python3 that could not be started.
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        std::fprintf(stderr, "python3 could not write the archive\n");
        return 1;
    }

    TProject project;
    if (!LoadProject(project, folder + QStringLiteral("/blink.qlr"))) {
        std::fprintf(stderr, "the blink copy did not open\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    // Working out the restore targets is an argument of this call and so falls within the check
    // time; loading the project does not.
    RestoreOpenResult opened = RestoreArchive::Open(archive, RestoreTargetsOf(project));
    const double openSeconds = clock.nsecsElapsed() / 1e9;
    // Without an archive object there is nothing to extract, and the result carries the reason as
    // text.
    if (!opened.Archive) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.Error));
        return 1;
    }
    // Restarted so that the extract time leaves out the check.
    clock.restart();
    const RestoreOutcome outcome = opened.Archive->Extract();
    const double extractSeconds = clock.nsecsElapsed() / 1e9;
    // Entries that could not be written are reported as a count and do not change the exit code.
    std::printf("entries %d: check %.2f s, extract %.2f s, written %lld, failed %zu\n", entries,
                openSeconds, extractSeconds, qlonglong(outcome.Written.size()),
                outcome.Failed.size());
    return 0;
}
