/*
 * Checks project backups by running them on a throwaway copy of the blink example and comparing
 * what they leave on disk with what they report. A test builds a BlinkCopy, may change its files
 * or file list, and calls RunBackup with a fixed moment, so the archive name is known beforehand.
 * The archive is then read back by readers independent of the backup code and compared, in order,
 * with the files on disk. Failure tests run the backup in a child process, so that a size limit or
 * a kill does not hit the test process, and then inspect the backup folder.
 */
#include "backup/backupplan.h"
#include "backup/restoretarget.h"
#include "project/project.h"
#include "project/projectloader.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <zip.h>

#include <memory>

using namespace Quilor;

namespace {

// The two constants belong together: 2007-03-05 14:03:27 becomes the digits 20070305140327 in the
// name. Change one and the other must follow.
const QDateTime kMoment(QDate(2007, 3, 5), QTime(14, 3, 27));
const QString kArchiveName = QStringLiteral("blink_20070305140327.zip");

// Lists of these compare element by element, so one QCOMPARE checks names, bytes, entry order and
// the absence of duplicates together.
struct StoredEntry
{
    QString name;
    QByteArray bytes;
    bool operator==(const StoredEntry &) const = default;
};

// The archive as Python's zipfile reads it, after its own check of every entry's checksum.
QList<StoredEntry> readWithPython(const QString &archive)
{
    // Walks infolist() and reads by entry rather than by name, so a name stored twice shows up
    // twice. Base64 carries arbitrary file bytes through the JSON text unharmed.
    const Test::ProcessResult run = Test::runPython(QStringLiteral(R"(
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    entries = [[i.filename, base64.b64encode(z.read(i)).decode()] for i in z.infolist()]
print(json.dumps({"bad": bad, "entries": entries}))
)"),
                                                    {archive});
    if (run.exitCode != 0)
        qFatal("zipfile cannot read %s: %s", qPrintable(archive), run.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(run.out).object();
    // testzip() returns None when every checksum matches, which arrives as JSON null. Output that
    // does not parse gives an undefined value, not null, so it stops here as well.
    if (!result.value("bad").isNull())
        qFatal("zipfile finds a bad entry in %s", qPrintable(archive));
    QList<StoredEntry> entries;
    for (const QJsonValue &entry : result.value("entries").toArray()) {
        const QJsonArray pair = entry.toArray();
        entries.append({pair[0].toString(), QByteArray::fromBase64(pair[1].toString().toLatin1())});
    }
    return entries;
}

// A second reader with other strictness: ZIP_CHECKCONS makes libzip refuse an archive whose
// headers and central directory disagree, even if the contents could be extracted.
QList<StoredEntry> readWithLibzip(const QString &archive)
{
    int error = 0;
    zip_t *zip =
        zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip)
        qFatal("libzip cannot open %s: error %d", qPrintable(archive), error);
    QList<StoredEntry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        // The buffer takes the uncompressed size from the directory, and a read that returns fewer
        // bytes than that is fatal, so a truncated entry cannot pass as a short file.
        QByteArray bytes(qsizetype(stat.size), '\0');
        zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file || zip_fread(file, bytes.data(), stat.size) != zip_int64_t(stat.size))
            qFatal("libzip cannot read %s in %s", stat.name, qPrintable(archive));
        zip_fclose(file);
        entries.append({QString::fromUtf8(stat.name), bytes});
    }
    // Frees the handle without writing anything back, so looking at an archive never changes it.
    zip_discard(zip);
    return entries;
}

// What the files at `folder` + name hold now, under those names.
QList<StoredEntry> filesOnDisk(const QString &folder, const QStringList &names)
{
    QList<StoredEntry> entries;
    // Names may climb out of the folder: with folder /t/blink, the name ../common/util.c is read
    // from /t/common/util.c. The result keeps the order of the names, which the comparisons with
    // an archive rely on.
    for (const QString &name : names)
        entries.append({name, Test::readBytes(QDir::cleanPath(folder + u'/' + name))});
    return entries;
}

// The backup folder's files with their bytes: a failed backup must leave it exactly as it was.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden and system entries are included so that a leftover temporary cannot escape the
    // comparison because of its name or kind.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        files.insert(name, Test::readBytes(folder + u'/' + name));
    return files;
}

// Appends straight to the list, with no check that the path exists, is a file or is already
// listed. The storedNames rows need exactly such entries.
void addToFileList(TProject &project, const QString &path)
{
    auto entry = std::make_unique<ProjectFileEntry>();
    entry->Path = QDir::cleanPath(path);
    project.FileList.push_back(std::move(entry));
}

