/*
 * Checks how typed text is matched against names, how matches are ranked, and how quick-open text
 * is split into a pattern and a line. MatchFuzzy is called directly for the tier of a single name,
 * while the ranking is seen through QuickOpenIndex, which is filled first and then asked for
 * matches. ParseQuickOpenText is tested on its own and needs no index.
 */
#include "insight/fuzzymatch.h"
#include "insight/quickopenindex.h"

#include <QTest>

using namespace Quilor;

class TestFuzzyMatch : public QObject
{
    Q_OBJECT

private slots:
    void tiers_data();
    void tiers();
    void ordering_data();
    void ordering();
    void quickOpenText_data();
    void quickOpenText();
};

void TestFuzzyMatch::tiers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tier"); // -1: no match

    QTest::newRow("prefix") << "uart"
                            << "uart_init" << int(FuzzyTier::Prefix);
    QTest::newRow("prefix ignores case") << "UART_I"
                                         << "uart_init" << int(FuzzyTier::Prefix);
    // The u starts "uart" and the i starts "init", so each typed character falls on the start of a
    // word.
    QTest::newRow("word starts") << "ui"
                                 << "uart_init" << int(FuzzyTier::WordStarts);
    // One word may supply several characters in a row: u comes from "uart" and the whole of "puts"
    // from the second word.
    QTest::newRow("runs at word starts") << "uputs"
                                         << "uart_puts" << int(FuzzyTier::WordStarts);
    QTest::newRow("camel humps") << "gv"
                                 << "getValue" << int(FuzzyTier::WordStarts);
    QTest::newRow("digit starts a word") << "t2"
                                         << "timer2" << int(FuzzyTier::WordStarts);
    // A slash separates words too: "dr" comes from "drivers" and "ua" from "uart".
    QTest::newRow("path parts") << "drua"
                                << "drivers/uart.c" << int(FuzzyTier::WordStarts);
    QTest::newRow("a run that must give back characters")
        << "uai"
        << "uart_init" << int(FuzzyTier::WordStarts);
    // The a is inside "uart" and not at its start, so only the weakest tier is left.
    QTest::newRow("scattered") << "art"
                               << "uart_init" << int(FuzzyTier::Scattered);
    // Characters must appear in typed order, and no u follows the first i of "uart_init".
    QTest::newRow("out of order") << "iu"
                                  << "uart_init" << -1;
    QTest::newRow("missing character") << "uartx"
                                       << "uart_init" << -1;
    QTest::newRow("longer than the name") << "uart_init_all"
                                          << "uart_init" << -1;
}

void TestFuzzyMatch::tiers()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(int, tier);
    const std::optional<FuzzyScore> score = MatchFuzzy(typed, name);
    // No match becomes -1, which keeps the table column a plain int.
    QCOMPARE(score ? int(score->tier) : -1, tier);
}

void TestFuzzyMatch::ordering_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");

    // In "build" and "quick_io" the u is inside a word, so both rank below "uart_init" although
    // "build" is the shortest name.
    QTest::newRow("prefix, then word starts, then any")
        << "ui" << QStringList{"build", "uart_init", "uint8_t", "quick_io"}
        << QStringList{"uint8_t", "uart_init", "build", "quick_io"};
    // "uart_puts" needs two words for u and puts, "usb_put_status" three for u, put and s.
    QTest::newRow("fewer words first") << "uputs" << QStringList{"usb_put_status", "uart_puts"}
                                       << QStringList{"uart_puts", "usb_put_status"};
    QTest::newRow("shorter name first within a tier")
        << "led" << QStringList{"led_toggle", "led_init", "led"}
        << QStringList{"led", "led_init", "led_toggle"};
    // Both names are four long and match as scattered, so length cannot decide. In "xaxb" the
    // match spans three characters, in "axxb" four.
    QTest::newRow("tighter spread first")
        << "ab" << QStringList{"axxb", "xaxb"} << QStringList{"xaxb", "axxb"};
}

void TestFuzzyMatch::ordering()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QuickOpenIndex index;
    QList<MacroDefinition> symbols;
    // File and line are the same for all symbols, so only the names can affect the order.
    for (const QString &name : names)
        symbols.append({name, QStringLiteral("/p/a.h"), 1, {}, false});
    index.AddMacros(symbols);
    QStringList found;
    // Match returns positions in the index, best first, which at() turns back into symbols.
    for (const qsizetype i : index.Match(typed, 10))
        found << index.at(i).name;
    QCOMPARE(found, expected);
}

void TestFuzzyMatch::quickOpenText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("line"); // 0: none

    QTest::newRow("name") << "uputs"
                          << "uputs" << 0;
    QTest::newRow("file and line") << "uart.c:12"
                                   << "uart.c" << 12;
    // An empty pattern with a line is a valid query.
    QTest::newRow("line alone") << ":7"
                                << "" << 7;
    QTest::newRow("spaces") << "  main.c : 3 "
                            << "main.c" << 3;
    // Without a number after it, the colon stays part of the pattern.
    QTest::newRow("colon without a number") << "a:b"
                                            << "a:b" << 0;
}

void TestFuzzyMatch::quickOpenText()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(int, line);
    const QuickOpenQuery query = ParseQuickOpenText(text);
    QCOMPARE(query.pattern, pattern);
    QCOMPARE(query.line.value_or(0), line);
}

QTEST_APPLESS_MAIN(TestFuzzyMatch)
#include "tst_fuzzymatch.moc"
