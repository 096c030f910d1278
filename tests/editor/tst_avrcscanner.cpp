/*
 * Checks how AvrCScanner splits C source into tokens, which look each token gets, and that the
 * tokens cover a line without gaps. The rows of tokens_data pair source text with expected dumps.
 * Where something stays open at the end of a line, the dump shows the state that the next line
 * starts from; the tests that call scanLine themselves pass that state by hand. They also reuse
 * one token list, so scanLine has to replace its contents on each call.
 */
#include "editor/avrcscanner.h"
#include "editor/highlightattributes.h"

#include "support/tokendump.h"

#include <QTest>

using namespace Quilor;

class TestAvrCScanner : public QObject
{
    Q_OBJECT
private slots:
    void tokens_data();
    void tokens();
    void attributesPaintTheirKinds();
    void tokensCoverTheLine();
};

void TestAvrCScanner::tokens_data()
{
    Test::AddTokenColumns();
    const auto row = Test::AddTokenRow;
    row("decimal", "10", "number[10]");
    row("hexadecimal", "0x1F", "hex[0x1F]");
    row("octal", "017", "octal[017]");
    row("binary", "0b1010", "binary[0b1010]");
    row("float with point", "1.5", "float[1.5]");
    row("float with exponent", "1e5", "float[1e5]");
    row("float with suffix", "1.5f", "float[1.5f]");
    row("unsigned long", "10UL", "number[10UL]");
    row("8 in octal", "0877", "illegal[0877]");
    row("9 in octal", "019", "illegal[019]");
    // One L is taken as a suffix. A second makes the number illegal, and it is left behind as a
    // word.
    row("two L", "10LL", "illegal[10L] identifier[L]");
    row("exponent without digits", "1e", "illegal[1] identifier[e]");
    // The point cannot belong to a hexadecimal number, so "0x1" turns illegal and ".5" starts a
    // float of its own.
    row("point in hex", "0x1.5", "illegal[0x1] float[.5]");
    row("letters after decimal", "12abc", "illegal[12] identifier[abc]");
    row("0x alone", "0x", "illegal[0x]");
    // Compare "0x" alone, which is illegal as a whole: with a letter after it just the 0 is
    // illegal, and "xg" becomes a word.
    row("0x before a letter", "0xg", "illegal[0] identifier[xg]");
    row("0b2", "0b2", "illegal[0] identifier[b2]");
    row("0b alone", "0b;", "illegal[0b] symbol[;]");
    // A leading 0 followed by 9 is no error once a point makes it a float; without the point, "09"
    // is illegal.
    row("09.5 floats", "09.5", "float[09.5]");
    row("09", "09", "illegal[09]");
    // A sign directly after the exponent letter belongs to the float. The minus after the digit 5
    // does not, so "-2" splits into a symbol and a number.
    row("signed exponent", "1e+5-2", "float[1e+5] symbol[-] number[2]");
    row("sign without digit", "1e+ x", "illegal[1e+] _ identifier[x]");
    // Here E is a hexadecimal digit and not an exponent, so the plus ends the number.
    row("sign after hex E", "0x1E+1", "hex[0x1E] symbol[+] number[1]");
    row("two f", "5ff", "illegal[5f] identifier[f]");
    row("u in float", "1.0u", "illegal[1.0] identifier[u]");
    row("f after L in float", "1.5Lf", "illegal[1.5L] identifier[f]");
    // The number must not take the first point, or "1." and ".." would come out in place of the
    // ellipsis.
    row("point before ellipsis", "1...", "number[1] symbol[...]");
    row("leading point", ".5 .x", "float[.5] _ symbol[.] identifier[x]");

    row("keyword case matters", "If ASM Int if",
        "identifier[If] _ identifier[ASM] _ "
        "identifier[Int] _ keyword[if]");
    row("underscore keywords", "__int8 _stdcall reinterpret_cast __int9",
        "keyword[__int8] _ keyword[_stdcall] _ keyword[reinterpret_cast] _ identifier[__int9]");

    row("include with comment", "  #include <avr/io.h> // pins",
        "_ preprocessor[#include <avr/io.h> ] comment[// pins]");
    row("comment inside define", "#define X 1 /* one */ + 2",
        "preprocessor[#define X 1 ] comment[/* one */] preprocessor[ + 2]");
    row("hash after code", "x = 1; # y",
        "identifier[x] _ symbol[=] _ number[1] symbol[;] _ illegal[#] _ identifier[y]");
    // State 11 carries a continued directive across the empty line. "C" still belongs to it
    // because the line before ends in a backslash, and "D" does not because the line of "C" has
    // none.
    row("continued define over an empty line", "#define A \\\n\n  B \\\nC\nD",
        "preprocessor[#define A \\] =11 / =11 / preprocessor[  B \\] =11 / preprocessor[C] / "
        "identifier[D]");
    row("continued define stops at comment", "#define A \\\n B // c\nx",
        "preprocessor[#define A \\] =11 / preprocessor[ B ] comment[// c] / identifier[x]");
    row("continued define starts with a comment", "#define A \\\n/* c */ B",
        "preprocessor[#define A \\] =11 / comment[/* c */] preprocessor[ B]");
    row("directive comment over lines", "#if 1 /* a\nb */ x\ny",
        "preprocessor[#if 1 ] comment[/* a] =7 / comment[b */] preprocessor[ x] / identifier[y]");
    row("directive comment ends the line", "#if 1 /* a\nb */\ny",
        "preprocessor[#if 1 ] comment[/* a] =7 / comment[b */] / identifier[y]");
    row("block comment over an empty line", "a /* b\n\nc */ d",
        "identifier[a] _ comment[/* b] =1 / =1 / comment[c */] _ identifier[d]");
    row("slash star slash stays open", "/*/ x */ y", "comment[/*/ x */] _ identifier[y]");

    row("escaped quote", "s = \"ab\\\"c\\\\\";",
        "identifier[s] _ symbol[=] _ string[\"ab\\\"c\\\\\"] symbol[;]");
    // State 10 keeps a string open after a backslash at the line end. Without that backslash, as
    // in the next row, the string ends with its line.
    row("string continued over an empty line", "\"abc\\\n\ndef\" x",
        "string[\"abc\\] =10 / =10 / string[def\"] _ identifier[x]");
    row("unclosed string ends with the line", "\"abc\ndef", "string[\"abc] / identifier[def]");
    row("escaped single quote", "'\\'' 'a' '\\\\'", "char['\\''] _ char['a'] _ char['\\\\']");
    row("unclosed character runs to the end", "'ab x\ny", "char['ab x] / identifier[y]");

    row("longest symbols", "a<<=b->c...d||e!=f",
        "identifier[a] symbol[<<=] identifier[b] "
        "symbol[->] identifier[c] symbol[...] "
        "identifier[d] symbol[||] identifier[e] "
        "symbol[!=] identifier[f]");
    row("division and comments", "a /= b / c // d",
        "identifier[a] _ symbol[/=] _ identifier[b] _ symbol[/] _ identifier[c] _ comment[// d]");
    // The last character takes more than one byte in UTF-8 but must come out as one token.
    row("illegal characters", "@$`\\é", "illegal[@] illegal[$] illegal[`] illegal[\\] illegal[é]");
}

