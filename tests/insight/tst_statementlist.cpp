/*
 * Fills a TStatementList entry by entry and checks what reading, matching and removing give back.
 * Entries arrive in two ways: Append takes a parsed TStatement, AppendCached a TCacheEntry with
 * its texts in UTF-8. SetCurrentFile has to come before Append, because the statements made by the
 * helper name no file and take it from the list; it also decides which file SetOtherHalf writes
 * into a statement. FindMatch answers with a position in the list, not with an Id, so removals
 * shift the numbers expected after them.
 */
#include "insight/statementlist.h"

#include <QTest>

using namespace Quilor;

namespace {

// Type and arguments are the same for every statement made here, so statements with one name
// differ only in Id and Kind and can share a match chain. The declaration is its parts joined by
// blanks: f gives void f (void).
TStatement statement(const QString &name, int id, TStatementKind kind = TStatementKind::Function)
{
    TStatement s;
    s.Id = id;
    s.Name = s.ShortName = name;
    s.TypeText = QStringLiteral("void");
    s.Args = QStringLiteral("(void)");
    s.DeclText = QStringLiteral("void ") + name + QStringLiteral(" (void)");
    s.Kind = kind;
    return s;
}

// Each statement as Id@FileName>OtherFile, file names without their folder.
QString files(const TStatementList &list)
{
    QStringList out;
    for (const TStatement &s : list)
        out << QString::number(s.Id) + u'@' + s.FileName.section(u'/', -1) + u'>' +
                   s.OtherFile.section(u'/', -1);
    return out.join(u' ');
}

} // namespace

class TestStatementList : public QObject
{
    Q_OBJECT

private slots:
    void fieldsComeBack_data();
    void fieldsComeBack();
    void matchAfterRemovalsInsideAChain();
    void matchOnlyAtOrAboveBase();
    void removeParsedKeepsTheCache();
    void onlyTwoLettersFoldIntoAscii();
};

void TestStatementList::fieldsComeBack_data()
{
    QTest::addColumn<QString>("decl");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("args");
    // The type brings its own blank here, so type and name join without another one; in the array
    // row the arguments follow the name directly.
    QTest::newRow("structure") << "struct point"
                               << "struct "
                               << "point"
                               << "";
    QTest::newRow("array") << "int table[4]"
                           << "int"
                           << "table"
                           << "[4]";
    QTest::newRow("function") << "int add (int a)"
                              << "int"
                              << "add"
                              << "(int a)";
    // Joining char* and buf cannot give char *buf back, so this text has to survive as it was
    // given. The same goes for the next row, whose attribute is in none of the parts.
    QTest::newRow("pointer moved to the type") << "char *buf"
                                               << "char*"
                                               << "buf"
                                               << "";
    QTest::newRow("attribute after the arguments") << "uint8_t f (void) __ATTR_PURE__"
                                                   << "uint8_t"
                                                   << "f"
                                                   << "(void)";
    QTest::newRow("no type") << "main (void)"
                             << ""
                             << "main"
                             << "(void)";
    QTest::newRow("wide and latin-1 characters") << "caf\u00e9 \u540d (\u00e9)"
                                                 << "caf\u00e9"
                                                 << "\u540d"
                                                 << "(\u00e9)";
    // The declaration must read back empty although its parts would join to int x.
    QTest::newRow("empty declaration") << ""
                                       << "int"
                                       << "x"
                                       << "";
}

