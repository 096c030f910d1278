/*
 * Feeds small source files to TCppParser and compares the statements, include records, file lists
 * and callbacks that come out. A test writes its files into a temporary folder, queues them and
 * runs ParseQueue; some then change a file and call RefreshFile. Statement Ids are handed out in
 * reading order, so expected values depend on the order of the files and of the declarations in
 * them. The symbols test goes through the command line instead, and the path test calls
 * NormalFilePath directly.
 */
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

using namespace Quilor;

namespace {

// The fields that recognition decides, one statement per line:
// Kind|Name|TypeText|Args|Id|ParentId|Scope|Visibility|IsDeclaration|InBrowser
QString brief(const QList<TStatement> &statements)
{
    // Scope and Visibility are written as plain numbers, so reordering either enumeration changes
    // the expected texts. For example "Function|add|int|(int a, int b)|0|-1|0|4|1|1" reads as Id
    // 0, no parent, scope 0, visibility 4, a declaration, shown in the browser.
    QStringList lines;
    for (const TStatement &s : statements)
        lines << QStringList{TCppParser::KindName(s.Kind),
                             s.Name,
                             s.TypeText,
                             s.Args,
                             QString::number(s.Id),
                             QString::number(s.ParentId),
                             QString::number(int(s.Scope)),
                             QString::number(int(s.Visibility)),
                             QString::number(s.IsDeclaration),
                             QString::number(s.InBrowser)}
                     .join(u'|');
    return lines.join(u'\n');
}

// One parser with its tokenizer and a folder of its own. The parser keeps the tokenizer's address,
// so the tokenizer is declared first and destroyed after it. A test that makes a new Fixture
// starts again at Id 0 with no files known.
struct Fixture
{
    QTemporaryDir dir;
    TCppTokenizer tokenizer;
    TCppParser parser;

    Fixture() { parser.Tokenizer = &tokenizer; }
    QString path(const QString &name) const { return dir.filePath(name); }
    QString write(const QString &name, const QByteArray &text) const
    {
        Test::writeBytes(path(name), text);
        return path(name);
    }
    // Queues all names before the single ParseQueue, so they are read in the order given. The
    // false marks them as not belonging to the project.
    void parse(const QStringList &names)
    {
        for (const QString &name : names)
            parser.QueueFile(path(name), false);
        parser.ParseQueue();
    }
    // Returns a copy of the first statement with this name, so a result stays usable after a
    // refresh changes the list. Callers that use the arrow directly rely on the name being
    // present.
    std::optional<TStatement> find(const QString &name) const
    {
        for (const TStatement &s : parser.Statements())
            if (s.Name == name)
                return s;
        return std::nullopt;
    }
};

} // namespace

class TestCppParser : public QObject
{
    Q_OBJECT

private slots:
    void recognition_data();
    void recognition();
    void symbolsCommand();
    void declarationAndDefinition_data();
    void declarationAndDefinition();
    void queueFile();
    void refreshFilePair();
    void refreshDependants();
    void baseLinks_data();
    void baseLinks();
    void includesRecorded();
    void normalFilePath_data();
    void normalFilePath();
    void unbalancedBracesDoNotLeak();
    void filesNotReadAreReported();
    void hostileInputFinishes_data();
    void hostileInputFinishes();
    void eventsInOrder();
};