// A copy of examples/blink in a temporary folder, opened as a project. The blink project lives
// one level down, so that files can be put beside its folder.
struct BlinkCopy
{
    // The order of the members matters: folder is initialised from dir, and on destruction the
    // project goes before the directory is removed from disk.
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("blink"));
    TProject project;

    explicit BlinkCopy(bool withMakefile = true)
    {
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
        // Without this step the copy has no blink.qlm, which the row without a makefile depends
        // on.
        if (withMakefile)
            Test::writeBytes(folder + QStringLiteral("/blink.qlm"), "all:\r\n\t@true\r\n");
        if (!LoadProject(project, folder + QStringLiteral("/blink.qlr")))
            qFatal("cannot open the blink copy");
    }
    QString backups() const { return folder + QStringLiteral("/PrjBcks"); }
};

} // namespace

class TestBackupPlan : public QObject
{
    Q_OBJECT

private slots:
    void backupOfBlink_data();
    void backupOfBlink();
    void storedNames_data();
    void storedNames();
    void secondBackupInTheSameSecondAddsToTheArchive();
    void archiveName_data();
    void archiveName();
    void messageEscapesNames();
    void backupFolderCannotBeCreated();
    void neverSavedProjectCannotBeBackedUpOrRestored();
    void failedBackupLeavesNothing_data();
    void failedBackupLeavesNothing();
    void killedBackupsTemporaryGoesAtTheNextBackup();
};

void TestBackupPlan::backupOfBlink_data()
{
    QTest::addColumn<bool>("withMakefile");
    QTest::addColumn<QStringList>("expected");
    // The FileList holds the files in the order of the project file.
    const QStringList sources{"main.c", "drivers/uart.c", "drivers/uart.h", "blink.h"};
    // The expected order is project file, makefile if there is one, then the sources in list
    // order.
    QTest::newRow("with makefile") << true << QStringList{"blink.qlr", "blink.qlm"} + sources;
    QTest::newRow("without makefile") << false << QStringList{"blink.qlr"} + sources;
}

void TestBackupPlan::backupOfBlink()
{
    QFETCH(bool, withMakefile);
    QFETCH(QStringList, expected);
    BlinkCopy blink(withMakefile);
    QStringList fileListNames;
    for (const auto &entry : blink.project.FileList)
        fileListNames.append(QDir(blink.folder).relativeFilePath(entry->Path));
    // Drops the leading names that do not come from the FileList: two with a makefile (blink.qlr,
    // blink.qlm), one without. This ties the expected names to what the loader really read before
    // the backup is judged by them.
    QCOMPARE(fileListNames, expected.mid(withMakefile ? 2 : 1));

    QList<int> progress;
    const BackupResult result =
        RunBackup(blink.project, kMoment, [&](int percent) { progress.append(percent); });
    QVERIFY2(result.Ok, qPrintable(result.MessageHtml));
    QCOMPARE(result.ArchivePath, blink.backups() + u'/' + kArchiveName);
    // Hidden files are listed too, so this also shows that a successful backup leaves no temporary
    // beside the archive.
    QCOMPARE(QDir(blink.backups()).entryList(QDir::Files | QDir::Hidden),
             QStringList{kArchiveName});
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), 100);
    // Percentages may repeat but never go back, and the last one is 100.
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));

    const QList<StoredEntry> onDisk = filesOnDisk(blink.folder, expected);
    QCOMPARE(readWithPython(result.ArchivePath), onDisk);
    QCOMPARE(readWithLibzip(result.ArchivePath), onDisk);
    QCOMPARE(result.StoredNames, expected);
    QCOMPARE(result.MessageHtml,
             QStringLiteral("Files:\r\n\r\n<FONT color=\"clNavy\">") + expected.join("\r\n") +
                 QStringLiteral("\r\n</FONT>\r\nhave been zipped and put into\r\n"
                                ".\\PrjBcks\\<b>blink_20070305140327.zip</b>."));
    // A backup only reads the project, so it must not make it look unsaved.
    QVERIFY(!blink.project.IsModified);
}

