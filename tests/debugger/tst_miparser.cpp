/*
 * Tests both directions of gdb's machine interface (MI) on plain bytes, without starting gdb. On
 * the way in, MiLineSplitter cuts the bytes into lines, ParseMiRecord turns a line into a record,
 * and MiCommandQueue passes a result to the callback kept under its token. On the way out, MiQuote
 * wraps an argument and the queue puts a token before the command. The tests share no state: those
 * that need a splitter or a queue build their own.
 */
#include "debugger/micommandqueue.h"
#include "debugger/miparser.h"

#include <QTest>

using namespace Quilor;

// Records as avr-gdb 13 printed them (--interpreter=mi3) while debugging the test firmware in a
// simulator. A path names the value asked for: "frame.line", "stack.0.func", "children.1.value"
// (a number indexes a list or tuple).
namespace {

// Follows the path one part at a time: "stack.1.line" looks up stack by name, takes its second
// child, then looks up line by name. A part that reads as a number is always an index, so a field
// with a numeric name cannot be reached. The result refers into root, which must outlive it.
const MiValue &At(const MiValue &root, const QString &path)
{
    const MiValue *value = &root;
    for (const QString &step : path.split(u'.')) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        // Static because the function may return a reference to it. An index past the end leads
        // here, and the caller then sees an invalid value.
        static const MiValue invalid;
        if (isIndex)
            value = index < value->Children().size() ? &value->Children()[index] : &invalid;
        else
            value = &(*value)[step];
    }
    return *value;
}

} // namespace

class TestMiParser : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void brokenLines_data();
    void brokenLines();
    void quotedArgumentsReadBack_data();
    void quotedArgumentsReadBack();
    void linesCutAnywhere();
    void queuePairsResultsByToken();
};

