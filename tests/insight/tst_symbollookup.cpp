/*
 * Looks symbols up in a small parsed project and checks which file and line each lookup leads to.
 * Project copies the fixture to a temporary folder, parses it and collects its macros;
 * FindSymbolTargets then works on the parser's statements and that macro list together. The macro
 * scanner is also tested on bare strings, and PartnerFile on a list of paths. Results are turned
 * into short texts with relative paths, since the temporary folder differs from run to run.
 */
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"
#include "insight/macroscan.h"
#include "insight/partnerfile.h"
#include "insight/symbollookup.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

namespace {

// The navigation fixture parsed as a project: util.c defines what util.h declares, other.c
// has a static of the same name, lib/libio.h comes from the header cache.
struct Project
{
    // Members are destroyed in reverse order, so the folder outlives the rest, and the tokenizer
    // outlives the parser that points to it.
    QTemporaryDir dir;
    TCppTokenizer tokenizer;
    TCppParser parser;
    QList<MacroDefinition> macros;

    Project()
    {
        Test::copyTree(Test::dataPath(QStringLiteral("navigation")), dir.path());
        // The parser keeps a plain pointer to a member of the same object, and it has to be set
        // before the first ParseQueue.
        parser.Tokenizer = &tokenizer;
        parser.QueueFile(path("lib/libio.h"), false);
        parser.ParseQueue();
        // The cache bytes are taken while the library header is the only file parsed. Taken later,
        // they would hold the project's statements as well.
        const QByteArray cache = parser.CacheBytes();
        // Clearing before loading means that the library statements found later come from the
        // cache and not from the direct parse.
        parser.ClearStatements(false);
        parser.LoadCacheBytes(cache);
        for (const char *name : {"util.c", "util.h", "other.c", "main.c"})
            parser.QueueFile(path(QString::fromLatin1(name)), true);
        parser.ParseQueue();
        // Macros are gathered by a separate scan of the two headers. The last argument marks those
        // of lib/libio.h as library macros, which is what puts "(library)" behind LIB_PORT.
        macros = ScanMacroDefinitions(text("util.h"), path("util.h")) +
                 ScanMacroDefinitions(text("lib/libio.h"), path("lib/libio.h"), true);
    }
    // Statements, macros and lookups all get their paths from here, cleaned in the same way, so
    // the same file always has the same spelling.
    QString path(const QString &name) const { return QDir::cleanPath(dir.filePath(name)); }
    QString text(const QString &name) const
    {
        return QString::fromUtf8(Test::readBytes(path(name)));
    }
    QString lineOf(const QString &file, int line) const
    {
        // Lines count from 1 and the split list from 0. value() gives an empty string for a line
        // outside the file, where an index would assert.
        return QString::fromUtf8(Test::readBytes(file)).split(u'\n').value(line - 1);
    }
    // "file:line" of each target, files relative to the fixture, joined by ';'.
    QString lookUp(const QString &name, SymbolGoal goal, const QString &from) const
    {
        // The targets are joined in the order they come back, so a row with two places checks
        // their order as well.
        const QList<SymbolTarget> targets =
            FindSymbolTargets(parser.Statements(), name, goal, path(from), macros,
                              [this](const QString &file, int line) { return lineOf(file, line); });
        QStringList places;
        for (const SymbolTarget &t : targets)
            places << QDir(dir.path()).relativeFilePath(t.file) + u':' + QString::number(t.line) +
                          (t.fromLibrary ? QStringLiteral(" (library)") : QString());
        return places.join(u';');
    }
};

} // namespace

class TestSymbolLookup : public QObject
{
    Q_OBJECT

private slots:
    void targets_data();
    void targets();
    void chooserShowsDeclarations();
    void macroScan_data();
    void macroScan();
    void partner_data();
    void partner();
};

void TestSymbolLookup::targets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("declaration");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("expected");

    QTest::newRow("function: the source's body, not the header's prototype")
        << "helper" << false << "main.c"
        << "util.c:5";
    QTest::newRow("function: the prototype on Go to Declaration") << "helper" << true << "main.c"
                                                                  << "util.h:13";
    QTest::newRow("another file's static is not seen from a header")
        << "helper" << false << "util.h"
        << "util.c:5";
    // From inside other.c the same name leads to the static, and util.c:5 is not listed beside it.
    QTest::newRow("the file's own static wins") << "helper" << false << "other.c"
                                                << "other.c:3";
    // The prototype at util.h:13 belongs to the other helper, so even Go to Declaration stays at
    // the static.
    QTest::newRow("the file's own static has no prototype elsewhere")
        << "helper" << true << "other.c"
        << "other.c:3";
    QTest::newRow("macro") << "LIMIT" << false << "main.c"
                           << "util.h:4";
    // A macro has only its #define, so both goals lead to the same line.
    QTest::newRow("macro on Go to Declaration") << "LIMIT" << true << "main.c"
                                                << "util.h:4";
    QTest::newRow("struct type") << "point" << false << "main.c"
                                 << "util.h:6";
    QTest::newRow("variable: the definition, not the extern") << "counter" << false << "main.c"
                                                              << "util.c:3";
    QTest::newRow("variable: the extern on Go to Declaration") << "counter" << true << "main.c"
                                                               << "util.h:11";
    // With no definition to be found, asking for one falls back to the declaration instead of
    // returning nothing.
    QTest::newRow("only declared: the declaration") << "only_declared" << false << "main.c"
                                                    << "util.h:14";
    QTest::newRow("library function after the project's") << "lib_write" << false << "main.c"
                                                          << "lib/libio.h:3 (library)";
    QTest::newRow("library macro") << "LIB_PORT" << false << "main.c"
                                   << "lib/libio.h:1 (library)";
    // Neither definition can be preferred from main.c, so both come back and the user has to
    // choose.
    QTest::newRow("two definitions: both to choose from") << "twin" << false << "main.c"
                                                          << "util.c:10;other.c:13";
    QTest::newRow("unknown name") << "nowhere" << false << "main.c"
                                  << "";
    QTest::newRow("case matters") << "Helper" << false << "main.c"
                                  << "";
}

