/*
 * Checks BreakpointList by itself, with no file, editor or gdb: breakpoints told apart by file and
 * line, the ways they move, and the watch expressions it accepts. Signal spies take the place of
 * listeners, so the tests compare the final content and also how many notices went out. The tables
 * feed followEdit and watchExpressions, which run once per row on a fresh list.
 */
#include "debugger/breakpointlist.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Quilor;
using namespace Qt::StringLiterals;

namespace {
const QString kMain = u"/p/main.c"_s;
const QString kUart = u"/p/uart.c"_s;
} // namespace

class TestBreakpointList : public QObject
{
    Q_OBJECT

private slots:
    void toggleSetsAndRemovesPerFileAndLine();
    void followEdit_data();
    void followEdit();
    void gdbMovesABreakpoint();
    void watchExpressions_data();
    void watchExpressions();
};

void TestBreakpointList::toggleSetsAndRemovesPerFileAndLine()
{
    BreakpointList list;
    QSignalSpy added(&list, &BreakpointList::BreakpointAdded);
    QSignalSpy removed(&list, &BreakpointList::BreakpointRemoved);
    // Toggle returns true when it has set a breakpoint and false when it has removed one.
    QVERIFY(list.Toggle(kMain, 12));
    QVERIFY(list.Toggle(kUart, 12));
    QVERIFY(list.Toggle(kMain, 3));
    // Lines come back in ascending order, although 12 was set before 3.
    QCOMPARE(list.LinesIn(kMain), (QList<int>{3, 12}));
    QVERIFY(!list.Toggle(kMain, 12));
    QCOMPARE(list.LinesIn(kMain), QList<int>{3});
    QVERIFY(list.Contains(kUart, 12));
    list.Add(kMain, 3); // already there
    list.Add(kMain, 0); // no such line
    QCOMPARE(added.size(), 3);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().first().value<Breakpoint>(), (Breakpoint{kMain, 12}));
}

void TestBreakpointList::followEdit_data()
{
    // The first two lists run in parallel: entry i of "after" is where the marker of entry i of
    // "set" now stands, with 0 for a marker that is gone.
    QTest::addColumn<QList<int>>("set");
    QTest::addColumn<QList<int>>("after"); // the markers' lines after the edit, in set's order
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("removed");

    // Each moves onto the old line of the next: read all before writing any.
    QTest::newRow("a line inserted above")
        << QList<int>{5, 6, 7} << QList<int>{6, 7, 8} << QList<int>{6, 7, 8} << 3 << 0;
    QTest::newRow("lines deleted above")
        << QList<int>{10, 20} << QList<int>{4, 14} << QList<int>{4, 14} << 2 << 0;
    QTest::newRow("the text between two deleted: they merge")
        << QList<int>{5, 9} << QList<int>{5, 5} << QList<int>{5} << 1 << 1;
    QTest::newRow("a marker's line gone")
        << QList<int>{5, 9} << QList<int>{0, 8} << QList<int>{8} << 1 << 1;
    QTest::newRow("an edit below moves nothing")
        << QList<int>{5} << QList<int>{5} << QList<int>{5} << 0 << 0;
}

void TestBreakpointList::followEdit()
{
    QFETCH(QList<int>, set);
    QFETCH(QList<int>, after);
    QFETCH(QList<int>, expected);
    QFETCH(int, moved);
    QFETCH(int, removed);

    BreakpointList list;
    for (int line : set)
        list.Add(kMain, line);
    list.Add(kUart, 5); // another file's breakpoints stay
    QSignalSpy movedSpy(&list, &BreakpointList::BreakpointMoved);
    QSignalSpy removedSpy(&list, &BreakpointList::BreakpointRemoved);
    list.FollowEdit(kMain, set, after);
    QCOMPARE(list.LinesIn(kMain), expected);
    QCOMPARE(list.LinesIn(kUart), QList<int>{5});
    QCOMPARE(movedSpy.size(), moved);
    QCOMPARE(removedSpy.size(), removed);
}

void TestBreakpointList::gdbMovesABreakpoint()
{
    BreakpointList list;
    list.Add(kMain, 4); // a blank line
    list.Add(kMain, 6);
    QSignalSpy moved(&list, &BreakpointList::BreakpointMoved);
    list.Move(kMain, 4, 6); // gdb chose the next line with code, where one is already set
    QCOMPARE(list.LinesIn(kMain), QList<int>{6});
    // The move is reported even though it ends in a merge; the signal's second argument is the new
    // place.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.first().at(1).value<Breakpoint>(), (Breakpoint{kMain, 6}));
}

void TestBreakpointList::watchExpressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("plain") << u"counter"_s << true;
    QTest::newRow("member and element") << u"rx.buf[3]"_s << true;
    // A line break would end the MI command and start another.
    QTest::newRow("line break") << u"x\n-gdb-exit"_s << false;
    QTest::newRow("carriage return") << u"x\r"_s << false;
    QTest::newRow("blank") << u"   "_s << false;
    // One character above the limit, the shortest length refused for its size.
    QTest::newRow("too long") << QString(BreakpointList::kMaxWatchLength + 1, u'a') << false;
}

void TestBreakpointList::watchExpressions()
{
    QFETCH(QString, expression);
    QFETCH(bool, accepted);

    BreakpointList list;
    list.AddWatch(u"first"_s);
    QCOMPARE(list.AddWatch(expression), accepted);
    // The same rule guards adding and replacing. A refusal leaves "first" alone in the list; an
    // accepted expression ends up there twice, once added and once in place of "first".
    QCOMPARE(list.ReplaceWatch(0, expression), accepted);
    QCOMPARE(list.Watches().size(), accepted ? 2 : 1);
    QCOMPARE(list.Watches().first(), accepted ? expression.trimmed() : u"first"_s);
}

QTEST_APPLESS_MAIN(TestBreakpointList)
#include "tst_breakpointlist.moc"
