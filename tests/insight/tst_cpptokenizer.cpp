/*
 * Feeds short C and C++ snippets and files to TCppTokenizer and compares the tokens, line numbers,
 * log messages and progress reports that come out. Text goes in through ScanText or ScanFile, and
 * the results are read back by index with Count, Text and Line. A successful scan ends in a marker
 * token, which tokens() leaves out and endsWithMarker() checks, so the stream tables list real
 * tokens only. Each test builds its own tokenizer, so no state passes between tests or rows.
 */
#include "insight/cpptokenizer.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Quilor;

namespace {

// The tokens before the end marker, joined by " | ".
QString tokens(const TCppTokenizer &tokenizer)
{
    QStringList texts;
    // The bound i + 1 < Count() leaves out the last token, and with no tokens at all the loop does
    // not run.
    for (int i = 0; i + 1 < tokenizer.Count(); ++i)
        texts << TokenString(tokenizer.Text(i));
    return texts.join(QLatin1String(" | "));
}

bool endsWithMarker(const TCppTokenizer &tokenizer)
{
    // A refused file leaves no tokens, and index Count() - 1 would then be -1.
    if (tokenizer.Count() == 0)
        return false;
    // The marker is one NUL byte, not an empty text, so both the size and the byte are checked.
    const QByteArrayView last = tokenizer.Text(tokenizer.Count() - 1);
    return last.size() == 1 && last[0] == '\0';
}

} // namespace

// Qt Test runs the private slots as test functions. A slot named X_data fills a table first, and X
// then runs once for each row of it.
class TestCppTokenizer : public QObject
{
    Q_OBJECT

private slots:
    void streams_data();
    void streams();
    void lines_data();
    void lines();
    void longTokenIsCut();
    void loadFailures_data();
    void loadFailures();
    void nulInAFileIsABlank();
    void logAndProgress();
};

void TestCppTokenizer::streams_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    // Everything from '=' up to the comma or semicolon that ends the initialiser is dropped, so "=
    // 5" leaves no token while the comma stays.
    QTest::newRow("initialiser dropped") << QByteArray("int a = 5, b;") << "int | a | , | b | ;";
    QTest::newRow("argument list") << QByteArray("void f(int x);") << "void | f | (int x) | ;";
    // The quoted ';' must not end the initialiser. If it did, the closing quote would be read as
    // further code.
    QTest::newRow("character literal in initialiser")
        << QByteArray("char *s = 0, c = ';';") << "char | *s | , | c | ;";
    QTest::newRow("member access") << QByteArray("x.y = 3;") << "x. | y | ;";
    QTest::newRow("pointer member") << QByteArray("p->next = 0;") << "p-> | next | ;";
    QTest::newRow("array brackets joined") << QByteArray("int m[2][3];") << "int | m[2][3] | ;";
    QTest::newRow("qualified name") << QByteArray("A::B c;") << "A::B | c | ;";
    QTest::newRow("template arguments")
        << QByteArray("template<class T> struct S") << "template<class T> | struct | S";
    // The backslash, the line break and the indent of the next line shrink to one blank, so the
    // directive stays a single token.
    QTest::newRow("continued preprocessor line")
        << QByteArray("#define X 1 \\\n  + 2") << "#define X 1 + 2";
    QTest::newRow("shift expression") << QByteArray("a << b;") << "a << b | ;";
    QTest::newRow("comment opener is not its closer")
        << QByteArray("/*/ x */ int a;") << "int | a | ;";
    QTest::newRow("include line") << QByteArray("#include <avr/io.h>\r\n") << "#include <avr/io.h>";
    QTest::newRow("string with ; and } in initialiser")
        << QByteArray("char *s = \"a;}\", t;") << "char | *s | , | t | ;";
    QTest::newRow("blanks and comments only")
        << QByteArray("  /* one */ // two\n\t\r\n") << QString();
    // 3.14 vanishes with its initialiser. 2.5 stands outside one, so its dot ends a token just as
    // in "x.y", giving "2." and "5".
    QTest::newRow("number with fraction") << QByteArray("x = 3.14; 2.5") << "x | ; | 2. | 5";
    QTest::newRow("member access after call dropped") << QByteArray("f(x).y = 1;") << "f | (x) | ;";
    QTest::newRow("nested groups") << QByteArray("g(a, (b), c);") << "g | (a, (b), c) | ;";
    // Two tabs become one blank, and so do the two blanks before the comment. The expected text
    // still shows two blanks before the bar: one ends the token, the other belongs to the joiner.
    QTest::newRow("preprocessor comments condensed")
        << QByteArray("#define A\t\t0x01  /* bit */\nint")
        << "#define A 0x01  | int"; // the blank before the comment stays
    // Input that ends inside a comment or a group still gets its end marker, which streams()
    // checks for every row.
    QTest::newRow("unterminated comment") << QByteArray("int a; /* x") << "int | a | ;";
    QTest::newRow("unterminated group") << QByteArray("f(a, b") << "f | (a, b";
    QTest::newRow("operator word")
        << QByteArray("T operator+(T a);") << "T | operator+ | (T a) | ;";
    QTest::newRow("braces are tokens")
        << QByteArray("struct s { int a; } v;") << "struct | s | { | int | a | ; | } | v | ;";
}

