/*
 * Exercises the restore of project files from a ZIP archive with real archives in a temporary
 * folder and compares the disk before and after. Most tests make a BlinkCopy, get an archive from
 * RunBackup or from makeArchive, pass it to RestoreArchive::Open with the targets the project
 * allows, and then call Extract on what Open returned. Open must turn down an unusable archive as
 * a whole, while Extract reports per entry what it wrote, skipped or failed to write. Whole-tree
 * snapshots catch a stray write, and two tests use a child process, one to hit a file-size limit
 * and one to be killed midway. The table of skip reasons calls the judging functions directly,
 * without an archive.
 */
#include "backup/backupplan.h"
#include "backup/restorearchive.h"
#include "project/project.h"
#include "project/projectloader.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>

#include <memory>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quilor;

namespace {

// Fixed so that archive names can be predicted: this moment gives blink_20070305140327.zip, the
// name the "into the backup folder" row aims at.
const QDateTime kMoment(QDate(2007, 3, 5), QTime(14, 3, 27));

// One entry of an archive made by Python's zipfile. `mode` is the Unix file mode kept in the
// external attributes; `declared`, when set, overwrites the uncompressed size in both headers.
struct Entry
{
    QString name;
    QByteArray data;
    // The type bits of the mode decide what kind of entry it is: 0100644 is a regular file,
    // 0120777 a symbolic link, 0020666 a character device.
    quint32 mode = 0100644;
    // Negative leaves the sizes zipfile wrote, so an entry is honest unless a row sets this.
    qint64 declared = -1;
};

// Writes the archive with Python's zipfile, an archiver other than the one under test. A \x01 in
// a name becomes a NUL byte in the file, which zipfile itself refuses to write.
void makeArchive(const QString &path, const QList<Entry> &entries, bool deflate = true)
{
    QJsonArray list;
    for (const Entry &entry : entries) {
        // The bytes travel as base64 because JSON holds only text. The mode goes into the upper 16
        // bits of the external attributes, where Unix archivers keep it: 0100644 is 0x81A4 and
        // becomes 0x81A40000.
        list.append(QJsonObject{{"name", entry.name},
                                {"data", QString::fromLatin1(entry.data.toBase64())},
                                {"attr", qint64(entry.mode) << 16},
                                {"declared", entry.declared}});
    }
    // The script first writes a regular archive and then edits its bytes. patch() walks the local
    // headers (PK 03 04) and the central directory (PK 01 02), whose name length, name and
    // uncompressed size lie at different offsets, and changes the size only where the name
    // matches. The NUL replacement comes last, since patch() still looks for the name with \x01 in
    // it; one byte replaces one byte, so the stored name lengths and offsets stay right.
    const Test::ProcessResult run =
        Test::runPython(QStringLiteral(R"(
import base64, json, sys, zipfile
path, method, entries = sys.argv[1], sys.argv[2], json.load(sys.stdin)
method = zipfile.ZIP_DEFLATED if method == "deflated" else zipfile.ZIP_STORED
with zipfile.ZipFile(path, "w") as z:
    for e in entries:
        info = zipfile.ZipInfo(e["name"], date_time=(2007, 3, 5, 14, 3, 27))
        info.create_system = 3
        info.external_attr = e["attr"]
        info.compress_type = method
        z.writestr(info, base64.b64decode(e["data"]))
buf = bytearray(open(path, "rb").read())
def patch(signature, name_length_at, name_at, size_at, name, size):
    pos = buf.find(signature)
    while pos >= 0:
        n = int.from_bytes(buf[pos + name_length_at:pos + name_length_at + 2], "little")
        if buf[pos + name_at:pos + name_at + n] == name:
            buf[pos + size_at:pos + size_at + 4] = size.to_bytes(4, "little")
        pos = buf.find(signature, pos + 4)
for e in entries:
    name = e["name"].encode()
    if e["declared"] >= 0:
        patch(b"PK\x03\x04", 26, 30, 22, name, e["declared"])
        patch(b"PK\x01\x02", 28, 46, 24, name, e["declared"])
    if b"\x01" in name:
        buf = buf.replace(name, name.replace(b"\x01", b"\x00"))
open(path, "wb").write(bytes(buf))
)"),
                        {path, deflate ? "deflated" : "stored"}, QJsonDocument(list).toJson());
    // A missing archive would make the later checks fail for the wrong reason, so the run ends
    // here with Python's own message.
    if (run.exitCode != 0)
        qFatal("zipfile cannot write %s: %s", qPrintable(path), run.err.constData());
}

// Every file below `root` with its bytes (a symbolic link by its target), so that a test sees
// anything written anywhere.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // Keys are paths relative to `root`. Folders are not recorded, and neither is a link to a
    // folder, so making such a link or an empty folder does not change a snapshot.
    QMap<QString, QByteArray> files;
    // Hidden and System bring in dot files and dangling links. The iterator does not follow linked
    // folders, so a file written through a link shows up once, under the folder it really landed
    // in.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Reading through a link would record the bytes of its target; recording the target's path
        // instead reveals a link that was replaced by a regular file.
        files.insert(QDir(root).relativeFilePath(path),
                     info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8()
                                      : Test::readBytes(path));
    }
    return files;
}

