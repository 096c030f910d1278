/*
 * Checks the rules behind bookmarks in the editor's gutter as plain function calls, with no editor
 * or window involved. Given the lines the bookmarks stand on and a clicked line,
 * ToggleBookmarkOnLine answers which number to set or clear. The other tests cover how a line of
 * text is shortened to a caption and which pixels of the gutter react to a click.
 */
#include "editor/bookmarks.h"

#include <QTest>

using namespace Quilor;

namespace {

// Bookmark n on lines[n]; the rest unset.
BookmarkLines linesOf(std::initializer_list<std::pair<int, int>> marks)
{
    BookmarkLines lines{};
    for (const auto &[number, line] : marks)
        lines[size_t(number)] = line;
    return lines;
}

} // namespace

class TstBookmarks : public QObject
{
    Q_OBJECT

private slots:
    void gutterClick_data();
    void gutterClick();
    void caption_data();
    void caption();
    void gutterPixels();
};

void TstBookmarks::gutterClick_data()
{
    QTest::addColumn<BookmarkLines>("lines");
    QTest::addColumn<int>("line");
    QTest::addColumn<BookmarkToggle>("toggle");

    using Kind = BookmarkToggle::Kind;
    QTest::newRow("none set: number 0") << linesOf({}) << 7 << BookmarkToggle{Kind::Set, 0};
    QTest::newRow("lowest free number")
        << linesOf({{0, 3}, {1, 4}, {3, 9}}) << 7 << BookmarkToggle{Kind::Set, 2};
    // Two bookmarks on one line go one click at a time, lowest number first; the next row is the
    // state after this click.
    QTest::newRow("line with 2 and 5 clears 2")
        << linesOf({{2, 7}, {5, 7}}) << 7 << BookmarkToggle{Kind::Clear, 2};
    QTest::newRow("then 5") << linesOf({{5, 7}}) << 7 << BookmarkToggle{Kind::Clear, 5};
    BookmarkLines full{};
    for (int n = 0; n < BookmarkCount; ++n)
        full[size_t(n)] = n + 1;
    QTest::newRow("all ten on other lines: nothing") << full << 20 << BookmarkToggle{};
    QTest::newRow("all ten: a bookmarked line still clears")
        << full << 4 << BookmarkToggle{Kind::Clear, 3};
}

void TstBookmarks::gutterClick()
{
    QFETCH(BookmarkLines, lines);
    QFETCH(int, line);
    QFETCH(BookmarkToggle, toggle);
    QCOMPARE(ToggleBookmarkOnLine(lines, line), toggle);
}

void TstBookmarks::caption_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("caption");

    const QString forty = QStringLiteral("int counter_value = compute(alpha, bet);");
    QTest::newRow("40 characters: 32 and the mark")
        << forty << QStringLiteral("int counter_value = compute(alph ... ");
    const QString thirtyTwo(32, u'x');
    QTest::newRow("exactly 32 stay whole") << thirtyTwo << thirtyTwo;
    // The raw text has 39 characters; trimming leaves 32, so no mark is added.
    QTest::newRow("blanks trimmed before counting")
        << u"\t    "_qs + thirtyTwo + u"  "_qs << thirtyTwo;
    QTest::newRow("empty line") << QString() << QString();
    // 31 letters and a character outside the basic plane make 32 characters in 33 units.
    const QString astral = QString(31, u'a') + QString::fromUcs4(U"\U0001F600") + u"bc"_qs;
    // The cut falls after 32 characters, which is 33 units here. Cutting at 32 units would split
    // the surrogate pair and leave half a character.
    QTest::newRow("a wide character is not cut")
        << astral << QString(31, u'a') + QString::fromUcs4(U"\U0001F600") + u" ... "_qs;
}

void TstBookmarks::caption()
{
    QFETCH(QString, line);
    QFETCH(QString, caption);
    QCOMPARE(BookmarkCaption(line), caption);
}

void TstBookmarks::gutterPixels()
{
    // A 40-pixel gutter: clicks up to 8 pixels from its right edge toggle; right clicks more than
    // 4 pixels left of the text open the gutter menu.
    QVERIFY(ClickTogglesBookmark(0, 40));
    // 40 - 32 leaves 8 pixels, the last distance that toggles; 33 leaves 7. For the menu, 41 - 36
    // is 5 and opens it, while 41 - 37 is 4 and does not.
    QVERIFY(ClickTogglesBookmark(32, 40));
    QVERIFY(!ClickTogglesBookmark(33, 40));
    QVERIFY(ClickOpensGutterMenu(36, 41));
    QVERIFY(!ClickOpensGutterMenu(37, 41));
    QCOMPARE(RemoveAllBookmarksCaption(true), QStringLiteral("Remove All Bookmarks"));
    QCOMPARE(RemoveAllBookmarksCaption(false), QStringLiteral("No Bookmarks"));
}

QTEST_APPLESS_MAIN(TstBookmarks)
#include "tst_bookmarks.moc"