void TestCppParser::recognition_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("expected");

    // The same text is recorded from a header in the next row; in a source file a bare prototype
    // leaves no statement.
    QTest::newRow("prototype in a source records nothing")
        << "t.c" << QByteArray("int add(int a, int b);") << QString();
    QTest::newRow("prototype in a header") << "t.h" << QByteArray("int add(int a, int b);")
                                           << "Function|add|int|(int a, int b)|0|-1|0|4|1|1";
    // Two declarations are not merged with each other: each keeps its own Id.
    QTest::newRow("two prototypes of one name")
        << "t.h" << QByteArray("int f(void);\nint f(void);")
        << "Function|f|int|(void)|0|-1|0|4|1|1\nFunction|f|int|(void)|1|-1|0|4|1|1";
    // The local variable gets no statement and uses no Id, so "after" is number 1.
    QTest::newRow("definition skips its body")
        << "t.c" << QByteArray("int main(void)\n{\n    int local;\n    return 0;\n}\nint after;")
        << "Function|main|int|(void)|0|-1|0|4|0|1\nVariable|after|int||1|-1|0|4|0|1";
    // A structure without a tag takes the alias as its name, and the member points to it through
    // ParentId 0.
    QTest::newRow("anonymous structure with alias")
        << "t.h" << QByteArray("typedef struct { int x; } point_t;")
        << "Class|point_t|struct ||0|-1|0|4|0|1\nVariable|x|int||1|0|2|0|0|1";
    // The alias is recorded under Id 0 before the body is seen. The structure then takes over that
    // Id, so both names carry 0 and the member's parent is 0 for either. The member itself gets 2,
    // not 1.
    QTest::newRow("pending alias reused by the structure")
        << "t.h" << QByteArray("typedef struct node node_t;\nstruct node { int v; };")
        << "Class|node_t|struct ||0|-1|0|4|0|1\nClass|node|struct ||0|-1|0|4|0|1\n"
           "Variable|v|int||2|0|2|0|0|1";
    // All three names carry Id 0, but the two after the body are kept out of the browser. The Ids
    // still move on by one for each name, which is why the member is number 3.
    QTest::newRow("names after the body share the Id")
        << "t.h" << QByteArray("struct s { int a; } first, second;")
        << "Class|s|struct ||0|-1|0|4|0|1\nClass|first|struct ||0|-1|0|4|0|0\n"
           "Class|second|struct ||0|-1|0|4|0|0\nVariable|a|int||3|0|2|0|0|1";
    // The enumeration itself has no statement; each value stands alone, with "enum color" as its
    // type, outside the browser, and without the "= 5".
    QTest::newRow("enumeration values")
        << "t.h" << QByteArray("enum color { RED, GREEN = 5, BLUE };")
        << "Enum|RED|enum color||0|-1|0|4|0|0\nEnum|GREEN|enum color||1|-1|0|4|0|0\n"
           "Enum|BLUE|enum color||2|-1|0|4|0|0";
    // The array bound goes into Args and the star into TypeText, so "*p" has the type "unsigned
    // char*".
    QTest::newRow("array and pointer declarators")
        << "t.c" << QByteArray("unsigned char buf[16], *p;")
        << "Variable|buf|unsigned char|[16]|0|-1|0|4|0|1\n"
           "Variable|p|unsigned char*||1|-1|0|4|0|1";
    QTest::newRow("expressions record nothing")
        << "t.c" << QByteArray("x.y = 3;\nif (a) b = c;\np->q = 1;") << QString();
    QTest::newRow("function pointer records nothing")
        << "t.h" << QByteArray("void (*fp)(int);") << QString();
    // The widths are dropped, and the second field repeats the type of the first.
    QTest::newRow("bit-fields")
        << "t.h" << QByteArray("struct b { unsigned f : 3, g : 5; };")
        << "Class|b|struct ||0|-1|0|4|0|1\nVariable|f|unsigned||1|0|2|0|0|1\n"
           "Variable|g|unsigned||2|0|2|0|0|1";
    // Here extern, static and const vanish from the type while volatile stays.
    QTest::newRow("storage keywords are stepped over")
        << "t.h" << QByteArray("extern volatile int counter;\nstatic const char *name;")
        << "Variable|counter|volatile int||0|-1|0|4|0|1\nVariable|name|char*||1|-1|0|4|0|1";
    // The word struct is dropped from the type, leaving "tag*".
    QTest::newRow("structure tag in a variable")
        << "t.c" << QByteArray("struct tag *p;") << "Variable|p|tag*||0|-1|0|4|0|1";
    // The union has no statement of its own, so its members have no parent; scope 1 sets them
    // apart from structure members, which have scope 2.
    QTest::newRow("union members are ordinary statements")
        << "t.c" << QByteArray("union u { int i; char c; };")
        << "Variable|i|int||0|-1|1|4|0|1\nVariable|c|char||1|-1|1|4|0|1";
    // Visibility is 2 after the private label and 0 after the public one, the value that structure
    // members have without a label.
    QTest::newRow("visibility labels")
        << "t.cpp" << QByteArray("class k { private: int x; public: int y; };")
        << "Class|k|class ||0|-1|0|4|0|1\nVariable|x|int||1|0|2|2|0|1\n"
           "Variable|y|int||2|0|2|0|0|1";
    // The bodies outside are matched to the declarations inside, so no further statements appear.
    // Both members still count as declarations, with parent 0.
    QTest::newRow("constructor and members defined outside")
        << "t.cpp"
        << QByteArray("struct box { box(); int area(); };\nbox::box() {}\n"
                      "int box::area() { return 0; }")
        << "Class|box|struct ||0|-1|0|4|0|1\nConstructor|box||()|1|0|2|0|1|1\n"
           "Function|area|int|()|2|0|2|0|1|1";
    // The macro is neither part of Args nor a statement of its own.
    QTest::newRow("attribute macro after a prototype")
        << "t.h" << QByteArray("int pure(int x) __ATTR_PURE__;")
        << "Function|pure|int|(int x)|0|-1|0|4|1|1";
    QTest::newRow("template skipped whole")
        << "t.cpp" << QByteArray("template <class T> T max(T a, T b) { return a; }\nint v;")
        << "Variable|v|int||0|-1|0|4|0|1";
    // Neither the missing brace nor the missing semicolon after b loses anything: what was read up
    // to the end is recorded.
    QTest::newRow("unbalanced braces end the file")
        << "t.c" << QByteArray("struct open { int a;\nint b")
        << "Class|open|struct ||0|-1|0|4|0|1\n"
           "Variable|a|int||1|0|2|0|0|1\n"
           "Variable|b|int||2|0|2|0|0|1";
}

