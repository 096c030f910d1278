/*
 * Checks how C text with inline assembler is split into C tokens, assembler tokens and the markers
 * that open and close an assembler part. Dump() feeds a text to the scheme line by line, passing
 * the state returned for one line into the next, and writes the tokens as one string for
 * comparison. Most cases are rows of a table; a separate test covers comments that are open when
 * the scanner changes between the two languages.
 */
#include "editor/asmincscheme.h"

#include "support/tokendump.h"

#include <QTest>

using namespace Quilor;

namespace {

// C tokens as "kind[text]", assembler tokens as "a.kind[text]", markers as "marker[text]",
// white space as "_", lines joined by " / ", "+asm" after a line that leaves assembler open.
QString Dump(const QByteArray &text)
{
    QStringList lines;
    AsmInCScheme scheme;
    QList<AsmInCScheme::Token> tokens;
    // State 0 starts a text from the beginning, in C and with nothing left open.
    int state = 0;
    for (const QByteArray &line : text.split('\n')) {
        // The same list is passed for each line, and the loop below reads it as the tokens of this
        // line alone, so scanLine has to replace its contents and not add to them.
        state = scheme.scanLine(line.constData(), int(line.size()), state, tokens);
        QStringList parts;
        for (const AsmInCScheme::Token &t : tokens) {
            // Start and length count bytes of the line, so the piece is cut out before it is
            // decoded from UTF-8.
            const QString body = u'[' + QString::fromUtf8(line.mid(t.start, t.length)) + u']';
            // The kind is a bare number that means something only together with the part: C and
            // assembler tokens use different enums, so the part must be known before the cast.
            switch (t.part) {
            case AsmInCScheme::CPart:
                parts << (t.kind == AvrCScanner::Space ? QStringLiteral("_")
                                                       : QString::fromLatin1(AvrCScanner::kindName(
                                                             AvrCScanner::Kind(t.kind))) +
                                                             body);
                break;
            case AsmInCScheme::AsmPart:
                parts << (t.kind == AsmScanner::Space
                              ? QStringLiteral("_")
                              : QStringLiteral("a.") +
                                    QString::fromLatin1(
                                        AsmScanner::kindName(AsmScanner::Kind(t.kind))) +
                                    body);
                break;
            case AsmInCScheme::MarkerPart:
                parts << QStringLiteral("marker") + body;
                break;
            }
        }
        if (AsmInCScheme::insideAsm(state))
            parts << QStringLiteral("+asm");
        lines << parts.join(u' ');
    }
    return lines.join(QStringLiteral(" / "));
}

} // namespace

class TestAsmInCScheme : public QObject
{
    Q_OBJECT
private slots:
    void tokens_data();
    void tokens();
    void statesStayApart();
};

