/*
 * Checks which highlighting attributes belong to a word clicked in the sample text. SampleTokenAt
 * scans one line in the given language, starting from the state the line before left, and returns
 * the token under a byte position. AttributesForToken then turns that token into the attributes to
 * select, which can lie in the C scheme, the assembler scheme or both. The data rows walk through
 * the kinds of token, and a last test covers positions outside the line.
 */
#include "tools/sampletoken.h"

#include <QtTest>

using namespace Quilor;

// QFETCH and addColumn carry the values as QVariant, which needs these types declared. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(Quilor::SampleLanguage)
Q_DECLARE_METATYPE(QList<Quilor::AttributeRef>)

namespace {

using L = HighlightLanguage;

AttributeRef cAttr(int index)
{
    return {L::AvrC, index};
}

AttributeRef asmAttr(int index)
{
    return {L::AvrAsm, index};
}

} // namespace

class TestSampleToken : public QObject
{
    Q_OBJECT

private slots:
    // The state is 0 for a line that starts fresh. Where two targets are expected, the C one comes
    // first, and the comparison depends on that order.
    void clickedWordSelectsAttributes_data()
    {
        QTest::addColumn<SampleLanguage>("language");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("word"); // clicked on its second byte
        QTest::addColumn<QList<AttributeRef>>("targets");

        const auto C = SampleLanguage::C;
        const auto Mixed = SampleLanguage::CWithAssembler;
        const auto Asm = SampleLanguage::Assembler;
        // Shared by several rows. The words in them are found by their first occurrence, so a
        // change to either line can move a click to another token.
        const QByteArray decl = "extern char Decimal[256]; // Line Comment";
        const QByteArray inline_ = "  volatile asm(\" push R26       \");";
        QTest::newRow("C identifier")
            << C << decl << 0 << QByteArray("Decimal") << QList{cAttr(AvrCAttr::Identifier)};
        // In the mixed language, code outside the asm part is still coloured as C.
        QTest::newRow("C keyword")
            << Mixed << decl << 0 << QByteArray("char") << QList{cAttr(AvrCAttr::Key)};
        QTest::newRow("line comment") << C << decl << 0 << QByteArray("Line")
                                      << QList{cAttr(AvrCAttr::Comment), asmAttr(AsmAttr::Comment)};
        // Nothing in this line opens or closes a comment; only the state passed in makes it one.
        QTest::newRow("comment carried from the line before")
            << C << QByteArray("   change it's highlighting attributes.")
            << int(AvrCScanner::RangeComment) << QByteArray("change")
            << QList{cAttr(AvrCAttr::Comment), asmAttr(AsmAttr::Comment)};
        // The second byte is the semicolon, so that is where the click lands.
        QTest::newRow("symbol") << C << decl << 0 << QByteArray("];")
                                << QList{cAttr(AvrCAttr::Symbol), asmAttr(AsmAttr::Symbol)};
        QTest::newRow("number") << C << decl << 0 << QByteArray("256")
                                << QList{cAttr(AvrCAttr::Number), asmAttr(AsmAttr::Number)};
        QTest::newRow("hexadecimal")
            << C << QByteArray("int  Hexadecimal[0x10F0];") << 0 << QByteArray("0x10F0")
            << QList{cAttr(AvrCAttr::Hex), asmAttr(AsmAttr::Hex)};
        QTest::newRow("octal") << C << QByteArray("volatile char Octal[077]; ") << 0
                               << QByteArray("077")
                               << QList{cAttr(AvrCAttr::Octal), asmAttr(AsmAttr::Octal)};
        // Only the start of the number is given, so the click falls on the b of the prefix and
        // must still find the whole number.
        QTest::newRow("binary") << C << QByteArray("unsigned int Binary[0b10001100];") << 0
                                << QByteArray("0b1")
                                << QList{cAttr(AvrCAttr::Binary), asmAttr(AsmAttr::Binary)};
        QTest::newRow("float") << C << QByteArray("float FloatNumber = 23.4;") << 0
                               << QByteArray("23.4")
                               << QList{cAttr(AvrCAttr::Float), asmAttr(AsmAttr::Float)};
        // The leading 0 makes it octal, where 8 is not a digit. This kind has a target in the C
        // scheme only.
        QTest::newRow("invalid number") << C << QByteArray("char InvalidNumber[0877];") << 0
                                        << QByteArray("0877") << QList{cAttr(AvrCAttr::Invalid)};
        QTest::newRow("character") << C << QByteArray("  character = 'K';") << 0
                                   << QByteArray("'K'") << QList{cAttr(AvrCAttr::Char)};
        QTest::newRow("preprocessor")
            << C << QByteArray("#define PREPROCESSOR 1") << 0 << QByteArray("PREPROCESSOR")
            << QList{cAttr(AvrCAttr::Directive), asmAttr(AsmAttr::Directive)};
        // Inside the asm string of the mixed language the text is scanned as assembler, so push is
        // an instruction and R26 a register.
        QTest::newRow("instruction inside C")
            << Mixed << inline_ << 0 << QByteArray("push") << QList{asmAttr(AsmAttr::Key)};
        QTest::newRow("register inside C")
            << Mixed << inline_ << 0 << QByteArray("R26") << QList{asmAttr(AsmAttr::Registers)};
        // The asm( that switches the language has an attribute of its own, in neither the C nor
        // the assembler scheme.
        QTest::newRow("marker") << Mixed << inline_ << 0 << QByteArray("asm(")
                                << QList{AttributeRef{L::Marker, 0}};
        // The same line and word as in the mixed row above, but in plain C the asm part is an
        // ordinary string.
        QTest::newRow("a string without the scheme")
            << C << inline_ << 0 << QByteArray("push")
            << QList{cAttr(AvrCAttr::String), asmAttr(AsmAttr::String)};
        QTest::newRow("processor register")
            << Asm << QByteArray("  push ZL") << 0 << QByteArray("ZL")
            << QList{asmAttr(AsmAttr::Registers)};
        QTest::newRow("assembler instruction")
            << Asm << QByteArray("  push ZL") << 0 << QByteArray("push")
            << QList{asmAttr(AsmAttr::Key)};
        QTest::newRow("I/O register") << Asm << QByteArray("  out RAMPZ, ZL") << 0
                                      << QByteArray("RAMPZ") << QList{asmAttr(AsmAttr::Io)};
        QTest::newRow("assembler directive")
            << Asm << QByteArray(".global GetFlashByte") << 0 << QByteArray(".global")
            << QList{asmAttr(AsmAttr::AsmDirective)};
        QTest::newRow("assembler identifier")
            << Asm << QByteArray(".global GetFlashByte") << 0 << QByteArray("GetFlashByte")
            << QList{asmAttr(AsmAttr::Identifier)};
        QTest::newRow("assembler comment")
            << Asm << QByteArray("; Right-click on the symbol") << 0 << QByteArray("Right")
            << QList{cAttr(AvrCAttr::Comment), asmAttr(AsmAttr::Comment)};
        // Blanks do form a token, since the test requires one, but there is no attribute to select
        // for them.
        QTest::newRow("blank") << Asm << QByteArray("  push ZL") << 0 << QByteArray("  ")
                               << QList<AttributeRef>{};
    }