void TestBackupPlan::storedNames_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    const QStringList blink{"blink.qlr",      "blink.qlm",      "main.c",
                            "drivers/uart.c", "drivers/uart.h", "blink.h"};
    // Stored names are relative to the project folder, so a file outside it keeps its leading ../
    // steps.
    QTest::newRow("file beside the project folder")
        << "beside" << blink + QStringList{"../common/util.c"};
    QTest::newRow("file two folders up") << "two up" << blink + QStringList{"../../top.c"};
    // This row and the next two expect the plain blink list: a missing file, a repeated one and a
    // folder are left out quietly, and the backup still succeeds.
    QTest::newRow("listed file that does not exist") << "missing" << blink;
    QTest::newRow("file listed twice") << "twice" << blink;
    QTest::newRow("folder in the file list") << "folder" << blink;
    // The project file and the makefile are looked up by the project's name.
    QTest::newRow("name differs from the project file")
        << "renamed" << QStringList{"main.c", "drivers/uart.c", "drivers/uart.h", "blink.h"};
}

void TestBackupPlan::storedNames()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    BlinkCopy blink;
    if (change == "beside") {
        Test::writeBytes(blink.dir.filePath("common/util.c"), "int util;\n");
        addToFileList(blink.project, blink.dir.filePath("common/util.c"));
    } else if (change == "two up") {
        Test::writeBytes(blink.dir.filePath("top.c"), "int top;\n");
        // Moving the project one level deeper puts top.c two levels above it. The folder member
        // has to be updated before the reload, because the load, backups() and the final
        // comparison all build their paths from it.
        QVERIFY(QDir().mkpath(blink.dir.filePath("deep")));
        QVERIFY(QDir().rename(blink.folder, blink.dir.filePath("deep/blink")));
        blink.folder = blink.dir.filePath("deep/blink");
        QVERIFY(LoadProject(blink.project, blink.folder + "/blink.qlr"));
        addToFileList(blink.project, blink.dir.filePath("top.c"));
    } else if (change == "missing") {
        addToFileList(blink.project, blink.folder + "/missing.c");
    } else if (change == "twice") {
        addToFileList(blink.project, blink.folder + "/main.c");
    } else if (change == "folder") {
        addToFileList(blink.project, blink.folder + "/drivers");
    } else if (change == "renamed") {
        // Nothing creates other.qlr or other.qlm, so both lookups come up empty and just the four
        // listed sources are stored.
        blink.project.Name = "other";
        blink.project.MakefileName = "other.qlm";
    }

    const BackupResult result = RunBackup(blink.project, kMoment);
    QVERIFY2(result.Ok, qPrintable(result.MessageHtml));
    QCOMPARE(result.StoredNames, expected);
    QCOMPARE(readWithPython(result.ArchivePath), filesOnDisk(blink.folder, expected));
}

void TestBackupPlan::secondBackupInTheSameSecondAddsToTheArchive()
{
    BlinkCopy blink;
    const BackupResult first = RunBackup(blink.project, kMoment);
    QVERIFY2(first.Ok, qPrintable(first.MessageHtml));

    // Changing an already archived file and adding a new one separates the two cases: main.c must
    // be replaced in its old position, extra.c appended.
    Test::writeBytes(blink.folder + "/main.c", "int main(void) { return 1; }\n");
    Test::writeBytes(blink.folder + "/extra.c", "int extra;\n");
    addToFileList(blink.project, blink.folder + "/extra.c");
    // The same moment gives the same archive name, which is what sends this backup into the
    // existing file.
    const BackupResult second = RunBackup(blink.project, kMoment);
    QVERIFY2(second.Ok, qPrintable(second.MessageHtml));
    QCOMPARE(second.ArchivePath, first.ArchivePath);

    // One entry per name, the files as they are now, the new file after the first ones.
    const QStringList expected = first.StoredNames + QStringList{"extra.c"};
    QCOMPARE(second.StoredNames, expected);
    QCOMPARE(readWithPython(second.ArchivePath), filesOnDisk(blink.folder, expected));
    // The closing tag right after extra.c shows that it ends the list of names in the message.
    QVERIFY(second.MessageHtml.contains("extra.c\r\n</FONT>"));

    // One second later the name ends in 28 instead of 27, so a separate archive appears and the
    // first one stays.
    const BackupResult later = RunBackup(blink.project, kMoment.addSecs(1));
    QVERIFY2(later.Ok, qPrintable(later.MessageHtml));
    QCOMPARE(QDir(blink.backups()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{kArchiveName, "blink_20070305140328.zip"}));
}