// Whether a declaration is stored or made again from its parts, parsed and cached, every field
// reads back as it was given.
void TestStatementList::fieldsComeBack()
{
    QFETCH(QString, decl);
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, args);
    TStatement s;
    s.Id = 7;
    s.ParentId = 3;
    s.DeclText = decl;
    s.TypeText = type;
    s.Name = name;
    s.ShortName = QStringLiteral("short");
    s.Args = args;
    s.Kind = TStatementKind::Variable;
    s.BaseIds = QStringLiteral("1,2");
    s.BaseNames = QStringLiteral("a,b");
    s.Scope = TStatementScope::Member;
    s.Visibility = TStatementVisibility::Protected;
    s.IsDeclaration = true;
    s.Line = 10;
    s.OtherLine = 12;
    s.FileName = s.OtherFile = QStringLiteral("/p/\u540d.h");
    s.InBrowser = true;
    s.InProjectFile = true;

    TStatementList list;
    list.SetCurrentFile(s.FileName);
    list.Append(s);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0), s);

    // The second round turns the special cases around: short name equal to the name, two different
    // files. InBrowser and InProjectFile become false because TCacheEntry has no field for them.
    s.ShortName = name;
    s.OtherFile = QStringLiteral("/p/other.c");
    s.InBrowser = s.InProjectFile = false;
    s.FromCache = true;
    // The order is that of TCacheEntry::Texts, and the bits of Ascii follow it: 2 is the name, 4
    // the short name, 5 the other file, 6 the file.
    const QByteArray texts[9] = {s.DeclText.toUtf8(), s.TypeText.toUtf8(),  s.Name.toUtf8(),
                                 s.Args.toUtf8(),     s.ShortName.toUtf8(), s.OtherFile.toUtf8(),
                                 s.FileName.toUtf8(), s.BaseIds.toUtf8(),   s.BaseNames.toUtf8()};
    TStatementList::TCacheEntry e{s.Id,    s.ParentId,   s.OtherLine,     s.Line, s.Kind,
                                  s.Scope, s.Visibility, s.IsDeclaration, {},     quint16(0)};
    for (int t = 0; t < 9; ++t) {
        e.Texts[t] = texts[t];
        // Both readings agree only for pure ASCII. An e with an acute accent is two bytes in
        // UTF-8, which Latin-1 reads as two characters, so that bit stays clear; an empty text
        // gets its bit.
        if (QString::fromUtf8(texts[t]) == QString::fromLatin1(texts[t]))
            e.Ascii |= quint16(1u << t);
    }
    list.AppendCached(e);
    QCOMPARE(list.at(1), s);
}

// A match chain loses members from its middle when a statement goes with its OtherFile; the
// statements before and after it must still be found, and a chain emptied goes.
void TestStatementList::matchAfterRemovalsInsideAChain()
{
    TStatementList list;
    list.SetCurrentFile(QStringLiteral("/p/a.c"));
    for (int id = 0; id < 3; ++id)
        list.Append(statement(QStringLiteral("f"), id));
    list.Append(statement(QStringLiteral("s"), 3, TStatementKind::Class));
    list.SetCurrentFile(QStringLiteral("/p/a.h"));
    // Statements 1 and 2 keep a.c as their FileName but get their OtherFile in a.h and b.h, so
    // removing either header takes one link out of the chain of f.
    list.SetOtherHalf(1, 5, TStatementKind::Function);
    list.SetCurrentFile(QStringLiteral("/p/b.h"));
    list.SetOtherHalf(2, 6, TStatementKind::Constructor);
    const TStatementList::TFilePair pair{list.FileKeyOf(QStringLiteral("/p/a.c")), -1};
    // Functions, constructors and destructors match one another, and the last match wins:
    // statement 2 is a constructor by now, yet a destructor finds it, ahead of 0 and 1.
    QCOMPARE(list.FindMatch(u"f", TStatementKind::Destructor, pair, 0), 2);
    QCOMPARE(files(list), QStringLiteral("0@a.c>a.c 1@a.c>a.h 2@a.c>b.h 3@a.c>a.c"));

    // Statement 1 leaves with a.h. It stood below the base 2, so BelowBase is 1, and the
    // constructor moves from position 2 to 1, where the next search finds it.
    TStatementList::TRemoved removed = list.RemoveFile(QStringLiteral("/p/a.h"), 2);
    QCOMPARE(removed.ClassIds, QList<int>());
    QCOMPARE(removed.BelowBase, 1);
    QCOMPARE(list.FindMatch(u"f", TStatementKind::Function, pair, 0), 1);
    removed = list.RemoveFile(QStringLiteral("/p/b.h"), 0);
    QCOMPARE(list.FindMatch(u"f", TStatementKind::Function, pair, 0), 0);
    QCOMPARE(list.FindMatch(u"s", TStatementKind::Class, pair, 0), 1);
    QCOMPARE(list.FindMatch(u"s", TStatementKind::Function, pair, 0), -1);
    QCOMPARE(files(list), QStringLiteral("0@a.c>a.c 3@a.c>a.c"));

    // ClassIds names the removed class by its Id, 3, although it stood at position 1.
    removed = list.RemoveFile(QStringLiteral("/p/a.c"), 0);
    QCOMPARE(removed.ClassIds, QList<int>{3});
    QVERIFY(list.isEmpty());
    QCOMPARE(list.FindMatch(u"f", TStatementKind::Function, pair, 0), -1);
    // The file's statements parsed again form a chain of their own.
    list.SetCurrentFile(QStringLiteral("/p/a.c"));
    list.Append(statement(QStringLiteral("f"), 4));
    QCOMPARE(list.FindMatch(u"f", TStatementKind::Function, pair, 0), 0);
}

