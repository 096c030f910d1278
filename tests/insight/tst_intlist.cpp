/*
 * Checks TIntList by adding, finding and deleting values, by reading outside its bounds, and by
 * recording how its capacity grows.
 */
#include "insight/intlist.h"

#include <QTest>

#include <stdexcept>

using namespace Quilor;

class TestIntList : public QObject
{
    Q_OBJECT

private slots:
    void listOperations();
    void capacityGrowth();
};

void TestIntList::listOperations()
{
    TIntList list;
    QCOMPARE(list.Add(7, 100), 0);
    list.Add(3);
    list.Add(7);
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list.IndexOf(7), 0);
    QCOMPARE(list.IndexOf(5), -1);
    QCOMPARE(list.Slots(0), qintptr(100));
    list.Delete(0);
    QCOMPARE(list.Items(0), 3);
    QCOMPARE(list.IndexOf(7), 1);
    // Two items are left, so -1 and 2 are the nearest indexes outside the valid range 0 to 1.
    for (int bad : {-1, 2}) {
        try {
            list.Items(bad);
            QFAIL("no error for a bad index");
        } catch (const std::out_of_range &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("List index Error"));
        }
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.Delete(bad));
    }
    list.Clear();
    QCOMPARE(list.Count(), 0);
}

void TestIntList::capacityGrowth()
{
    TIntList list;
    QList<int> capacities;
    // Capacity is noted only when it changes. From 60 it grows by 16 to 76, then by 76 / 4 = 19 to
    // 95 and by 95 / 4 = 23, rounded down, to 118. The 96th item is the first that needs 118, so
    // fewer rounds would miss the last step.
    for (int i = 0; i < 96; ++i) {
        list.Add(i);
        if (capacities.isEmpty() || capacities.last() != list.Capacity())
            capacities << list.Capacity();
    }
    // By 4 up to 8 items, by 16 up to 64, then by a quarter.
    QCOMPARE(capacities, (QList<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
}

QTEST_APPLESS_MAIN(TestIntList)
#include "tst_intlist.moc"
