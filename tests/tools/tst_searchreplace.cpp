/*
 * Checks finding and replacing within a single text, by way of three calls: a search, the same
 * search with wrap-around, and the replacement of the current selection. Texts are written with
 * their selection marked inside them; a helper splits each into plain text and positions, and
 * another puts the markers back into the outcome for comparison. The calls return a new selection
 * and, for replacements, an edit to be made, so the tests apply that edit themselves before
 * comparing. Data tables hold the cases, and flag words in them become the search options.
 */
#include "tools/searchreplace.h"

#include <QTest>

using namespace Quilor;

namespace {

// Texts with the selection marked in them: "«" is the anchor and "|" the caret; a text with only
// "|" has an empty selection there.
struct Marked
{
    QString text;
    TextSelection selection;
};

// Markers are taken out as they are met, so positions count only real characters: "ab«cd|ef" gives
// "abcdef" with anchor 2 and caret 4. The caret may come before the anchor, which describes a
// selection made backwards. Without an anchor mark both positions equal the caret.
Marked parseMarked(const QString &marked)
{
    Marked result;
    qsizetype anchor = -1;
    qsizetype caret = 0;
    for (const QChar c : marked) {
        if (c == u'«')
            anchor = result.text.size();
        else if (c == u'|')
            caret = result.text.size();
        else
            result.text += c;
    }
    result.selection = {anchor < 0 ? caret : anchor, caret};
    return result;
}

// The reverse of parseMarked. An empty selection gets the caret mark alone.
QString marked(const QString &text, TextSelection selection)
{
    QString out;
    // Runs one step past the last character so that a marker at the very end of the text is
    // written.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == selection.anchor && !selection.isEmpty())
            out += u'«';
        if (i == selection.caret)
            out += u'|';
        if (i < text.size())
            out += text[i];
    }
    return out;
}

// "case word back whole sel regex" in any order.
SearchRequest request(const QString &pattern, const QString &flags, const QString &replacement = {})
{
    // Whole words are compared here, and empty parts are dropped so that "" sets no option.
    // replaceAll has no flag word; the tests that need it set it on the returned request.
    const QStringList words = flags.split(u' ', Qt::SkipEmptyParts);
    SearchRequest r;
    r.pattern = pattern;
    r.replacement = replacement;
    r.engine = words.contains("regex") ? SearchEngine::RegularExpression : SearchEngine::Plain;
    r.options.matchCase = words.contains("case");
    r.options.wholeWord = words.contains("word");
    r.options.backwards = words.contains("back");
    r.options.wholeText = words.contains("whole");
    r.options.selectionOnly = words.contains("sel");
    return r;
}

// The edit replaces the range from start up to but not including end: 2, 4 and "X" turn "abcdef"
// into "abXef". Without an edit the text comes back as it was.
QString applied(QString text, const SearchReplaceResult &result)
{
    if (result.edit)
        text.replace(result.edit->start, result.edit->end - result.edit->start, result.edit->text);
    return text;
}

// The three add functions stream their values in the order of the addColumn calls of their data
// function, so a new column must be added in both places.
void addFind(const char *name, const QString &before, const QString &pattern, const QString &flags,
             bool wrap, int count, const QString &after)
{
    QTest::newRow(name) << before << pattern << flags << wrap << count << after;
}

void addReplaceAll(const char *name, const QString &before, const QString &pattern,
                   const QString &replacement, const QString &flags, int count,
                   const QString &after)
{
    QTest::newRow(name) << before << pattern << replacement << flags << count << after;
}

void addReplaceSelection(const char *name, const QString &before, const QString &pattern,
                         const QString &replacement, const QString &flags, const QString &after)
{
    QTest::newRow(name) << before << pattern << replacement << flags << after;
}

} // namespace

class TstSearchReplace : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void wrapIsReported_data();
    void wrapIsReported();
    void replaceAll_data();
    void replaceAll();
    void replaceSelection_data();
    void replaceSelection();
    void invalidRegularExpressionChangesNothing_data();
    void invalidRegularExpressionChangesNothing();
};