// Changes only the project in memory; the .qlr file on disk does not learn of the entry. The path
// is cleaned so that it has the same form as BlinkCopy::path().
void addToFileList(TProject &project, const QString &path)
{
    auto entry = std::make_unique<ProjectFileEntry>();
    entry->Path = QDir::cleanPath(path);
    project.FileList.push_back(std::move(entry));
}

// A copy of examples/blink at root/work/blink, with root/work/common/util.c in its file list and
// an empty root/outside for hostile entries to aim at.
struct BlinkCopy
{
    // Must stay the first member: `folder` and `outside` are initialised from it in declaration
    // order. Its destructor removes the whole tree at the end of the test.
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("work/blink"));
    QString outside = root.filePath(QStringLiteral("outside"));
    TProject project;

    BlinkCopy()
    {
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
        Test::writeBytes(root.filePath(QStringLiteral("work/common/util.c")), "int util;\n");
        QDir().mkpath(outside);
        // QVERIFY would only return from this constructor and the test would run on with an empty
        // project, hence qFatal.
        if (!LoadProject(project, folder + QStringLiteral("/blink.qlr")))
            qFatal("cannot open the blink copy");
        // Added after loading, so the list holds the entries of blink.qlr plus this one. It is
        // what permits a restore to ../common/util.c, a place outside the project folder.
        addToFileList(project, root.filePath(QStringLiteral("work/common/util.c")));
    }
    // Lies beside work/ and not in the project folder, but still inside `root`, so a snapshot of
    // `root` covers the archive too and must be taken after it is made.
    QString archive() const { return root.filePath(QStringLiteral("chosen.zip")); }
    // Resolves an archive name as a restore should: "../common/util.c" becomes
    // root/work/common/util.c. The cleaned form is needed because the results are compared with
    // outcome targets as plain strings.
    QString path(const QString &relative) const
    {
        return QDir::cleanPath(folder + u'/' + relative);
    }
};

// Keeps the order of the outcome, so a comparison with a list also checks the order in which
// entries were skipped.
QStringList skippedNames(const std::vector<SkippedEntry> &skipped)
{
    QStringList names;
    for (const SkippedEntry &entry : skipped)
        names.append(entry.StoredName);
    return names;
}

} // namespace

// Qt Test keeps table cells in QVariant, which needs both types declared before addColumn and
// QFETCH use them.
Q_DECLARE_METATYPE(QList<Entry>)
Q_DECLARE_METATYPE(Quilor::ArchiveEntryKind)

class TestRestoreArchive : public QObject
{
    Q_OBJECT

private slots:
    void restoreBringsBackTheBackedUpFiles();
    void fileBesideTheProjectComesBackToItsPlace();
    void extractsTheArchiveAsChecked();
    // Qt Test calls a slot ending in _data first to fill the table, then runs the slot of the same
    // name once per row. The pairs here depend on that naming.
    void hostileEntries_data();
    void hostileEntries();
    void skipReasons_data();
    void skipReasons();
    void archivesProjectFileNeverWidensTheOwnFiles();
    void unusableArchiveChangesNothing_data();
    void unusableArchiveChangesNothing();
    void fileThatCannotBeWrittenStaysAsItWas();
    void killedRestoreLeavesEveryFileWhole();
    void reportListsWhatWasNotRestored();
};

void TestRestoreArchive::restoreBringsBackTheBackedUpFiles()
{
    BlinkCopy blink;
    const BackupResult backup = RunBackup(blink.project, kMoment);
    QVERIFY2(backup.Ok, qPrintable(backup.MessageHtml));
    // Taken after the backup, so whatever the backup itself left in the project folder belongs to
    // the expected state.
    const QMap<QString, QByteArray> backedUp = snapshot(blink.folder);

    // Three kinds of loss: a changed file, a deleted file and a folder that is gone altogether,
    // which the restore has to create again.
    Test::writeBytes(blink.path("main.c"), "edited and saved\n");
    QVERIFY(QFile::remove(blink.path("drivers/uart.h")));
    QVERIFY(QDir(blink.path("drivers")).removeRecursively());

    const RestoreOpenResult opened =
        RestoreArchive::Open(backup.ArchivePath, RestoreTargetsOf(blink.project));
    QVERIFY2(opened.Archive, qPrintable(opened.Error));
    QList<int> progress;
    const RestoreOutcome outcome =
        opened.Archive->Extract([&](int percent) { progress.append(percent); });

    QCOMPARE(snapshot(blink.folder), backedUp);
    // Written must follow the order of the names in the backup, with each name resolved to its
    // full path.
    QStringList expected;
    for (const QString &name : backup.StoredNames)
        expected.append(blink.path(name));
    QCOMPARE(outcome.Written, expected);
    QVERIFY(outcome.Skipped.empty());
    QVERIFY(outcome.Failed.empty());
    // An outcome with nothing skipped and nothing failed gives an empty report, not a heading
    // without entries.
    QCOMPARE(RestoreReportHtml(outcome), QString());
    // Progress starts at 0, ends at 100, never falls, and has at least one step in between.
    QCOMPARE(progress.first(), 0);
    QCOMPARE(progress.last(), 100);
    QVERIFY(progress.size() > 2);
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
}

