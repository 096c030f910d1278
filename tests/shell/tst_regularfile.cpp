/*
 * Checks ReadRegularFile against a limit of ten bytes for paths that hold a readable file, too
 * much data, nothing at all, or something other than a regular file. The table names a kind of
 * path with the failure and message expected for it; the test builds that path in a temporary
 * folder and reads it. A row without a failure compares the bytes read, and the others compare the
 * text from ReadFailureText.
 */
#include "shell/regularfile.h"

#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

using namespace Quilor;

// QtTest keeps table cells as QVariant, so the optional has to be a metatype for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(std::optional<Quilor::ReadFailure>)

class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void readsOnlyRegularFilesWithinTheLimit_data();
    void readsOnlyRegularFilesWithinTheLimit();
};

void TestRegularFile::readsOnlyRegularFilesWithinTheLimit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<std::optional<ReadFailure>>("failure");
    QTest::addColumn<QString>("text");
    using F = ReadFailure;
    QTest::newRow("at the limit") << "ten" << std::optional<F>() << QString();
    QTest::newRow("empty") << "empty" << std::optional<F>() << QString();
    // The limit of 10 bytes comes out as 0 in whole megabytes, hence the odd wording.
    QTest::newRow("one byte over") << "eleven" << std::optional(F::TooLarge) << "larger than 0 MB";
    QTest::newRow("sparse, far over")
        << "sparse" << std::optional(F::TooLarge) << "larger than 0 MB";
    QTest::newRow("missing") << "missing" << std::optional(F::Missing) << "not found";
    QTest::newRow("below a file") << "below" << std::optional(F::Missing) << "not found";
    QTest::newRow("folder") << "folder" << std::optional(F::NotRegular) << "not a regular file";
    // Opening a FIFO with no writer would wait for one for ever.
    QTest::newRow("FIFO") << "fifo" << std::optional(F::NotRegular) << "not a regular file";
    QTest::newRow("device that never ends")
        << "/dev/zero" << std::optional(F::NotRegular) << "not a regular file";
    QTest::newRow("link to a device")
        << "link" << std::optional(F::NotRegular) << "not a regular file";
}

void TestRegularFile::readsOnlyRegularFilesWithinTheLimit()
{
    QFETCH(QString, kind);
    QFETCH(std::optional<ReadFailure>, failure);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QString path = dir.filePath(kind);
    QByteArray bytes;
    if (kind == u"ten" || kind == u"eleven") {
        bytes = QByteArray(kind == u"ten" ? 10 : 11, 'x');
        Test::writeBytes(path, bytes);
    } else if (kind == u"empty") {
        Test::writeBytes(path, {});
    } else if (kind == u"sparse") {
        // Resizing sets a length of 4 GiB without writing data. The cast to qint64 is needed
        // because 4 << 30 does not fit in an int.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(4) << 30));
    } else if (kind == u"below") {
        // A regular file stands where a folder is needed, which the system reports differently
        // from a missing name, yet the result must be Missing too.
        Test::writeBytes(dir.filePath("file"), "x");
        path = dir.filePath("file/x.c");
    } else if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(kind));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"link") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind.startsWith(u'/')) {
        // QTemporaryDir::filePath gives an empty string for an absolute name, so the device path
        // is set here.
        path = kind;
    }
    const FileBytes read = ReadRegularFile(path, 10);
    QCOMPARE(read.Failure, failure);
    if (failure)
        QCOMPARE(ReadFailureText(*failure, 10, read.ErrorText), text);
    else
        QCOMPARE(read.Bytes, bytes);
}

QTEST_APPLESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
