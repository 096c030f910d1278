/*
 * Feeds short pieces of AVR assembler source to AsmScanner and compares the tokens with expected
 * dumps. Each row of tokens_data pairs source text with a dump, and tokens hands the rows to a
 * shared helper that takes the scanner type. Two more tests cover what the dumps leave out: the
 * look each token is painted with, found through HighlightAttributes, and the agreement between
 * the scanner's word lists and its word lookup.
 */
#include "editor/asmscanner.h"
#include "editor/highlightattributes.h"

#include "support/tokendump.h"

#include <QTest>

using namespace Quilor;

class TestAsmScanner : public QObject
{
    Q_OBJECT
private slots:
    void tokens_data();
    void tokens();
    void labelColonTakesTheLabelsLook();
    void wordLists();
};

void TestAsmScanner::tokens_data()
{
    Test::AddTokenColumns();
    const auto row = Test::AddTokenRow;
    row("instruction line", "ldi r16, 0xFF ; load",
        "instruction[ldi] _ register[r16] unknown[,] _ hex[0xFF] _ comment[; load]");
    row("two directives", ".section .text", "directive[.section] _ directive[.text]");
    row("indented directive", "  .byte 1,2", "_ directive[.byte] _ number[1] unknown[,] number[2]");
    row("dot between words", "a.b", "identifier[a] symbol[.] identifier[b]");
    // The colon right after the label counts as part of the identifier, while in "x:y" below, with
    // text straight after it, it is a symbol.
    row("label", "loop: rjmp loop",
        "identifier[loop] identifier[:] _ instruction[rjmp] _ identifier[loop]");
    row("colon inside", "x:y", "register[x] symbol[:] register[y]");
    row("io register lower case", "sbi PORTB, 3\nSBI portb, 3",
        "instruction[sbi] _ io[PORTB] unknown[,] _ number[3] / "
        "instruction[SBI] _ io[portb] unknown[,] _ number[3]");
    row("pointer registers", "ld r0, Z+",
        "instruction[ld] _ register[r0] unknown[,] _ "
        "register[Z] symbol[+]");
    // A bare "0x" or "0b" is one unknown token, but "0xg" and "0b2" fall back to the number 0 and
    // leave the rest as a word. "12abc" takes one letter into the number and leaves "bc".
    row("numbers", "1.5 0b0123 0x 0b 0xg 0b2 12abc",
        "number[1.5] _ binary[0b0123] _ unknown[0x] _ unknown[0b] _ number[0] identifier[xg] _ "
        "number[0] identifier[b2] _ number[12a] identifier[bc]");
    // A backslash does not protect a quote: the third string ends at the quote after "a\", b
    // becomes a word, and the last quote opens a new string one character long.
    row("strings without escapes", "\"a;b\" 'c' \"a\\\"b\"",
        "string[\"a;b\"] _ string['c'] _ string[\"a\\\"] identifier[b] string[\"]");
    row("three quotes open", "\"\"\"x\" q", "string[\"\"\"x\"] _ identifier[q]");
    row("unclosed string", "\"abc", "string[\"abc]");
    row("preprocessor with line comment", "#define F 1 // c",
        "preprocessor[#define F 1 ] comment[// c]");
    row("preprocessor with block comment", "#if A /* c */ q",
        "preprocessor[#if A ] comment[/*] comment[ c */] _ identifier[q]");
    // "=4" is the state a line hands to the next. The empty line passes it on unchanged, so the
    // ldi line is still painted as preprocessor text; without a backslash of its own it ends the
    // run.
    row("continued preprocessor", "#define M \\\n\n  ldi r16, 1\nnop",
        "preprocessor[#define M \\] =4 / =4 / preprocessor[  ldi r16, 1] / instruction[nop]");
    row("hash after code", "nop #1", "instruction[nop] _ unknown[#] number[1]");
    row("block comment over lines", "/* a\n\nb */ nop",
        "comment[/*] comment[ a] =1 / =1 / comment[b */] _ instruction[nop]");
    row("slash star slash stays open", "/*/ x", "comment[/*] comment[/ x] =1");
    row("line comments", "nop // x\n; y", "instruction[nop] _ comment[// x] / comment[; y]");
    row("symbols", "a<=b<>c>=d<e&(f)",
        "identifier[a] symbol[<=] identifier[b] symbol[<>] "
        "identifier[c] symbol[>=] identifier[d] symbol[<] "
        "identifier[e] symbol[&] symbol[(] identifier[f] "
        "symbol[)]");
    row("other characters", "!$%?@[]~|é",
        "unknown[!] unknown[$] unknown[%] unknown[?] "
        "unknown[@] unknown[[] unknown[]] unknown[~] "
        "unknown[|] unknown[é]");
    row("words near the lists", "r32 ldix _sei",
        "identifier[r32] _ identifier[ldix] _ "
        "identifier[_sei]");
}

void TestAsmScanner::tokens()
{
    Test::CompareTokenRow<AsmScanner>();
}

// The colon's look comes from the word or number before it, so an instruction name used as a label
// has a colon painted as an instruction, and "0x1:" has one painted as hexadecimal.
void TestAsmScanner::labelColonTakesTheLabelsLook()
{
    const HighlightAttributes attributes(HighlightLanguage::AvrAsm);
    AsmScanner scanner;
    QList<HighlightToken> tokens;
    const QByteArray line = "sei: 0x1: ;";
    scanner.scanLine(line.constData(), int(line.size()), 0, tokens);
    QStringList painted;
    for (const HighlightToken &t : tokens)
        painted << attributes.at(t.attribute).property;
    QCOMPARE(painted.join(u' '), QStringLiteral("KeyAttri KeyAttri SpaceAttri HexAttri HexAttri "
                                                "SpaceAttri CommentAttri"));
}

void TestAsmScanner::wordLists()
{
    const QList<QByteArray> instructions = AsmScanner::instructions();
    const QList<QByteArray> registers = AsmScanner::registers();
    const QList<QByteArray> io = AsmScanner::ioRegisters();
    // The sizes are pinned because the loop below asks about words still in the lists and could
    // not notice one that was dropped.
    QCOMPARE(instructions.size(), 111);
    QCOMPARE(registers.size(), 41);
    QCOMPARE(io.size(), 105);
    // QVERIFY2 returns from the lambda alone, so a failure in one list does not stop the checks of
    // the next.
    const auto check = [](const QList<QByteArray> &words, AsmScanner::Kind kind) {
        for (const QByteArray &w : words) {
            for (const QByteArray &spelling : {w, w.toLower()}) {
                QVERIFY2(AsmScanner::wordKind(spelling.constData(), int(spelling.size())) == kind,
                         spelling.constData());
            }
        }
    };
    check(instructions, AsmScanner::Instruction);
    check(registers, AsmScanner::Register);
    check(io, AsmScanner::IoRegister);
}

QTEST_APPLESS_MAIN(TestAsmScanner)
#include "tst_asmscanner.moc"