void TestCppParser::recognition()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, source);
    QFETCH(QString, expected);
    Fixture f;
    f.write(file, source);
    f.parse({file});
    // The whole list is compared as one text, so a surplus statement or a changed order fails as
    // well as a wrong field.
    QCOMPARE(brief(f.parser.Statements().toList()), expected);
    for (const TStatement &s : f.parser.Statements()) {
        QCOMPARE(s.FileName, f.path(file));
        QCOMPARE(s.ShortName, s.Name.mid(s.Name.lastIndexOf(QLatin1String("::")) + 1));
    }
}

// A small AVR driver pair through the command line, compared whole with its golden dump.
void TestCppParser::symbolsCommand()
{
    // Both files are named relative to the folder the command runs in, but the dump holds absolute
    // paths. The golden file writes $DIR in their place, so it fits wherever the tree is checked
    // out.
    const QString dir = Test::dataPath(QStringLiteral("insight-golden"));
    const Test::ProcessResult run = Test::runQuilor(
        {QStringLiteral("--symbols"), QStringLiteral("uart.h"), QStringLiteral("uart.c")}, dir);
    QCOMPARE(run.exitCode, 0);
    const QString expected =
        QString::fromUtf8(Test::readBytes(dir + QStringLiteral("/expected.tsv")))
            .replace(QLatin1String("$DIR"), QDir(dir).absolutePath());
    QCOMPARE(QString::fromUtf8(run.out), expected);

    // A file that does not exist ends the command with 2, unlike the oversized file below, which
    // is only a warning and leaves the exit code at 0.
    const Test::ProcessResult missing =
        Test::runQuilor({QStringLiteral("--symbols"), QStringLiteral("no-such.c")}, dir);
    QCOMPARE(missing.exitCode, 2);
    QVERIFY(missing.err.contains("no-such.c"));

    // A file over the limit is named on stderr and not read; the others are listed.
    QTemporaryDir work;
    // Resizing gives the file a length one byte over the limit without writing any text into it.
    QFile big(work.filePath(QStringLiteral("big.c")));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(kMaxSourceFileBytes + 1));
    Test::writeBytes(work.filePath(QStringLiteral("small.h")), "int small(void);\n");
    const Test::ProcessResult large = Test::runQuilor(
        {QStringLiteral("--symbols"), QStringLiteral("big.c"), QStringLiteral("small.h")},
        work.path());
    QCOMPARE(large.exitCode, 0);
    QCOMPARE(large.err, "quilor: warning: " + QFile::encodeName(big.fileName()) +
                            " not parsed: larger than 256 MB\n");
    // The tabs on both sides make the name match a whole column, not a part of the path.
    QVERIFY(large.out.contains("\tsmall\t"));
}