// Rows can share a line and differ only in path, which checks one record at several depths. Qt
// Test streams a plain literal as QString, so a line for the QByteArray column has to be wrapped.
void TestMiParser::records_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind");
    // A token of -1 means that the record came without one.
    QTest::addColumn<qint64>("token");
    QTest::addColumn<QString>("recordClass");
    QTest::addColumn<QString>("path");
    // For a stream row this is the record's text, otherwise the text of the value at path. With an
    // empty path, only kind, token and class are checked.
    QTest::addColumn<QString>("expected");

    using T = MiRecord::Type;
    // Raw strings keep the backslashes as gdb sent them, so the parser has to resolve the escapes,
    // not the C++ compiler.
    const QByteArray bkptHit =
        R"(*stopped,reason="breakpoint-hit",disp="keep",bkptno="1",frame={addr="0x000000c8",func="main",args=[],file="firmware.c",fullname="/work/dbg/firmware.c",line="30",arch="avr:5"},thread-id="1",stopped-threads="all")";
    QTest::newRow("stopped at a breakpoint: reason")
        << bkptHit << int(T::ExecAsync) << qint64(-1) << "stopped"
        << "reason"
        << "breakpoint-hit";
    QTest::newRow("stopped at a breakpoint: line")
        << bkptHit << int(T::ExecAsync) << qint64(-1) << "stopped"
        << "frame.line"
        << "30";
    // An empty list must come out as a valid value with empty text, since records() asks IsValid()
    // before it compares.
    QTest::newRow("stopped at a breakpoint: empty list of arguments")
        << bkptHit << int(T::ExecAsync) << qint64(-1) << "stopped"
        << "frame.args"
        << "";
    QTest::newRow("end of step")
        << QByteArray(
               R"(*stopped,reason="end-stepping-range",frame={addr="0x000000da",func="main",args=[],file="firmware.c",fullname="/work/dbg/firmware.c",line="31",arch="avr:5"},thread-id="1",stopped-threads="all")")
        << int(T::ExecAsync) << qint64(-1) << "stopped"
        << "frame.fullname"
        << "/work/dbg/firmware.c";
    QTest::newRow("stopped at reset without source")
        << QByteArray(
               R"(*stopped,frame={addr="0x00000000",func="__vectors",args=[],arch="avr:5"},thread-id="1",stopped-threads="all")")
        << int(T::ExecAsync) << qint64(-1) << "stopped"
        << "frame.addr"
        << "0x00000000";
    QTest::newRow("breakpoint created")
        << QByteArray(
               R"(5^done,bkpt={number="2",type="breakpoint",disp="keep",enabled="y",addr="0x000000e4",func="main",file="firmware.c",fullname="/work/dbg/firmware.c",line="36",thread-groups=["i1"],times="0",original-location="/work/dbg/firmware.c:36"})")
        << int(T::Result) << qint64(5) << "done"
        << "bkpt.thread-groups.0"
        << "i1";
    const QByteArray moved =
        R"(4^done,bkpt={number="1",type="breakpoint",disp="keep",enabled="y",addr="<MULTIPLE>",times="0",original-location="firmware.c:33",locations=[{number="1.1",enabled="y",addr="0x000000d8",func="main",file="firmware.c",fullname="/work/dbg/firmware.c",line="34",thread-groups=["i1"]},{number="1.2",enabled="y",addr="0x000000de",func="main",file="firmware.c",fullname="/work/dbg/firmware.c",line="34",thread-groups=["i1"]}]})";
    QTest::newRow("breakpoint moved to a line with two places: first")
        << moved << int(T::Result) << qint64(4) << "done"
        << "bkpt.locations.0.line"
        << "34";
    QTest::newRow("breakpoint moved to a line with two places: second")
        << moved << int(T::Result) << qint64(4) << "done"
        << "bkpt.locations.1.addr"
        << "0x000000de";
    QTest::newRow("breakpoint modified")
        << QByteArray(
               R"(=breakpoint-modified,bkpt={number="1",type="breakpoint",disp="keep",enabled="y",addr="0x000000c8",func="main",file="firmware.c",fullname="/work/dbg/firmware.c",line="30",thread-groups=["i1"],times="1",original-location="firmware.c:30"})")
        << int(T::NotifyAsync) << qint64(-1) << "breakpoint-modified"
        << "bkpt.times"
        << "1";
    // The items of this list are named results (frame=...), not bare tuples. An index lands on the
    // tuple itself, so the path is stack.0.func and not stack.0.frame.func.
    const QByteArray frames =
        R"(7^done,stack=[frame={level="0",addr="0x0000009a",func="add",file="firmware.c",fullname="/work/dbg/firmware.c",line="24",arch="avr:5"},frame={level="1",addr="0x000000f0",func="main",file="firmware.c",fullname="/work/dbg/firmware.c",line="36",arch="avr:5"}])";
    QTest::newRow("stack frames: a list of results, inner")
        << frames << int(T::Result) << qint64(7) << "done"
        << "stack.0.func"
        << "add";
    QTest::newRow("stack frames: outer") << frames << int(T::Result) << qint64(7) << "done"
                                         << "stack.1.line"
                                         << "36";
    QTest::newRow("stack frames: names kept in a list")
        << frames << int(T::Result) << qint64(7) << "done"
        << "stack.1.level"
        << "1";
    QTest::newRow("variable object created")
        << QByteArray(
               R"(9^done,name="var1",numchild="2",value="{...}",type="struct point",thread-id="1",has_more="0")")
        << int(T::Result) << qint64(9) << "done"
        << "type"
        << "struct point";
    // The values are escaped twice: gdb prints a C character literal, then escapes it again as an
    // MI string. Only the outer layer may be removed, so \\024 in the line becomes a backslash and
    // three digits, not the byte 20.
    const QByteArray children =
        R"(12^done,numchild="4",children=[child={name="var2.0",exp="0",numchild="0",value="10 '\\n'",type="unsigned char"},child={name="var2.1",exp="1",numchild="0",value="20 '\\024'",type="unsigned char"},child={name="var2.2",exp="2",numchild="0",value="30 '\\036'",type="unsigned char"},child={name="var2.3",exp="3",numchild="0",value="40 '('",type="unsigned char"}],has_more="0")";
    QTest::newRow("children of an array: escaped backslash")
        << children << int(T::Result) << qint64(12) << "done"
        << "children.0.value"
        << "10 '\\n'";
    QTest::newRow("children of an array: octal in the value")
        << children << int(T::Result) << qint64(12) << "done"
        << "children.1.value"
        << "20 '\\024'";
    QTest::newRow("children of an array: name")
        << children << int(T::Result) << qint64(12) << "done"
        << "children.3.name"
        << "var2.3";
    QTest::newRow("variable update")
        << QByteArray(
               R"(16^done,changelist=[{name="var3",value="1 '\\001'",in_scope="true",type_changed="false",has_more="0"}])")
        << int(T::Result) << qint64(16) << "done"
        << "changelist.0.in_scope"
        << "true";
    // p has no value field but still counts as an item, so total is at index 2.
    QTest::newRow("locals with simple values: a struct has no value")
        << QByteArray(
               R"(20^done,variables=[{name="i",type="unsigned char",value="0 '\\000'"},{name="p",type="struct point"},{name="total",type="int",value="0"}])")
        << int(T::Result) << qint64(20) << "done"
        << "variables.2.name"
        << "total";
    // The index is the position in the list, not gdb's register number: item 2 is number 33.
    QTest::newRow("registers")
        << QByteArray(
               R"(25^done,register-values=[{number="0",value="0x28"},{number="32",value="0x42"},{number="33",value="0x8f6"},{number="34",value="0xde"}])")
        << int(T::Result) << qint64(25) << "done"
        << "register-values.2.value"
        << "0x8f6";
    // Contents hold two hex digits per byte: from 0x00800100 to 0x00800104 are 4 bytes, so 8
    // digits.
    QTest::newRow("memory")
        << QByteArray(
               R"(26^done,memory=[{begin="0x00800100",offset="0x00000000",end="0x00800104",contents="0a141e28"}])")
        << int(T::Result) << qint64(26) << "done"
        << "memory.0.contents"
        << "0a141e28";
    QTest::newRow("error: quotes inside the message")
        << QByteArray(R"(21^error,msg="\"finish\" not meaningful in the outermost frame.")")
        << int(T::Result) << qint64(21) << "error"
        << "msg"
        << "\"finish\" not meaningful in the outermost frame.";
    QTest::newRow("error from a variable object")
        << QByteArray(R"(29^error,msg="-var-create: unable to create variable object")")
        << int(T::Result) << qint64(29) << "error"
        << "msg"
        << "-var-create: unable to create variable object";
    QTest::newRow("running") << QByteArray(R"(*running,thread-id="all")") << int(T::ExecAsync)
                             << qint64(-1) << "running"
                             << "thread-id"
                             << "all";
    QTest::newRow("result without results")
        << QByteArray("6^running") << int(T::Result) << qint64(6) << "running"
        << ""
        << "";
    QTest::newRow("thread group started")
        << QByteArray(R"(=thread-group-started,id="i1",pid="42000")") << int(T::NotifyAsync)
        << qint64(-1) << "thread-group-started"
        << "pid"
        << "42000";
    QTest::newRow("console stream") << QByteArray(R"(~"30\t    struct point p = {3, 4};\n")")
                                    << int(T::ConsoleStream) << qint64(-1) << ""
                                    << ""
                                    << "30\t    struct point p = {3, 4};\n";
    QTest::newRow("log stream") << QByteArray(R"(&"No source file named nosuchfile.c.\n")")
                                << int(T::LogStream) << qint64(-1) << ""
                                << ""
                                << "No source file named nosuchfile.c.\n";
    // The blank after (gdb) belongs to the line and must not keep it from being recognised.
    QTest::newRow("prompt with its blank")
        << QByteArray("(gdb) ") << int(T::Prompt) << qint64(-1) << ""
        << ""
        << "";
    // Octal 303 and 251 are the bytes 0xC3 and 0xA9, one character in UTF-8. The escapes must be
    // collected as bytes before decoding; taken singly, they would give two wrong characters.
    QTest::newRow("UTF-8 in octal escapes")
        << QByteArray(R"(~"caf\303\251\n")") << int(T::ConsoleStream) << qint64(-1) << ""
        << "" << QString::fromUtf8("caf\xc3\xa9\n");
}

