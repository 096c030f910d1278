/*
 * Saves parsed statements to the parser's binary cache, loads them back and checks the result,
 * both for sound caches and for foreign, cut or damaged ones. Most tests parse small headers or
 * the golden pair with one parser, pass its CacheBytes() or saved file to a second one, and
 * compare the two statement lists. Loading replaces the statements a parser holds but goes on from
 * its Id counter, so the comparison takes a shift. Some tests build or patch the bytes by hand and
 * therefore depend on the exact field layout.
 */
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"

#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Quilor;

namespace {

// The parser keeps a pointer to the tokenizer beside it. The tokenizer is declared first, so it is
// destroyed last and the pointer stays valid for the parser's whole life. A copy of this struct
// would still point at the tokenizer of the original.
struct Parser
{
    TCppTokenizer tokenizer;
    TCppParser parser;
    Parser() { parser.Tokenizer = &tokenizer; }
};

QByteArray int32(qint32 value)
{
    // The cache stores its numbers in little-endian order whatever the host uses; -1 becomes ff ff
    // ff ff and 2 becomes 02 00 00 00.
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray string(const QByteArray &bytes)
{
    // A string is its byte count followed by its bytes, with no terminator. "int" takes 7 bytes,
    // and an empty string is just four zero bytes.
    return int32(qint32(bytes.size())) + bytes;
}

// The golden driver pair, parsed.
void parseGolden(TCppParser &parser)
{
    const QString dir = Test::dataPath(QStringLiteral("insight-golden"));
    // clearKeepsCached counts on exactly two scanned files from this pair, as its own main.c has
    // to make three.
    parser.QueueFile(dir + QStringLiteral("/uart.h"), false);
    parser.QueueFile(dir + QStringLiteral("/uart.c"), false);
    parser.ParseQueue();
}

// `loaded` must be `saved` with Ids and parents shifted and the three flags of a cached entry.
void compareShifted(const QList<TStatement> &loaded, const QList<TStatement> &saved, int shift)
{
    // The sizes are compared first because the loop indexes both lists. A failed check returns
    // from this helper only, so the calling test goes on to its next line.
    QCOMPARE(loaded.size(), saved.size());
    for (qsizetype i = 0; i < saved.size(); ++i) {
        TStatement expected = saved[i];
        // -1 means no Id or no parent and must survive the shift: with a shift of 3, Id 0 becomes
        // 3 while -1 stays -1.
        expected.Id = expected.Id == -1 ? -1 : expected.Id + shift;
        expected.ParentId = expected.ParentId == -1 ? -1 : expected.ParentId + shift;
        expected.InBrowser = false;
        expected.FromCache = true;
        expected.InProjectFile = false;
        // The text comparison comes first because QCOMPARE can print both lines on a mismatch,
        // while the QVERIFY after it reports only that the statements differ.
        QCOMPARE(StatementLine(loaded[i]), StatementLine(expected));
        QVERIFY(loaded[i] == expected);
    }
}

} // namespace

class TestParserCache : public QObject
{
    Q_OBJECT

private slots:
    void roundTripShiftsIds();
    void knownEntryBytes();
    void emptyList();
    void longDeclarationLeftOut();
    void clearKeepsCached();
    void refreshOfCachedFile();
    void loadTwiceAfterClose();
    void foreignFileLoadsNothing_data();
    void foreignFileLoadsNothing();
    void truncatedLoadsValidPrefix();
    void damagedFields_data();
    void damagedFields();
};

void TestParserCache::roundTripShiftsIds()
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("avr_libc.prs"));
    Parser saved;
    parseGolden(saved.parser);
    QVERIFY(saved.parser.SaveCacheFile(cache));
    // Saving also turns the saver's own statements into its cached part: BaseIndex() then covers
    // all of them and CacheContents() lists the scanned files.
    QCOMPARE(saved.parser.BaseIndex(), int(saved.parser.Statements().size()));
    QCOMPARE(saved.parser.CacheContents(), saved.parser.ScannedFiles());

    // A parser that has handed out Ids already shifts the loaded ones past them.
    Parser loaded;
    // The three variables take Ids 0 to 2, so NextId() is 3 and that is the shift expected below.
    // The statements and the file entry of x.h are gone after the load, since both lists must
    // equal those of the saver.
    Test::writeBytes(dir.filePath(QStringLiteral("x.h")), "int a, b, c;\n");
    loaded.parser.QueueFile(dir.filePath(QStringLiteral("x.h")), false);
    loaded.parser.ParseQueue();
    QCOMPARE(loaded.parser.NextId(), 3);
    QVERIFY(loaded.parser.LoadCacheFile(cache));
    compareShifted(loaded.parser.Statements().toList(), saved.parser.Statements().toList(), 3);
    QCOMPARE(loaded.parser.ScannedFiles(), saved.parser.ScannedFiles());
    QCOMPARE(loaded.parser.CacheContents(), saved.parser.ScannedFiles());
    QCOMPARE(loaded.parser.Includes(), saved.parser.Includes());
    QCOMPARE(loaded.parser.BaseIndex(), int(saved.parser.Statements().size()));
    // The counter ends one past the highest shifted Id, so statements parsed later cannot reuse a
    // loaded one.
    QCOMPARE(loaded.parser.NextId(), saved.parser.Statements().last().Id + 3 + 1);
}

