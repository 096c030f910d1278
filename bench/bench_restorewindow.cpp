// Restore Project in the main window against `unzip -o` of the same archive. A project of 2 000 C
// files (10 KB each, 20 MB) in 20 folders, every file in its list, is backed up by Quilor; then,
// in alternating rounds, `unzip -o` writes that archive over a copy of the project, and the
// window's Restore Project writes it over the open project: from the answer to "backup first?"
// until the window is ready (the project open again, its tree and editors shown, the window
// painted). The re-parse that follows is timed apart, to the parser's end. Both sides start with
// nothing waiting to be written back (a sync before each).
//   build/bench/bench_restorewindow [rounds] [files]
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "app/ui/mainform.h"
#include "app/workbench.h"
#include "backup/backupplan.h"
#include "insight/parserengine.h"
#include "project/project.h"
#include "project/projectloader.h"
#include "shell/ui/asker.h"

#include "benchsupport.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

using namespace Quilor;

namespace {

// Chooses the archive, answers No to the backup question (and No to any other question), OK to
// the rest; remembers when the backup question was answered.
class RestoreAsker : public Asker
{
public:
    QString archive;
    QElapsedTimer answered;
    int messages = 0;

    MsgResult ShowBox(const QString &html, MsgKind, MsgButtons buttons, bool, bool *) override
    {
        ++messages;
        if (html.contains(QStringLiteral("backup the current project first"))) {
            answered.start();
            return MsgResult::No;
        }
        if (messages > 1)
            std::fprintf(stderr, "asked: %s\n", qPrintable(html.left(200)));
        return buttons & MsgButton::No ? MsgResult::No : MsgResult::Ok;
    }
    QStringList OpenFiles(const FileDialogRequest &) override { return {archive}; }
    QString SaveFile(const FileDialogRequest &) override { return {}; }
    QString ChooseFolder(const QString &, const QString &) override { return {}; }
    bool SaveModified(QList<SaveModifiedItem> &) override { return false; }
    RecoveryChoice RecoverUnsaved(const QList<RecoverableText> &) override
    {
        return RecoveryChoice::Later;
    }
};

// About 10 KB of C: a table, a few functions and globals, numbered so every file differs.
QByteArray source(int n)
{
    QByteArray text = QStringLiteral("#include <stdint.h>\n\nstatic const uint8_t table%1[64] = {")
                          .arg(n)
                          .toUtf8();
    for (int i = 0; i < 64; ++i)
        text += QByteArray::number((n + i) % 256) + (i < 63 ? ", " : "};\n\n");
    for (int f = 0; text.size() < 10 * 1024 - 400; ++f) {
        text += QStringLiteral("volatile uint16_t counter%1_%2;\n\n"
                               "uint16_t step%1_%2(uint8_t seed, uint16_t limit)\n{\n"
                               "    uint16_t sum = counter%1_%2;\n"
                               "    for (uint8_t i = 0; i < sizeof table%1; ++i) {\n"
                               "        sum += table%1[i] ^ seed;\n"
                               "        if (sum > limit)\n"
                               "            sum -= limit;\n"
                               "    }\n"
                               "    counter%1_%2 = sum;\n"
                               "    return sum;\n}\n\n")
                    .arg(n)
                    .arg(f)
                    .toUtf8();
    }
    return text;
}

// Writes the project into `folder`: blink's settings, `files` sources in 20 folders, all listed.
QString writeProject(const QString &folder, int files, qint64 &bytes)
{
    QByteArray list = "        <File path=\"main.c\" open=\"1\"/>\n";
    QDir().mkpath(folder);
    QFile main(folder + QStringLiteral("/main.c"));
    main.open(QIODevice::WriteOnly);
    main.write("int main(void)\n{\n    for (;;) {\n    }\n}\n");
    main.close();
    for (int i = 0; i < files - 1; ++i) {
        const QString relative =
            QStringLiteral("lib%1/m%2.c").arg(i % 20, 2, 10, QChar(u'0')).arg(i);
        QDir().mkpath(QFileInfo(folder + u'/' + relative).path());
        QFile file(folder + u'/' + relative);
        file.open(QIODevice::WriteOnly);
        bytes += file.write(source(i));
        list += "        <File path=\"" + relative.toUtf8() + "\" open=\"0\"/>\n";
    }
    QFile blink(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink/blink.qlr"));
    blink.open(QIODevice::ReadOnly);
    QByteArray project = blink.readAll();
    const qsizetype from = project.indexOf("<Files>") + 8;
    const qsizetype to = project.indexOf("    </Files>");
    project.replace(from, to - from, list);
    project.replace("<Project>blink", "<Project>big");
    const QString projectFile = folder + QStringLiteral("/big.qlr");
    QFile out(projectFile);
    out.open(QIODevice::WriteOnly);
    out.write(project);
    return projectFile;
}

bool copyTree(const QString &from, const QString &to)
{
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
}

// The Project menu's entry.
QAction *restoreAction(TMainForm &window)
{
    for (const QMenu *menu : window.findChildren<QMenu *>()) {
        for (QAction *action : menu->actions()) {
            if (action->objectName() == QStringLiteral("Restore"))
                return action;
        }
    }
    return nullptr;
}

// Runs the event loop until `done` holds, at most `ms` milliseconds.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temp;
    qputenv("QUILOR_HOME", temp.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", temp.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 7;
    const int files = argc > 2 ? std::max(2, QString::fromLatin1(argv[2]).toInt()) : 2000;

    const QString folder = temp.filePath(QStringLiteral("big"));
    qint64 bytes = 0;
    const QString projectFile = writeProject(folder, files, bytes);
    TProject project;
    if (!LoadProject(project, projectFile)) {
        std::fprintf(stderr, "the generated project did not open\n");
        return 1;
    }
    const BackupResult backup = RunBackup(project, QDateTime::currentDateTime());
    if (!backup.Ok) {
        std::fprintf(stderr, "the backup failed: %s\n", qPrintable(backup.MessageHtml));
        return 1;
    }
    const QString peerFolder = temp.filePath(QStringLiteral("peer"));
    if (!copyTree(folder, peerFolder)) {
        std::fprintf(stderr, "cannot copy the project\n");
        return 1;
    }

    RestoreAsker asker;
    asker.archive = backup.ArchivePath;
    setAsker(&asker);
    ParserEngine insight;
    // Files are parsed in list order: with the last one, the whole project is.
    const QString lastFile = QDir(folder).filePath(
        QStringLiteral("lib%1/m%2.c").arg((files - 2) % 20, 2, 10, QChar(u'0')).arg(files - 2));
    auto parsed = [&] {
        return insight.IsFileScanned(lastFile);
    };
    Workbench workbench({projectFile}, &insight);
    TMainForm &window = workbench.Window();
    window.resize(1280, 800);
    window.show();
    QAction *restore = restoreAction(window);
    if (!restore || !waitFor([&] { return restore->isEnabled() && parsed(); }, 60000)) {
        std::fprintf(stderr, "the project did not open in the window\n");
        return 1;
    }

    Figures peer, ready, parse;
    // Each side starts with nothing left to write back: a restore's sync would otherwise write
    // what unzip, the round before or the set-up left in the cache.
    auto unzipOnce = [&] {
        ::sync();
        QElapsedTimer clock;
        clock.start();
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-o"), QStringLiteral("-q"), backup.ArchivePath,
                     QStringLiteral("-d"), peerFolder});
        if (!unzip.waitForFinished(-1) || unzip.exitCode() != 0) {
            std::fprintf(stderr, "unzip failed: %s\n", unzip.readAllStandardError().constData());
            return false;
        }
        peer.ms.push_back(clock.nsecsElapsed() / 1e6);
        return true;
    };
    auto restoreOnce = [&] {
        ::sync();
        asker.messages = 0;
        restore->trigger();
        window.repaint();
        ready.ms.push_back(asker.answered.nsecsElapsed() / 1e6);
        if (!waitFor(parsed, 60000)) {
            std::fprintf(stderr, "the re-parse did not end\n");
            return false;
        }
        parse.ms.push_back(asker.answered.nsecsElapsed() / 1e6);
        if (!workbench.Window().isVisible() || asker.messages != 1) {
            std::fprintf(stderr, "the restore did not end as expected\n");
            return false;
        }
        return true;
    };
    for (int round = 0; round < rounds; ++round) {
        const bool ok = round % 2 ? restoreOnce() && unzipOnce() : unzipOnce() && restoreOnce();
        if (!ok)
            return 1;
    }
    std::printf("restore of %d files (%.1f MB), medians of %d alternating rounds:\n", files,
                bytes / 1e6, rounds);
    std::printf("  unzip -o                              %8.1f ms\n", peer.median());
    std::printf("  Quilor, answer -> window ready        %8.1f ms  (max %.1f)\n", ready.median(),
                ready.max());
    std::printf("  Quilor, answer -> re-parse finished   %8.1f ms\n", parse.median());
    std::printf("  ratio window ready / unzip -o         %8.2f\n", ready.median() / peer.median());
    setAsker(nullptr);
    return 0;
}
