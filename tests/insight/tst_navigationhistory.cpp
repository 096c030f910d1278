/*
 * Walks NavigationHistory back and forward and checks the place each step returns. Record stores
 * the place a jump leaves; Back and Forward take the current place, so that the opposite direction
 * can return to it. Each test starts with an empty history.
 */
#include "insight/navigationhistory.h"

#include <QTest>

using namespace Quilor;

namespace {

NavigationPlace at(const char *file, int line)
{
    return {QString::fromLatin1(file), line, 1};
}

} // namespace

class TestNavigationHistory : public QObject
{
    Q_OBJECT

private slots:
    void backAndForward();
    void newJumpForgetsForward();
    void capacity();
};

void TestNavigationHistory::backAndForward()
{
    NavigationHistory history;
    QVERIFY(!history.Back(at("a.c", 1)));
    history.Record(at("main.c", 10));
    history.Record(at("uart.c", 22));
    // Now at uart.h:8.
    QCOMPARE(history.Back(at("uart.h", 8)), at("uart.c", 22));
    QCOMPARE(history.Back(at("uart.c", 22)), at("main.c", 10));
    QVERIFY(!history.CanGoBack());
    QCOMPARE(history.Forward(at("main.c", 10)), at("uart.c", 22));
    QCOMPARE(history.Forward(at("uart.c", 22)), at("uart.h", 8));
    QVERIFY(!history.Forward(at("uart.h", 8)));
}

void TestNavigationHistory::newJumpForgetsForward()
{
    NavigationHistory history;
    history.Record(at("main.c", 10));
    QCOMPARE(history.Back(at("uart.c", 22)), at("main.c", 10));
    QVERIFY(history.CanGoForward());
    // A fresh jump drops the places ahead, so uart.c:22 is gone.
    history.Record(at("main.c", 12));
    QVERIFY(!history.CanGoForward());
    QCOMPARE(history.Back(at("blink.h", 5)), at("main.c", 12));
}

void TestNavigationHistory::capacity()
{
    NavigationHistory history;
    for (int line = 1; line <= NavigationHistory::Capacity + 5; ++line)
        history.Record(at("a.c", line));
    int steps = 0;
    NavigationPlace here = at("b.c", 1);
    while (const std::optional<NavigationPlace> place = history.Back(here)) {
        here = *place;
        ++steps;
    }
    QCOMPARE(steps, NavigationHistory::Capacity);
    QCOMPARE(here, at("a.c", 6));
}

QTEST_APPLESS_MAIN(TestNavigationHistory)
#include "tst_navigationhistory.moc"
