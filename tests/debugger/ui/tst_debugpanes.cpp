/*
 * Drives the debugger panes without a debugger: a test hands a pane the data of a halt, reads the
 * rows back as text and colour, and catches with signal spies what the pane asks for in return. A
 * second call with new data plays the next halt, and red marks are judged against the call before
 * it, so the order of calls within a test matters. The text formatters are checked through tables,
 * where the slot ending in _data supplies the rows for the slot of the same name.
 */
#include "debugger/ui/callstackpane.h"
#include "debugger/ui/ioregisterspane.h"
#include "debugger/ui/memorypane.h"
#include "debugger/ui/registerspane.h"
#include "debugger/ui/stopwatchlabel.h"
#include "debugger/ui/variablespane.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace Quilor;
using namespace Qt::StringLiterals;

namespace {

// Empty cells keep their separators, as in "0x3e||", so a missing value cannot pass for a missing
// column. The item must already be in a tree, since the column count comes from there.
QString rowText(const QTreeWidgetItem *item)
{
    QStringList cells;
    for (int c = 0; c < item->treeWidget()->columnCount(); ++c)
        cells.append(item->text(c));
    return cells.join(u'|');
}

// The mark belongs to a single cell: callers pass column 1 for variables and CPU registers, and
// column 2 for I/O registers.
bool isRed(const QTreeWidgetItem *item, int column)
{
    return item->foreground(column).color() == QColor(Qt::red);
}

// The first pass has no recursive flag and so sees top-level rows only; the second also searches
// children, which is how RXC0 is found below UCSR0A. Null when neither pass finds the name.
QTreeWidgetItem *rowNamed(QTreeWidget *tree, const QString &name)
{
    // A register before a bit of the same name (SREG's flag Z and the register Z).
    for (const Qt::MatchFlags flags :
         {Qt::MatchFlags(Qt::MatchExactly), Qt::MatchExactly | Qt::MatchRecursive}) {
        const auto found = tree->findItems(name, flags, 0);
        if (!found.isEmpty())
            return found.first();
    }
    return nullptr;
}

} // namespace

class TestDebugPanes : public QObject
{
    Q_OBJECT

private slots:
    void callStackShowsFramesAndAsksForOne();
    void variablesExpandEditAndMarkChanges();
    void watchesAreTypedAndRemoved();
    void registersShowSregFlagsAndChanges();
    void sregText_data();
    void sregText();
    void ioRegistersShowHexBitsAndChanges();
    void hexDump_data();
    void hexDump();
    void memoryPaneAsksForTheTypedPlace();
    void durationText_data();
    void durationText();
};

void TestDebugPanes::callStackShowsFramesAndAsksForOne()
{
    CallStackPane pane;
    pane.show();
    // A frame is given as level, function, source place and address. The last one has neither name
    // nor source, so its address takes the place of the name; the others show the bare file name
    // without its folder.
    pane.SetFrames({{0, u"uart_putc"_s, {u"/p/drivers/uart.c"_s, 41}, 0x1a4},
                    {1, u"main"_s, {u"/p/main.c"_s, 12}, 0x120},
                    {2, QString(), {}, 0x3e}});
    QCOMPARE(pane.topLevelItemCount(), 3);
    QCOMPARE(rowText(pane.topLevelItem(0)), u"uart_putc|uart.c|41"_s);
    QCOMPARE(rowText(pane.topLevelItem(1)), u"main|main.c|12"_s);
    QCOMPARE(rowText(pane.topLevelItem(2)), u"0x3e||"_s); // no debug information there
    QCOMPARE(pane.currentItem(), pane.topLevelItem(0));

    QSignalSpy requested(&pane, &CallStackPane::frameRequested);
    const QRect row = pane.visualItemRect(pane.topLevelItem(1));
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(requested.size(), 1);
    // The signal carries the level of the clicked frame.
    QCOMPARE(requested.first().first().toInt(), 1);
    pane.ShowSelected(0); // the session's answer selects without asking again
    QCOMPARE(requested.size(), 1);
}

