/*
 * Checks that WriteFileAtomically either replaces a file completely or leaves the old one as it
 * was, with an error text and no extra file in the folder. The failing writes run through
 * Test::runInChild with a file size limit, and the parent then inspects what is left on disk.
 */
#include "shell/atomicfile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

class tst_AtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheFile();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void missingFolderIsAnError();
};

void tst_AtomicFile::replacesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.txt");
    Test::writeBytes(path, "old");
    QString error;
    QVERIFY(WriteFileAtomically(path, "new text", &error));
    QCOMPARE(Test::readBytes(path), QByteArray("new text"));
    // Lists the whole folder, so a temporary file left behind would show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.txt"});
}

void tst_AtomicFile::failedWriteKeepsTheOldFile_data()
{
    // In each row the size exceeds the limit, 9000 against 4096, 1 against 0 and 3,000,000 against
    // 1,000,000, so none of the writes can complete.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("limit");
    // A write that stops part of the way is the dangerous one: it looks like success to a
    // buffered device.
    QTest::newRow("stops inside the first block") << 9000 << 4096;
    QTest::newRow("stops after many blocks") << 1 << 0;
    QTest::newRow("large write") << 3'000'000 << 1'000'000;
}

void tst_AtomicFile::failedWriteKeepsTheOldFile()
{
    QFETCH(int, size);
    QFETCH(int, limit);
    QTemporaryDir dir;
    const QString path = dir.filePath("f.txt");
    const QByteArray old(100, 'o');
    Test::writeBytes(path, old);
    const int result = Test::runInChild(
        [&] {
            QString error;
            const bool written = WriteFileAtomically(path, QByteArray(size, 'n'), &error);
            // The child reports by number: 1 if the write claimed success, 2 if it failed without
            // an error text, and 0 for the wanted failure with a text.
            return written ? 1 : error.isEmpty() ? 2 : 0;
        },
        {.fileSizeLimit = limit});
    QCOMPARE(result, 0);
    QCOMPARE(Test::readBytes(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.txt"});
}

void tst_AtomicFile::missingFolderIsAnError()
{
    QTemporaryDir dir;
    QString error;
    // The parent folders do not exist, and the function is expected to report that.
    QVERIFY(!WriteFileAtomically(dir.filePath("no/such/folder/f.txt"), "x", &error));
    QVERIFY(!error.isEmpty());
}

QTEST_APPLESS_MAIN(tst_AtomicFile)
#include "tst_atomicfile.moc"
