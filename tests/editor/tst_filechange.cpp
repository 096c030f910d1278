/*
 * Checks how the editor notices that a file it has read was altered from outside. Each row writes
 * a file, records a FileSnapshot of its stamp and bytes, does one thing to the file on disk and
 * asks CheckForChange what happened. That call also updates the snapshot passed to it, so a second
 * call on an untouched file has to report nothing.
 */
#include "editor/filechange.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

class TstFileChange : public QObject
{
    Q_OBJECT

private slots:
    void outsideChange_data();
    void outsideChange();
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
    const QString path = dir.filePath(QStringLiteral("main.c"));
    const QByteArray bytes("int a;\n");
    Test::writeBytes(path, bytes);
    // The odd 123 ns at the end make the test fail if a stamp is rounded to a coarser unit.
    const qint64 written = 1'700'000'000'000'000'123;
    setWriteTime(path, written);
    FileSnapshot recorded = MakeSnapshot(StampOf(path), bytes);
    QCOMPARE(recorded.stamp.modifiedNs, written);

    switch (outside) {
    case Outside::Nothing:
        break;
    case Outside::Touch:
        setWriteTime(path, written + 5'000'000'000);
        break;
    case Outside::RewriteSameBytes:
        // The write time is not put back, so the file gets the current time and the bytes have to
        // be compared to find them equal.
        Test::writeBytes(path, bytes);
        break;
    case Outside::OneNanosecondLater:
        Test::writeBytes(path, bytesAfter);
        // Both contents are 7 bytes long, so the size gives no hint and one nanosecond is the
        // difference in the stamp.
        setWriteTime(path, written + 1);
        break;
    case Outside::SameTimeOtherSize:
        Test::writeBytes(path, bytesAfter);
        // The reverse case: the write time matches the record, but the file has 8 bytes in place
        // of 7.
        setWriteTime(path, written);
        break;
    case Outside::Delete:
        QVERIFY(QFile::remove(path));
        break;
    case Outside::DeleteAndRecreate:
        QVERIFY(QFile::remove(path));
        QCOMPARE(CheckForChange(path, recorded), FileChange::Gone);
        Test::writeBytes(path, bytes);
        break;
    case Outside::ReplacedByPipe:
        QVERIFY(QFile::remove(path));
        // Opening a FIFO for reading normally blocks until a writer appears, so the check must
        // settle this case without a plain open.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    }

    QCOMPARE(CheckForChange(path, recorded), first);
    QCOMPARE(recorded.stamp, StampOf(path));
    // A pipe exists too, though it is not a file whose bytes can be compared; the digest check
    // below is therefore tied to the regular flag.
    QCOMPARE(recorded.stamp.exists, outside != Outside::Delete);
    QCOMPARE(CheckForChange(path, recorded), FileChange::None);
    if (recorded.stamp.regular)
        QCOMPARE(recorded.digest, MakeSnapshot(recorded.stamp, bytesAfter).digest);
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