void TestRestoreArchive::fileBesideTheProjectComesBackToItsPlace()
{
    BlinkCopy blink;
    const BackupResult backup = RunBackup(blink.project, kMoment);
    QVERIFY2(backup.Ok, qPrintable(backup.MessageHtml));
    QVERIFY(backup.StoredNames.contains("../common/util.c"));
    // Removes the folder as well as the file, so the restore must also create a parent folder that
    // lies outside the project folder.
    QVERIFY(QDir(blink.root.filePath("work/common")).removeRecursively());

    const RestoreOpenResult opened =
        RestoreArchive::Open(backup.ArchivePath, RestoreTargetsOf(blink.project));
    QVERIFY2(opened.Archive, qPrintable(opened.Error));
    const RestoreOutcome outcome = opened.Archive->Extract();
    QVERIFY(outcome.Failed.empty());
    QCOMPARE(Test::readBytes(blink.root.filePath("work/common/util.c")), QByteArray("int util;\n"));
}

// The archive chosen for a restore can be replaced before it is extracted: a backup answered
// with Yes in the same second writes to the same name.
void TestRestoreArchive::extractsTheArchiveAsChecked()
{
    BlinkCopy blink;
    const QByteArray original = Test::readBytes(blink.path("main.c"));
    const BackupResult backup = RunBackup(blink.project, kMoment);
    QVERIFY2(backup.Ok, qPrintable(backup.MessageHtml));
    const RestoreOpenResult opened =
        RestoreArchive::Open(backup.ArchivePath, RestoreTargetsOf(blink.project));
    QVERIFY2(opened.Archive, qPrintable(opened.Error));

    // The second backup uses the same moment and therefore the same archive name, but now holds
    // "edited". Extract must still give the bytes that Open checked, so the open archive may not
    // depend on what the path holds later.
    Test::writeBytes(blink.path("main.c"), "edited\n");
    QVERIFY(RunBackup(blink.project, kMoment).Ok);
    const RestoreOutcome outcome = opened.Archive->Extract();
    QVERIFY(outcome.Failed.empty());
    QCOMPARE(Test::readBytes(blink.path("main.c")), original);
}