// One prototype, byte by byte.
void TestParserCache::knownEntryBytes()
{
    QTemporaryDir dir;
    const QString header = dir.filePath(QStringLiteral("add.h"));
    Test::writeBytes(header, "\nint add(int a, int b);\n");
    Parser p;
    p.parser.QueueFile(header, false);
    p.parser.ParseQueue();
    const QByteArray path = header.toUtf8();
    const QByteArray fixed = QByteArray::fromHex("00000000" // Id
                                                 "ffffffff" // ParentId
                                                 "01"       // Kind: Function
                                                 "00"       // Scope: global
                                                 "04"
                                                 "01"
                                                 "00" // Visibility, IsDeclaration, 0
                                                 "04"
                                                 "01"
                                                 "00"         // Visibility, IsDeclaration, 0
                                                 "02"         // low byte of OtherLine
                                                 "01"         // IsDeclaration
                                                 "02000000"   // OtherLine
                                                 "02000000"); // Line
    QCOMPARE(fixed.size(), 26);
    // The layout is the 8-byte version text, the number of entries minus one, and then 26 fixed
    // bytes and nine strings per entry. Two more lists follow, again headed by their count minus
    // one: one holds a path, the other a path and an empty string.
    const QByteArray expected =
        "CPPP 0.1" + int32(0) + fixed + string("int add (int a, int b)") + string("int") +
        string("add") + string("(int a, int b)") + string("add") + string(path) + string(path) +
        string("") + string("") + int32(0) + string(path) + int32(0) + string(path) + string("");
    // Hex with blanks between the bytes keeps a mismatch readable, as the data holds many zero
    // bytes.
    QCOMPARE(p.parser.CacheBytes().toHex(' '), expected.toHex(' '));
    const QString cache = dir.filePath(QStringLiteral("avr_libc.prs"));
    QVERIFY(p.parser.SaveCacheFile(cache));
    QCOMPARE(Test::readBytes(cache), expected);
}

void TestParserCache::emptyList()
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("avr_libc.prs"));
    Parser p;
    QVERIFY(p.parser.SaveCacheFile(cache));
    // Since counts are stored minus one, -1 stands for an empty list here, and 0 would announce
    // one element.
    QCOMPARE(Test::readBytes(cache), "CPPP 0.1" + int32(-1) + int32(-1) + int32(-1));
    QVERIFY(p.parser.LoadCacheFile(cache));
    QVERIFY(p.parser.Statements().isEmpty());
    // A load moves the counter on by one even when it brings in no entry.
    QCOMPARE(p.parser.NextId(), 1);
}

void TestParserCache::longDeclarationLeftOut()
{
    QTemporaryDir dir;
    QByteArray words;
    // The 700 words add up to 5490 bytes, well past the 4096 checked below. The long declaration
    // sits between two short ones, so the test also shows that the entry after the gap is written
    // and read correctly.
    for (int i = 0; i < 700; ++i)
        words += "word" + QByteArray::number(i) + ' ';
    const QString header = dir.filePath(QStringLiteral("long.h"));
    Test::writeBytes(header, "int first;\n" + words + "f(void);\nint last;\n");
    Parser p;
    p.parser.QueueFile(header, false);
    p.parser.ParseQueue();
    QCOMPARE(p.parser.Statements().size(), 3);
    QVERIFY(p.parser.Statements()[1].DeclText.size() > 4096);
    const QByteArray bytes = p.parser.CacheBytes();
    // The entry count follows the 8 bytes of "CPPP 0.1", hence the offset of 8.
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 8), 1); // two entries, minus one

    Parser loaded;
    QVERIFY(loaded.parser.LoadCacheBytes(bytes));
    QCOMPARE(loaded.parser.Statements().size(), 2);
    QCOMPARE(loaded.parser.Statements()[0].Name, QStringLiteral("first"));
    QCOMPARE(loaded.parser.Statements()[1].Name, QStringLiteral("last"));
}

