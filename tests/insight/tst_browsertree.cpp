/*
 * Checks how a flat list of statements and a table of folders become the browser's tree, and how
 * moves in that tree are written back. fixture() supplies the list, BuildBrowserTree() turns it
 * into nodes, and dump() flattens the nodes into text that is compared whole. The dropping test
 * builds the tree twice, since a move must give the same shape in the changed tree and in one
 * built afresh from the folders. One test takes its statements from the real parser instead of the
 * fixture.
 */
#include "insight/browsertree.h"
#include "insight/classfolders.h"
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"

#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

namespace {

// The result has its declaration and its definition in one place. Callers change single fields
// afterwards for the other cases.
TStatement statement(int id, int parent, TStatementKind kind, const QString &name,
                     const QString &file, int line, bool inProject = true)
{
    TStatement s;
    s.Id = id;
    s.ParentId = parent;
    s.Kind = kind;
    s.Name = s.ShortName = name;
    // The suffix keeps DeclText apart from Name, so a test can tell which of the two a key or a
    // caption was built from.
    s.DeclText = name + QStringLiteral(" decl");
    s.FileName = s.OtherFile = file;
    s.Line = s.OtherLine = line;
    s.InBrowser = true;
    s.InProjectFile = inProject;
    return s;
}

// One list with every case the building rules tell apart.
QList<TStatement> fixture()
{
    using K = TStatementKind;
    // Ids equal positions in this list. ParentId 1 therefore means Point, and dropping() can cut
    // out a part by index.
    QList<TStatement> list;
    TStatement cached = statement(0, -1, K::Function, QStringLiteral("memcpy"),
                                  QStringLiteral("/lib/string.h"), 3, false);
    cached.InBrowser = false;
    cached.FromCache = true;
    list << cached;
    list << statement(1, -1, K::Class, QStringLiteral("Point"), QStringLiteral("/p/a.c"), 1);
    // Members and functions are listed against their sorted order, y before X and zeta before
    // Alpha, so a tree that merely kept the list order would fail.
    list << statement(2, 1, K::Variable, QStringLiteral("y"), QStringLiteral("/p/a.c"), 2);
    list << statement(3, 1, K::Variable, QStringLiteral("X"), QStringLiteral("/p/a.c"), 3);
    list << statement(4, -1, K::Function, QStringLiteral("zeta"), QStringLiteral("/p/a.c"), 5);
    list << statement(5, -1, K::Function, QStringLiteral("Alpha"), QStringLiteral("/p/a.c"), 9);
    // A prototype without a definition, and one whose definition is in a.c.
    list << statement(6, -1, K::Function, QStringLiteral("onlyDeclared"), QStringLiteral("/p/a.h"),
                      1);
    // FileName stays the header while OtherFile and OtherLine tell where the definition is. The
    // ".c" file there is what lets this function into the tree, where onlyDeclared is dropped.
    TStatement merged =
        statement(7, -1, K::Function, QStringLiteral("defined"), QStringLiteral("/p/a.h"), 2);
    merged.IsDeclaration = true;
    merged.OtherFile = QStringLiteral("/p/a.c");
    merged.OtherLine = 12;
    list << merged;
    list << statement(8, -1, K::Typedef, QStringLiteral("byte_t"), QStringLiteral("/p/a.h"), 3);
    TStatement enumValue =
        statement(9, -1, K::Enum, QStringLiteral("RED"), QStringLiteral("/p/a.h"), 4);
    enumValue.InBrowser = false;
    list << enumValue;
    // The one browsable symbol outside the project: sfProject drops it, while sfAll and sfCurrent
    // with b.c show it.
    list << statement(10, -1, K::Variable, QStringLiteral("counter"), QStringLiteral("/p/b.c"), 1,
                      false);
    list << statement(11, -1, K::Variable, QStringLiteral("Upper"), QStringLiteral("/p/A.C"), 1);
    return list;
}

// The tree as indented lines: name (or folder caption) and image.
QStringList dump(const BrowserTree &tree)
{
    QStringList lines;
    // A std::function, because the lambda calls itself by name, which a plain `auto` lambda cannot
    // do.
    std::function<void(int, int)> walk = [&](int parent, int depth) {
        for (int n : tree.ChildrenOf(parent)) {
            const BrowserNode &node = tree.Nodes[size_t(n)];
            // A node without a Symbol is a folder and shows its own Caption. Symbols use the bare
            // Name, since their Caption changes with the options.
            const QString name = node.Symbol ? node.Symbol->Name : node.Caption;
            // Two blanks for each level: X at depth 1 with image 3 becomes "  X 3".
            lines << QString(depth * 2, u' ') + name + u' ' + QString::number(node.Image);
            walk(n, depth + 1);
        }
    };
    // -1 stands for the parent of the top-level nodes, as it does in ParentId.
    walk(-1, 0);
    return lines;
}

} // namespace