void TestMiParser::records()
{
    QFETCH(QByteArray, line);
    QFETCH(int, kind);
    QFETCH(qint64, token);
    QFETCH(QString, recordClass);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    QString error;
    const std::optional<MiRecord> record = ParseMiRecord(line, &error);
    QVERIFY2(record, qPrintable(error));
    QCOMPARE(int(record->Kind), kind);
    QCOMPARE(record->Token, token);
    QCOMPARE(record->Class, recordClass);
    // Relies on the stream types standing together in MiRecord::Type, from ConsoleStream to
    // LogStream. A type inserted between them would be checked by its Text too.
    if (kind >= int(MiRecord::Type::ConsoleStream) && kind <= int(MiRecord::Type::LogStream)) {
        QCOMPARE(record->Text, expected);
    } else if (!path.isEmpty()) {
        const MiValue &value = At(record->Results, path);
        // Comes before the comparison so that a path that leads nowhere is reported by name and
        // not taken for an empty text.
        QVERIFY2(value.IsValid(), qPrintable(path));
        QCOMPARE(value.Text(), expected);
    }
}

// Text printed by the debugged program can turn up between records, so ordinary text must be
// refused just like a damaged record.
void TestMiParser::brokenLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("program output") << QByteArray("hello from the firmware");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("unterminated string") << QByteArray(R"(~"half)");
    // The backslash is the last byte, so there is no character left for it to escape.
    QTest::newRow("escape at the end") << QByteArray(R"(~"half\)");
    QTest::newRow("unclosed tuple") << QByteArray(R"(^done,bkpt={number="1")");
    QTest::newRow("unclosed list") << QByteArray(R"(^done,stack=[frame={level="0"})");
    QTest::newRow("result without a value") << QByteArray("^done,name=");
    // Items after the class need a name; bare values are accepted only inside a list, as in
    // thread-groups=["i1"].
    QTest::newRow("value without a name") << QByteArray(R"(^done,"x")");
    QTest::newRow("text after a stream") << QByteArray(R"(~"a"b)");
    QTest::newRow("token alone") << QByteArray("12");
    // The number is above the qint64 maximum of 9223372036854775807 and must be refused, not
    // wrapped or clamped.
    QTest::newRow("token too large") << QByteArray("99999999999999999999^done");
    QTest::newRow("class missing") << QByteArray("^,a=\"1\"");
}