void TestParserCache::clearKeepsCached()
{
    Parser source;
    parseGolden(source.parser);
    const QByteArray bytes = source.parser.CacheBytes();
    const qsizetype cached = source.parser.Statements().size();

    QTemporaryDir dir;
    Parser p;
    QVERIFY(p.parser.LoadCacheBytes(bytes));
    Test::writeBytes(dir.filePath(QStringLiteral("main.c")), "int project_var;\n");
    p.parser.QueueFile(dir.filePath(QStringLiteral("main.c")), true);
    p.parser.ParseQueue();
    QCOMPARE(p.parser.Statements().size(), cached + 1);
    QCOMPARE(p.parser.ScannedFiles().size(), 3);

    // With true, only the statement from main.c goes, and its file leaves both the scanned and the
    // project list. With false, as further down, the cached part goes too and the Id counter and
    // BaseIndex() return to 0.
    p.parser.ClearStatements(true);
    QCOMPARE(p.parser.Statements().size(), cached);
    QVERIFY(p.parser.Statements().last().FromCache);
    QCOMPARE(p.parser.ScannedFiles(), source.parser.ScannedFiles());
    QVERIFY(p.parser.ProjectFiles().isEmpty());

    p.parser.ClearStatements(false);
    QVERIFY(p.parser.Statements().isEmpty());
    QVERIFY(p.parser.ScannedFiles().isEmpty());
    QVERIFY(p.parser.Includes().isEmpty());
    QCOMPARE(p.parser.NextId(), 0);
    QCOMPARE(p.parser.BaseIndex(), 0);
}

// A file whose statements came from the cache is read again: its new statements are parsed ones,
// so a clear that keeps the cache drops them, and they take part in matching.
void TestParserCache::refreshOfCachedFile()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.h"));
    Test::writeBytes(a, "int a_one(void);\n");
    Test::writeBytes(dir.filePath(QStringLiteral("b.h")), "int b_one;\n");
    Parser source;
    source.parser.QueueFile(a, false);
    source.parser.QueueFile(dir.filePath(QStringLiteral("b.h")), false);
    source.parser.ParseQueue();
    Parser p;
    QVERIFY(p.parser.LoadCacheBytes(source.parser.CacheBytes()));
    // The cached a_one is replaced by a freshly parsed one at the end of the list. The total stays
    // 2, but BaseIndex() drops to 1 because only b_one is still a cached statement.
    p.parser.RefreshFile(a, true, false, true);
    QCOMPARE(p.parser.Statements().size(), 2);
    QCOMPARE(p.parser.BaseIndex(), 1);
    // The definition in a.c is matched with the prototype from a.h, so it fills in OtherFile there
    // instead of adding a third statement.
    Test::writeBytes(dir.filePath(QStringLiteral("a.c")), "int a_one(void) {}\n");
    p.parser.RefreshFile(dir.filePath(QStringLiteral("a.c")), true, false, true);
    QCOMPARE(p.parser.Statements().size(), 2);
    QCOMPARE(p.parser.Statements().last().OtherFile, dir.filePath(QStringLiteral("a.c")));

    p.parser.ClearStatements(true);
    QCOMPARE(p.parser.Statements().size(), 1);
    QCOMPARE(p.parser.Statements().first().Name, QStringLiteral("b_one"));
}

// Two projects opened one after the other: the close in between drops everything.
void TestParserCache::loadTwiceAfterClose()
{
    Parser source;
    parseGolden(source.parser);
    const QByteArray bytes = source.parser.CacheBytes();
    Parser p;
    QVERIFY(p.parser.LoadCacheBytes(bytes));
    // Clearing with false resets the Id counter, which is why the second load is compared with a
    // shift of 0. Without it the Ids would continue after those of the first load.
    p.parser.ClearStatements(false);
    QVERIFY(p.parser.LoadCacheBytes(bytes));
    compareShifted(p.parser.Statements().toList(), source.parser.Statements().toList(), 0);
    QCOMPARE(p.parser.ScannedFiles(), source.parser.ScannedFiles());
}

void TestParserCache::foreignFileLoadsNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Apart from the version text this is a complete empty cache, so the version alone must cause
    // the refusal.
    QTest::newRow("other version") << QByteArray("CPPP 0.2") + int32(-1) + int32(-1) + int32(-1);
    QTest::newRow("short") << QByteArray("CPPP");
    QTest::newRow("empty") << QByteArray();
}

void TestParserCache::foreignFileLoadsNothing()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    Parser p;
    Test::writeBytes(dir.filePath(QStringLiteral("x.h")), "int a;\n");
    p.parser.QueueFile(dir.filePath(QStringLiteral("x.h")), false);
    p.parser.ParseQueue();
    const QString cache = dir.filePath(QStringLiteral("avr_libc.prs"));
    Test::writeBytes(cache, bytes);
    QVERIFY(!p.parser.LoadCacheFile(cache));
    // Even a refused load drops the statement already parsed from x.h. It also uses up one Id: the
    // counter goes from 1 to 2, and each of the two failures below adds one more.
    QVERIFY(p.parser.Statements().isEmpty());
    QCOMPARE(p.parser.NextId(), 2);
    QVERIFY(!p.parser.LoadCacheFile(dir.filePath(QStringLiteral("missing.prs"))));
    QCOMPARE(p.parser.NextId(), 3);
    QVERIFY(!p.parser.LoadCacheFile(dir.path())); // a folder, not a file
    QCOMPARE(p.parser.NextId(), 4);
}