void TestAvrCScanner::tokens()
{
    Test::CompareTokenRow<AvrCScanner>();
}

void TestAvrCScanner::attributesPaintTheirKinds()
{
    const HighlightAttributes attributes(HighlightLanguage::AvrC);
    // The three lines hold one sample for each look expected below; 09 and @ both give
    // InvalidAttri, one as a bad octal number and one as a stray character.
    const QByteArray line = "#x\nint a = 0x1 + 017 + 0b1 + 1.5 + 2 + 09; // c\n\"s\" 'c' @";
    QStringList painted;
    AvrCScanner scanner;
    QList<HighlightToken> tokens;
    int state = 0;
    for (const QByteArray &l : line.split('\n')) {
        state = scanner.scanLine(l.constData(), int(l.size()), state, tokens);
        for (const HighlightToken &t : tokens) {
            // Blanks and symbols stand between nearly all the samples and would only clutter the
            // expected list.
            if (t.kind != AvrCScanner::Space && t.kind != AvrCScanner::Symbol)
                painted << attributes.at(t.attribute).property;
        }
    }
    QCOMPARE(painted.join(u' '),
             QStringLiteral("DirecAttri KeyAttri IdentifierAttri HexAttri OctalAttri BinAttri "
                            "FloatAttri NumberAttri InvalidAttri CommentAttri StringAttri "
                            "CharAttri InvalidAttri"));
}

// Every byte of any line belongs to exactly one token, in order, whatever the state before.
void TestAvrCScanner::tokensCoverTheLine()
{
    // Mostly unfinished input: trailing backslashes, an unclosed comment, numbers cut short, and a
    // complete two-byte character followed by the first two bytes of a three-byte one.
    const QByteArray samples[] = {
        "#define A(x) \"x\\", "'\\", "0x1.e+-5uLLf", "/*", "\"\\\\\\", "a */ #b /* c",
        "\xc3\xa9\xe2\x82",   "..",  "0b",           "1e"};
    // Apart from the start state 0, these are the states seen in the rows above: block comment,
    // comment in a directive, open string and continued directive. A sample may therefore begin in
    // the middle of any of them.
    const int states[] = {0, 1, 7, 10, 11};
    AvrCScanner scanner;
    QList<HighlightToken> tokens;
    for (const QByteArray &s : samples) {
        for (int state : states) {
            scanner.scanLine(s.constData(), int(s.size()), state, tokens);
            int at = 0;
            for (const HighlightToken &t : tokens) {
                // Each token must start where the one before ended, which rules out gaps and
                // overlaps. An empty token would slip through that sum, so its length is checked
                // separately.
                QCOMPARE(t.start, at);
                QVERIFY2(t.length > 0, s.constData());
                at += t.length;
            }
            QCOMPARE(at, int(s.size()));
        }
    }
}

QTEST_APPLESS_MAIN(TestAvrCScanner)
#include "tst_avrcscanner.moc"
