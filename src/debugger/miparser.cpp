/*
 * Turns gdb's raw output into records in two steps. MiLineSplitter keeps the unfinished end of the
 * output between calls and gives out whole lines; ParseMiRecord then reads one line on its own,
 * with no state from earlier ones. It takes the token and the sign, and lets a MiReader read the
 * rest, where Result and Value call each other for nested tuples and lists.
 */
#include "debugger/miparser.h"

namespace Quilor {

namespace {

// A recursive-descent reader over one line. Every read leaves `pos` after what it took; a
// failure sets `error` and the caller gives up on the line.
class MiReader
{
public:
    // Holds a view, so the line's bytes must outlive the reader.
    explicit MiReader(QByteArrayView line) : m_line(line) {}

    bool AtEnd() const { return m_pos >= m_line.size(); }
    // The '\0' at the end matches none of the characters the grammar asks for, so Take and the
    // comparisons need no end check of their own.
    char Peek() const { return AtEnd() ? '\0' : m_line[m_pos]; }
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    void Skip(qsizetype count) { m_pos += count; }

    // Keeps the first error, which is the one nearest the cause. It returns false so that a caller
    // can fail and return in one statement.
    bool Fail(const char *what)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 at column %2").arg(QLatin1String(what)).arg(m_pos + 1);
        return false;
    }
    const QString &Error() const { return m_error; }

