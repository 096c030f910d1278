/*
 * Checks the tables of colours and font styles that highlighted text is painted with. Describe
 * turns a whole HighlightAttributes table into lines of text, so defaults, loaded settings and
 * rejected settings can be compared as string lists. The settings tests go through SettingsElement
 * trees: one saves a changed table and loads it into a fresh one, another loads values that cannot
 * be used. A last test fixes which characters count as part of an identifier.
 */
#include "editor/highlightattributes.h"

#include <QSignalSpy>
#include <QTest>

using namespace Quilor;

namespace {

// The lowest byte is red, then green, then blue, so 0x123456 prints as "86,52,18". A colour that
// is not set prints as "none", which keeps it apart from black, "0,0,0".
QString Colour(const std::optional<int> &c)
{
    if (!c)
        return QStringLiteral("none");
    return QStringLiteral("%1,%2,%3").arg(*c & 0xFF).arg((*c >> 8) & 0xFF).arg((*c >> 16) & 0xFF);
}

// "property|name|background|foreground|style letters"
QStringList Describe(const HighlightAttributes &attributes)
{
    QStringList out;
    // Lines come out in index order, so a list from here can be indexed with constants such as
    // AsmAttr::Key, and a moved attribute shows up as a difference.
    for (int i = 0; i < attributes.count(); ++i) {
        const HighlightAttribute &a = attributes.at(i);
        QString style;
        if (a.bold)
            style += u'B';
        if (a.italic)
            style += u'I';
        if (a.underline)
            style += u'U';
        if (a.strikeOut)
            style += u'S';
        out << a.property + u'|' + a.name + u'|' + Colour(a.background) + u'|' +
                   Colour(a.foreground) + u'|' + style;
    }
    return out;
}

} // namespace

class TestHighlightAttributes : public QObject
{
    Q_OBJECT
private slots:
    void defaults_data();
    void defaults();
    void defaultAttributeByRole();
    void settingsRoundTrip();
    void badSettingsKeepTheLook();
    void identifierCharacters();
};

// Each row is the full table in index order. The two languages share many property names but not
// their positions or looks: CommentAttri is at 1 in C and 0 in assembler, and SymbolAttri is bold
// in C alone.
void TestHighlightAttributes::defaults_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("C") << int(HighlightLanguage::AvrC)
                       << QStringList{"AsmAttri|Assembler|255,255,0|128,0,128|",
                                      "CommentAttri|Comment|none|0,128,128|I",
                                      "DirecAttri|Preprocessor|none|0,128,0|",
                                      "IdentifierAttri|Identifier|none|0,0,0|",
                                      "InvalidAttri|Illegal Char|none|255,0,0|B",
                                      "KeyAttri|\"C\" Keyword|none|0,0,128|B",
                                      "NumberAttri|Number|none|128,0,128|",
                                      "HexAttri|Hexadecimal|none|128,0,128|",
                                      "OctalAttri|Octal|none|128,0,128|",
                                      "FloatAttri|Float|none|128,0,0|",
                                      "BinAttri|Binary|none|0,0,128|",
                                      "SpaceAttri|Space|255,255,255|255,255,255|",
                                      "StringAttri|String|none|128,128,0|",
                                      "CharAttri|Character|none|128,128,0|",
                                      "SymbolAttri|Symbol|none|0,0,0|B"};
    // OctalAttri and FloatAttri have neither colour set in this table, unlike their C
    // counterparts.
    QTest::newRow("assembler") << int(HighlightLanguage::AvrAsm)
                               << QStringList{"CommentAttri|Comment|none|0,128,128|I",
                                              "DirecAttri|Preprocessor|none|0,128,0|",
                                              "AsmDirecAttri|Assembler Direcive|none|0,0,0|B",
                                              "IdentifierAttri|Identifier - Asm|none|0,0,0|",
                                              "KeyAttri|AVR Instruction|none|0,100,0|B",
                                              "RegsAttri|AVR Processor Register|none|0,35,70|",
                                              "IoAttri|AVR IO Register|none|0,0,191|B",
                                              "NumberAttri|Number|none|128,0,128|",
                                              "HexAttri|Hexadecimal|none|128,0,128|",
                                              "BinAttri|Binary|none|0,64,128|",
                                              "OctalAttri|Octal|none|none|",
                                              "FloatAttri|Float|none|none|",
                                              "SpaceAttri|Space|255,255,255|255,255,255|",
                                              "StringAttri|String|none|128,128,0|",
                                              "SymbolAttri|Symbol|none|0,0,0|"};
    QTest::newRow("marker") << int(HighlightLanguage::Marker)
                            << QStringList{"MarkerAttri|Marker|none|128,128,128|"};
}

void TestHighlightAttributes::defaults()
{
    QFETCH(int, language);
    QFETCH(QStringList, expected);
    QCOMPARE(Describe(HighlightAttributes(HighlightLanguage(language))), expected);
}