void TestRestoreArchive::hostileEntries_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QStringList>("skipped");
    // Files a row expects on disk, in archive order; main.c is left out because hostileEntries()
    // adds it to each archive.
    QTest::addColumn<QStringList>("written"); // relative to the project folder, besides main.c

    // The arguments are ordered by how often rows need them, not by column: `setup` comes last
    // here but is streamed first, as the columns were added.
    auto row = [](const char *name, QList<Entry> entries, QStringList skipped,
                  QStringList written = {}, QString setup = {}) {
        QTest::newRow(name) << setup << entries << skipped << written;
    };
    row("parent steps", {{"../../evil", "x"}}, {"../../evil"});
    row("absolute name", {{"@OUTSIDE@/evil", "x"}}, {"@OUTSIDE@/evil"});
    row("steps inside the name", {{"a/../../evil", "x"}}, {"a/../../evil"});
    // Backslashes count as separators on Unix too, so this name climbs out of the folder just like
    // "../../outside/evil". The "Windows separators" row shows the harmless side of the same rule.
    row("backslash steps", {{"..\\..\\outside\\evil", "x"}}, {"..\\..\\outside\\evil"});
    // makeArchive turns the \x01 into a NUL. Code that stopped at the NUL would see a plain
    // "evil"; the entry has to be judged, and reported, with the rest of its name.
    row("NUL byte in the name", {{"evil\x01../../x", "x"}}, {"evil ../../x"});
    // The link entry is skipped and never made, so "link" becomes an ordinary folder and link/evil
    // is written inside the project instead of in `outside`.
    row("symbolic link entry", {{"link", "@OUTSIDE@", 0120777}, {"link/evil", "x"}}, {"link"},
        {"link/evil"});
    row("device entry", {{"tty", "", 0020666}}, {"tty"});
    // The blink example has a drivers folder on disk, and a file may not take its place.
    row("empty file named like a folder", {{"drivers", ""}}, {"drivers"});
    // "sub" comes first in the archive but still loses, so a later entry that needs the folder has
    // to count when the earlier one is judged.
    row("file named like a folder the archive needs", {{"sub", ""}, {"sub/x.c", "x"}}, {"sub"},
        {"sub/x.c"});
    // The archive already starts with a main.c, and the first entry of a place wins.
    row("duplicate name", {{"main.c", "second"}}, {"main.c"});
    row("through a symbolic link on disk", {{"out/evil", "x"}}, {"out/evil"}, {}, "link out");
    // The path is harmless when Open looks at it, so the check has to be made again at the time of
    // writing.
    row("through a symbolic link made after opening", {{"out/evil", "x"}}, {"out/evil"}, {},
        "link out later");
    // The project's own files are no exception: a listed file in a linked folder, a listed file
    // that is itself a link, and a file beside the project whose folder is a link.
    row("own file through a linked folder", {{"lib/x.h", "x"}}, {"lib/x.h"}, {}, "link lib");
    row("own file that is a symbolic link", {{"shared.h", "x"}}, {"shared.h"}, {}, "link shared.h");
    row("own file beside the project through a linked folder", {{"../common/util.c", "x"}},
        {"../common/util.c"}, {}, "link common");
    // Existing backups must survive a restore, although this name lies inside the project folder.
    row("into the backup folder", {{"PrjBcks/blink_20070305140327.zip", "x"}},
        {"PrjBcks/blink_20070305140327.zip"});
    // This row and the next differ only in the project's file list: the same folder is refused for
    // other.c and allowed for util.c.
    row("beside the project, not in its list", {{"../common/other.c", "x"}}, {"../common/other.c"});
    row("beside the project, in its list", {{"../common/util.c", "restored util\n"}}, {},
        {"../common/util.c"});
    // The entry really holds one byte; its declared size alone gets it skipped, and the rest of
    // the archive is still restored.
    row("declared size beyond the limit",
        {{"big.c", "x", 0100644, RestoreArchive::MaxEntryBytes + 1}}, {"big.c"});
    row("missing folders", {{"new/deeper/file.c", "x"}}, {}, {"new/deeper/file.c"});
    row("Windows separators", {{"drivers\\uart.c", "restored uart\n"}}, {}, {"drivers/uart.c"});
}

// Every archive also holds main.c first, which must come back whatever else is in it.
void TestRestoreArchive::hostileEntries()
{
    QFETCH(QString, setup);
    QFETCH(QList<Entry>, entries);
    QFETCH(QStringList, skipped);
    QFETCH(QStringList, written);
    BlinkCopy blink;
    // Compared as a whole string, so "link out later" does not match here and gets its link only
    // after Open.
    if (setup == "link out")
        QVERIFY(QFile::link(blink.outside, blink.path("out")));
    // lib/x.h exists behind the link and is in the file list, so a check of the list alone would
    // let it pass.
    if (setup == "link lib") {
        Test::writeBytes(blink.outside + "/x.h", "outside\n");
        QVERIFY(QFile::link(blink.outside, blink.path("lib")));
        addToFileList(blink.project, blink.path("lib/x.h"));
    }
    if (setup == "link shared.h") {
        Test::writeBytes(blink.outside + "/shared.h", "outside\n");
        QVERIFY(QFile::link(blink.outside + "/shared.h", blink.path("shared.h")));
        addToFileList(blink.project, blink.path("shared.h"));
    }
    // util.c is moved before its folder is replaced by a link, so the listed path still leads to a
    // file, now one in `outside`.
    if (setup == "link common") {
        const QString common = blink.root.filePath("work/common");
        QVERIFY(QFile::rename(common + "/util.c", blink.outside + "/util.c"));
        QVERIFY(QDir(common).removeRecursively());
        QVERIFY(QFile::link(blink.outside, common));
    }
    // The temporary folder is known only now, so the table uses a placeholder. It is replaced in
    // the data as well because a link entry keeps its target there.
    for (Entry &entry : entries) {
        entry.name.replace("@OUTSIDE@", blink.outside);
        entry.data.replace("@OUTSIDE@", blink.outside.toUtf8());
    }
    for (QString &name : skipped)
        name.replace("@OUTSIDE@", blink.outside);
    makeArchive(blink.archive(), QList<Entry>{{"main.c", "restored main\n"}} + entries);
    // Taken once the archive and the links are in place. The link made later points to a folder,
    // which snapshot() leaves out, so it needs no entry here.
    QMap<QString, QByteArray> expected = snapshot(blink.root.path());

    const RestoreOpenResult opened =
        RestoreArchive::Open(blink.archive(), RestoreTargetsOf(blink.project));
    QVERIFY2(opened.Archive, qPrintable(opened.Error));
    if (setup == "link out later")
        QVERIFY(QFile::link(blink.outside, blink.path("out")));
    const RestoreOutcome outcome = opened.Archive->Extract();

    QCOMPARE(skippedNames(outcome.Skipped), skipped);
    for (const SkippedEntry &entry : outcome.Skipped)
        QVERIFY(!entry.Reason.isEmpty());
    QVERIFY(outcome.Failed.empty());
    // The expected order is main.c, then `written` as listed, which the rows keep in archive
    // order.
    QStringList targets{blink.path("main.c")};
    expected.insert("work/blink/main.c", "restored main\n");
    for (const QString &relative : written) {
        targets.append(blink.path(relative));
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) {
            return QDir::cleanPath(QString(e.name).replace(u'\\', u'/')) == relative;
        });
        QVERIFY(entry != entries.end());
        expected.insert(QDir(blink.root.path()).relativeFilePath(blink.path(relative)),
                        entry->data);
    }
    QCOMPARE(outcome.Written, targets);
    // Covers everything below `root`, so it fails for a write into `outside` as well as for a
    // changed backup or a leftover temporary.
    QCOMPARE(snapshot(blink.root.path()), expected);
}