void TestCppParser::declarationAndDefinition_data()
{
    QTest::addColumn<bool>("headerFirst");
    QTest::newRow("header first") << true;
    QTest::newRow("source first") << false;
}

void TestCppParser::declarationAndDefinition()
{
    QFETCH(bool, headerFirst);
    Fixture f;
    const QString header = f.write(QStringLiteral("m.h"), "int add(int a, int b);\n");
    const QString source =
        f.write(QStringLiteral("m.c"), "\n#include \"m.h\"\nint add(int a, int b)\n{\n}\n");
    f.parse(headerFirst ? QStringList{"m.h", "m.c"} : QStringList{"m.c", "m.h"});
    QCOMPARE(f.parser.Statements().size(), 1);
    const TStatement &s = f.parser.Statements().first();
    QCOMPARE(s.Name, QStringLiteral("add"));
    QCOMPARE(s.IsDeclaration, headerFirst);
    QCOMPARE(s.FileName, headerFirst ? header : source);
    QCOMPARE(s.Line, headerFirst ? 1 : 3);
    QCOMPARE(s.OtherFile, headerFirst ? source : header);
    QCOMPARE(s.OtherLine, headerFirst ? 3 : 1);
}

void TestCppParser::queueFile()
{
    Fixture f;
    f.write(QStringLiteral("a.c"), "int a;");
    // An assembler file is listed in the project but is not queued for scanning.
    f.write(QStringLiteral("b.s"), "nop");
    f.parser.QueueFile(f.path("b.s"), true);
    f.parser.QueueFile(f.path("a.c"), true);
    // The same file spelled with "/./" is recognised, so it is listed and queued once.
    f.parser.QueueFile(f.dir.path() + QStringLiteral("/./a.c"), true);
    QCOMPARE(f.parser.ProjectFiles(), (QStringList{f.path("b.s"), f.path("a.c")}));
    QCOMPARE(f.parser.FilesToScan(), QStringList{f.path("a.c")});
    f.parser.ParseQueue();
    QCOMPARE(f.parser.ScannedFiles(), QStringList{f.path("a.c")});
    QVERIFY(f.parser.Statements().first().InProjectFile);
    // A file already scanned is not queued again; RefreshFile is the way to read it anew.
    f.parser.QueueFile(f.path("a.c"), true);
    QVERIFY(f.parser.FilesToScan().isEmpty());
}

