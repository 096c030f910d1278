/*
 * Checks that searching the undecoded bytes of a file gives the same matches as searching its
 * decoded text. The first test runs both matchers over each fixture and compares positions after
 * converting byte offsets to UTF-16 units. The second checks how ClassifyTextBytes judges an
 * encoding and that it agrees with DecodeText about Latin-1. The third fixes when canSearch() may
 * accept a pattern, which is what the first test relies on to skip needles.
 */
#include "editor/textfile.h"
#include "support/testsupport.h"
#include "tools/bytematcher.h"

#include <QStringDecoder>
#include <QTest>

using namespace Quilor;

// Needed for the enum to be a test table column and to be read back with QFETCH.
Q_DECLARE_METATYPE(Quilor::TextBytes::Spelling)

namespace {

// The fixtures under tests/data/textsearch/: ASCII with CR LF; UTF-8 with letters beyond ASCII
// around the needle, the Kelvin sign and the long s (they fold to "k" and "s"), the micro and mu
// signs and a character beyond the BMP; a byte-order mark followed by one that is text; Latin-1
// with its own letters beside the needle; bytes that are not UTF-8 after a byte-order mark; lines
// longer than a row shows.
const char *const kFixtures[] = {"ascii-crlf.c", "utf8.c",     "utf8-bom.c",
                                 "latin1.c",     "not-utf8.c", "long-lines.c"};

QStringList needles()
{
    // Short and doubled needles give overlapping matches; the others bring letters whose case
    // folding crosses the ASCII border, line ends, a byte-order mark inside the text, a lone
    // surrogate and the empty needle.
    return {QStringLiteral("ma"),
            QStringLiteral("mask"),
            QStringLiteral("MASK"),
            QStringLiteral("k"),
            QStringLiteral("s"),
            QStringLiteral("kk"),
            QStringLiteral("maskmask"),
            QStringLiteral("\u00e9"),
            QStringLiteral("\u00c9T"),
            QStringLiteral("\u00b5s"),
            QStringLiteral("\u03bc"),
            QStringLiteral("\u212a"),
            QStringLiteral("\u00df"),
            QStringLiteral("\u00ff"),
            QStringLiteral("\u20acmask"),
            QStringLiteral("\U0001D49Cmask"),
            QStringLiteral("\ufeffmask"),
            QStringLiteral("k;\r\n\tm"),
            QStringLiteral("mask\r\n"),
            QString(u'\xD835'),
            QString()};
}

// The UTF-16 units that `bytes` of the text decode to, a byte-order mark included.
qsizetype units(QByteArrayView bytes, TextBytes::Spelling spelling)
{
    // ASCII and Latin-1 use one byte for each UTF-16 unit, so the byte count is already the
    // answer.
    if (spelling != TextBytes::Spelling::Utf8)
        return bytes.size();
    // By default the decoder drops a leading mark. Here it must stay, as U+FEFF: the bytes EF BB
    // BF count as one unit, and dropping them would shift each later offset by one.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return QString(utf8.decode(bytes)).size();
}

// Every match, as [start, end) in UTF-16 units, stepping on one character after each start.
QList<std::pair<qsizetype, qsizetype>> textMatches(const SearchPattern &pattern, QStringView text)
{
    TextMatcher matcher(pattern);
    matcher.setText(text);
    QList<std::pair<qsizetype, qsizetype>> found;
    // Continuing from the character after the start, not from the end, also finds overlapping
    // matches: "kk" in "kkk" gives [0, 2) and [1, 3). NextCharacter keeps the step from landing
    // between the halves of a surrogate pair.
    for (auto match = matcher.next(0, text.size()); match;
         match = matcher.next(NextCharacter(text, match->start), text.size()))
        found.append({match->start, match->end});
    return found;
}

QList<std::pair<qsizetype, qsizetype>> byteMatches(const ByteMatcher &matcher,
                                                   const TextBytes &text)
{
    QList<std::pair<qsizetype, qsizetype>> found;
    // One byte is a fine step even in UTF-8, because an encoded needle cannot begin on a
    // continuation byte.
    for (auto match = matcher.next(0); match; match = matcher.next(match->start + 1))
        found.append({units(text.text.first(match->start), text.spelling),
                      units(text.text.first(match->end), text.spelling)});
    return found;
}

} // namespace

class TstByteMatcher : public QObject
{
    Q_OBJECT

private slots:
    void findsWhatTheTextMatcherFinds_data();
    void findsWhatTheTextMatcherFinds();
    void spellingAsTheEditorReadsIt_data();
    void spellingAsTheEditorReadsIt();
    void usableWhereTheBytesDecide_data();
    void usableWhereTheBytesDecide();
};

void TstByteMatcher::findsWhatTheTextMatcherFinds_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    // Six fixtures with two settings of each flag make 24 rows.
    for (const char *fixture : kFixtures) {
        for (const bool matchCase : {false, true}) {
            for (const bool wholeWord : {false, true}) {
                QTest::addRow("%s, %s, %s", fixture, matchCase ? "match case" : "case ignored",
                              wholeWord ? "whole word" : "anywhere")
                    << QString::fromLatin1(fixture) << matchCase << wholeWord;
            }
        }
    }
}