void TestSymbolLookup::targets()
{
    QFETCH(QString, name);
    QFETCH(bool, declaration);
    QFETCH(QString, from);
    QFETCH(QString, expected);
    // Every row copies and parses the fixture afresh, so a lookup cannot be influenced by an
    // earlier one.
    const Project project;
    QCOMPARE(
        project.lookUp(name, declaration ? SymbolGoal::Declaration : SymbolGoal::Definition, from),
        expected);
}

void TestSymbolLookup::chooserShowsDeclarations()
{
    const Project project;
    // No line reader is passed here, so declText has to be put together from the statements and
    // the macro list alone.
    const QList<SymbolTarget> targets =
        FindSymbolTargets(project.parser.Statements(), QStringLiteral("twin"),
                          SymbolGoal::Definition, project.path("main.c"), project.macros, {});
    // The size is checked first, because the loop below would pass without comparing anything if
    // the list were empty.
    QCOMPARE(targets.size(), 2);
    for (const SymbolTarget &t : targets) {
        QCOMPARE(t.name, QStringLiteral("twin"));
        QCOMPARE(t.declText, QStringLiteral("int twin"));
        QVERIFY(!t.fromLibrary);
    }
    const QList<SymbolTarget> macro =
        FindSymbolTargets(project.parser.Statements(), QStringLiteral("LIMIT"),
                          SymbolGoal::Definition, project.path("main.c"), project.macros, {});
    // value(0) yields a default target when nothing was found, so the comparison fails cleanly
    // instead of reading past the end.
    QCOMPARE(macro.value(0).declText, QStringLiteral("#define LIMIT 10"));
}

void TestSymbolLookup::macroScan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // name@line, joined by ','

    QTest::newRow("plain and function-like") << "#define A 1\n#define B(x) x\n"
                                             << "A@1,B@2";
    QTest::newRow("spaces around the hash") << "  #  define  C\n"
                                            << "C@1";
    QTest::newRow("CR LF lines") << "int a;\r\n#define D 4\r\n"
                                 << "D@2";
    QTest::newRow("inside a block comment") << "/*\n#define E\n*/\n#define F\n"
                                            << "F@4";
    QTest::newRow("comment opener in a string") << "char *s = \"/*\";\n#define G\n"
                                                << "G@2";
    QTest::newRow("continued line") << "#define H \\\n#define NOT_ONE\n#define I\n"
                                    << "H@1,I@3";
    // "#defined" is a longer word than the directive, and 9X cannot be a macro name because it
    // starts with a digit.
    QTest::newRow("not a define") << "#undef J\n#defined K\n#include <x>\n# define 9X\n"
                                  << "";
}

void TestSymbolLookup::macroScan()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QStringList found;
    // The scanner works on the text it is handed; "/f.h" only serves as the file name and does not
    // have to exist.
    for (const MacroDefinition &m : ScanMacroDefinitions(text, QStringLiteral("/f.h")))
        found << m.name + u'@' + QString::number(m.line);
    QCOMPARE(found.join(u','), expected);
}

void TestSymbolLookup::partner_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");

    QTest::newRow("source to the header beside it") << "util.c"
                                                    << "util.h";
    QTest::newRow("header to the source beside it") << "util.h"
                                                    << "util.c";
    // The partner is in another folder, so it can only be found by its base name in the project's
    // file list.
    QTest::newRow("source to a project header elsewhere") << "src/led.c"
                                                          << "include/led.h";
    QTest::newRow("header to a project source elsewhere") << "include/led.h"
                                                          << "src/led.c";
    // The list has no other.h, and headers with a different base name do not count.
    QTest::newRow("no partner") << "other.c"
                                << "";
    QTest::newRow("neither source nor header") << "notes.txt"
                                               << "";
}

void TestSymbolLookup::partner()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    const Project project;
    QStringList files;
    // The list holds full paths, like the file passed to PartnerFile, and includes that file
    // itself.
    for (const char *name :
         {"main.c", "other.c", "util.c", "util.h", "src/led.c", "include/led.h", "notes.txt"})
        files << project.path(QString::fromLatin1(name));
    const QString partner = PartnerFile(project.path(file), files);
    // No partner is an empty string. It is kept away from relativeFilePath, which is meant for
    // real paths.
    QCOMPARE(partner.isEmpty() ? QString() : QDir(project.dir.path()).relativeFilePath(partner),
             expected);
}

QTEST_APPLESS_MAIN(TestSymbolLookup)
#include "tst_symbollookup.moc"