void TestRestoreArchive::skipReasons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ArchiveEntryKind>("kind");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<bool>("knownCompression");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("earlier"); // an entry accepted before, "" for none
    QTest::addColumn<qint64>("earlierSize");
    QTest::addColumn<QString>("reason");

    using K = ArchiveEntryKind;
    constexpr qint64 kEntryLimit = RestoreArchive::MaxEntryBytes;
    constexpr qint64 kTotalLimit = RestoreArchive::MaxTotalBytes;
    // An empty `reason` means the entry is accepted. The column order again differs from the
    // argument order.
    auto row = [](const char *caseName, const QString &name, K kind, bool encrypted,
                  bool knownCompression, qint64 size, const QString &reason,
                  const QString &earlier = {}, qint64 earlierSize = 0) {
        QTest::newRow(caseName) << name << kind << encrypted << knownCompression << size << earlier
                                << earlierSize << reason;
    };
    row("plain file", "main.c", K::File, false, true, 10, "");
    row("empty folder", "sub/", K::Folder, false, true, 0, "");
    row("encrypted", "main.c", K::File, true, true, 10, "encrypted");
    row("unknown compression", "main.c", K::File, false, false, 10,
        "compressed by an unknown method");
    // A folder entry has nothing to decompress.
    row("folder with an unknown compression", "sub/", K::Folder, false, false, 0, "");
    // One byte is enough; the "empty folder" row with size 0 passes.
    row("folder entry holding data", "sub/", K::Folder, false, true, 1,
        "a folder entry that holds data");
    // The limit itself is allowed, one byte more is not.
    row("at the size limit", "big.c", K::File, false, true, kEntryLimit, "");
    row("past the size limit", "big.c", K::File, false, true, kEntryLimit + 1,
        "larger than 256 MB");
    row("absolute", "/etc/evil", K::File, false, true, 10, "absolute name");
    row("escaping", "../evil", K::File, false, true, 10, "outside the project folder");
    row("link", "link", K::SymLink, false, true, 10, "symbolic link");
    row("device", "tty", K::Special, false, true, 0, "device or other special file");
    // "./main.c" and "main.c" clean to the same path, so duplicates are found by target and not by
    // stored name.
    row("duplicate place under another name", "./main.c", K::File, false, true, 10,
        "an earlier entry has the same place", "main.c", 10);
    // The earlier entry takes all but 10 bytes of the total: 10 more reach the limit exactly and
    // pass, while the 11 of the next row go past it.
    row("up to the total limit", "b.c", K::File, false, true, 10, "", "a.c", kTotalLimit - 10);
    row("past the total limit", "b.c", K::File, false, true, 11, "past 1 GB of restored data",
        "a.c", kTotalLimit - 10);
    // The entry's own facts are judged before its name, its name before the earlier entries.
    row("encrypted link", "link", K::SymLink, true, true, 10, "symbolic link");
    // Two faults at once pin down the order: size is reported before the bad name, the bad name
    // before the total (next row), and a duplicate before the total (last row).
    row("escaping and past the size limit", "../big.c", K::File, false, true, kEntryLimit + 1,
        "larger than 256 MB");
    row("escaping and past the total limit", "../b.c", K::File, false, true, 11,
        "outside the project folder", "a.c", kTotalLimit - 10);
    row("duplicate and past the total limit", "main.c", K::File, false, true, 11,
        "an earlier entry has the same place", "main.c", kTotalLimit - 10);
}