void TestBackupPlan::archiveName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("expected");
    QTest::newRow("afternoon") << "blink" << kMoment << "blink_20070305140327.zip";
    // Each part is padded with zeros and the hour runs from 0 to 23: 2 January 2024, 00:05:09
    // gives 20240102000509.
    QTest::newRow("just after midnight")
        << "p" << QDateTime(QDate(2024, 1, 2), QTime(0, 5, 9)) << "p_20240102000509.zip";
    QTest::newRow("last second of the year")
        << "p" << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)) << "p_19991231235959.zip";
    // Both kinds of slash become an underscore while dots stay, so ../a\b turns into .._a_b and
    // the name cannot lead to another folder.
    QTest::newRow("separators stay out of the folder")
        << "../a\\b" << kMoment << ".._a_b_20070305140327.zip";
}

void TestBackupPlan::archiveName()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, when);
    QFETCH(QString, expected);
    QCOMPARE(BackupArchiveName(name, when), expected);
}

void TestBackupPlan::messageEscapesNames()
{
    // File names and the archive name are both escaped, while the message's own FONT and b tags
    // stay as markup.
    QCOMPARE(BackupDoneHtml({"a<b>.c", "x&y.h"}, "<i>_20070305140327.zip"),
             QStringLiteral("Files:\r\n\r\n<FONT color=\"clNavy\">a&lt;b&gt;.c\r\nx&amp;y.h\r\n"
                            "</FONT>\r\nhave been zipped and put into\r\n"
                            ".\\PrjBcks\\<b>&lt;i&gt;_20070305140327.zip</b>."));
}

void TestBackupPlan::backupFolderCannotBeCreated()
{
    BlinkCopy blink;
    // A plain file with the folder's name makes creating the folder fail whatever the user's
    // permissions are.
    Test::writeBytes(blink.backups(), "in the way");
    const BackupResult result = RunBackup(blink.project, kMoment);
    QVERIFY(!result.Ok);
    QCOMPARE(result.MessageHtml, QStringLiteral("Unable to create <b>.\\PrjBcks</b> folder"));
    // The obstacle must survive: the backup may not delete or overwrite it to make room.
    QCOMPARE(Test::readBytes(blink.backups()), QByteArray("in the way"));
}

// A project that was never saved has no folder to work in, so the backup fails without naming an
// archive and the restore side reports an empty folder.
void TestBackupPlan::neverSavedProjectCannotBeBackedUpOrRestored()
{
    TProject project;
    project.BuildProjectSkeleton();
    project.ApplyNewProjectDefaults();
    project.IsNew = true;
    project.IsOpen = true;
    const BackupResult result = RunBackup(project, kMoment);
    QVERIFY(!result.Ok);
    QVERIFY(result.ArchivePath.isEmpty());
    QVERIFY(RestoreTargetsOf(project).Folder.isEmpty());
}

void TestBackupPlan::failedBackupLeavesNothing_data()
{
    QTest::addColumn<qint64>("sizeLimit");
    QTest::addColumn<QByteArray>("earlier");
    // "zip": an archive from a backup earlier in the same second.
    QTest::newRow("disk full, new archive") << qint64(64 * 1024) << QByteArray();
    QTest::newRow("disk full, adding to an archive") << qint64(64 * 1024) << QByteArray("zip");
    QTest::newRow("no ZIP at the archive's place") << qint64(-1) << QByteArray("not a zip\n");
}

void TestBackupPlan::failedBackupLeavesNothing()
{
    QFETCH(qint64, sizeLimit);
    QFETCH(QByteArray, earlier);
    BlinkCopy blink;
    const QString archive = blink.backups() + u'/' + kArchiveName;
    // The earlier archive is made here, in the test process and before noise.bin joins the
    // project, so the size limit does not touch it.
    if (earlier == "zip")
        QVERIFY(RunBackup(blink.project, kMoment).Ok);
    else if (!earlier.isEmpty())
        Test::writeBytes(archive, earlier);
    // Succeeds for a folder that already exists too, so it serves every row; the new-archive row
    // starts from an empty folder.
    QVERIFY(QDir().mkpath(blink.backups()));
    const QMap<QString, QByteArray> before = snapshot(blink.backups());

    // Random bytes do not compress: the archive grows past the limit.
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run. The 262144 bytes are filled as 65536
    // four-byte values and are four times the 65536-byte limit.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    Test::writeBytes(blink.folder + "/noise.bin", noise);
    addToFileList(blink.project, blink.folder + "/noise.bin");

    // Only an exit code comes back from the child: 0 for a backup that succeeded, 1 for the
    // expected write error, 2 for some other failure. The last two are kept apart so that failing
    // for the wrong reason does not pass.
    const int exitCode = Test::runInChild(
        [&] {
            const BackupResult result = RunBackup(blink.project, kMoment);
            return result.Ok                                                    ? 0
                   : result.MessageHtml.contains("Unable to write the archive") ? 1
                                                                                : 2;
        },
        {sizeLimit, false});
    QCOMPARE(exitCode, 1);
    // Equal names and bytes mean that no partial archive or temporary remains and that whatever
    // stood at the archive's place is untouched.
    QCOMPARE(snapshot(blink.backups()), before);
}