class TestBrowserTree : public QObject
{
    Q_OBJECT

private slots:
    void building_data();
    void building();
    void captionsAndKeys();
    void currentPair();
    void folders();
    void dropping_data();
    void dropping();
    void savingASourceKeepsItsFunctions();
};

void TestBrowserTree::building_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("expected");

    // Sorted by image (typedef -1, structure 1, function 2, variable 3), then by name ignoring
    // case; members under their structure; cached, enumeration values, header functions without
    // a definition in a ".c" file, and anything of a file spelled ".C" are left out.
    QTest::newRow("all") << int(TShowFilter::sfAll) << QString()
                         << QStringList{"byte_t -1", "Point 1",   "  X 3",  "  y 3",
                                        "Alpha 2",   "defined 2", "zeta 2", "counter 3"};
    QTest::newRow("project files only")
        << int(TShowFilter::sfProject) << QString()
        << QStringList{"byte_t -1", "Point 1", "  X 3", "  y 3", "Alpha 2", "defined 2", "zeta 2"};
    QTest::newRow("current file b.c")
        << int(TShowFilter::sfCurrent) << QStringLiteral("/p/b.c") << QStringList{"counter 3"};
    QTest::newRow("current file a.c with a.h")
        << int(TShowFilter::sfCurrent) << QStringLiteral("/p/a.c")
        << QStringList{"byte_t -1", "Point 1", "  X 3", "  y 3", "Alpha 2", "defined 2", "zeta 2"};
}

void TestBrowserTree::building()
{
    QFETCH(int, filter);
    QFETCH(QString, source);
    QFETCH(QStringList, expected);
    BrowserOptions options;
    options.Filter = TShowFilter(filter);
    if (!source.isEmpty()) {
        options.CurrentSource = source;
        // Swaps the last letter, so "/p/a.c" gives "/p/a.h". This works for sources whose
        // extension is the single letter c.
        options.CurrentHeader = source.chopped(1) + u'h';
    }
    QCOMPARE(dump(BuildBrowserTree(fixture(), options, {})), expected);
}

void TestBrowserTree::captionsAndKeys()
{
    const QList<TStatement> list = fixture();
    BrowserOptions options;
    BrowserTree tree = BuildBrowserTree(list, options, {});
    const int alpha = tree.FindKey(QStringLiteral("a.c:9:Alpha decl"));
    QVERIFY(alpha >= 0);
    // With colours on, the caption is DeclText with two blanks on both sides. With colours off, as
    // below, it is the bare name.
    QCOMPARE(tree.Nodes[size_t(alpha)].Caption, QStringLiteral("  Alpha decl  "));
    QCOMPARE(tree.FindKey(QStringLiteral("a.c:9:Alpha")), -1); // exact keys only
    options.UseColors = false;
    // Captions are stored in the nodes during the build, so the changed option takes a new tree to
    // show.
    tree = BuildBrowserTree(list, options, {});
    QCOMPARE(tree.Nodes[size_t(tree.FindKey(QStringLiteral("a.c:9:Alpha decl")))].Caption,
             QStringLiteral("Alpha"));
}

void TestBrowserTree::currentPair()
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("main"));
    // Nothing beside it: the last candidates.
    using Pair = std::pair<QString, QString>;
    // The result is always header first, source second. Not even main.c exists yet, so the
    // fallback names come back and the ".c" that was passed in is not echoed.
    QCOMPARE(CurrentPair(base + QStringLiteral(".c")),
             Pair(base + QStringLiteral(".hh"), base + QStringLiteral(".cc")));
    Test::writeBytes(base + QStringLiteral(".hpp"), {});
    Test::writeBytes(base + QStringLiteral(".c"), {});
    // Both files exist now, so they are found although ".hpp" and ".c" are not the fallback
    // extensions. Passing the header does not change the order of the pair.
    QCOMPARE(CurrentPair(base + QStringLiteral(".hpp")),
             Pair(base + QStringLiteral(".hpp"), base + QStringLiteral(".c")));
}

void TestBrowserTree::folders()
{
    ClassFolders folders;
    const int top = folders.AddFolder(QStringLiteral("Timing"), QString());
    // The inner folder's `Under` is made from the number AddFolder() returned for the outer one,
    // so the outer one has to be added first.
    folders.AddFolder(QStringLiteral("Inner"), ClassFolders::SubFolderUnder(top));
    // A folder inside a symbol stores that symbol's key. The capitals show that the key is matched
    // without regard to case.
    folders.AddFolder(QStringLiteral("Fields"), QStringLiteral("A.C:1:POINT DECL"));
    QVERIFY(folders.Assign(QStringLiteral("timing"), QStringLiteral("a.c:5:zeta decl")));
    QVERIFY(folders.Assign(QStringLiteral("INNER"), QStringLiteral("a.c:9:Alpha decl")));
    QVERIFY(folders.Assign(QStringLiteral("Fields"), QStringLiteral("a.c:2:y decl")));
    // Assign() refuses a folder name it does not know, so X stays directly under Point in the tree
    // below.
    QVERIFY(!folders.Assign(QStringLiteral("Nowhere"), QStringLiteral("a.c:3:X decl")));
    BrowserOptions options;
    options.Filter = TShowFilter::sfProject;
    // Folders have image 0 and so sort between the typedef at -1 and the structure at 1. An
    // assigned symbol moves and is not copied: Alpha and zeta are gone from the top level.
    QCOMPARE(dump(BuildBrowserTree(fixture(), options, folders)),
             QStringList({"byte_t -1", "Timing 0", "  Inner 0", "    Alpha 2", "  zeta 2",
                          "Point 1", "  Fields 0", "    y 3", "  X 3", "defined 2"}));
}