void TestMiParser::brokenLines()
{
    QFETCH(QByteArray, line);
    QString error;
    QVERIFY(!ParseMiRecord(line, &error));
    QVERIFY(!error.isEmpty());
}

void TestMiParser::quotedArgumentsReadBack_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("blank and quotes") << QStringLiteral("/tmp/my \"proj\"/main.c");
    // Ends in backslashes: left as it is, the last one would escape the closing quote.
    QTest::newRow("backslashes") << QStringLiteral("a\\b\\\\");
    QTest::newRow("a second command after a line end")
        << QStringLiteral("counter\"\n-gdb-exit\n-interpreter-exec console \"shell true");
    // The literal is split before b because \x7fb would be read as a single hex escape.
    QTest::newRow("control characters") << QStringLiteral("a\x01\x1b\r\t\x7f"
                                                          "b");
    QTest::newRow("non-ASCII") << QString::fromUtf8("gr\xc3\xbc\xc3\x9f");
}

// MiQuote adds the surrounding quotes itself, so a ~ in front makes its result a console stream
// record, and the parser can undo the quoting.
void TestMiParser::quotedArgumentsReadBack()
{
    QFETCH(QString, argument);
    const QByteArray quoted = MiQuote(argument);
    // An MI command ends at the line end, so a raw one inside the quotes would cut the argument
    // short and turn its rest into a new command.
    QVERIFY(!quoted.contains('\n') && !quoted.contains('\r'));
    // gdb reads a command's C strings with the escapes its output uses.
    const std::optional<MiRecord> read = ParseMiRecord(QByteArray("~" + quoted));
    QVERIFY(read);
    QCOMPARE(read->Text, argument);
}