// The same role must lead to the same property in both languages although the index behind it
// differs, so callers should ask by role and not carry an index from one language to the other.
void TestHighlightAttributes::defaultAttributeByRole()
{
    using Role = HighlightAttributes::Role;
    for (auto language : {HighlightLanguage::AvrC, HighlightLanguage::AvrAsm}) {
        const HighlightAttributes a(language);
        QStringList got;
        for (Role r : {Role::Comment, Role::Identifier, Role::Keyword, Role::String,
                       Role::WhiteSpace, Role::Symbol})
            got << a.at(a.defaultAttribute(r)).property;
        QCOMPARE(got, (QStringList{"CommentAttri", "IdentifierAttri", "KeyAttri", "StringAttri",
                                   "SpaceAttri", "SymbolAttri"}));
    }
}

void TestHighlightAttributes::settingsRoundTrip()
{
    HighlightAttributes c(HighlightLanguage::AvrC);
    // A copy, so the table stays as it was until setAttribute hands the edited look back.
    HighlightAttribute look = c.at(AvrCAttr::Comment);
    // Every colour and style flag set here differs from the default of CommentAttri, which has no
    // background, a foreground and italic alone. A field lost on the way to the settings or back
    // would show its default again and fail the comparison.
    look.background = 0x123456;
    look.foreground.reset();
    look.bold = look.underline = look.strikeOut = true;
    look.italic = false;
    c.setAttribute(AvrCAttr::Comment, look);
    SettingsElement stored = c.toSettings(QStringLiteral("AvrC"));
    QCOMPARE(stored.name, QStringLiteral("AvrC"));
    QCOMPARE(stored.children.size(), AvrCAttr::Count);
    // An entry with a name the table does not know must survive: it is loaded here and looked for
    // again in what the loaded table writes out.
    stored.children.append(SettingsElement{QStringLiteral("FutureAttri"), QStringLiteral("x"), {}});

    HighlightAttributes loaded(HighlightLanguage::AvrC);
    // The spy has to be connected before the load, which must give one signal for the whole table
    // and not one for each attribute.
    QSignalSpy changed(&loaded, &HighlightAttributes::changed);
    loaded.loadSettings(stored);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(Describe(loaded), Describe(c));
    QVERIFY(loaded.toSettings(QStringLiteral("AvrC")).child(QStringLiteral("FutureAttri")));

    // The marker is one attribute: its look sits directly under its key.
    HighlightAttributes marker(HighlightLanguage::Marker);
    const SettingsElement m = marker.toSettings(QStringLiteral("MarAttr"));
    QVERIFY(m.child(QStringLiteral("Foreground")));
    // Colours are stored as decimal text, here "8421504", and an unset colour as "clNone".
    QCOMPARE(m.child(QStringLiteral("Foreground"))->text, QString::number(0x808080));
    QCOMPARE(m.child(QStringLiteral("Background"))->text, QStringLiteral("clNone"));
}

// Each field is judged by itself. For KeyAttri, a colour word, a negative number and an unknown
// style leave the default look in place. For IoAttri, the foreground 255 is taken and reads as
// pure red, since red is the lowest byte, although the background next to it leaves no colour;
// fsItalic replaces the default bold and is not added to it.
void TestHighlightAttributes::badSettingsKeepTheLook()
{
    HighlightAttributes a(HighlightLanguage::AvrAsm);
    const SettingsElement bad{
        QStringLiteral("AvrAsm"),
        {},
        {SettingsElement{QStringLiteral("KeyAttri"),
                         {},
                         {{QStringLiteral("Foreground"), QStringLiteral("green"), {}},
                          {QStringLiteral("Background"), QStringLiteral("-5"), {}},
                          {QStringLiteral("Style"), QStringLiteral("fsBold,fsBlink"), {}}}},
         SettingsElement{QStringLiteral("IoAttri"),
                         {},
                         {{QStringLiteral("Foreground"), QStringLiteral("255"), {}},
                          {QStringLiteral("Background"), QString::number(0x1FFFFFFF), {}},
                          {QStringLiteral("Style"), QStringLiteral("fsItalic"), {}}}}}};
    a.loadSettings(bad);
    const QStringList d = Describe(a);
    QCOMPARE(d.at(AsmAttr::Key), QStringLiteral("KeyAttri|AVR Instruction|none|0,100,0|B"));
    QCOMPARE(d.at(AsmAttr::Io), QStringLiteral("IoAttri|AVR IO Register|none|255,0,0|I"));
}

void TestHighlightAttributes::identifierCharacters()
{
    QString accepted;
    // Starts at 1, so the null character is not asked about. Characters are collected in rising
    // code order, which is why the expected text has the underscore between the capitals and the
    // small letters.
    for (char32_t c = 1; c < 256; ++c) {
        if (IsHighlightIdentifierChar(c))
            accepted += QChar(c);
    }
    QString expected =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
    for (char32_t c = 192; c < 256; ++c) {
        // 215 and 247 are the multiplication and division signs, which sit among the accented
        // letters of Latin-1. Codes 128 to 191 are not accepted at all.
        if (c != 215 && c != 247)
            expected += QChar(c);
    }
    QCOMPARE(accepted, expected);
}

QTEST_APPLESS_MAIN(TestHighlightAttributes)
#include "tst_highlightattributes.moc"