void TstByteMatcher::findsWhatTheTextMatcherFinds()
{
    QFETCH(QString, fixture);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);

    const QByteArray bytes = Test::readBytes(Test::dataPath("textsearch/" + fixture));
    const QString decoded = DecodeText(bytes).text;
    const TextBytes text = ClassifyTextBytes(bytes);
    // Both sides must measure the text alike before any match positions can be compared.
    QCOMPARE(units(text.text, text.spelling), decoded.size());
    int usable = 0;
    for (const QString &needle : needles()) {
        const SearchPattern pattern{needle, SearchEngine::Plain, matchCase, wholeWord};
        ByteMatcher matcher(pattern, text.spelling);
        // A refused needle has no result on the bytes to compare; the third test covers which ones
        // may be refused.
        if (!matcher.canSearch(text.text))
            continue;
        ++usable;
        matcher.setText(text.text);
        // The expected list comes from the decoded text, so the row also fails on a match that
        // only one side finds.
        const auto expected = textMatches(pattern, decoded);
        if (byteMatches(matcher, text) != expected)
            QFAIL(qPrintable("needle \"" + needle + "\" found elsewhere on the bytes"));
    }
    QVERIFY(usable > 0); // the row tried the bytes
}

void TstByteMatcher::spellingAsTheEditorReadsIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextBytes::Spelling>("spelling");
    QTest::addColumn<qsizetype>("skipped"); // bytes before the text

    using S = TextBytes::Spelling;
    QTest::newRow("empty") << QByteArray() << S::Ascii << qsizetype(0);
    QTest::newRow("ASCII after a mark")
        << QByteArray("\xEF\xBB\xBFint x;") << S::Ascii << qsizetype(3);
    QTest::newRow("multi-byte") << QByteArray("caf\xC3\xA9") << S::Utf8 << qsizetype(0);
    // E2 82 opens a three-byte sequence whose last byte is absent. One such flaw makes the whole
    // text Latin-1.
    QTest::newRow("cut short at the end") << QByteArray("x \xE2\x82") << S::Latin1 << qsizetype(0);
    // C0 AF is a two-byte spelling of "/", which UTF-8 forbids. As the text is then Latin-1, the
    // three bytes of the mark are ordinary characters and nothing is skipped.
    QTest::newRow("overlong, mark kept as text")
        << QByteArray("\xEF\xBB\xBF\xC0\xAF") << S::Latin1 << qsizetype(0);
    // These bytes would decode to U+D800, which is half of a surrogate pair and not a character.
    QTest::newRow("surrogate spelled in UTF-8")
        << QByteArray("\xED\xA0\x80") << S::Latin1 << qsizetype(0);
    // These bytes would decode to U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << S::Latin1 << qsizetype(0);
}

void TstByteMatcher::spellingAsTheEditorReadsIt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextBytes::Spelling, spelling);
    QFETCH(qsizetype, skipped);

    const TextBytes text = ClassifyTextBytes(bytes);
    QCOMPARE(text.spelling, spelling);
    QCOMPARE(text.text.toByteArray(), bytes.sliced(skipped));
    const DecodedText decoded = DecodeText(bytes);
    // Only the choice of Latin-1 is compared, so rows expecting Ascii and rows expecting Utf8 both
    // just require that the editor did not fall back to it.
    QCOMPARE(decoded.format.encoding == TextFormat::Encoding::Latin1,
             spelling == TextBytes::Spelling::Latin1);
}

void TstByteMatcher::usableWhereTheBytesDecide_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("usable");

    const QByteArray utf8("caf\xC3\xA9 portk mask");
    // The bytes here are plain ASCII, so it is the engine alone that rules the pattern out.
    QTest::newRow("regex") << "mask" << true << true << QByteArray("mask") << false;
    // The Kelvin sign folds to "k", yet the text needs no decoding: each of its bytes is one
    // character.
    QTest::newRow("ASCII text, any needle")
        << "\u212a\u00e9" << false << false << QByteArray("int k;") << true;
    QTest::newRow("Latin-1 text, any needle")
        << "\u03bc\u20ac" << false << false << QByteArray("caf\xE9") << true;
    QTest::newRow("UTF-8, match case") << "caf\u00e9" << false << true << utf8 << true;
    // Half a surrogate pair has no UTF-8 spelling, so there is no byte sequence to look for.
    QTest::newRow("UTF-8, match case, lone surrogate")
        << QString(u'\xD835') << false << true << utf8 << false;
    QTest::newRow("UTF-8, case ignored, ASCII") << "uart_putc" << false << false << utf8 << true;
    QTest::newRow("UTF-8, case ignored, no Kelvin sign for the k")
        << "PORTK" << false << false << utf8 << true;
    // E2 84 AA is the Kelvin sign. With case ignored it matches the needle's K, but it is three
    // bytes long where "k" is one, so comparing bytes would miss it.
    QTest::newRow("UTF-8, case ignored, a Kelvin sign for the k")
        << "PORTK" << false << false << utf8 + "\xE2\x84\xAA" << false;
    QTest::newRow("UTF-8, case ignored, a long s for the s")
        << "mask" << false << false << utf8 + "\xC5\xBF" << false;
    // The long s matters only to a needle containing an s; PORTK has none, so the bytes still
    // decide.
    QTest::newRow("UTF-8, case ignored, a long s, no s in the needle")
        << "PORTK" << false << false << utf8 + "\xC5\xBF" << true;
    QTest::newRow("UTF-8, case ignored, beyond ASCII")
        << "caf\u00e9" << false << false << utf8 << false;
}

void TstByteMatcher::usableWhereTheBytesDecide()
{
    QFETCH(QString, needle);
    QFETCH(bool, regex);
    QFETCH(bool, matchCase);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, usable);

    const SearchPattern pattern{
        needle, regex ? SearchEngine::RegularExpression : SearchEngine::Plain, matchCase, false};
    const TextBytes text = ClassifyTextBytes(bytes);
    QCOMPARE(ByteMatcher(pattern, text.spelling).canSearch(text.text), usable);
}

QTEST_APPLESS_MAIN(TstByteMatcher)
#include "tst_bytematcher.moc"