void TestDebugPanes::variablesExpandEditAndMarkChanges()
{
    VariablesPane pane(VariablesPane::Kind::Locals);
    pane.show();
    // Only the watches pane has a field for typing a new expression; for locals the pointer is
    // null.
    QVERIFY(!pane.NewWatchEdit());
    QSignalSpy expand(&pane, &VariablesPane::expandRequested);
    QSignalSpy edit(&pane, &VariablesPane::editRequested);
    // The two flags after the child count are both set for count and both clear for rx, which is
    // why count shows in red and rx can be neither red nor edited. The last field holds an error
    // text.
    const QList<VariableNode> locals = {
        {u"var1"_s, u"count"_s, u"uint8_t"_s, u"3"_s, 0, true, true, {}},
        {u"var2"_s, u"rx"_s, u"struct ring"_s, u"{...}"_s, 2, false, false, {}},
    };
    pane.SetNodes(locals);
    QTreeWidget *tree = pane.Tree();
    QCOMPARE(rowText(tree->topLevelItem(0)), u"count|3|uint8_t"_s);
    QVERIFY(isRed(tree->topLevelItem(0), 1));
    QVERIFY(!isRed(tree->topLevelItem(1), 1));
    QVERIFY(tree->topLevelItem(1)->childCount() > 0); // an expander before its children come
    QVERIFY(!(tree->topLevelItem(1)->flags() & Qt::ItemIsEditable));

    tree->topLevelItem(1)->setExpanded(true);
    QCOMPARE(expand.size(), 1);
    QCOMPARE(expand.first().first().toString(), u"var2"_s);
    // The answer is matched to its row by the name sent in the request, var2. The child count of
    // exactly two below shows that whatever stood in for the children has been replaced.
    pane.SetChildren(u"var2"_s, {{u"var2.head"_s, u"head"_s, u"uint8_t"_s, u"5"_s, 0, true, true},
                                 {u"var2.buf"_s, u"buf"_s, u"char [8]"_s, u"\"ab\""_s, 8}});
    QCOMPARE(tree->topLevelItem(1)->childCount(), 2);
    QCOMPARE(rowText(tree->topLevelItem(1)->child(0)), u"head|5|uint8_t"_s);
    QVERIFY(isRed(tree->topLevelItem(1)->child(0), 1));

    // The next halt: the row stays open and is not asked for again (the session lists it).
    pane.SetNodes(locals);
    QVERIFY(tree->topLevelItem(1)->isExpanded());
    QCOMPARE(expand.size(), 1);

    tree->topLevelItem(0)->setText(1, u"7"_s); // what an edit in place commits
    // The spy has been listening since before the first SetNodes, so a count of one also proves
    // that cells filled in by the pane itself are not reported as edits.
    QCOMPARE(edit.size(), 1);
    // The request names the variable by var1, not by the "count" that the user sees.
    QCOMPARE(edit.first(), (QVariantList{u"var1"_s, u"7"_s}));
    pane.ShowMessage(u"-var-assign: bad value"_s);
    // The message stays only until the next SetNodes, so an old failure does not linger beside new
    // values.
    QVERIFY(pane.findChild<QLabel *>()->isVisible());
    pane.SetNodes(locals);
    QVERIFY(!pane.findChild<QLabel *>()->isVisible());
}