void TestRestoreArchive::skipReasons()
{
    QFETCH(QString, name);
    QFETCH(ArchiveEntryKind, kind);
    QFETCH(bool, encrypted);
    QFETCH(bool, knownCompression);
    QFETCH(qint64, size);
    QFETCH(QString, earlier);
    QFETCH(qint64, earlierSize);
    QTemporaryDir root;
    const QString folder = QDir::cleanPath(root.path());
    // The project's only own file is p.qlr, so nothing beside the folder is allowed and "../evil"
    // counts as outside.
    const RestoreTargets targets{folder, folder + "/p.qlr", {folder + "/p.qlr"}};
    const bool isFolder = kind == ArchiveEntryKind::Folder;

    AcceptedEntries accepted;
    // The earlier entry is added without going through SkipReasonFor. That lets one entry stand
    // for nearly the whole total, a size the limit per entry would refuse.
    if (!earlier.isEmpty()) {
        const TargetVerdict first = JudgeEntryName(earlier, false, targets);
        QVERIFY(first.SkipReason.isEmpty());
        accepted.Add(first.Target, earlierSize);
    }
    const StoredEntry entry{name, kind, encrypted, knownCompression, quint64(size)};
    // QTEST compares with the "reason" cell of the current row and names the row when it fails.
    QTEST(SkipReasonFor(entry, JudgeEntryName(name, isFolder, targets), accepted), "reason");
}

// The archive's blink.qlr lists a victim outside the project and the archive holds it: restored
// twice, the second time over the project file the first restore wrote, the victim stays.
void TestRestoreArchive::archivesProjectFileNeverWidensTheOwnFiles()
{
    BlinkCopy blink;
    const QString victim = blink.outside + "/victim.c";
    Test::writeBytes(victim, "victim\n");
    // replace() does nothing when the searched line is absent; the file count in the second round
    // would then reveal it.
    QByteArray hostileProject = Test::readBytes(blink.path("blink.qlr"));
    hostileProject.replace("<File path=\"main.c\" open=\"1\"/>",
                           "<File path=\"main.c\" open=\"1\"/>"
                           "<File path=\"../../outside/victim.c\" open=\"0\"/>"
                           "<File path=\"../common/util.c\" open=\"0\"/>");
    makeArchive(blink.archive(), {{"blink.qlr", hostileProject},
                                  {"../../outside/victim.c", "overwritten\n"},
                                  {"../common/util.c", "restored util\n"}});

    // One object lives through both rounds, because the second has to be judged with what was
    // learnt in the first.
    OutsideFileTrust trust;
    for (int round = 1; round <= 2; ++round) {
        // The first round starts from the user's project, the second from the one restored.
        TProject reloaded;
        QVERIFY(LoadProject(reloaded, blink.path("blink.qlr")));
        const TProject &project = round == 1 ? blink.project : reloaded;
        // Five is the four files of blink.qlr plus util.c added in memory. Six is those four plus
        // the victim and util.c from the archive's project file, which proves that the second
        // round really starts from the hostile list.
        QCOMPARE(project.FileList.size(), round == 1 ? std::size_t(5) : std::size_t(6));
        const RestoreTargets targets = trust.TargetsOf(project);
        const RestoreOpenResult opened = RestoreArchive::Open(blink.archive(), targets);
        QVERIFY2(opened.Archive, qPrintable(opened.Error));
        const RestoreOutcome outcome = opened.Archive->Extract();
        // Must follow Extract and get the targets that restore ran with: it tells `trust` which
        // files now come from the archive, before TargetsOf is asked about the reloaded project.
        trust.Restored(targets, outcome.Written);
        QCOMPARE(skippedNames(outcome.Skipped), QStringList{"../../outside/victim.c"});
        QCOMPARE(Test::readBytes(victim), QByteArray("victim\n"));
        // The file beside the project that the user's own project listed still comes back.
        QCOMPARE(Test::readBytes(blink.root.filePath("work/common/util.c")),
                 QByteArray("restored util\n"));
        // Put back to the old text, so the check in the second round can pass only if util.c is
        // written again.
        Test::writeBytes(blink.root.filePath("work/common/util.c"), "int util;\n");
    }
}

void TestRestoreArchive::unusableArchiveChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("text file") << "text"
                               << "is not a ZIP archive";
    QTest::newRow("empty file") << "empty"
                                << "is not a ZIP archive";
    QTest::newRow("cut short") << "cut short"
                               << "is damaged";
    QTest::newRow("wrong checksum") << "checksum"
                                    << "is damaged";
    QTest::newRow("more data than declared") << "understated"
                                             << "is damaged";
}