void TestCppParser::refreshFilePair()
{
    Fixture f;
    f.write(QStringLiteral("main.h"), "int helper(void);\n");
    f.write(QStringLiteral("main.c"), "int helper(void) {}\nint count;\n");
    f.write(QStringLiteral("other.c"), "int other;\n");
    f.parse({"other.c", "main.h", "main.c"});
    // The definition in main.c joins the prototype from main.h and uses no Id of its own, so count
    // follows helper directly with 2.
    QCOMPARE(brief(f.parser.Statements().toList()),
             QStringLiteral("Variable|other|int||0|-1|0|4|0|1\n"
                            "Function|helper|int|(void)|1|-1|0|4|1|1\n"
                            "Variable|count|int||2|-1|0|4|0|1"));
    f.write(QStringLiteral("main.c"), "int helper(void) {}\nint count, total;\n");
    // Only main.c is named, yet main.h is dropped and read again with it. Ids are not reused: the
    // highest was 2, so helper, count and total become 3, 4 and 5.
    f.parser.RefreshFile(f.path("main.c"), true, false, true);
    // The pair is read again, header first; what other files hold keeps its Id.
    QCOMPARE(brief(f.parser.Statements().toList()),
             QStringLiteral("Variable|other|int||0|-1|0|4|0|1\n"
                            "Function|helper|int|(void)|3|-1|0|4|1|1\n"
                            "Variable|count|int||4|-1|0|4|0|1\n"
                            "Variable|total|int||5|-1|0|4|0|1"));
    QCOMPARE(f.find("helper")->OtherFile, f.path("main.c"));
    // Still three of each: the old records of the pair were replaced, not added to.
    QCOMPARE(f.parser.ScannedFiles().size(), 3);
    QCOMPARE(f.parser.Includes().size(), 3);
    // The header was first queued outside the project; refreshing its partner as a project file
    // brought it in.
    QVERIFY(f.parser.ProjectFiles().contains(f.path("main.h")));

    // With OnlyIfNotParsed a parsed file is left alone.
    f.parser.RefreshFile(f.path("main.c"), true, true, true);
    // Reading the file again would have given helper a higher Id.
    QCOMPARE(f.find("helper")->Id, 3);
}

void TestCppParser::refreshDependants()
{
    Fixture f;
    f.write(QStringLiteral("base.h"), "struct base { int x; };\n");
    f.write(QStringLiteral("derived.h"), "struct derived : public base { int y; };\n");
    f.parse({"base.h", "derived.h"});
    // BaseIds is text, so the base's number is turned into text before comparing.
    QCOMPARE(f.find("derived")->BaseIds, QString::number(f.find("base")->Id));
    const int oldDerived = f.find("derived")->Id;
    // Only base.h is named. Its structure comes back under a new Id, so a derived.h left as it was
    // would still point to the old one.
    f.parser.RefreshFile(f.path("base.h"), false, false, true);
    // The structure built on the removed one is read again and linked to its new Id.
    QVERIFY(f.find("derived")->Id > oldDerived);
    QCOMPARE(f.find("derived")->BaseIds, QString::number(f.find("base")->Id));

    // Structures that name each other as bases do not refresh each other for ever.
    f.write(QStringLiteral("p.h"), "struct p : q { };\n");
    // Here the main check is that both refreshes return; afterwards neither structure may have
    // been lost.
    f.write(QStringLiteral("q.h"), "struct q : p { };\n");
    f.parse({"p.h", "q.h"});
    f.parser.RefreshFile(f.path("q.h"), false, false, true);
    f.parser.RefreshFile(f.path("p.h"), false, false, true);
    QVERIFY(f.find("p") && f.find("q"));
}

void TestCppParser::baseLinks_data()
{
    // BaseIds lists the structures found, separated by commas. BaseNames holds the names as
    // written while they are not linked, and is empty once they are.
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("baseIds");
    QTest::addColumn<QString>("baseNames");
    // The word protected is not taken for part of the base's name.
    QTest::newRow("both found") << QByteArray(
                                       "struct a {};\nstruct b {};\nstruct d : a, protected b {};")
                                << "0,1"
                                << "";
    // Case is ignored, so A fits both the structure a and the alias A of x. One unclear name holds
    // back the whole list: b alone could be linked, yet both names stay and BaseIds is empty.
    QTest::newRow("one name matching two structures")
        << QByteArray("struct a {};\nstruct x {}; typedef struct x A;\nstruct b {};\n"
                      "struct d : A, b {};")
        << ""
        << "A,b";
    QTest::newRow("unknown base") << QByteArray("struct d : nowhere {};") << ""
                                  << "nowhere";
    QTest::newRow("letter case ignored")
        << QByteArray("struct Alpha {};\nstruct d : ALPHA {};") << "0"
        << "";
    // A spelling that matches exactly gets no preference: "a" fits A and a alike, so no link is
    // made.
    QTest::newRow("two structures equal but for case") << QByteArray("struct A {};\nstruct a {};\n"
                                                                     "struct d : a {};")
                                                       << ""
                                                       << "a";
    // Naming one structure twice is not an unclear name; its Id is simply listed twice.
    QTest::newRow("one structure named twice")
        << QByteArray("struct a {};\nstruct d : a, a {};") << "0,0"
        << "";
    // When d is read, its base is still unknown. The link can only be made after the included
    // header has been read, where "later" gets Id 1.
    QTest::newRow("base in a later file")
        << QByteArray("struct d : later {};\n#include \"later.h\"\n") << "1"
        << "";
}