void TestDebugPanes::watchesAreTypedAndRemoved()
{
    VariablesPane pane(VariablesPane::Kind::Watches);
    pane.show();
    QSignalSpy added(&pane, &VariablesPane::watchAdded);
    QSignalSpy removed(&pane, &VariablesPane::watchRemoved);
    QTest::keyClicks(pane.NewWatchEdit(), u"  rx.buf[2] "_s);
    QTest::keyClick(pane.NewWatchEdit(), Qt::Key_Return);
    QCOMPARE(added.size(), 1);
    // Blanks around the expression are cut off before it is sent.
    QCOMPARE(added.first().first().toString(), u"rx.buf[2]"_s);
    QVERIFY(pane.NewWatchEdit()->text().isEmpty());
    QTest::keyClick(pane.NewWatchEdit(), Qt::Key_Return); // nothing typed
    QCOMPARE(added.size(), 1);

    pane.SetNodes({{u"w1"_s, u"a"_s, u"int"_s, u"1"_s},
                   {u"w2"_s, u"nosuch"_s, {}, {}, 0, false, false, u"No symbol \"nosuch\""_s}});
    // The error text stands in the value column and the type stays empty.
    QCOMPARE(rowText(pane.Tree()->topLevelItem(1)), u"nosuch|No symbol \"nosuch\"|"_s);
    QSignalSpy edited(&pane, &VariablesPane::watchEdited);
    QVERIFY(pane.Tree()->topLevelItem(1)->flags() & Qt::ItemIsEditable); // even without a value
    // Column 0 holds the expression, and changing it reports the row index with the trimmed text.
    pane.Tree()->topLevelItem(1)->setText(0, u" rx.head "_s);
    QCOMPARE(edited.size(), 1);
    QSignalSpy valueEdit(&pane, &VariablesPane::editRequested);
    pane.Tree()->topLevelItem(1)->setText(1, u"3"_s); // gdb could not evaluate it: no value to set
    QCOMPARE(valueEdit.size(), 0);
    QCOMPARE(edited.first(), (QVariantList{1, u"rx.head"_s}));
    pane.Tree()->setCurrentItem(pane.Tree()->topLevelItem(1));
    QTest::keyClick(pane.Tree(), Qt::Key_Delete);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().first().toInt(), 1);
}

void TestDebugPanes::registersShowSregFlagsAndChanges()
{
    RegistersPane pane;
    CpuRegisters r;
    r.R[26] = 0x34;
    r.R[27] = 0x12; // X = 0x1234
    // Only the low half of Z is set. R31 keeps its initial zero, so the pair reads 0x00ff.
    r.R[30] = 0xff;
    r.Sp = 0x08f0;
    r.Pc = 0x0120;
    r.Sreg = 0x82;
    pane.SetRegisters(r);
    QCOMPARE(rowText(rowNamed(&pane, u"X"_s)), u"X|0x1234"_s);
    QCOMPARE(rowText(rowNamed(&pane, u"Z"_s)), u"Z|0x00ff"_s);
    // A single register shows its value in hex and again in decimal: 0x34 is 52.
    QCOMPARE(rowText(rowNamed(&pane, u"R26"_s)), u"R26|0x34   52"_s);
    QCOMPARE(rowText(rowNamed(&pane, u"SP"_s)), u"SP|0x08f0"_s);
    QCOMPARE(rowText(rowNamed(&pane, u"PC"_s)), u"PC|0x000120"_s);
    QTreeWidgetItem *sreg = rowNamed(&pane, u"SREG"_s);
    QCOMPARE(pane.indexOfTopLevelItem(sreg), 0); // in sight in a short pane
    QCOMPARE(sreg->text(1), u"0x82  I . . . . . Z ."_s);
    QCOMPARE(sreg->childCount(), 8);
    QCOMPARE(rowText(sreg->child(0)), u"I|1"_s);
    QCOMPARE(rowText(sreg->child(7)), u"C|0"_s);
    QVERIFY(!isRed(sreg, 1)); // the first halt of a session

    r.Sreg = 0x83; // C set
    r.R[27] = 0x13;
    // The sreg pointer is used again after this call, so the pane has to update its rows in place;
    // rebuilding them would leave it dangling.
    pane.SetRegisters(r);
    QVERIFY(isRed(sreg, 1));
    QVERIFY(isRed(sreg->child(7), 1));
    QVERIFY(!isRed(sreg->child(0), 1));
    // X turns red although only its high byte, R27, has changed.
    QVERIFY(isRed(rowNamed(&pane, u"X"_s), 1));
    QVERIFY(!isRed(rowNamed(&pane, u"Y"_s), 1));
    // The same values once more: nothing differs from the previous halt, so the red goes.
    pane.SetRegisters(r);
    QVERIFY(!isRed(sreg, 1));
}