void TstSearchReplace::find_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("after");

    addFind("forward from the caret", "int a; |int b; int c;", "int", "", false, 1,
            "int a; «int| b; int c;");
    // The search starts at the caret, 3, behind the selected match. Starting at the anchor would
    // find the same "int" again.
    addFind("a selected match moves on", "«int| int", "int", "", false, 1, "int «int|");
    addFind("past the last match finds nothing", "int x |y", "int", "", false, 0, "int x |y");
    addFind("past the last match wraps to the first", "int a int |y", "int", "", true, 1,
            "«int| a int y");
    // Going backwards the search has to start from the selection's start, 6, and not from the
    // caret at 9, or it would return the selected match. The caret is left at the start of the new
    // match, ready for the next step back.
    addFind("backwards from a selected match", "int a «int| b", "int", "back", false, 1,
            "|int« a int b");
    addFind("backwards wraps to the last", "a |x int y int", "int", "back", true, 1,
            "a x int y |int«");
    addFind("case ignored by default", "|PORTB", "portb", "", false, 1, "«PORTB|");
    addFind("match case", "|Int int", "int", "case", false, 1, "Int «int|");
    addFind("whole word", "|counter count", "count", "word", false, 1, "counter «count|");
    addFind("whole word: underscore and digits are word characters", "|my_count count2", "count",
            "word", true, 0, "|my_count count2");
    // The first "größe" follows "Ä". A word test that knew only ASCII letters would wrongly accept
    // it at position 1; the right match starts at 7.
    addFind("whole word: Unicode letters are word characters",
            QString("|\u00C4gr\u00F6\u00DFe gr\u00F6\u00DFe"), QString("gr\u00F6\u00DFe"), "word",
            false, 1, QString("\u00C4gr\u00F6\u00DFe «gr\u00F6\u00DFe|"));
    addFind("whole word backwards", "count counter|", "count", "word back", false, 1,
            "|count« counter");
    addFind("empty pattern finds nothing", "|abc", "", "", true, 0, "|abc");
    addFind("empty regex finds nothing", "|abc", "", "regex", true, 0, "|abc");
    // The range is the selection, 4 to 11, so the search begins at its start although the caret is
    // at its end.
    addFind("selection only", "int «a int b| int", "int", "sel", false, 1, "int a «int| b int");
    addFind("selection only without a selection", "int |a", "int", "sel", false, 0, "int |a");
    // The range ends at 5. From 3 and 4 the pattern would run on to 7, so those starts are refused
    // and not cut short to "cd". The greatest start whose match stays inside is 1, giving the
    // single "b".
    addFind("regex: a match does not reach past the range", "ab cd|ef", "\\w+", "regex back", false,
            1, "a|b« cdef");
    // An empty match at the caret would leave the selection where it was, and repeated searches
    // would be stuck there. The next line start, 2, is taken instead.
    addFind("regex: ^ at the caret moves on to the next line", "|a\nb", "^", "regex", false, 1,
            "a\n|b");
    addFind("regex: ^ wraps to the start of the text", "a\n|b", "^", "regex", true, 1, "|a\nb");
    addFind("regex: $ before CR LF", "|ab\r\ncd", "b$", "regex", false, 1, "a«b|\r\ncd");
    addFind("regex: . stops at a line end", "|a\r\nc", "a.c", "regex", true, 0, "|a\r\nc");
    // The match from 5 to 9 is "foo2", since the pattern takes one digit only; the second 2 stays
    // outside.
    addFind("regex backwards: greatest start", "foo1 foo22|", "fo+\\d", "regex back", false, 1,
            "foo1 |foo2«2");
    // The "x" that the look-behind needs is at 4, just before the range starts at 5. The
    // expression therefore has to be run on the full text with an offset, not on a copy of the
    // range.
    addFind("regex: look-behind sees before the range", "xab x|ab", "(?<=x)ab", "regex", false, 1,
            "xab x«ab|");
    addFind("regex: case ignored by default", "|UART", "u.rt", "regex", false, 1, "«UART|");
    // A QString can hold half of a surrogate pair, which is not valid UTF-16. The match behind it,
    // 1 to 3, must still be found.
    addFind("regex: a lone surrogate does not stop the search",
            QString(u'|') + QChar(0xD800) + "ab", "a.", "regex", false, 1,
            QString(QChar(0xD800)) + "«ab|");
    addFind("regex: tagged-expression piece is literal", "f(x) |g()", "\\(\\)", "regex", false, 1,
            "f(x) g«()|");
    addFind("regex: not piece is literal", "|a ~b", "~", "regex", false, 1, "a «~|b");
    addFind("regex: or piece is literal", "|a b!", "\\!", "regex", false, 1, "a b«!|");
    addFind("regex: group piece is literal", "|x{1} {}", "\\{\\}", "regex", false, 1, "x{1} «{}|");
}