void TestCppTokenizer::streams()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    TCppTokenizer tokenizer;
    tokenizer.ScanText(input.constData());
    QCOMPARE(tokens(tokenizer), expected);
    QVERIFY(endsWithMarker(tokenizer));
}

void TestCppTokenizer::lines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<int>>("expected"); // one line per token, the end marker's last

    QTest::newRow("LF") << QByteArray("a\nb\n\nc") << QList<int>{1, 2, 4, 4};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QList<int>{1, 2, 3};
    // A lone CR separates tokens but does not advance the line number; only LF does, which is also
    // why CR LF counts once.
    QTest::newRow("CR only counts nothing") << QByteArray("a\rb\rc\r") << QList<int>{1, 1, 1, 1};
    QTest::newRow("lines inside comments count")
        << QByteArray("/*\n\n*/ a // x\n b") << QList<int>{3, 4, 4};
    QTest::newRow("marker on the last line")
        << QByteArray("int a;\n\n\n") << QList<int>{1, 1, 1, 4};
}

void TestCppTokenizer::lines()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<int>, expected);
    TCppTokenizer tokenizer;
    tokenizer.ScanText(input.constData());
    QList<int> lines;
    // Unlike tokens(), this loop runs to Count(), so the marker's line is compared too.
    for (int i = 0; i < tokenizer.Count(); ++i)
        lines << tokenizer.Line(i);
    QCOMPARE(lines, expected);
}

void TestCppTokenizer::longTokenIsCut()
{
    const QByteArray word(300, 'w');
    const QByteArray line = "#define LONG " + QByteArray(400, 'x');
    TCppTokenizer tokenizer;
    // The joined QByteArray is a temporary that lives until the end of this statement, long enough
    // for ScanText to read through the pointer.
    tokenizer.ScanText(QByteArray(word + ";\n" + line).constData());
    // The four tokens are the word, the semicolon, the directive and the marker. The 45 characters
    // beyond the first 255 of the word are thrown away and do not start a token of their own.
    QCOMPARE(tokenizer.Count(), 4);
    QCOMPARE(tokenizer.Text(0), word.left(255));
    QCOMPARE(tokenizer.Text(2), line.left(255));
}

void TestCppTokenizer::loadFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason"); // empty: nothing to tell the user
    QTest::newRow("empty file") << "empty.c"
                                << "[tokenizer]: Could not read file." << QString();
    QTest::newRow("missing file") << "missing.c"
                                  << "[tokenizer]: File not found."
                                  << "not found";
    QTest::newRow("one byte over the limit") << "big.c"
                                             << "[tokenizer]: File too large."
                                             << "larger than 256 MB";
    // Opening a FIFO with no writer would wait for ever.
    QTest::newRow("FIFO") << "fifo.c"
                          << "[tokenizer]: Could not open file."
                          << "not a regular file";
    QTest::newRow("folder") << "folder.c"
                            << "[tokenizer]: Could not open file."
                            << "not a regular file";
}

