#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace Quilor {

// What the serial monitor appends after a typed line.
enum class LineEnding
{
    None,
    LF,
    CR,
    CRLF,
};

// The names the monitor offers, in the order of LineEnding: "None", "LF", "CR", "CR LF".
QString LineEndingName(LineEnding ending);
// The bytes sent for a typed line: its UTF-8 and the line ending.
QByteArray SerialLine(const QString &text, LineEnding ending);

// The monitor shows at most this many lines (the oldest go first), and breaks a line that grows
// longer than kSerialMaxColumns: a device that never sends a line end still cannot build one
// line that the text view takes seconds to lay out.
constexpr int kSerialMaxLines = 10000;
constexpr int kSerialMaxColumns = 1000;
// And at most this many characters, the oldest lines going first: what 10 000 lines of text come
// to (a line of 60 to 100 characters); lines of hex, each kSerialMaxColumns long and drawn in
// many runs of two colours, would otherwise hold ten times that.
constexpr qsizetype kSerialMaxCharacters = 1'000'000;

// A run of received bytes as the monitor shows it.
struct SerialSegment
{
    enum class Kind
    {
        Text,  // decoded text; '\n' ends a line
        Bytes, // bytes that are not UTF-8 or are control characters, as hex pairs "C3 28"
    };
    Kind kind = Kind::Text;
    QString text;
    friend bool operator==(const SerialSegment &, const SerialSegment &) = default;
};

// What decoding carries from one piece of received bytes to the next.
struct SerialDecodeState
{
    QByteArray carry; // the start of a UTF-8 sequence (or a CR) that the next piece completes
    int column = 0;   // characters on the current line
};

// Decodes the next piece of received bytes. CR LF, LF and a lone CR each end a line; a tab
// stays; every other control character and every byte that does not belong to valid UTF-8 is
// shown as hex. A UTF-8 sequence or CR LF split between pieces is decoded as if it had come
// whole. Adjacent segments are of different kinds.
QList<SerialSegment> DecodeSerialBytes(QByteArrayView bytes, SerialDecodeState &state);
// The bytes still carried when the connection ends, as hex (a lone CR as a line end).
QList<SerialSegment> FinishSerialBytes(SerialDecodeState &state);

} // namespace Quilor