void TstSearchReplace::find()
{
    QFETCH(QString, before);
    QFETCH(QString, pattern);
    QFETCH(QString, flags);
    QFETCH(bool, wrap);
    QFETCH(int, count);
    QFETCH(QString, after);

    const Marked input = parseMarked(before);
    const SearchRequest r = request(pattern, flags);
    const SearchReplaceResult result = wrap ? SearchWithWrap(input.text, input.selection, r)
                                            : SearchReplace(input.text, input.selection, r);
    QVERIFY(!result.invalidPattern());
    // Finding only moves the selection. When nothing is found, the rows expect the selection
    // unchanged.
    QVERIFY(!result.edit);
    QCOMPARE(result.count, count);
    QCOMPARE(marked(input.text, result.selection), after);
}

void TstSearchReplace::wrapIsReported_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("found ahead") << "int |a int"
                                 << "int"
                                 << "" << 1 << false;
    QTest::newRow("found past the end") << "int a |b"
                                        << "int"
                                        << "" << 1 << true;
    // The match starts at the caret and so lies ahead of it; a backwards search reaches it only by
    // wrapping.
    QTest::newRow("found past the start, backwards") << "a |int"
                                                     << "int"
                                                     << "back" << 1 << true;
    // wrapped tells that a match came from beyond the end, so it stays false when the second pass
    // finds nothing either.
    QTest::newRow("found nowhere") << "|a b"
                                   << "int"
                                   << "" << 0 << false;
}

void TstSearchReplace::wrapIsReported()
{
    QFETCH(QString, before);
    QFETCH(QString, pattern);
    QFETCH(QString, flags);
    QFETCH(int, count);
    QFETCH(bool, wrapped);
    const Marked input = parseMarked(before);
    const SearchReplaceResult result =
        SearchWithWrap(input.text, input.selection, request(pattern, flags));
    QCOMPARE(result.count, count);
    QCOMPARE(result.wrapped, wrapped);
}

void TstSearchReplace::replaceAll_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("after");

    addReplaceAll("three matches over the whole text", "a x |a x a", "a", "bb", "whole", 3,
                  "bb x bb x bb|");
    addReplaceAll("from the caret only", "a |a a", "a", "b", "", 2, "a b b|");
    // The caret ends up behind the replacement that is last in the text, whichever way the search
    // went.
    addReplaceAll("backwards from the caret", "a a| a", "a", "b", "back", 2, "b b| a");
    addReplaceAll("nothing found changes nothing", "a |b", "z", "y", "whole", 0, "a |b");
    addReplaceAll("whole word and case", "|Port port ports", "port", "P", "whole word case", 1,
                  "Port P| ports");
    // The selection grows with its contents: two replacements, each two characters longer, move
    // its end from 5 to 9.
    addReplaceAll("selection only keeps the selection on the replaced text", "a «a a| a", "a",
                  "xyz", "sel", 2, "a «xyz xyz| a");
    // The direction is kept as well. Both letters go, leaving only the space between them
    // selected, with the caret at 2 and the anchor at 3.
    addReplaceAll("selection only, caret at the start", "a |a a« a", "a", "", "sel", 2, "a | « a");
    addReplaceAll("plain replacement is literal", "|ab", "b", "\\1\\n", "whole", 1, "a\\1\\n|");
    addReplaceAll("regex: groups swapped", "|k=1; j=22;", "(\\w)=(\\d+)", "\\2=\\1", "regex whole",
                  2, "1=k; 22=j|;");
    addReplaceAll("regex: \\0, escapes and a lone backslash", "|ab", "b", "[\\0]\\\\\\t\\q\\",
                  "regex whole", 1, "a[b]\\\t\\q\\|");
    // Group 1 exists but matched nothing and group 2 does not exist; both give empty text.
    addReplaceAll("regex: a group that took no part is empty", "|ab", "a(x)?b", "<\\1\\2>",
                  "regex whole", 1, "<>|");
    // Two prefixes and not three: the position after the final line break is not counted as a
    // line.
    addReplaceAll("regex: ^ prefixes every line", "|a\r\nb\n", "^", "// ", "regex whole", 2,
                  "// a\r\n// |b\n");
    // The four matches are the empty one at 0, "aaa" from 1 to 4, the empty one at 4 and the empty
    // one at 5. After an empty match the search has to step on by a character, or it would not
    // end.
    addReplaceAll("regex: empty matches between and after", "|baaac", "a*", "-", "regex whole", 4,
                  "-b--c-|");
    // From 0 as from 1 the match would run to 3, past the selection's end at 2, so nothing is
    // replaced. It is not shortened to the selected "aa".
    addReplaceAll("regex: selection only, a match may not cross its end", "«aa|a a", "a+", "X",
                  "regex sel", 0, "«aa|a a");
    addReplaceAll("regex: replacement with a line break", "|a;b", ";", "\\r\\n", "regex whole", 1,
                  "a\r\n|b");
}