void TestCppParser::baseLinks()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, baseIds);
    QFETCH(QString, baseNames);
    Fixture f;
    f.write(QStringLiteral("t.cpp"), source);
    f.write(QStringLiteral("later.h"), "struct later {};\n");
    // Without this the included later.h would not be read, and the row with the base in a later
    // file could not be linked. The other rows include nothing.
    f.parser.ParseLocalHeaders = true;
    f.parse({"t.cpp"});
    QCOMPARE(f.find("d")->BaseIds, baseIds);
    QCOMPARE(f.find("d")->BaseNames, baseNames);
}

void TestCppParser::includesRecorded()
{
    Fixture f;
    // Names found nowhere stay as written, whatever the current folder holds.
    f.write(QStringLiteral("elsewhere/avr/io.h"), "int from_cwd_io(void);\n");
    f.write(QStringLiteral("elsewhere/missing.h"), "int from_cwd_missing(void);\n");
    const QString before = QDir::currentPath();
    QDir::setCurrent(f.path(QStringLiteral("elsewhere")));
    // The current folder belongs to the whole process, and a failed QCOMPARE returns at once, so
    // the guard puts it back on every way out. It is declared after the Fixture and so runs before
    // the temporary folder is removed.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    f.write(QStringLiteral("inc/b.h"), "int from_b(void);\n");
    // Quotes, angle brackets and a blank after the hash are all accepted, and b.h is found beside
    // a.c in both forms. It is recorded once for each directive, so its path appears twice in the
    // list.
    f.write(QStringLiteral("inc/a.c"), "#include \"b.h\"\n# include <b.h>\n#include <avr/io.h>\n");
    f.parser.QueueFile(f.path("inc/a.c"), false);
    f.parser.ParseQueue();
    QCOMPARE(f.parser.Includes().size(), 1);
    const QString b = f.path("inc/b.h");
    QCOMPARE(f.parser.Includes().first().FileName, f.path("inc/a.c"));
    QCOMPARE(f.parser.Includes().first().IncludeList,
             u'"' + b + QStringLiteral("\",\"") + b + QStringLiteral("\",\"avr/io.h\""));
    // The include is recorded, but b.h itself is not read while ParseLocalHeaders is off.
    QCOMPARE(f.parser.ScannedFiles().size(), 1);

    // Clearing also forgets which files were scanned; otherwise a.c could not be queued a second
    // time.
    f.parser.ClearStatements(false);
    f.parser.ParseLocalHeaders = true;
    f.parser.QueueFile(f.path("inc/a.c"), false);
    f.parser.ParseQueue();
    QCOMPARE(f.parser.ScannedFiles(), (QStringList{f.path("inc/a.c"), b}));
    QVERIFY(f.find("from_b"));

    // Files of one folder including one name find it the same way, and a name found nowhere is
    // reported for each of them.
    f.parser.ClearStatements(false);
    f.parser.ParseLocalHeaders = false;
    f.write(QStringLiteral("inc/c.c"), "#include \"missing.h\"\n#include \"b.h\"\n");
    f.write(QStringLiteral("inc/d.c"), "#include \"missing.h\"\n#include \"b.h\"\n");
    QStringList log;
    // Other messages come through the same callback, so only those about files not found are kept.
    f.parser.OnLogStatement = [&](const QString &msg) {
        if (msg.contains(QLatin1String("not found")))
            log << msg;
    };
    f.parse({"inc/c.c", "inc/d.c"});
    const QString notFound = QStringLiteral("[parser   ]: File missing.h not found...");
    QCOMPARE(log, (QStringList{notFound, notFound}));
    QCOMPARE(f.parser.Includes().size(), 2);
    QCOMPARE(f.parser.Includes()[1].IncludeList, f.parser.Includes()[0].IncludeList);
    QCOMPARE(f.parser.Includes()[0].IncludeList, QStringLiteral("\"missing.h\",\"") + b + u'"');

    // Asked to parse the includes, the parser reads none from the current folder.
    f.parser.ClearStatements(false);
    f.parser.ParseLocalHeaders = true;
    f.parse({"inc/c.c"});
    QCOMPARE(f.parser.ScannedFiles(), (QStringList{f.path("inc/c.c"), b}));
    QVERIFY(!f.find("from_cwd_missing"));
}