    void clickedWordSelectsAttributes()
    {
        QFETCH(SampleLanguage, language);
        QFETCH(QByteArray, line);
        QFETCH(int, state);
        QFETCH(QByteArray, word);
        QFETCH(QList<AttributeRef>, targets);
        const int at = int(line.indexOf(word));
        // indexOf gives -1 for a word that isn't in the line; without this check a mistyped row
        // would click at 0 and might pass by chance.
        QVERIFY(at >= 0);
        const std::optional<SampleToken> token = SampleTokenAt(language, line, state, at + 1);
        QVERIFY(token);
        // The token must cover the clicked byte, its end being exclusive. For ZL in "  push ZL"
        // the word starts at 7 and the click is at 8, so a token of start 7 and length 2 passes: 7
        // <= 8 < 9.
        QVERIFY(token->start <= at + 1 && at + 1 < token->start + token->length);
        QCOMPARE(AttributesForToken(*token), targets);
    }

    void nothingPastTheLine()
    {
        const QByteArray line = "  ret";
        // Position 5 is one past the last byte of this five-byte line. An empty line has no valid
        // position at all, and a negative one must be refused before it is used as an index.
        QVERIFY(!SampleTokenAt(SampleLanguage::Assembler, line, 0, int(line.size())));
        QVERIFY(!SampleTokenAt(SampleLanguage::C, QByteArray(), 0, 0));
        QVERIFY(!SampleTokenAt(SampleLanguage::C, line, 0, -1));
    }
};

QTEST_APPLESS_MAIN(TestSampleToken)
#include "tst_sampletoken.moc"
