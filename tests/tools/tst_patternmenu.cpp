/*
 * Checks how a pattern menu entry is put into a search box. Each data row gives the box text, a
 * selection and an entry's caption; the test looks the caption up in the menu's own table, inserts
 * that entry and compares the new text and caret. The rows therefore also pin the captions and
 * texts of the table.
 */
#include "tools/patternmenu.h"

#include <QTest>

using namespace Quilor;

namespace {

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
};

void TstPatternMenu::insertPattern_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");

    // The caret counts from the start of the box: insertion at 2 plus offset 2 inside [^] gives 4,
    // just before the closing bracket.
    addRow("caret between b and c", "abc", 2, 0, "Character Not in Range", "ab[^]c", 4);
    addRow("replaces the remembered selection", "abXYc", 2, 2, "Any Character", "ab.c", 3);
    addRow("backslash pieces land between their halves", "x", 1, 0, "Tagget Expression", "x\\(\\)",
           3);
    addRow("empty box", "", 0, 0, "Group", "\\{\\}", 2);
    // Start 5 is cut to 2, the end of the text, so nothing is replaced and the caret lands at 2 +
    // 2 = 4.
    addRow("a stale selection past the text is cut to it", "ab", 5, 3, "Or", "ab\\!", 4);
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
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const PatternMenuEntry &e) { return e.caption == entry; });
    QVERIFY(it != entries.end());
    const SearchBoxText result = InsertPattern(box, selStart, selLength, it->text, it->caretOffset);
    QCOMPARE(result.text, text);
    QCOMPARE(result.caret, caret);
}

QTEST_APPLESS_MAIN(TstPatternMenu)
#include "tst_patternmenu.moc"