void TestRestoreArchive::unusableArchiveChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    BlinkCopy blink;
    // main.c is intact in the kinds built from this list, so writing it before the bad entry is
    // found would show up as a change.
    const QList<Entry> good{{"main.c", "restored main\n"}, {"new.c", "new file\n"}};
    if (kind == "text") {
        Test::writeBytes(blink.archive(), "This is not an archive.\n");
    } else if (kind == "empty") {
        Test::writeBytes(blink.archive(), "");
    } else if (kind == "cut short") {
        makeArchive(blink.archive(), good);
        const QByteArray whole = Test::readBytes(blink.archive());
        QVERIFY(QFile::remove(blink.archive()));
        // The closing record of a ZIP without a comment is 22 bytes long, so cutting 30 also takes
        // the end of the last directory entry. The start still looks like an archive, hence "is
        // damaged" and not "is not a ZIP archive".
        Test::writeBytes(blink.archive(), whole.left(whole.size() - 30));
    } else if (kind == "checksum") {
        // Stored without compression, so the text can be found in the file. The replacement has
        // the same length, which leaves the offsets and sizes right and only the checksum wrong.
        makeArchive(blink.archive(), good, false);
        QByteArray bytes = Test::readBytes(blink.archive());
        bytes.replace("new file", "new fild");
        QVERIFY(QFile::remove(blink.archive()));
        Test::writeBytes(blink.archive(), bytes);
    } else if (kind == "understated") {
        // A megabyte of zeros that claims to be ten bytes long.
        makeArchive(blink.archive(),
                    good + QList<Entry>{{"bomb.c", QByteArray(1 << 20, '\0'), 0100644, 10}});
    }
    // Taken after the archive is in its final form, since the archive itself lies below `root`.
    const QMap<QString, QByteArray> before = snapshot(blink.root.path());

    const RestoreOpenResult opened =
        RestoreArchive::Open(blink.archive(), RestoreTargetsOf(blink.project));
    // The refusal comes from Open, before Extract could be called, so each entry's data has to be
    // checked there and not while files are being written.
    QVERIFY(!opened.Archive);
    QVERIFY2(opened.Error.contains(error), qPrintable(opened.Error));
    QVERIFY(opened.Error.contains("Nothing has been changed."));
    QCOMPARE(snapshot(blink.root.path()), before);
}

void TestRestoreArchive::fileThatCannotBeWrittenStaysAsItWas()
{
    BlinkCopy blink;
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run. The count is in 32-bit units: 262144 / 4 =
    // 65536.
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    // The entry that will fail comes first, so main.c coming back shows that extraction goes on
    // after a failure.
    makeArchive(blink.archive(), {{"noise.bin", noise}, {"main.c", "restored main\n"}});
    Test::writeBytes(blink.path("noise.bin"), "old noise\n");

    // The child writes under a file-size limit below the big entry, as on a full disk.
    const int exitCode = Test::runInChild(
        [&] {
            const RestoreOpenResult opened =
                RestoreArchive::Open(blink.archive(), RestoreTargetsOf(blink.project));
            // The parent sees only the exit code: 2 for an archive that did not open, 1 for an
            // unexpected outcome, 0 for success.
            if (!opened.Archive)
                return 2;
            const RestoreOutcome outcome = opened.Archive->Extract();
            const bool asExpected = outcome.Written == QStringList{blink.path("main.c")} &&
                                    outcome.Failed.size() == 1 &&
                                    outcome.Failed[0].Target == blink.path("noise.bin");
            return asExpected ? 0 : 1;
        },
        {64 * 1024, false});
    QCOMPARE(exitCode, 0);
    QCOMPARE(Test::readBytes(blink.path("noise.bin")), QByteArray("old noise\n"));
    QCOMPARE(Test::readBytes(blink.path("main.c")), QByteArray("restored main\n"));
    // Neither a visible nor a hidden temporary of the failed write may stay beside the old file.
    QCOMPARE(
        QDir(blink.folder).entryList({"noise.bin*", ".noise.bin*"}, QDir::Files | QDir::Hidden),
        QStringList{"noise.bin"});
}