void TstSearchReplace::replaceAll()
{
    QFETCH(QString, before);
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QString, flags);
    QFETCH(int, count);
    QFETCH(QString, after);

    const Marked input = parseMarked(before);
    SearchRequest r = request(pattern, flags, replacement);
    r.options.replaceAll = true;
    const SearchReplaceResult result = SearchReplace(input.text, input.selection, r);
    QVERIFY(!result.invalidPattern());
    QCOMPARE(result.count, count);
    // No match means no edit at all, not an edit that puts back the same text.
    QCOMPARE(bool(result.edit), count > 0);
    QCOMPARE(marked(applied(input.text, result), result.selection), after);
    // Replace-all never wraps: the second search belongs to finding only.
    QCOMPARE(SearchWithWrap(input.text, input.selection, r).count, count);
}

void TstSearchReplace::replaceSelection_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("after");

    addReplaceSelection("a selection that does not match is still replaced", "ab«cd|ef", "zz", "X",
                        "", "abX|ef");
    // The selection is replaced whichever end the caret is at, and the caret then stands behind
    // the new text with nothing selected.
    addReplaceSelection("caret at the start of the selection", "ab|cd«ef", "cd", "XYZ", "",
                        "abXYZ|ef");
    addReplaceSelection("no selection: nothing", "ab|cd", "cd", "X", "", "ab|cd");
    addReplaceSelection("regex: groups of the selected match", "«k=1|;", "(\\w)=(\\d)", "\\2=\\1",
                        "regex", "1=k|;");
    // The pattern does not match "xy", so \1 is empty, but \0 still stands for the selected text.
    addReplaceSelection("regex: not a match, \\0 is the selection", "«xy| z", "(a)", "<\\1\\0>",
                        "regex", "<xy>| z");
}

void TstSearchReplace::replaceSelection()
{
    QFETCH(QString, before);
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QString, flags);
    QFETCH(QString, after);

    const Marked input = parseMarked(before);
    const SearchReplaceResult result =
        ReplaceSelection(input.text, input.selection, request(pattern, flags, replacement));
    // The count depends on the selection alone, not on whether the pattern matches it.
    QCOMPARE(result.count, input.selection.isEmpty() ? 0 : 1);
    QCOMPARE(marked(applied(input.text, result), result.selection), after);
}

void TstSearchReplace::invalidRegularExpressionChangesNothing_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("replaceAll");

    QTest::newRow("find") << "regex" << false;
    QTest::newRow("find backwards") << "regex back" << false;
    QTest::newRow("replace all") << "regex whole" << true;
    QTest::newRow("replace in selection") << "regex sel" << true;
}

void TstSearchReplace::invalidRegularExpressionChangesNothing()
{
    QFETCH(QString, flags);
    QFETCH(bool, replaceAll);

    // The text contains "a(b" literally, also as the selection, so falling back to a plain search
    // would show up as a match.
    const Marked input = parseMarked("a(b «a(b| a(b");
    SearchRequest r = request("a(b", flags, "x");
    r.options.replaceAll = replaceAll;
    // Both calls must stop at the bad pattern. That matters most for ReplaceSelection, which
    // otherwise replaces even a selection that does not match.
    for (const SearchReplaceResult &result : {SearchWithWrap(input.text, input.selection, r),
                                              ReplaceSelection(input.text, input.selection, r)}) {
        QCOMPARE(result.patternError, QStringLiteral("missing closing parenthesis"));
        QCOMPARE(result.patternErrorOffset, 3); // the pattern's end, as the user wrote it
        QCOMPARE(result.count, 0);
        QVERIFY(!result.edit);
        QCOMPARE(result.selection, input.selection);
    }
}

// No application object is created, as the calls under test work directly on their arguments and
// wait for no events.
QTEST_APPLESS_MAIN(TstSearchReplace)
#include "tst_searchreplace.moc"
