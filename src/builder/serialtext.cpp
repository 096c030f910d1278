/*
 * Turns the bytes a serial device sends into segments of text and hex pairs, and a typed line into
 * the bytes to send. Received data goes through DecodeSerialBytes piece by piece: a SegmentList
 * gathers the result of one call, while the caller's state carries the column and an unfinished
 * tail to the next. One state therefore belongs to one stream, and its pieces must come in order.
 * FinishSerialBytes comes last and gives out what is still carried.
 */
#include "builder/serialtext.h"

namespace Quilor {

namespace {

// Gathers the segments of one call. The column is a reference into the caller's decode state, so a
// line's width goes on counting across calls and the state must outlive the list.
class SegmentList
{
public:
    explicit SegmentList(int &column) : m_column(column) {}

    void text(char32_t c)
    {
        // A line end skips the width check; breakWhenFull itself calls text with a line end, so
        // checking here could recurse.
        if (c == u'\n') {
            append(SerialSegment::Kind::Text, QStringLiteral("\n"));
            m_column = 0;
            return;
        }
        breakWhenFull(1);
        if (m_segments.isEmpty() || m_segments.last().kind != SerialSegment::Kind::Text)
            m_segments.append({SerialSegment::Kind::Text, {}});
        QString &text = m_segments.last().text;
        // A code point above U+FFFF takes two QChars but counts as one column.
        if (QChar::requiresSurrogates(c))
            text.append(QChar::highSurrogate(c)).append(QChar::lowSurrogate(c));
        else
            text.append(QChar(c));
        ++m_column;
    }

    void byte(quint8 b)
    {
        // Each pair is counted as three columns, its blank included, even where no blank is
        // written: after 333 pairs the column is 999, and the next pair starts a new line.
        breakWhenFull(3);
        const bool joined = !m_segments.isEmpty() &&
                            m_segments.last().kind == SerialSegment::Kind::Bytes && m_column > 0;
        const QString pair = QString::number(b, 16).toUpper().rightJustified(2, u'0');
        append(SerialSegment::Kind::Bytes, joined ? u' ' + pair : pair);
        m_column += 3;
    }

    QList<SerialSegment> take() { return std::move(m_segments); }

private:
    void breakWhenFull(int width)
    {
        if (m_column + width > kSerialMaxColumns)
            text(u'\n');
    }

    void append(SerialSegment::Kind kind, const QString &text)
    {
        if (!m_segments.isEmpty() && m_segments.last().kind == kind)
            m_segments.last().text += text;
        else
            m_segments.append({kind, text});
    }

    QList<SerialSegment> m_segments;
    int &m_column;
};

// The length of the UTF-8 sequence that `lead` starts, 0 for a byte that starts none.
int sequenceLength(quint8 lead)
{
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards would lie beyond U+10FFFF.
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

// Whether `b` may follow `lead` as the sequence's second byte; the ranges keep out overlong
// forms, surrogates and code points beyond U+10FFFF.
bool validSecond(quint8 lead, quint8 b)
{
    switch (lead) {
    case 0xe0:
        return b >= 0xa0 && b <= 0xbf;
    case 0xed:
        return b >= 0x80 && b <= 0x9f;
    case 0xf0:
        return b >= 0x90 && b <= 0xbf;
    case 0xf4:
        return b >= 0x80 && b <= 0x8f;
    default:
        return b >= 0x80 && b <= 0xbf;
    }
}

} // namespace

QString LineEndingName(LineEnding ending)
{
    switch (ending) {
    case LineEnding::None:
        return QStringLiteral("None");
    case LineEnding::LF:
        return QStringLiteral("LF");
    case LineEnding::CR:
        return QStringLiteral("CR");
    case LineEnding::CRLF:
        return QStringLiteral("CR LF");
    }
    return {};
}

QByteArray SerialLine(const QString &text, LineEnding ending)
{
    QByteArray bytes = text.toUtf8();
    // CR goes in before LF, so CRLF passes both tests and gives 0D 0A.
    if (ending == LineEnding::CR || ending == LineEnding::CRLF)
        bytes += '\r';
    if (ending == LineEnding::LF || ending == LineEnding::CRLF)
        bytes += '\n';
    return bytes;
}

QList<SerialSegment> DecodeSerialBytes(QByteArrayView bytes, SerialDecodeState &state)
{
    // The carried tail goes in front of the new bytes, so a sequence cut between pieces is seen
    // whole.
    const QByteArray data = state.carry + bytes.toByteArray();
    state.carry.clear();
    SegmentList out(state.column);
    const qsizetype size = data.size();
    qsizetype i = 0;
    while (i < size) {
        const quint8 b = quint8(data[i]);
        if (b == '\r') {
            if (i + 1 == size) {
                state.carry = data.sliced(i); // an LF may follow in the next piece
                break;
            }
            out.text(u'\n');
            i += data[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        if (b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7f)) {
            out.text(b);
            ++i;
            continue;
        }
        const int length = sequenceLength(b);
        int valid = length > 0 ? 1 : 0; // bytes of the sequence seen to be right
        while (valid > 0 && valid < length && i + valid < size) {
            const quint8 next = quint8(data[i + valid]);
            // Just the second byte has a range that depends on the lead; later ones need only the
            // form 10xxxxxx.
            if (valid == 1 ? !validSecond(b, next) : (next & 0xc0) != 0x80)
                break;
            ++valid;
        }
        // The data ran out with no wrong byte: E2 82 waits here, and AC in the next piece makes it
        // U+20AC.
        if (valid > 0 && valid < length && i + valid == size) {
            state.carry = data.sliced(i); // a sequence the next piece may complete
            break;
        }
        // Only the lead is given up as hex, since the byte after it may start something valid: C3
        // 28 gives the pair C3 and then the text "(".
        if (valid == 0 || valid < length) {
            out.byte(b);
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits, 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82
        // AC goes 0x2, 0x82, 0x20AC.
        char32_t code = b & (0xff >> (length + 1));
        for (int k = 1; k < length; ++k)
            code = code << 6 | (quint8(data[i + k]) & 0x3f);
        if (code < 0xa0) { // a C1 control character
            for (int k = 0; k < length; ++k)
                out.byte(quint8(data[i + k]));
        } else {
            out.text(code);
        }
        i += length;
    }
    return out.take();
}

QList<SerialSegment> FinishSerialBytes(SerialDecodeState &state)
{
    SegmentList out(state.column);
    // The carry is either exactly one CR or the start of one sequence, never a mix.
    if (state.carry == "\r") {
        out.text(u'\n');
    } else {
        for (char b : std::as_const(state.carry))
            out.byte(quint8(b));
    }
    state.carry.clear();
    return out.take();
}

} // namespace Quilor