// Cut anywhere, a cache loads the entries that are whole before the cut and nothing after.
void TestParserCache::truncatedLoadsValidPrefix()
{
    Parser source;
    parseGolden(source.parser);
    const QByteArray bytes = source.parser.CacheBytes();
    const QList<TStatement> all = source.parser.Statements().toList();
    qsizetype previous = 0;
    // The cut stops short of the full size, so every load here is incomplete and must return
    // false. A longer prefix may never yield fewer statements than a shorter one, which previous
    // keeps track of.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        Parser p;
        QVERIFY(!p.parser.LoadCacheBytes(QByteArrayView(bytes).first(cut)));
        const QList<TStatement> got = p.parser.Statements().toList();
        QVERIFY(got.size() >= previous);
        previous = got.size();
        compareShifted(got, all.mid(0, got.size()), 0);
        if (got.size() < all.size())
            QVERIFY(p.parser.ScannedFiles().isEmpty());
    }
    // The last cuts fall in the lists behind the entries, so all statements are loaded there
    // although the load as a whole still fails.
    QCOMPARE(previous, all.size());
}

void TestParserCache::damagedFields_data()
{
    // An offset of -1 is no distance but selects the entry count at byte 8. In the second entry, 0
    // is the Id, 8 the kind, 9 the scope, 26 the length of the first string and 30 its first
    // character.
    QTest::addColumn<int>("offset"); // from the start of the second entry
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<bool>("complete");
    // The first entry's fields are replaced at offset -4 from the second entry, the count at 8.
    QTest::newRow("count far too large") << -1 << int32(0x7ffffffe) << 3 << false;
    QTest::newRow("count below -1") << -1 << int32(-7) << 0 << false;
    QTest::newRow("huge string length") << 26 << int32(0x7fffffff) << 1 << false;
    QTest::newRow("negative string length") << 26 << int32(-5) << 1 << false;
    QTest::newRow("kind out of range") << 8 << QByteArray("\x09", 1) << 1 << false;
    QTest::newRow("scope out of range") << 9 << QByteArray("\x03", 1) << 1 << false;
    QTest::newRow("Id below -1") << 0 << int32(-2) << 1 << false;
    // Ids must leave room for the counter, which ends one past the highest Id; 0x7fffffff plus one
    // does not fit in a qint32.
    QTest::newRow("Id at the top of the range") << 0 << int32(0x7fffffff) << 1 << false;
    // Only text bytes change while the stored length stays 5, so the reader keeps its place, loads
    // all three entries and reports success. The explicit size of 3 is needed to take the zero
    // byte into the QByteArray.
    QTest::newRow("zero byte cuts a string") << 30 << QByteArray("in\0", 3) << 3 << true;
}

void TestParserCache::damagedFields()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(int, loaded);
    QFETCH(bool, complete);
    QTemporaryDir dir;
    const QString header = dir.filePath(QStringLiteral("t.h"));
    Test::writeBytes(header, "int a;\nint b;\nint c;\n");
    Parser source;
    source.parser.QueueFile(header, false);
    source.parser.ParseQueue();
    QByteArray cache = source.parser.CacheBytes();
    const qsizetype firstEntry = 12;
    // The first entry is 26 fixed bytes, nine 4-byte lengths and the text of its six non-empty
    // strings: the declaration, the type, the name twice and the path twice. That puts the second
    // entry at 84 plus twice the path length, so a 20-byte path gives 124. A change to the entry
    // layout has to be repeated here.
    const qsizetype secondEntry = firstEntry + 26 + 9 * 4 + QByteArray("int a").size() +
                                  QByteArray("int").size() + 2 * QByteArray("a").size() +
                                  2 * header.toUtf8().size();
    const qsizetype at = offset == -1 ? 8 : secondEntry + offset;
    // The replaced range is as long as the new bytes, so all later fields keep their positions.
    cache.replace(at, bytes.size(), bytes);
    Parser p;
    QCOMPARE(p.parser.LoadCacheBytes(cache), complete);
    QCOMPARE(p.parser.Statements().size(), loaded);
    // Only the first entry is compared, since the damage lies in the second or in the count. In
    // the row that loads nothing, both sides are empty lists.
    compareShifted(p.parser.Statements().mid(0, 1),
                   source.parser.Statements().mid(0, loaded ? 1 : 0), 0);
}

QTEST_APPLESS_MAIN(TestParserCache)
#include "tst_parsercache.moc"