    // Stops before the delimiter without taking it. The word may be empty, which the callers have
    // to check.
    QString Word()
    {
        const qsizetype start = m_pos;
        while (!AtEnd()) {
            const char c = Peek();
            if (c == '=' || c == ',' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"')
                break;
            ++m_pos;
        }
        return QString::fromLatin1(m_line.sliced(start, m_pos - start));
    }

    bool CString(QString &text)
    {
        if (!Take('"'))
            return Fail("a C string expected");
        // Bytes are collected first and decoded at the closing quote, because gdb may write one
        // UTF-8 character as several escapes: \303\251 is a single é. The output argument stays
        // untouched on failure.
        QByteArray bytes;
        while (!AtEnd()) {
            const char c = m_line[m_pos++];
            if (c == '"') {
                text = QString::fromUtf8(bytes);
                return true;
            }
            if (c != '\\') {
                bytes += c;
                continue;
            }
            // A backslash as the last character leaves the loop and counts as an unterminated
            // string.
            if (AtEnd())
                break;
            const char e = m_line[m_pos++];
            switch (e) {
            case 'n':
                bytes += '\n';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 'a':
                bytes += '\a';
                break;
            case 'b':
                bytes += '\b';
                break;
            case 'f':
                bytes += '\f';
                break;
            case 'v':
                bytes += '\v';
                break;
            case 'e':
                bytes += '\x1b';
                break;
            default:
                if (e >= '0' && e <= '7') {
                    int code = e - '0';
                    // Takes at most two more octal digits, so "\1012" is the byte 0101 ('A')
                    // followed by the character '2'.
                    for (int i = 0; i < 2 && Peek() >= '0' && Peek() <= '7'; ++i)
                        code = code * 8 + (m_line[m_pos++] - '0');
                    bytes += char(code);
                } else {
                    bytes += e; // \\ and \" and anything gdb did not need to escape
                }
            }
        }
        return Fail("an unterminated C string");
    }

    bool Value(const QString &name, MiValue &value)
    {
        if (Peek() == '"') {
            QString text;
            if (!CString(text))
                return false;
            value = MiValue::Const(name, text);
            return true;
        }
        const bool tuple = Take('{');
        if (!tuple && !Take('['))
            return Fail("a value expected");
        const char close = tuple ? '}' : ']';
        QList<MiValue> children;
        if (!Take(close)) {
            // An empty container was handled above, so from here each comma must be followed by
            // another item: a trailing comma is an error.
            do {
                MiValue child;
                const bool bare = Peek() == '"' || Peek() == '{' || Peek() == '[';
                // A tuple's items must be named. A list may hold bare values, as in ["a","b"], or
                // named ones, as in [frame={...},frame={...}], so the first character of each item
                // decides.
                if (!(tuple || !bare ? Result(child) : Value(QString(), child)))
                    return false;
                children.append(std::move(child));
            } while (Take(','));
            if (!Take(close))
                return Fail(tuple ? "'}' expected" : "']' expected");
        }
        value = MiValue::Container(tuple ? MiValue::Kind::Tuple : MiValue::Kind::List, name,
                                   std::move(children));
        return true;
    }

    bool Result(MiValue &value)
    {
        const QString name = Word();
        if (name.isEmpty() || !Take('='))
            return Fail("name=value expected");
        return Value(name, value);
    }

    bool Results(MiValue &results)
    {
        QList<MiValue> children;
        // The first result has a comma before it as well, since it follows the class:
        // ^done,value="5".
        while (Take(',')) {
            MiValue child;
            if (!Result(child))
                return false;
            children.append(std::move(child));
        }
        if (!AtEnd())
            return Fail("',' or the end of the line expected");
        results = MiValue::Container(MiValue::Kind::Tuple, QString(), std::move(children));
        return true;
    }

private:
    QByteArrayView m_line;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace

std::optional<MiRecord> ParseMiRecord(QByteArrayView line, QString *error)
{
    // gdb ends its prompt with a space, which has to go before the comparison with "(gdb)".
    while (!line.isEmpty() && (line.back() == '\r' || line.back() == ' '))
        line.chop(1);
    MiRecord record;
    // A fresh record already is a prompt without a token, so it is returned as it stands.
    if (line == "(gdb)")
        return record;

    MiReader reader(line);
    qsizetype digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    if (digits > 0) {
        bool ok = false;
        record.Token = line.first(digits).toLongLong(&ok);
        // The characters are all digits here, so this fails only for a number beyond 64 bits.
        if (!ok) {
            if (error)
                *error = QStringLiteral("a token out of range");
            return std::nullopt;
        }
        reader.Skip(digits);
    }

    const char sign = reader.Peek();
    // On an empty line this moves past the end, which AtEnd allows for with its >=; the sign is
    // then '\0' and the line is rejected.
    reader.Skip(1);
    bool ok = false;
    switch (sign) {
    case '~':
    case '@':
    case '&':
        record.Kind = sign == '~'   ? MiRecord::Type::ConsoleStream
                      : sign == '@' ? MiRecord::Type::TargetStream
                                    : MiRecord::Type::LogStream;
        ok = reader.CString(record.Text) && (reader.AtEnd() || reader.Fail("the end expected"));
        break;
    case '^':
    case '*':
    case '+':
    case '=':
        record.Kind = sign == '^'   ? MiRecord::Type::Result
                      : sign == '*' ? MiRecord::Type::ExecAsync
                      : sign == '+' ? MiRecord::Type::StatusAsync
                                    : MiRecord::Type::NotifyAsync;
        record.Class = reader.Word();
        // A missing class stops the chain before Results runs.
        ok = (!record.Class.isEmpty() || reader.Fail("a class expected")) &&
             reader.Results(record.Results);
        break;
    default:
        reader.Fail("not a machine-interface record");
    }
    if (ok)
        return record;
    if (error)
        *error = reader.Error();
    return std::nullopt;
}

// Feeding "ab\ncd" returns "ab" and keeps "cd"; feeding "e\n" next returns "cde".
QList<QByteArray> MiLineSplitter::Feed(QByteArrayView bytes)
{
    m_pending.append(bytes);
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype end; (end = m_pending.indexOf('\n', start)) >= 0; start = end + 1) {
        QByteArray line = m_pending.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(std::move(line));
    }
    // Drops only what was returned. Without a line end, start is still 0 and everything waits for
    // the next call.
    m_pending.remove(0, start);
    return lines;
}

} // namespace Quilor