void TestDebugPanes::sregText_data()
{
    QTest::addColumn<int>("sreg");
    QTest::addColumn<QString>("text");
    QTest::newRow("clear") << 0x00 << u"0x00  . . . . . . . ."_s;
    QTest::newRow("all") << 0xff << u"0xff  I T H S V N Z C"_s;
    QTest::newRow("carry only") << 0x01 << u"0x01  . . . . . . . C"_s;
    // 0x44 is 0100 0100 in binary, bits 6 and 2. The letters keep their places, with dots for
    // clear flags.
    QTest::newRow("T and N") << 0x44 << u"0x44  . T . . . N . ."_s;
}

void TestDebugPanes::sregText()
{
    QFETCH(int, sreg);
    QFETCH(QString, text);
    QCOMPARE(RegistersPane::SregText(std::uint8_t(sreg)), text);
}

void TestDebugPanes::ioRegistersShowHexBitsAndChanges()
{
    IoRegistersPane pane;
    IoRegisterTable table;
    // Each register has a name, an address, a size in bytes and its named bits. There are wide
    // gaps between the addresses, and the sizes decide where the block to read ends.
    table.Registers = {{u"PORTB"_s, 0x25, 1, {{u"PORTB0"_s, 0}, {u"PORTB5"_s, 5}}},
                       {u"TCNT1"_s, 0x84, 2, {}},
                       {u"UCSR0A"_s, 0xC0, 1, {{u"RXC0"_s, 7}}}};
    pane.SetTable(table);
    QCOMPARE(pane.FirstAddress(), 0x25u);
    // The span runs from the first register to one past the last byte of the last one: 0xC0 + 1 -
    // 0x25 = 156 bytes.
    QCOMPARE(pane.SpanBytes(), 0xC1 - 0x25);
    QByteArray bytes(pane.SpanBytes(), '\0');
    // Bytes are indexed from the first address, so a register at address a sits at a - 0x25.
    bytes[0] = char(0x20);           // PORTB5 on
    bytes[0x84 - 0x25] = char(0x34); // TCNT1 = 0x1234, low byte first
    bytes[0x85 - 0x25] = char(0x12);
    bytes[0xC0 - 0x25] = char(0x80);
    pane.SetValues(0x25, bytes);
    QTreeWidgetItem *portb = rowNamed(&pane, u"PORTB"_s);
    QCOMPARE(rowText(portb), u"PORTB|0x25|0x20|0010 0000"_s);
    // Bit rows follow the order of the table, not the bit numbers: child 1 is the second entry,
    // PORTB5.
    QCOMPARE(rowText(portb->child(1)), u"PORTB5|bit 5|1|"_s);
    QCOMPARE(rowText(portb->child(0)), u"PORTB0|bit 0|0|"_s);
    QCOMPARE(rowText(rowNamed(&pane, u"TCNT1"_s)), u"TCNT1|0x0084|0x1234|0001 0010 0011 0100"_s);
    QCOMPARE(rowNamed(&pane, u"RXC0"_s)->text(2), u"1"_s);
    // There were no earlier values to compare with, so nothing counts as changed.
    QVERIFY(!isRed(portb, 2));

    // From 0x20 to 0x21 only bit 0 flips, so the register and PORTB0 turn red while PORTB5 keeps
    // its colour.
    bytes[0] = char(0x21);
    pane.SetValues(0x25, bytes);
    QVERIFY(isRed(portb, 2));
    QVERIFY(isRed(portb->child(0), 2));
    QVERIFY(!isRed(portb->child(1), 2));
    QVERIFY(!isRed(rowNamed(&pane, u"TCNT1"_s), 2));

    // A table with an error and no registers shows the error as its first row, and a span of 0
    // leaves nothing to read.
    pane.SetTable({{}, {}, u"avr-libc has no device header for the processor \"x\"."_s});
    QCOMPARE(pane.topLevelItem(0)->text(0),
             u"avr-libc has no device header for the processor \"x\"."_s);
    QCOMPARE(pane.SpanBytes(), 0);
}