void TestCppParser::normalFilePath_data()
{
    // No row creates a file, so each result has to follow from the text of the path alone.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("clean") << "/a/b.c"
                           << "/a/b.c";
    // Only a part that is exactly "." or ".." is folded; dots within a name are kept.
    QTest::newRow("hidden file and dots inside names") << "/a/.b/c..h"
                                                       << "/a/.b/c..h";
    QTest::newRow("double slash") << "/a//b.c"
                                  << "/a/b.c";
    QTest::newRow("dot part") << "/a/./b.c"
                              << "/a/b.c";
    QTest::newRow("dot-dot part") << "/a/x/../b.c"
                                  << "/a/b.c";
    QTest::newRow("trailing slash") << "/a/b/"
                                    << "/a/b";
    QTest::newRow("trailing dot-dot") << "/a/b/.."
                                      << "/a";
    // A backslash counts as a separator, although Linux allows it in a file name.
    QTest::newRow("backslashes") << "/a\\b.c"
                                 << "/a/b.c";
    QTest::newRow("root") << "/"
                          << "/";
    // The current folder is not put in front of a relative path.
    QTest::newRow("relative stays relative") << "x/../b.c"
                                             << "b.c";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCppParser::normalFilePath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(NormalFilePath(path), expected);
}

// A file too large to read, or one that is no regular file, is named with the reason; the
// files after it are parsed as usual.
void TestCppParser::filesNotReadAreReported()
{
    Fixture f;
    QFile big(f.path(QStringLiteral("big.c")));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(kMaxSourceFileBytes + 1));
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The parser
    // has to see what kind of file it is before opening it, or the test would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(f.path(QStringLiteral("fifo.h"))).constData(), 0600), 0);
    f.write(QStringLiteral("good.h"), "int good(void);\n");
    QStringList skipped;
    f.parser.OnFileSkipped = [&](const QString &file, const QString &reason) {
        skipped << QFileInfo(file).fileName() + u'|' + reason;
    };
    f.parse({"big.c", "fifo.h", "missing.h", "good.h"});
    // The file that does not exist is passed over without this callback, so there are two entries
    // for the three names that could not be read.
    QCOMPARE(skipped, QStringList({"big.c|larger than 256 MB", "fifo.h|not a regular file"}));
    QVERIFY(f.find("good"));
}

// The first file ends with both a structure and a function body open. That nesting must be dropped
// before the next file starts, or v would become a member of the structure instead of a global
// without a parent.
void TestCppParser::unbalancedBracesDoNotLeak()
{
    Fixture f;
    f.write(QStringLiteral("a.h"), "struct open { int a;\nvoid f(void) {\n");
    f.write(QStringLiteral("b.h"), "int v;\n");
    f.parse({"a.h", "b.h"});
    const std::optional<TStatement> v = f.find("v");
    QVERIFY(v);
    QCOMPARE(v->Scope, TStatementScope::Global);
    QCOMPARE(v->ParentId, -1);
}