void TestCppTokenizer::loadFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    Test::writeBytes(dir.filePath(QStringLiteral("empty.c")), QByteArray());
    QFile big(dir.filePath(QStringLiteral("big.c")));
    // Setting the length is enough to pass the limit by one byte; no content has to be written.
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(kMaxSourceFileBytes + 1));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.c"))).constData(), 0600),
             0);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.c")));
    TCppTokenizer tokenizer;
    QStringList log;
    tokenizer.OnLogToken = [&](const QString &msg) {
        log << msg;
    };
    // The first scan runs with a handler set but LogTokens off, to show that the handler alone
    // does not produce messages.
    tokenizer.ScanFile(dir.filePath(name));
    QCOMPARE(log, QStringList()); // LogTokens is off after construction
    tokenizer.LogTokens = true;
    const auto refusal = tokenizer.ScanFile(dir.filePath(name));
    QCOMPARE(log, QStringList{message});
    // After a failed load there is not even an end marker, so callers cannot count on a last
    // token.
    QCOMPARE(tokenizer.Count(), 0);
    QCOMPARE(refusal ? refusal->Reason : QString(), reason);
}

// A NUL byte in a file is a blank: what follows it is read as if it were not there.
void TestCppTokenizer::nulInAFileIsABlank()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nul.c"));
    // The literal holds NUL bytes, so its length comes from sizeof, less one for the terminator
    // the compiler adds. A length found by searching for the first NUL would stop after "int a;".
    static const char text[] = "int a;\0int b\0\0;\n\0int c[2\0];";
    Test::writeBytes(path, QByteArray(text, sizeof text - 1));
    TCppTokenizer tokenizer;
    QVERIFY(!tokenizer.ScanFile(path));
    // Inside the brackets the NUL shows up as a blank within the token, hence "c[2 ]".
    QCOMPARE(tokens(tokenizer), QStringLiteral("int | a | ; | int | b | ; | int | c[2 ] | ;"));
    QCOMPARE(tokenizer.Line(tokenizer.Count() - 2), 2);
    QVERIFY(endsWithMarker(tokenizer));
}

void TestCppTokenizer::logAndProgress()
{
    TCppTokenizer tokenizer;
    tokenizer.LogTokens = true;
    tokenizer.ScanText("int a;"); // no handler: nothing to call
    QStringList log;
    QList<QList<int>> progress;
    tokenizer.OnLogToken = [&](const QString &msg) {
        log << msg;
    };
    tokenizer.OnProgress = [&](const QString &file, int total, int current) {
        // Text scanned from memory has no file name to report.
        QVERIFY(file.isEmpty());
        progress << QList<int>{total, current};
    };
    tokenizer.ScanText("int a;");
    // The marker is logged like the other tokens, with nothing after "Token: ".
    QCOMPARE(log, (QStringList{QStringLiteral("[tokenizer]: Idx:    0 Line:    1 Token: int"),
                               QStringLiteral("[tokenizer]: Idx:    1 Line:    1 Token: a"),
                               QStringLiteral("[tokenizer]: Idx:    2 Line:    1 Token: ;"),
                               QStringLiteral("[tokenizer]: Idx:    3 Line:    1 Token: ")}));
    // The total is the six bytes of "int a;". The position starts at 0, stands at 4 past "int ",
    // at 5 past a and at 6 past the semicolon, and a last report sets it back to 0.
    QCOMPARE(progress, (QList<QList<int>>{{6, 0}, {6, 4}, {6, 5}, {6, 6}, {6, 0}}));
}

// The test class is declared in a .cpp file, so the moc output has to be included here for its
// meta-object to be built.
QTEST_APPLESS_MAIN(TestCppTokenizer)
#include "tst_cpptokenizer.moc"
