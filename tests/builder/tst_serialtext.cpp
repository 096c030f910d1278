/*
 * Feeds bytes to the serial monitor's decoder in pieces, as reads might cut them, and compares the
 * resulting text and hex segments with what the monitor should show. One SerialDecodeState goes
 * through the calls for a stream and carries an unfinished sequence or a trailing CR from one
 * piece to the next. FinishSerialBytes comes last and turns what is still carried into output. The
 * other direction, a typed line encoded with its chosen line ending, is checked at the end.
 */
#include "builder/serialtext.h"

#include <QTest>

using namespace Quilor;

namespace {

// The segments as the monitor shows them, hex in brackets.
QString shown(const QList<SerialSegment> &segments)
{
    QString text;
    for (const SerialSegment &segment : segments) {
        if (segment.kind == SerialSegment::Kind::Bytes)
            text += u'[' + segment.text + u']';
        else
            text += segment.text;
    }
    return text;
}

} // namespace

class TestSerialText : public QObject
{
    Q_OBJECT

private slots:
    // The rows must end with nothing carried, as decode() checks that and does not call
    // FinishSerialBytes. Input that stops at a CR or inside a sequence belongs in
    // carriedBytesAtTheEnd_data().
    void decode_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QString>("shown");
        using Pieces = QList<QByteArray>;
        QTest::newRow("text and line ends") << Pieces{"a\r\nb\nc\rd\te"} << "a\nb\nc\nd\te";
        QTest::newRow("CR LF split between pieces") << Pieces{"a\r", "\nb"} << "a\nb";
        // The CR is held back at the end of the first piece, since an LF might follow. Here "b"
        // follows, so the CR counts as a line end by itself.
        QTest::newRow("CR then text in the next piece") << Pieces{"a\r", "b"} << "a\nb";
        QTest::newRow("invalid bytes between text") << Pieces{"ok\xff\xfe!"} << "ok[FF FE]!";
        QTest::newRow("two- and four-byte sequences")
            << Pieces{"gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80"} << QString::fromUtf8("grüß 😀");
        QTest::newRow("sequence split between pieces")
            << Pieces{"\xe2", "\x82", "\xac!"} << QString::fromUtf8("€!");
        // Well-formed by bit pattern, but a two-byte spelling of U+0000, which UTF-8 forbids.
        QTest::newRow("overlong form") << Pieces{"\xc0\x80"} << "[C0 80]";
        QTest::newRow("surrogate") << Pieces{"\xed\xa0\x80"} << "[ED A0 80]";
        QTest::newRow("beyond U+10FFFF") << Pieces{"\xf4\x90\x80\x80"} << "[F4 90 80 80]";
        // The literal is split because a hex escape takes in all hex digits after it, and "A" is
        // one.
        QTest::newRow("sequence cut short by text") << Pieces{"\xe2\x82"
                                                              "A"}
                                                    << "[E2 82]A";
        QTest::newRow("stray continuation byte") << Pieces{"\x80x"} << "[80]x";
        // The size of 6 is given because the leading zero byte would end a C string. ESC comes out
        // as a byte, so the "[0m" after it stays as plain text.
        QTest::newRow("control characters")
            << Pieces{QByteArray("\x00\x1b[0m\x7f", 6)} << "[00 1B][0m[7F]";
        // C2 85 is valid UTF-8 for U+0085, yet it is shown as bytes because it is a control
        // character.
        QTest::newRow("C1 control character") << Pieces{"a\xc2\x85"} << "a[C2 85]";
        // The decoder adds a line end after each 1000 characters without one: 2500 become 1000,
        // 1000 and 500.
        QTest::newRow("a line that never ends is broken")
            << Pieces{QByteArray(2500, 'a')}
            << QString(1000, u'a') + u'\n' + QString(1000, u'a') + u'\n' + QString(500, u'a');
    }

    void decode()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QString, shown);
        SerialDecodeState state;
        QList<SerialSegment> segments;
        for (const QByteArray &piece : pieces)
            segments += DecodeSerialBytes(piece, state);
        // The local variable from QFETCH hides the function of the same name, hence the leading
        // colons.
        QCOMPARE(::shown(segments), shown);
        QVERIFY(state.carry.isEmpty());
    }

    void segmentsAlternate()
    {
        SerialDecodeState state;
        const QList<SerialSegment> segments = DecodeSerialBytes("a\xff\xfe"
                                                                "b\x01\n",
                                                                state);
        // Compares the list itself, as shown() would join two neighbouring text segments and hide
        // a needless split.
        QCOMPARE(segments, (QList<SerialSegment>{{SerialSegment::Kind::Text, "a"},
                                                 {SerialSegment::Kind::Bytes, "FF FE"},
                                                 {SerialSegment::Kind::Text, "b"},
                                                 {SerialSegment::Kind::Bytes, "01"},
                                                 {SerialSegment::Kind::Text, "\n"}}));
    }

    void carriedBytesAtTheEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("finished");
        QTest::newRow("unfinished sequence") << QByteArray("x\xf0\x9f") << "x"
                                             << "[F0 9F]";
        QTest::newRow("CR") << QByteArray("x\r") << "x"
                            << "\n";
    }

    void carriedBytesAtTheEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, held);
        QFETCH(QString, finished);
        SerialDecodeState state;
        QCOMPARE(shown(DecodeSerialBytes(bytes, state)), held);
        // Must use the same state as the call before it, as the held bytes are in there.
        QCOMPARE(shown(FinishSerialBytes(state)), finished);
        QVERIFY(state.carry.isEmpty());
    }

    void lineEndings_data()
    {
        QTest::addColumn<LineEnding>("ending");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << LineEnding::None << QByteArray("h\xc3\xa9") << "None";
        QTest::newRow("LF") << LineEnding::LF << QByteArray("h\xc3\xa9\n") << "LF";
        QTest::newRow("CR") << LineEnding::CR << QByteArray("h\xc3\xa9\r") << "CR";
        QTest::newRow("CR LF") << LineEnding::CRLF << QByteArray("h\xc3\xa9\r\n") << "CR LF";
    }

    void lineEndings()
    {
        QFETCH(LineEnding, ending);
        QFETCH(QByteArray, sent);
        QFETCH(QString, name);
        QCOMPARE(SerialLine(QString::fromUtf8("hé"), ending), sent);
        QCOMPARE(LineEndingName(ending), name);
    }
};

QTEST_APPLESS_MAIN(TestSerialText)
#include "tst_serialtext.moc"