void TestBrowserTree::dropping_data()
{
    // "folder" names the one folder node.
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("allowed");
    // Empty for refused moves, because dropping() returns before it would compare them.
    QTest::addColumn<QStringList>("expected");

    const QString zeta = QStringLiteral("a.c:5:zeta decl");
    const QString point = QStringLiteral("a.c:1:Point decl");
    QTest::newRow("symbol onto a folder")
        << zeta << QStringLiteral("folder") << true
        << QStringList{"Timing 0", "  zeta 2", "Point 1", "  X 3", "  y 3", "Alpha 2"};
    QTest::newRow("symbol onto another symbol") << zeta << point << false << QStringList{};
    // Point accepts the folder because it has members. The row after this one tries zeta, which
    // has none, and is refused.
    QTest::newRow("folder onto a structure")
        << QStringLiteral("folder") << point << true
        << QStringList{"Point 1", "  Timing 0", "  X 3", "  y 3", "Alpha 2", "zeta 2"};
    QTest::newRow("folder onto a childless symbol")
        << QStringLiteral("folder") << zeta << false << QStringList{};
    QTest::newRow("folder onto itself")
        << QStringLiteral("folder") << QStringLiteral("folder") << false << QStringList{};
}

void TestBrowserTree::dropping()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(bool, allowed);
    QFETCH(QStringList, expected);

    // This keeps Point, y, X, zeta and Alpha. Point now sits at position 0 but keeps Id 1, so its
    // members find it only if ParentId is looked up by Id and not by position.
    QList<TStatement> list = fixture().mid(1, 5); // the structure and a.c's functions
    ClassFolders folders;
    folders.AddFolder(QStringLiteral("Timing"), QString());
    BrowserOptions options;
    BrowserTree tree = BuildBrowserTree(list, options, folders);
    // A folder node's key is its `Under`, empty at the top level.
    auto nodeOf = [&](const QString &key) {
        return tree.FindKey(key == u"folder" ? QString() : key);
    };
    const int from = nodeOf(dragged);
    const int to = nodeOf(target);
    // FindKey() gives -1 for an unknown key. A misspelt row stops here and does not pass that
    // index on to MayDrop().
    QVERIFY(from >= 0 && to >= 0);
    QCOMPARE(tree.MayDrop(from, to, options.Images), allowed);
    if (!allowed)
        return;
    // Reached only for moves that MayDrop() has allowed. Both the tree and the folder table are
    // changed.
    tree.Drop(from, to, options.Images, folders);
    QCOMPARE(dump(tree), expected);
    // The tables record the move, so the next build puts the node in the same place.
    QCOMPARE(dump(BuildBrowserTree(list, options, folders)), expected);
}

void TestBrowserTree::savingASourceKeepsItsFunctions()
{
    QTemporaryDir dir;
    const QString header = dir.filePath(QStringLiteral("uart.h"));
    const QString source = dir.filePath(QStringLiteral("uart.c"));
    Test::writeBytes(header, "void uart_putc(char c);\n");
    Test::writeBytes(source, "#include \"uart.h\"\nvoid uart_putc(char c)\n{\n}\n");
    TCppTokenizer tokenizer;
    TCppParser parser;
    // The parser works with a tokenizer handed to it by pointer. Being declared first, the
    // tokenizer also outlives the parser.
    parser.Tokenizer = &tokenizer;
    // Queued source first, so the statement belongs to uart.c and the prototype only fills in its
    // other place.
    parser.QueueFile(source, true);
    parser.QueueFile(header, true);
    parser.ParseQueue();
    BrowserOptions options;
    options.Filter = TShowFilter::sfProject;
    // The same single line must come out both times. After the refresh the statement belongs to
    // the header, and the function must still not drop out or appear twice.
    const QStringList expected{"uart_putc 2"};
    QCOMPARE(dump(BuildBrowserTree(parser.Statements(), options, {})), expected);
    // A refresh parses the header first: the definition then joins the prototype.
    parser.RefreshFile(source, true, false, true);
    QCOMPARE(dump(BuildBrowserTree(parser.Statements(), options, {})), expected);
}

QTEST_APPLESS_MAIN(TestBrowserTree)
#include "tst_browsertree.moc"
