/*
 * Checks that text files keep their exact bytes when they are read and saved again, and that
 * unsuitable files are refused. DecodeText splits bytes into text and a TextFormat holding
 * encoding, byte order mark and line ends; EncodeText needs both to rebuild the bytes. The first
 * test runs each row through that pair in memory and then through WriteTextFile and ReadTextFile
 * on disk. The rest cover a change of encoding, read-only files and the limits on what is read.
 */
#include "editor/textfile.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Quilor;

class TstTextFile : public QObject
{
    Q_OBJECT

private slots:
    void decodeAndEncodeAgain_data();
    void decodeAndEncodeAgain();
    void latin1TextWithWideCharacterIsSavedAsUtf8();
    void readOnlyMeansNoOwnerWritePermission();
    void onlyRegularFilesWithinTheLimitAreRead_data();
    void onlyRegularFilesWithinTheLimitAreRead();
};

void TstTextFile::decodeAndEncodeAgain_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("latin1");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii LF") << QByteArray("int a;\nint b;\n") << false << false << false
                              << QStringLiteral("int a;\nint b;\n");
    // E9 would start a three-byte sequence in UTF-8, but a blank follows, so the bytes are read as
    // Latin-1. The text keeps its "\r\n"; the crlf flag describes the line ends and does not
    // replace them.
    QTest::newRow("latin-1 CR LF")
        << QByteArray("/* caf\xE9 */\r\nchar c = '\xB0';\r\n") << true << false << true
        << QStringLiteral("/* caf\u00E9 */\r\nchar c = '\u00B0';\r\n");
    QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF// \xC3\xA9t\xC3\xA9\n") << false
                                    << true << false << QStringLiteral("// \u00E9t\u00E9\n");
    QTest::newRow("utf-8 CR LF") << QByteArray("x\r\n\xE2\x82\xAC\r\n") << false << false << true
                                 << QStringLiteral("x\r\n\u20AC\r\n");
    // One line end of another kind is enough to leave crlf false. Each line end stays in the text
    // as it is, so saving does not even them out.
    QTest::newRow("mixed line ends keep each")
        << QByteArray("a\nb\r\nc\rd") << false << false << false << QStringLiteral("a\nb\r\nc\rd");
    QTest::newRow("cut utf-8 sequence at the end is latin-1")
        << QByteArray("ok \xC3") << true << false << false << QStringLiteral("ok \u00C3");
    QTest::newRow("empty") << QByteArray() << false << false << false << QString();
    QTest::newRow("BOM alone") << QByteArray("\xEF\xBB\xBF") << false << true << false << QString();
    // Just the first mark moves into the format. The second stays in the text as U+FEFF, or it
    // would be lost on saving.
    QTest::newRow("second BOM is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << false << true
                                        << false << QStringLiteral("\uFEFFx");
}

void TstTextFile::decodeAndEncodeAgain()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, latin1);
    QFETCH(bool, bom);
    QFETCH(bool, crlf);
    QFETCH(QString, text);

    DecodedText decoded = DecodeText(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.format.encoding == TextFormat::Encoding::Latin1, latin1);
    QCOMPARE(decoded.format.byteOrderMark, bom);
    QCOMPARE(decoded.format.crlf, crlf);
    QCOMPARE(EncodeText(decoded.text, decoded.format), bytes);

    // Through a file, atomically written, the bytes stay the same.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.c"));
    QVERIFY(WriteTextFile(path, decoded.text, decoded.format));
    QCOMPARE(Test::readBytes(path), bytes);
    const std::optional<DecodedText> read = ReadTextFile(path);
    QVERIFY(read);
    QCOMPARE(read->text, text);
}

// The euro sign has no Latin-1 code, so EncodeText writes UTF-8 and also changes the format it was
// given. The é that was one byte, E9, becomes C3 A9, and later saves with this format stay in
// UTF-8.
void TstTextFile::latin1TextWithWideCharacterIsSavedAsUtf8()
{
    TextFormat format = DecodeText(QByteArray("caf\xE9\r\n")).format;
    QCOMPARE(format.encoding, TextFormat::Encoding::Latin1);
    QCOMPARE(EncodeText(QStringLiteral("caf\u00E9 \u20AC\r\n"), format),
             QByteArray("caf\xC3\xA9 \xE2\x82\xAC\r\n"));
    QCOMPARE(format.encoding, TextFormat::Encoding::Utf8);
}

void TstTextFile::readOnlyMeansNoOwnerWritePermission()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ro.c"));
    Test::writeBytes(path, "x");
    QVERIFY(!IsReadOnlyFile(path));
    // Group read is set so that the check further down can show that making the file writable
    // leaves the other permissions in place.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QVERIFY(IsReadOnlyFile(path));
    QVERIFY(MakeFileWritable(path));
    QVERIFY(!IsReadOnlyFile(path));
    QVERIFY(QFile::permissions(path) & QFileDevice::ReadGroup);
    QVERIFY(!IsReadOnlyFile(dir.filePath(QStringLiteral("missing.c"))));
}

void TstTextFile::onlyRegularFilesWithinTheLimitAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a device that never ends") << "device";
    QTest::newRow("a FIFO nobody writes") << "fifo";
    QTest::newRow("a file past the limit") << "large";
}

void TstTextFile::onlyRegularFilesWithinTheLimitAreRead()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("main.c"));
    if (kind == u"device") {
        // The path is an ordinary name ending in ".c", so the refusal has to come from what the
        // link leads to. Reading /dev/zero to its end would not finish.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    } else {
        QFile file(path);
        // Growing the file by resize gives it one byte more than the limit without writing the
        // contents. It is closed at the end of this block, before the read below.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(kMaxTextFileBytes + 1));
    }
    QString error;
    // A refusal has to come with a message. If the FIFO were opened for plain reading, the test
    // would hang here and not fail.
    QVERIFY(!ReadTextFile(path, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_APPLESS_MAIN(TstTextFile)
#include "tst_textfile.moc"