// Texts where every token would look ahead to the end of the file: a few megabytes must not
// take hours.
void TestCppParser::hostileInputFinishes_data()
{
    // The text is the piece repeated, followed by the tail.
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<QByteArray>("tail");
    // Two million tokens, half of them openers that never close. Looking from each one to the end
    // of the file would take about 1,000,000 times 1,000,000 steps.
    QTest::newRow("template openers") << QByteArray("a<") << 1000000 << QByteArray();
    // The only bracket stands at the very end. If each of the 800,000 words searched forward for
    // it, that would be some 320 thousand million steps.
    QTest::newRow("words before a group") << QByteArray("a ") << 800000 << QByteArray("(x)");
    QTest::newRow("structure words before a group")
        << QByteArray("struct s ") << 400000 << QByteArray("(x)");
    // Each piece opens one more level, 600,000 in all, so a method calling itself for each level
    // would also need a stack that deep.
    QTest::newRow("unclosed structures") << QByteArray("struct { ") << 600000 << QByteArray();
    QTest::newRow("unclosed enumerations") << QByteArray("enum { ; ") << 600000 << QByteArray();
}

void TestCppParser::hostileInputFinishes()
{
    QFETCH(QByteArray, piece);
    QFETCH(int, repeats);
    QFETCH(QByteArray, tail);
    Fixture f;
    f.write(QStringLiteral("big.h"), piece.repeated(repeats) + tail);
    f.parse({"big.h"});
    // No time is measured: the test asks only that parsing comes back with the file counted as
    // scanned.
    QCOMPARE(f.parser.ScannedFiles(), QStringList{f.path("big.h")});
}

void TestCppParser::eventsInOrder()
{
    Fixture f;
    f.write(QStringLiteral("a.c"), "int a;\n");
    QStringList events;
    TCppParser &p = f.parser;
    // The callbacks write into one shared list, so the comparison below checks their order
    // relative to each other as well as their arguments.
    p.OnBusy = [&] {
        events << QStringLiteral("busy");
    };
    p.OnStartParsing = [&] {
        events << QStringLiteral("start");
    };
    p.OnEndParsing = [&] {
        events << QStringLiteral("end");
    };
    p.OnUpdate = [&] {
        events << QStringLiteral("update");
    };
    p.OnTotalProgress = [&](const QString &file, int total, int current) {
        events << QStringLiteral("total %1 %2 %3")
                      .arg(QFileInfo(file).fileName())
                      .arg(total)
                      .arg(current);
    };
    p.OnFileProgress = [&](const QString &file, int total, int current) {
        events << QStringLiteral("file %1 %2 %3")
                      .arg(QFileInfo(file).fileName())
                      .arg(total)
                      .arg(current);
    };
    QStringList log;
    p.OnLogStatement = [&](const QString &msg) {
        log << msg;
    };
    p.LogStatements = true;
    f.parse({"a.c"});
    // The total of 4 for a.c fits the tokens "int", "a" and ";" plus the marker that ends the
    // list. A report of 0 of 0 closes each kind of progress. The last total has no file name,
    // which leaves two blanks in "total  0 0".
    QCOMPARE(events, (QStringList{"busy", "start", "total a.c 1 1", "file a.c 4 0", "file a.c 4 3",
                                  "file a.c 4 4", "file a.c 0 0", "end", "total  0 0", "update"}));
    QCOMPARE(log.size(), 5);
    QCOMPARE(log[0], QStringLiteral("[parser   ]: Starting."));
    QCOMPARE(log[1], QStringLiteral("[parser   ]: Parsing ") + f.path("a.c"));
    QCOMPARE(log[2], QStringLiteral("[parser   ]: -V-    1 int a"));
    // The elapsed time differs from run to run, so only the start of these two lines is compared.
    QVERIFY(log[3].startsWith(QStringLiteral("[parser   ]: Done in ")));
    QVERIFY(log[4].startsWith(QStringLiteral("[parser   ]: Total parsing done in ")));
}

// No application object is needed: the callbacks run directly inside ParseQueue, without an event
// loop.
QTEST_APPLESS_MAIN(TestCppParser)
#include "tst_cppparser.moc"