// Splits the same bytes at every position, both ends included, so either feed can be empty. The
// lines must not depend on where a read ended, even at cut 6, between \r and \n. Each cut gets a
// new splitter, because the unfinished last line stays inside it.
void TestMiParser::linesCutAnywhere()
{
    const QByteArray output = "^done\r\n*stopped,reason=\"x\"\n(gdb) \n~\"partial";
    for (int cut = 0; cut <= output.size(); ++cut) {
        MiLineSplitter splitter;
        QList<QByteArray> lines = splitter.Feed(output.first(cut));
        lines += splitter.Feed(output.sliced(cut));
        QCOMPARE(lines, (QList<QByteArray>{"^done", "*stopped,reason=\"x\"", "(gdb) "}));
        // The partial line was held back by the feeds above and comes out whole once its line end
        // arrives.
        QCOMPARE(splitter.Feed("\"\n"), QList<QByteArray>{"~\"partial\""});
    }
}

// Add returns the bytes to send and keeps the callback. Deliver returns true when a result
// record's token matches a waiting command, and false for anything else.
void TestMiParser::queuePairsResultsByToken()
{
    MiCommandQueue queue;
    QStringList answered;
    const QByteArray first = queue.Add("-stack-list-frames",
                                       [&](const MiRecord &r) { answered << "frames:" + r.Class; });
    const QByteArray second = queue.Add("-var-create - @ " + MiQuote("x"),
                                        [&](const MiRecord &r) { answered << "var:" + r.Class; });
    // Reads the token from the digits before the first dash, so the test does not depend on where
    // the queue starts counting, only on the next token being one higher.
    const qint64 t1 = first.first(first.indexOf('-')).toLongLong();
    const qint64 t2 = t1 + 1;
    QCOMPARE(first, QByteArray::number(t1) + "-stack-list-frames\n");
    QCOMPARE(second, QByteArray::number(t2) + "-var-create - @ \"x\"\n");
    QVERIFY(queue.IsWaiting());

    // Answered out of order; async records and strangers' tokens are not results of ours.
    QVERIFY(!queue.Deliver(*ParseMiRecord(QByteArray(QByteArray::number(t1) + "*running"))));
    // An error answers a command just as done does, so it reaches the callback too. The second
    // command is answered first, which a plain first-in, first-out queue would give to the wrong
    // callback.
    QVERIFY(
        queue.Deliver(*ParseMiRecord(QByteArray(QByteArray::number(t2) + "^error,msg=\"no\""))));
    QVERIFY(!queue.Deliver(*ParseMiRecord("999^done")));
    QVERIFY(queue.Deliver(*ParseMiRecord(QByteArray(QByteArray::number(t1) + "^done"))));
    // The line above used up this token: a callback runs for one result only, and a repeated one
    // is turned away.
    QVERIFY(!queue.Deliver(*ParseMiRecord(QByteArray(QByteArray::number(t1) + "^done"))));
    // The order is that of the answers, not that of the Add calls.
    QCOMPARE(answered, (QStringList{"var:error", "frames:done"}));
    QVERIFY(!queue.IsWaiting());
}

QTEST_APPLESS_MAIN(TestMiParser)
#include "tst_miparser.moc"