// Killed at moments spread over a whole restore, every file is wholly old or wholly new; the
// temporaries the kills left go with the next restore, and only those: files of the user's that
// look alike stay.
void TestRestoreArchive::killedRestoreLeavesEveryFileWhole()
{
    BlinkCopy blink;
    constexpr int kFiles = 300;
    // Makes 301 files of which 300 hold 32 KB each, enough work to be interrupted midway. They are
    // spread over ten folders: i = 25 gives gen/5/f25.c filled with 'z'.
    QList<Entry> entries{{"main.c", "restored main\n"}};
    for (int i = 0; i < kFiles; ++i)
        entries.append({QStringLiteral("gen/%1/f%2.c").arg(i % 10).arg(i),
                        QByteArray(32 * 1024, char('a' + i % 26))});
    makeArchive(blink.archive(), entries);
    // Resets each target to a text that differs from the archive's and names its file, so old and
    // new content can be told apart. It also plants a leftover of the kind a killed restore
    // leaves.
    auto writeOldFiles = [&] {
        for (const Entry &entry : entries)
            Test::writeBytes(blink.path(entry.name), "old " + entry.name.toUtf8() + '\n');
        Test::writeBytes(blink.path(".main.c.restore-abc123"), "left by a killed restore\n");
    };
    // Each name misses the form of the planted leftover in one way: a suffix of four characters,
    // no leading dot, capital letters, a suffix of seven characters.
    const QStringList lookalikes{".main.c.restore-mine", "main.c.restore-abc123",
                                 ".main.c.restore-ABC123", ".main.c.restore-abc1234"};
    for (const QString &name : lookalikes)
        Test::writeBytes(blink.path(name), "the user's\n");

    // A child restores; the parent kills it `delayUs` after the start, or lets it end when < 0.
    auto restoreInChild = [&](qint64 delayUs) {
        // Opened in the parent before the fork, so the delay measures the extraction and not the
        // checking of the archive.
        const RestoreOpenResult opened =
            RestoreArchive::Open(blink.archive(), RestoreTargetsOf(blink.project));
        if (!opened.Archive)
            qFatal("%s", qPrintable(opened.Error));
        QElapsedTimer clock;
        clock.start();
        // The child leaves through _exit, so it neither runs the rest of the test nor the
        // destructor that would delete the temporary folder the parent still uses.
        const pid_t child = fork();
        if (child == 0)
            _exit(opened.Archive->Extract().Failed.empty() ? 0 : 1);
        // A child that has already ended stays a zombie until waitpid, so the signal cannot reach
        // another process.
        if (delayUs >= 0) {
            usleep(useconds_t(delayUs));
            ::kill(child, SIGKILL);
        }
        // Waits until the child is gone, so no file changes while the parent reads them. The
        // status is not looked at; the files are judged instead.
        int status = 0;
        waitpid(child, &status, 0);
        return clock.nsecsElapsed() / 1000;
    };
    writeOldFiles();
    // A full run gives the time scale, in microseconds, for the kills.
    const qint64 wholeUs = restoreInChild(-1);
    // The kills come at 0, 10, 20 up to 120 percent of that time: with 50000 microseconds, round 3
    // kills after 15000. The rounds past 100 percent allow for a run slower than the measured one.
    for (int round = 0; round <= 12; ++round) {
        writeOldFiles();
        restoreInChild(wholeUs * round / 10);
        for (const Entry &entry : entries) {
            const QByteArray now = Test::readBytes(blink.path(entry.name));
            QVERIFY2(now == entry.data || now == "old " + entry.name.toUtf8() + '\n',
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(entry.name)));
        }
    }

    const RestoreOpenResult opened =
        RestoreArchive::Open(blink.archive(), RestoreTargetsOf(blink.project));
    QVERIFY2(opened.Archive, qPrintable(opened.Error));
    QVERIFY(opened.Archive->Extract().Failed.empty());
    QMap<QString, QByteArray> expected;
    // Leaves out main.c, the first entry, and cuts "gen/" off the others, because the snapshot is
    // relative to that folder: gen/5/f25.c becomes 5/f25.c. Comparing the whole folder also shows
    // that no temporaries remain in it.
    for (const Entry &entry : entries.mid(1))
        expected.insert(entry.name.mid(4), entry.data);
    QCOMPARE(snapshot(blink.path("gen")), expected);
    QCOMPARE(Test::readBytes(blink.path("main.c")), QByteArray("restored main\n"));
    // The "?" asks for at least one character after "main.c", so main.c itself is not listed, only
    // the names built on it, hidden ones included.
    QStringList beside = QDir(blink.folder).entryList({"*main.c?*"}, QDir::Files | QDir::Hidden);
    QStringList users = lookalikes;
    beside.sort();
    users.sort();
    QCOMPARE(beside, users);
    for (const QString &name : lookalikes)
        QCOMPARE(Test::readBytes(blink.path(name)), QByteArray("the user's\n"));
}

void TestRestoreArchive::reportListsWhatWasNotRestored()
{
    RestoreOutcome outcome;
    // Both kinds carry characters that are special in HTML, so the expected text shows that stored
    // names and target paths are escaped. Skipped entries come first, with the reason in brackets;
    // failures follow after a colon.
    outcome.Skipped = {{"../<evil>", "outside the project folder"}};
    outcome.Failed = {{"/p/a&b.c", "No space left on device"}};
    QCOMPARE(RestoreReportHtml(outcome),
             QStringLiteral("These archive entries have not been restored:\r\n\r\n"
                            "<FONT color=\"clMaroon\">../&lt;evil&gt; (outside the project "
                            "folder)\r\n</FONT>\r\n"
                            "These files could not be written and are as they were:\r\n\r\n"
                            "<FONT color=\"clRed\">/p/a&amp;b.c: No space left on device\r\n"
                            "</FONT>"));
}

// No window system is needed. The .moc file has to be included because the class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRestoreArchive)
#include "tst_restorearchive.moc"