void TestAsmInCScheme::tokens_data()
{
    Test::AddTokenColumns();
    const auto row = Test::AddTokenRow;
    // The opening marker reaches through the first quote and the closing one from the last quote
    // through the parenthesis, colons included. The semicolon is C again.
    row("volatile with colons", "asm volatile(\"sei\"::);",
        "marker[asm volatile(\"] a.instruction[sei] marker[\"::)] symbol[;]");
    row("plain asm", "x; asm(\"nop\");",
        "identifier[x] symbol[;] _ marker[asm(\"] a.instruction[nop] marker[\")] symbol[;]");
    row("spaces and parentheses", "asm  volatile ((  \" out PORTA, R26 \" :)) ;",
        "marker[asm  volatile ((  \"] _ a.instruction[out] _ a.io[PORTA] a.unknown[,] _ "
        "a.register[R26] _ marker[\" :))] _ symbol[;]");
    // A volatile in front of asm stays an ordinary C keyword, and the marker begins at asm.
    row("volatile before asm", "  volatile asm(\" push R26 \");",
        "_ keyword[volatile] _ marker[asm(\"] _ a.instruction[push] _ a.register[R26] _ "
        "marker[\")] symbol[;]");
    row("underscores stay C", "__asm__ volatile(\"nop\");",
        "identifier[__asm__] _ keyword[volatile] symbol[(] string[\"nop\"] symbol[)] symbol[;]");
    row("case matters", "ASM(\"nop\");",
        "identifier[ASM] symbol[(] string[\"nop\"] symbol[)] symbol[;]");
    // A tab before the parenthesis prevents the match, so the whole line is read as C and the
    // instruction is just a string.
    row("tab is not a space", "asm\t(\"nop\");",
        "keyword[asm] _ symbol[(] string[\"nop\"] symbol[)] symbol[;]");
    // The first line ends inside the quotes, hence "+asm". The second begins directly with an
    // instruction because the state was carried over.
    row("assembler over lines", "asm volatile(\"ldi r16, 1\nout PORTB, r16\" ::);\nint x;",
        "marker[asm volatile(\"] a.instruction[ldi] _ a.register[r16] a.unknown[,] _ "
        "a.number[1] +asm / a.instruction[out] _ a.io[PORTB] a.unknown[,] _ a.register[r16] "
        "marker[\" ::)] symbol[;] / keyword[int] _ identifier[x] symbol[;]");
    row("two parts on a line", "asm(\"cli\"); asm(\"sei\");",
        "marker[asm(\"] a.instruction[cli] marker[\")] symbol[;] _ marker[asm(\"] "
        "a.instruction[sei] marker[\")] symbol[;]");
    // After the closing quote the colons lead to another quote instead of a parenthesis, so no end
    // marker is found and the rest of the line is still scanned as assembler.
    row("operands stop the end match", "asm(\"nop\" : : \"r\" (x));",
        "marker[asm(\"] a.instruction[nop] a.string[\" : : \"] a.identifier[r] "
        "a.string[\" (x));] +asm");
    // Where a start or end is tried and given up, the search goes on from the next candidate.
    row("a start match given up", "asmasm(\"nop\")",
        "keyword[asm] marker[asm(\"] a.instruction[nop] marker[\")]");
    row("volatile repeated without spaces", "asm volatilevolatile ( \"nop\")",
        "marker[asm volatilevolatile ( \"] a.instruction[nop] marker[\")]");
    // With a space between the two words no marker is found and everything is C, unlike the row
    // above, where they run together.
    row("volatile repeated with a space", "asm volatile volatile(\"nop\")",
        "keyword[asm] _ keyword[volatile] _ keyword[volatile] symbol[(] string[\"nop\"] "
        "symbol[)]");
    row("no parenthesis", "asm \"nop\"", "keyword[asm] _ string[\"nop\"]");
    // The quote after the comma is followed by another quote and closes nothing. The last quote,
    // directly before the parenthesis, does.
    row("a quote that ends nothing", "asm(\"ld r0, \" \" : )\")",
        "marker[asm(\"] a.instruction[ld] _ a.register[r0] a.unknown[,] _ "
        "a.string[\" \"] _ _ _ a.symbol[)] marker[\")]");
    // A start is recognised even within a C comment, which is cut in two and goes on after the
    // closing marker.
    row("start inside a comment", "/* asm(\"nop\") */ x",
        "comment[/* ] marker[asm(\"] a.instruction[nop] marker[\")] comment[ */] _ "
        "identifier[x]");
}

void TestAsmInCScheme::tokens()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QCOMPARE(Dump(text), expected);
}

// A C comment left open before an assembler part goes on after it, and an assembler comment
// left open in one part does not leak into the next.
void TestAsmInCScheme::statesStayApart()
{
    QCOMPARE(Dump("/* a\nasm(\"nop /* x\") b */ y\nasm(\"nop\")"),
             QStringLiteral("comment[/* a] / marker[asm(\"] a.instruction[nop] _ "
                            "a.comment[/*] a.comment[ x] marker[\")] comment[ b */] _ "
                            "identifier[y] / marker[asm(\"] a.instruction[nop] marker[\")]"));
}

// No application object is created, as the scheme works on plain bytes and needs neither widgets
// nor an event loop.
QTEST_APPLESS_MAIN(TestAsmInCScheme)
#include "tst_asmincscheme.moc"