void TestStatementList::matchOnlyAtOrAboveBase()
{
    // The last argument of FindMatch is the lowest position it may answer with. f stands at 1, so
    // base 1 finds it and base 2 does not; base 3, the size of the list, is still a valid
    // argument.
    TStatementList list;
    list.SetCurrentFile(QStringLiteral("/p/a.c"));
    list.Append(statement(QStringLiteral("g"), 0));
    list.Append(statement(QStringLiteral("f"), 1));
    list.Append(statement(QStringLiteral("h"), 2));
    const TStatementList::TFilePair pair{-1, list.FileKeyOf(QStringLiteral("/p/a.c"))};
    QCOMPARE(list.FindMatch(u"f", TStatementKind::Function, pair, 1), 1);
    QCOMPARE(list.FindMatch(u"f", TStatementKind::Function, pair, 2), -1);
    QCOMPARE(list.FindMatch(u"f", TStatementKind::Function, pair, 3), -1);
    QCOMPARE(list.FindMatch(u"f", TStatementKind::Variable, pair, 0), -1);
    QCOMPARE(list.FindMatch(u"unknown", TStatementKind::Function, pair, 0), -1);
}

void TestStatementList::removeParsedKeepsTheCache()
{
    TStatementList list;
    TStatementList::TCacheEntry cached{0,  -1, 1,     1,  TStatementKind::Class,
                                       {}, {}, false, {}, 0x1FF};
    cached.Texts[6] = cached.Texts[5] = "/lib/x.h";
    cached.Texts[2] = cached.Texts[4] = "x";
    list.AppendCached(cached);
    list.SetCurrentFile(QStringLiteral("/p/a.c"));
    list.Append(statement(QStringLiteral("f"), 1));
    list.Append(statement(QStringLiteral("g"), 2));
    list.SetCurrentFile(QStringLiteral("/p/a.h"));
    list.SetOtherHalf(2, 3, TStatementKind::Function);
    list.SetCurrentFile(QStringLiteral("/p/b.c"));
    list.Append(statement(QStringLiteral("h"), 3));
    // a.c counts as read, b.c does not: its statement names its OtherFile instead.
    const QStringList gone =
        list.RemoveParsed(1, [](const QString &file) { return file == QLatin1String("/p/a.c"); });
    // The cached entry lies below the base 1 and stays, while f, g and h go. a.c is named once for
    // its two statements, and a.h, the other half of g, is not named.
    QCOMPARE(gone, (QStringList{QStringLiteral("/p/a.c"), QStringLiteral("/p/b.c")}));
    QCOMPARE(files(list), QStringLiteral("0@x.h>x.h"));
    QVERIFY(list.at(0).FromCache);
    QCOMPARE(list.RemoveFile(QStringLiteral("/p/a.h"), 1).BelowBase, 0);
    QCOMPARE(list.RemoveFile(QStringLiteral("/lib/x.h"), 1).ClassIds, QList<int>{0});
    QVERIFY(list.isEmpty());
}

// Base names are looked up by a key that ignores ASCII letter case and sets every other character
// and 'k' and 's' apart; it holds while no other character equals an ASCII letter but for case.
void TestStatementList::onlyTwoLettersFoldIntoAscii()
{
    QStringList folding;
    // The 16-bit range is compared with each letter in turn. Above it one folding per character is
    // enough, because a character equal to an ASCII letter but for case would fold to a value
    // below 0x80.
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        const QString wide = QString::fromUcs4(&c, 1);
        for (char letter = 'a'; letter <= 'z'; ++letter)
            if (wide.compare(QString(QLatin1Char(letter)), Qt::CaseInsensitive) == 0)
                folding << QString::number(uint(c), 16) + u'=' + QLatin1Char(letter);
    }
    for (char32_t c = 0x10000; c <= 0x10FFFF; ++c)
        QVERIFY(QChar::toCaseFolded(c) >= 0x80);
    // These are the long s and the Kelvin sign. A third entry would mean that the key can miss a
    // base name that differs only in case.
    QCOMPARE(folding, (QStringList{QStringLiteral("17f=s"), QStringLiteral("212a=k")}));
}

QTEST_APPLESS_MAIN(TestStatementList)
#include "tst_statementlist.moc"