void TestDebugPanes::hexDump_data()
{
    QTest::addColumn<uint>("address");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("dump");

    // The explicit length of 10 keeps the zero byte inside the array. The five bytes after "Hello"
    // are not printable and appear as dots.
    QTest::newRow("text and control bytes")
        << 0x100u << QByteArray("Hello\0\r\n\x7f\xff", 10)
        << u"0x0100  48 65 6c 6c 6f 00 0d 0a 7f ff                    Hello....."_s;
    // Eighteen bytes fill one row of 16 and start a second at 0x0010, padded so that its text
    // column lines up with the one above.
    QTest::newRow("two lines")
        << 0x0u << QByteArray("0123456789abcdefXY")
        << u"0x0000  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  0123456789abcdef\n"
           u"0x0010  58 59                                            XY"_s;
    // An address beyond 0xffff takes six digits instead of four.
    QTest::newRow("flash above 64 KiB") << 0x1fff0u << QByteArray(1, 'A')
                                        << u"0x01fff0  41                                        "
                                           u"       A"_s;
    // Without bytes there is no row at all, not even an address.
    QTest::newRow("nothing") << 0x0u << QByteArray() << QString();
}

void TestDebugPanes::hexDump()
{
    QFETCH(uint, address);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, dump);
    QCOMPARE(MemoryPane::HexDump({MemorySpace::Flash, address, bytes}), dump);
}

void TestDebugPanes::memoryPaneAsksForTheTypedPlace()
{
    MemoryPane pane;
    pane.show();
    QSignalSpy requested(&pane, &MemoryPane::readRequested);
    // Sets the space, the place and the length. Typing then replaces only the place, so the EEPROM
    // space and the 32 bytes go out unchanged with the next request.
    pane.SetRequest(MemorySpace::Eeprom, u"0x10"_s, 32);
    auto *where = pane.findChild<QLineEdit *>();
    where->clear();
    QTest::keyClicks(where, u"rx_buffer"_s);
    QTest::keyClick(where, Qt::Key_Return);
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().at(0).value<MemorySpace>(), MemorySpace::Eeprom);
    // The place is passed on as typed; a symbol is as good as a number here, and resolving it is
    // left to the receiver.
    QCOMPARE(requested.first().at(1).toString(), u"rx_buffer"_s);
    QCOMPARE(requested.first().at(2).toInt(), 32);
    pane.SetBlock({MemorySpace::Eeprom, 0x10, QByteArray("ab")});
    QCOMPARE(pane.DumpText(), MemoryPane::HexDump({MemorySpace::Eeprom, 0x10, QByteArray("ab")}));
    // An error empties the dump, so the bytes of an earlier place cannot be taken for the one that
    // failed.
    pane.ShowError(u"No symbol \"rx_bufer\" in current context."_s);
    QVERIFY(pane.DumpText().isEmpty());
}

void TestDebugPanes::durationText_data()
{
    QTest::addColumn<qulonglong>("ns");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0ull << u"0 ns"_s;
    QTest::newRow("ns") << 999ull << u"999 ns"_s;
    QTest::newRow("µs") << 3500ull << u"3.500 µs"_s;
    QTest::newRow("ms") << 62'500'000ull << u"62.500 ms"_s;
    // The unit goes up at each factor of 1000 and three decimals are kept, rounded: 12.345678901 s
    // becomes 12.346 s.
    QTest::newRow("s") << 12'345'678'901ull << u"12.346 s"_s;
}

void TestDebugPanes::durationText()
{
    QFETCH(qulonglong, ns);
    QFETCH(QString, text);
    QCOMPARE(StopwatchLabel::DurationText(ns), text);
    // Both pairs are cycles and nanoseconds, first the total and then the part added by the last
    // step: 1000000 ns is 1.000 ms and 1000 ns is 1.000 µs.
    QCOMPARE(StopwatchLabel::Text({16000, 1000000}, {16, 1000}),
             u"Cycles 16000 (+16)  Time 1.000 ms (+1.000 µs)"_s);
}

QTEST_MAIN(TestDebugPanes)
#include "tst_debugpanes.moc"
