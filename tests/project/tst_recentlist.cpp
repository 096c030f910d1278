/*
 * Checks from a table of rows that MoveToTop puts a path first in a list, without duplicates and
 * with at most ten entries.
 */
#include "project/recentlist.h"

#include <QTest>

using namespace Quilor;

class TstRecentList : public QObject
{
    Q_OBJECT

private slots:
    void moveToTop_data();
    void moveToTop();
};

void TstRecentList::moveToTop_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("after");

    // Newest first, from "/p/10.qlr" down to "/p/1.qlr"; with the eleventh path the expected list
    // runs from 11 to 2.
    QStringList ten;
    for (int i = 10; i >= 1; --i)
        ten << QStringLiteral("/p/%1.qlr").arg(i);
    QStringList eleventh = ten;
    eleventh.prepend(QStringLiteral("/p/11.qlr"));
    eleventh.removeLast();
    QTest::newRow("new path goes on top")
        << QStringList{"/a.qlr"} << "/b.qlr" << QStringList{"/b.qlr", "/a.qlr"};
    QTest::newRow("listed path moves up, not twice")
        << QStringList{"/a.qlr", "/b.qlr", "/c.qlr"} << "/c.qlr"
        << QStringList{"/c.qlr", "/a.qlr", "/b.qlr"};
    QTest::newRow("eleventh drops the oldest") << ten << "/p/11.qlr" << eleventh;
    QTest::newRow("top stays top") << ten << "/p/10.qlr" << ten;
}

void TstRecentList::moveToTop()
{
    QFETCH(QStringList, before);
    QFETCH(QString, path);
    QFETCH(QStringList, after);
    // The list is changed in place, so before holds the result when it is compared.
    MoveToTop(before, path);
    QCOMPARE(before, after);
}

QTEST_APPLESS_MAIN(TstRecentList)
#include "tst_recentlist.moc"