void TestBackupPlan::killedBackupsTemporaryGoesAtTheNextBackup()
{
    BlinkCopy blink;
    // Four mebibytes that do not compress, so the backup has real work left when it is stopped
    // half-way.
    QByteArray noise(4 << 20, Qt::Uninitialized);
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    Test::writeBytes(blink.folder + "/noise.bin", noise);
    addToFileList(blink.project, blink.folder + "/noise.bin");
    // Sorting by QDir::Name alone is case-sensitive, which matches the QStringList sort of the
    // expected names below.
    auto backupFolder = [&] {
        return QDir(blink.backups())
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    // SIGKILL cannot be caught, so no destructor or cleanup code runs in the child and its
    // temporary stays behind, as after a crash.
    auto killedHalfWay = [&](const QDateTime &when) {
        Test::runInChild(
            [&] {
                RunBackup(blink.project, when, [](int percent) {
                    if (percent >= 50)
                        ::raise(SIGKILL);
                });
                return 0;
            },
            {});
    };

    killedHalfWay(kMoment);
    const QStringList left = backupFolder();
    QCOMPARE(left.size(), 1);
    // The leftover carries the archive's full name plus a dot and a suffix; the finished name must
    // not exist yet.
    QVERIFY2(left.first().startsWith(kArchiveName + u'.'), qPrintable(left.first()));
    // Names that are not this project's temporaries stay.
    const QStringList foreign{"blink_20070305140327.zip.old", "blink_notes.zip.Ab3dE9",
                              "other_20070305140327.zip.Ab3dE9"};
    // Each name differs from a real leftover in one place: the suffix old, the word notes where
    // the timestamp belongs, or another project's name.
    for (const QString &name : foreign)
        Test::writeBytes(blink.backups() + u'/' + name, "keep");
    // The next backup has a different timestamp, so the cleanup has to recognise the project's
    // older temporaries and not just those of its own archive name.
    const QDateTime later = kMoment.addSecs(1);
    QVERIFY(RunBackup(blink.project, later).Ok);
    QStringList expected = foreign + QStringList{BackupArchiveName("blink", later)};
    expected.sort();
    QCOMPARE(backupFolder(), expected);

    // A backup that another process is writing right now keeps its temporary: the child waits
    // half-way until the parent's backup is done.
    const QString halfWay = blink.dir.filePath("half-way");
    // The two marker files are the only signals between the processes. They lie beside the project
    // folder, so they show up in neither the archive nor the backup folder.
    const QString goOn = blink.dir.filePath("go-on");
    // A plain fork is needed here because both processes must run at the same time, each with its
    // own copy of the project object.
    const pid_t writer = fork();
    QVERIFY(writer >= 0);
    if (writer == 0) {
        const BackupResult result = RunBackup(blink.project, kMoment, [&](int percent) {
            // Once the marker exists, later progress calls go straight through, so the child
            // pauses a single time.
            if (percent >= 50 && !QFileInfo::exists(halfWay)) {
                Test::writeBytes(halfWay, "");
                // Waits at most 1000 times 10 ms, about ten seconds, so a failing parent cannot
                // leave the child hanging.
                for (int i = 0; i < 1000 && !QFileInfo::exists(goOn); ++i)
                    QThread::msleep(10);
            }
        });
        // _exit skips destructors, so the child does not remove the temporary directory it shares
        // with the parent, and it does not go on to run the rest of the tests.
        _exit(result.Ok ? 0 : 1);
    }
    for (int i = 0; i < 1000 && !QFileInfo::exists(halfWay); ++i)
        QThread::msleep(10);
    // Runs while the child is paused, with its own timestamp. If its cleanup took the child's
    // temporary, the child could not finish its archive.
    QVERIFY(RunBackup(blink.project, kMoment.addSecs(2)).Ok);
    Test::writeBytes(goOn, "");
    int status = 0;
    // Blocks until the child ends; only then are its exit status and its archive final.
    QCOMPARE(waitpid(writer, &status, 0), writer);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child's exit code says its backup succeeded; this confirms that the archive really
    // arrived under its final name.
    QVERIFY(QFileInfo(blink.backups() + u'/' + kArchiveName).isFile());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestBackupPlan)
#include "tst_backupplan.moc"
