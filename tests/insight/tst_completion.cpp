/*
 * Checks the completion list from statement to display. CompletionEntries() makes entries from
 * statement texts, and CompletionMatcher narrows them by the prefix typed so far.
 * CompletionDisplayText() writes colour and weight as codes into one string, which DisplayRuns()
 * takes apart again into pieces of text.
 */
#include "insight/completion.h"

#include <QTest>

using namespace Quilor;

namespace {

QList<CompletionEntry> entriesNamed(const QStringList &names)
{
    QList<StatementTexts> statements;
    for (const QString &name : names)
        statements.append({QStringLiteral("int"), name, QStringLiteral("()")});
    return CompletionEntries(statements);
}

QStringList shown(const CompletionMatcher &matcher)
{
    // Matches() holds indexes into Entries(), so the order seen here is the matcher's and not that
    // of the entries.
    QStringList names;
    for (int index : matcher.Matches())
        names << matcher.Entries()[index].Insert;
    return names;
}

DisplayRun run(const char *text, const char *colour, bool bold = false)
{
    DisplayRun r;
    r.Text = QString::fromUtf8(text);
    r.Colour = QString::fromUtf8(colour);
    r.Bold = bold;
    return r;
}

} // namespace

Q_DECLARE_METATYPE(QList<DisplayRun>)

class TstCompletion : public QObject
{
    Q_OBJECT

private slots:
    void displayRuns_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QList<DisplayRun>>("runs");
        QTest::newRow("statement")
            << CompletionDisplayText({"uint8_t", "uart_getc", "(void)"})
            << QList<DisplayRun>{run("uint8_t", "clNavy"), run(" ", "clBlack"),
                                 run("uart_getc", "clBlack", true), run(" ", "clBlack"),
                                 run("(void)", "clGreen")};
        // Source text that looks like a colour code must come back as text in the green of the
        // arguments. The empty type gives no run, so the list starts with the blank.
        QTest::newRow("codes in the source stay text")
            << CompletionDisplayText({"", "f", "(char c = '\\color{clRed}')"})
            << QList<DisplayRun>{run(" ", "clBlack"), run("f", "clBlack", true),
                                 run(" ", "clBlack"),
                                 run("(char c = '\\color{clRed}')", "clGreen")};
        QTest::newRow("unknown code") << "a\\size{3}b" << QList<DisplayRun>{run("a\\size{3}b", "")};
        QTest::newRow("unfinished code")
            << "a\\color{clRed" << QList<DisplayRun>{run("a\\color{clRed", "")};
        QTest::newRow("trailing backslash") << "a\\" << QList<DisplayRun>{run("a\\", "")};
    }
    void displayRuns()
    {
        QFETCH(QString, display);
        QFETCH(QList<DisplayRun>, runs);
        QCOMPARE(DisplayRuns(display), runs);
    }

    void narrowing_data()
    {
        QTest::addColumn<QStringList>("prefixes");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"Delay", "_delay_ms", "delay", "_DELAY", "_delay_ms", "x"};
        QTest::newRow("no prefix, list order") << QStringList{""} << all;
        // Matching ignores case, but names that agree with the prefix in case come first. Inside
        // both groups the list order holds, and equal names are kept.
        QTest::newRow("same case first")
            << QStringList{"_del"} << QStringList{"_delay_ms", "_delay_ms", "_DELAY"};
        QTest::newRow("narrowed step by step") << QStringList{"_", "_d", "_de", "_del"}
                                               << QStringList{"_delay_ms", "_delay_ms", "_DELAY"};
        // A matcher that only filtered its last result would find nothing for "d" after "_delay_".
        QTest::newRow("widened again")
            << QStringList{"_delay_", "_del", "d"} << QStringList{"delay", "Delay"};
        QTest::newRow("another prefix") << QStringList{"_d", "x"} << QStringList{"x"};
        QTest::newRow("nothing") << QStringList{"q"} << QStringList();
    }
    void narrowing()
    {
        QFETCH(QStringList, prefixes);
        QFETCH(QStringList, shown);
        CompletionMatcher matcher;
        matcher.SetEntries(
            entriesNamed({"Delay", "_delay_ms", "delay", "_DELAY", "_delay_ms", "x"}));
        // Only the last result is compared. The earlier prefixes build up whatever the matcher
        // keeps between calls.
        for (const QString &prefix : prefixes)
            matcher.SetPrefix(prefix);
        // The fetched variable hides the helper of the same name, hence the `::`.
        QCOMPARE(::shown(matcher), shown);
    }

    void tokenEnds()
    {
        for (QChar c : QStringView(u"()[]. "))
            QVERIFY(EndsCompletionToken(c));
        // Comma, semicolon, star and tab do not end a token, although the blank does.
        for (QChar c : QStringView(u"_a9,;*\t"))
            QVERIFY(!EndsCompletionToken(c));
    }
};

QTEST_APPLESS_MAIN(TstCompletion)
#include "tst_completion.moc"
