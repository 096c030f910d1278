/*
 * Checks the folder table in memory and its binary file form. sample() makes the table the tests
 * start from: two folders, one inside the other, and a symbol assigned to the inner one. int32()
 * and shortString() build the file's fields by hand, so the written bytes are compared with a
 * layout spelled out here.
 */
#include "insight/classfolders.h"

#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Quilor;

namespace {

QByteArray int32(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// A length byte, the text, then zeros up to `capacity`, so the field takes capacity + 1 bytes.
// "UART" with 32 gives the byte 4, four letters and 28 zeros. The text must fit the capacity.
QByteArray shortString(const QByteArray &text, int capacity)
{
    QByteArray out(1, char(text.size()));
    out += text;
    out.append(capacity - text.size(), '\0');
    return out;
}

ClassFolders sample()
{
    ClassFolders folders;
    const int top = folders.AddFolder(QStringLiteral("Drivers"), QString());
    folders.AddFolder(QStringLiteral("UART"), ClassFolders::SubFolderUnder(top));
    folders.Assign(QStringLiteral("uart"), QStringLiteral("uart.c:15:void uart_putc(char c)"));
    return folders;
}

} // namespace

class TestClassFolders : public QObject
{
    Q_OBJECT

private slots:
    void fileLayout();
    void damagedFiles_data();
    void damagedFiles();
    void assignmentRules();
    void noFolderNoFile();
};

void TestClassFolders::fileLayout()
{
    const QByteArray expected = QByteArray("DEVCF_1_0") + int32(2) + shortString("Drivers", 32) +
                                shortString("", 164) + shortString("UART", 32) +
                                shortString(QByteArray("\x01\x02\x00", 3), 164) + int32(1) +
                                int32(1) + shortString("uart.c:15:void uart_putc(char c)", 164);
    const QByteArray bytes = sample().Bytes();
    // Signature, folder count, two folders of 33 + 165 bytes, assignment count, and one assignment
    // of 4 + 165.
    QCOMPARE(bytes.size(), 9 + 4 + 2 * 198 + 4 + 169);
    QCOMPARE(bytes, expected);

    ClassFolders loaded;
    QVERIFY(loaded.LoadBytes(bytes));
    QCOMPARE(loaded.Folders, sample().Folders);
    // The name comes from the folder table, not from the file.
    QCOMPARE(loaded.Assignments, sample().Assignments);
    QCOMPARE(loaded.Assignments.first().Name, QStringLiteral("UART"));
}

void TestClassFolders::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("assignments");

    const QByteArray whole = sample().Bytes();
    QTest::newRow("another signature") << QByteArray("DEVCF_1_1" + whole.mid(9)) << false << 0 << 0;
    QTest::newRow("empty") << QByteArray() << false << 0 << 0;
    // A record cut short is dropped, the ones before it stay, and the file is still accepted.
    QTest::newRow("cut in the second folder") << whole.left(9 + 4 + 198 + 50) << true << 1 << 0;
    QTest::newRow("cut in the assignment") << whole.left(whole.size() - 1) << true << 2 << 0;
    // Reading ends where the bytes do: the count promises 2147483647 folders, but four bytes
    // follow it.
    QTest::newRow("counts far beyond the file")
        << QByteArray("DEVCF_1_0" + int32(0x7fffffff) + int32(-5)) << true << 0 << 0;
    // An assignment naming a folder that does not exist keeps an empty name.
    QTest::newRow("assignment to a missing folder")
        << QByteArray("DEVCF_1_0" + int32(0) + int32(1) + int32(7) + shortString("k", 164)) << true
        << 0 << 1;
}

void TestClassFolders::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(int, folders);
    QFETCH(int, assignments);
    // Starts filled, so rows expecting zero also show that loading clears the old contents, even
    // when the file is refused.
    ClassFolders loaded = sample();
    QCOMPARE(loaded.LoadBytes(bytes), accepted);
    QCOMPARE(loaded.Folders.size(), folders);
    QCOMPARE(loaded.Assignments.size(), assignments);
}

void TestClassFolders::assignmentRules()
{
    ClassFolders folders = sample();
    const QString longKey(200, u'k');
    QVERIFY(folders.Assign(QStringLiteral("DRIVERS"), longKey));
    QCOMPARE(folders.Assignments.last().Key.size(), ClassFolders::AssignedKeyLength);
    QCOMPARE(folders.FolderOf(longKey.left(128).toUpper()), 0);
    QCOMPARE(folders.FolderOf(QStringLiteral("nothing")), -1);
    // Either condition may be left open: this call removes by key in whatever folder, the next one
    // by folder with whatever key.
    folders.RemoveAssignments(std::nullopt, QStringLiteral("UART.C:15:VOID UART_PUTC(CHAR C)"));
    QCOMPARE(folders.Assignments.size(), 1);
    folders.RemoveAssignments(QStringLiteral("drivers"), std::nullopt);
    QVERIFY(folders.Assignments.isEmpty());
}

void TestClassFolders::noFolderNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("classes.cf"));
    QVERIFY(sample().Save(path));
    ClassFolders loaded;
    QVERIFY(loaded.Load(path));
    QCOMPARE(loaded.Folders, sample().Folders);
    // Saving an empty table deletes the file left from the first save, so removed folders do not
    // return on the next load.
    QVERIFY(ClassFolders().Save(path));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!loaded.Load(path));
    QVERIFY(loaded.Folders.isEmpty());
}

QTEST_APPLESS_MAIN(TestClassFolders)
#include "tst_classfolders.moc"
