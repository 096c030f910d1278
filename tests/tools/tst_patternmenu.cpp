/*
 * Checks the entries of the search box's pattern menu in two steps. insertPattern looks at the
 * edit alone: which text results and where the caret lands. piecesWorkInThisEngine then types at
 * that caret and runs the resulting expression through TextMatcher, so an entry must both insert
 * properly and mean what it says. Both find their entry by its caption in PatternMenuEntries().
 */
#include "tools/patternmenu.h"
#include "tools/textmatcher.h"

#include <QTest>

using namespace Quilor;

namespace {

// The first four values after the name are the input; `text` and `caret` are what the box must
// hold afterwards.
void addRow(const char *name, const QString &box, int selStart, int selLength, const QString &entry,
            const QString &text, int caret)
{
    QTest::newRow(name) << box << selStart << selLength << entry << text << caret;
}

} // namespace

class TstPatternMenu : public QObject
{
    Q_OBJECT

private slots:
    void insertPattern_data();
    void insertPattern();
    void piecesWorkInThisEngine_data();
    void piecesWorkInThisEngine();
};

void TstPatternMenu::insertPattern_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");

    // "[^]" goes in at 2 and the caret moves two further to 4, between "^" and "]", ready for the
    // characters to exclude.
    addRow("caret between b and c", "abc", 2, 0, "Character Not in Range", "ab[^]c", 4);
    // The two selected characters from position 2 are removed, and the caret ends behind the point
    // at 2 + 1 = 3.
    addRow("replaces the remembered selection", "abXYc", 2, 2, "Any Character", "ab.c", 3);
    addRow("pairs land between their halves", "x", 1, 0, "Tagget Expression", "x()", 2);
    addRow("empty box", "", 0, 0, "Group", "{}", 1);
    // The start 5 is cut to the length 2 and the selection becomes empty, so "|" is appended and
    // the caret stands at 3.
    addRow("a stale selection past the text is cut to it", "ab", 5, 3, "Or", "ab|", 3);
}

void TstPatternMenu::insertPattern()
{
    QFETCH(QString, box);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(int, caret);

    const QList<PatternMenuEntry> &entries = PatternMenuEntries();
    // The comparison is exact, so the captions in the rows must be spelled just as in the menu
    // table.
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const PatternMenuEntry &e) { return e.caption == entry; });
    // Must come before `it` is dereferenced: an unknown caption fails the row here.
    QVERIFY(it != entries.end());
    const SearchBoxText result = InsertPattern(box, selStart, selLength, it->text, it->caretOffset);
    QCOMPARE(result.text, text);
    QCOMPARE(result.caret, caret);
}

void TstPatternMenu::piecesWorkInThisEngine_data()
{
    QTest::addColumn<QString>("before"); // the box's text, the caret at its end
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed"); // at the caret the piece leaves
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start"); // of the first match
    QTest::addColumn<int>("end");

    QTest::newRow("Tagget Expression captures") << ""
                                                << "Tagget Expression"
                                                << "ab"
                                                << "xaby" << 1 << 3;
    // The expression becomes "PORTC|PORTB"; only its right side occurs in the text, at [4, 9).
    QTest::newRow("Or takes either side") << "PORTC"
                                          << "Or"
                                          << "PORTB"
                                          << "x = PORTB;" << 4 << 9;
    QTest::newRow("Not excludes the character") << ""
                                                << "Not"
                                                << "a"
                                                << "aab" << 2 << 3;
    // Typing 2 between the braces gives "a{2}". The single a at 0 is not enough, so the match is
    // the pair at [2, 4).
    QTest::newRow("Group counts what stands before") << "a"
                                                     << "Group"
                                                     << "2"
                                                     << "a aa" << 2 << 4;
    // The y at 2 comes first in the text although x was typed first: the order within the set does
    // not matter.
    QTest::newRow("Character in Range") << ""
                                        << "Character in Range"
                                        << "xy"
                                        << "abyx" << 2 << 3;
    // Nothing is typed after this piece; the match has to take the whole run of three, not stop
    // after one.
    QTest::newRow("1 or More Matches") << "a"
                                       << "1 or More Matches"
                                       << ""
                                       << "baaa" << 1 << 4;
}

// Each piece, filled in where it leaves the caret, means in the search engine what its caption
// names.
void TstPatternMenu::piecesWorkInThisEngine()
{
    QFETCH(QString, before);
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);

    const QList<PatternMenuEntry> &entries = PatternMenuEntries();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const PatternMenuEntry &e) { return e.caption == entry; });
    QVERIFY(it != entries.end());
    SearchBoxText box = InsertPattern(before, before.size(), 0, it->text, it->caretOffset);
    // The text goes in at the caret, not at the end: for "a{}" the caret is 2, which puts it
    // inside the braces.
    box.text.insert(box.caret, typed);

    // The last two values are match case on and whole word off.
    TextMatcher matcher({box.text, SearchEngine::RegularExpression, true, false});
    // Checked before searching, so a piece that makes a malformed expression reports the engine's
    // message and not just a lacking match.
    QVERIFY2(matcher.isValid(), qPrintable(box.text + u": " + matcher.errorString()));
    matcher.setText(text);
    const std::optional<TextMatch> match = matcher.next(0, text.size());
    QVERIFY2(match, qPrintable(box.text));
    QCOMPARE(match->start, start);
    QCOMPARE(match->end, end);
}

QTEST_APPLESS_MAIN(TstPatternMenu)
#include "tst_patternmenu.moc"
