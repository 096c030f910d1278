#include "editor/filechange.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Quilor;

namespace {

enum class Outside
{
    Nothing,
    Touch,              // a new write time, the same bytes
    RewriteSameBytes,   // written anew with what was there
    OneNanosecondLater, // other bytes of the same size, stamped one nanosecond after the old
    SameTimeOtherSize,  // other bytes, the old write time put back
    Delete,
    DeleteAndRecreate, // gone, then there again with the old bytes
    ReplacedByPipe,    // a reader would wait for a writer forever
};

// Sets the write time to the nanosecond and leaves the access time alone through UTIME_OMIT. The
// value is split into whole seconds and the rest: 1'700'000'000'000'000'123 becomes 1'700'000'000
// s and 123 ns. A failed QCOMPARE returns from this helper, not from the test that called it.
void setWriteTime(const QString &path, qint64 ns)
{
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

const QByteArray kBytes("int a;\n");
const qint64 kWritten = 1'700'000'000'000'000'123;

// A file as an editor read it: kBytes, written at kWritten.
QString readFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("main.c"));
    Test::writeBytes(path, kBytes);
    setWriteTime(path, kWritten);
    return path;
}

// The file holds kBytes, written at kWritten; another program does `outside` to it, writing
// `bytesAfter` where it writes. `whileGone` runs between a delete and the new file.
void actOutside(Outside outside, const QString &path, const QByteArray &bytesAfter,
                const std::function<void()> &whileGone = {})
{
    switch (outside) {
    case Outside::Nothing:
        break;
    case Outside::Touch:
        setWriteTime(path, kWritten + 5'000'000'000);
        break;
    case Outside::RewriteSameBytes:
        Test::writeBytes(path, kBytes);
        break;
    case Outside::OneNanosecondLater:
        Test::writeBytes(path, bytesAfter);
        setWriteTime(path, kWritten + 1);
        break;
    case Outside::SameTimeOtherSize:
        Test::writeBytes(path, bytesAfter);
        setWriteTime(path, kWritten);
        break;
    case Outside::Delete:
        QVERIFY(QFile::remove(path));
        break;
    case Outside::DeleteAndRecreate:
        QVERIFY(QFile::remove(path));
        if (whileGone)
            whileGone();
        Test::writeBytes(path, kBytes);
        break;
    case Outside::ReplacedByPipe:
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    }
}

} // namespace

class TstFileChange : public QObject
{
    Q_OBJECT

private slots:
    void outsideChange_data();
    void outsideChange();
    void otherBytesThanKnown_data();
    void otherBytesThanKnown();
    void missingFileHasNoStamp();
};

void TstFileChange::outsideChange_data()
{
    QTest::addColumn<Outside>("outside");
    QTest::addColumn<FileChange>("first");
    QTest::addColumn<QByteArray>("bytesAfter");

    QTest::newRow("nothing") << Outside::Nothing << FileChange::None << QByteArray("int a;\n");
    QTest::newRow("touch") << Outside::Touch << FileChange::SameBytes << QByteArray("int a;\n");
    QTest::newRow("same bytes written again")
        << Outside::RewriteSameBytes << FileChange::SameBytes << QByteArray("int a;\n");
    QTest::newRow("one nanosecond later")
        << Outside::OneNanosecondLater << FileChange::Changed << QByteArray("int b;\n");
    QTest::newRow("old time, other size")
        << Outside::SameTimeOtherSize << FileChange::Changed << QByteArray("int ab;\n");
    QTest::newRow("deleted") << Outside::Delete << FileChange::Gone << QByteArray();
    // The expected value is for the look after the file came back; the Gone in between is checked
    // inside the switch. The same bytes count as Changed here, since the record by then says there
    // is no file.
    QTest::newRow("deleted and back with the old bytes")
        << Outside::DeleteAndRecreate << FileChange::Changed << QByteArray("int a;\n");
    QTest::newRow("a pipe in its place")
        << Outside::ReplacedByPipe << FileChange::Changed << QByteArray();
}

// The editor read the file; something happens to it outside; the first look reports the change
// and brings the record up to date, so the second look reports nothing.
void TstFileChange::outsideChange()
{
    QFETCH(Outside, outside);
    QFETCH(FileChange, first);
    QFETCH(QByteArray, bytesAfter);

    QTemporaryDir dir;
    const QString path = readFile(dir);
    FileSnapshot recorded = MakeSnapshot(StampOf(path), kBytes);
    QCOMPARE(recorded.stamp.modifiedNs, kWritten);
    actOutside(outside, path, bytesAfter,
               [&] { QCOMPARE(CheckForChange(path, recorded), FileChange::Gone); });

    QCOMPARE(CheckForChange(path, recorded), first);
    QCOMPARE(recorded.stamp, StampOf(path));
    QCOMPARE(recorded.stamp.exists, outside != Outside::Delete);
    QCOMPARE(CheckForChange(path, recorded), FileChange::None);
    if (recorded.stamp.regular)
        QCOMPARE(recorded.digest, MakeSnapshot(recorded.stamp, bytesAfter).digest);
}

void TstFileChange::otherBytesThanKnown_data()
{
    QTest::addColumn<Outside>("outside");
    QTest::addColumn<QByteArray>("bytesAfter");
    QTest::addColumn<bool>("other");
    QTest::newRow("nothing") << Outside::Nothing << QByteArray() << false;
    QTest::newRow("touch") << Outside::Touch << QByteArray() << false;
    QTest::newRow("same bytes written again") << Outside::RewriteSameBytes << QByteArray() << false;
    QTest::newRow("other bytes, one nanosecond later")
        << Outside::OneNanosecondLater << QByteArray("int b;\n") << true;
    QTest::newRow("other bytes at the old time")
        << Outside::SameTimeOtherSize << QByteArray("int ab;\n") << true;
    QTest::newRow("deleted: nothing to overwrite") << Outside::Delete << QByteArray() << false;
}

// What a save asks before it writes: the known bytes stay known however often it looks.
void TstFileChange::otherBytesThanKnown()
{
    QFETCH(Outside, outside);
    QFETCH(QByteArray, bytesAfter);
    QFETCH(bool, other);
    QTemporaryDir dir;
    const QString path = readFile(dir);
    const FileSnapshot known = MakeSnapshot(StampOf(path), kBytes);
    actOutside(outside, path, bytesAfter);
    QCOMPARE(HoldsOtherBytes(path, known), other);
    QCOMPARE(HoldsOtherBytes(path, known), other);
    QVERIFY(SameBytes(known, kBytes));
    QVERIFY(!SameBytes(known, "int b;\n"));
}

// A default snapshot stands for no file. A path that is still missing matches it and is no change,
// and neither is an empty path.
void TstFileChange::missingFileHasNoStamp()
{
    QTemporaryDir dir;
    FileSnapshot recorded;
    QCOMPARE(StampOf(dir.filePath(QStringLiteral("none.c"))), FileStamp{});
    QCOMPARE(CheckForChange(dir.filePath(QStringLiteral("none.c")), recorded), FileChange::None);
    QCOMPARE(CheckForChange(QString(), recorded), FileChange::None);
}

QTEST_APPLESS_MAIN(TstFileChange)
#include "tst_filechange.moc"
