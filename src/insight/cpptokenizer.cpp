#include "insight/cpptokenizer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>

namespace Quilor {

namespace {

using CharSet = std::array<bool, 256>;

constexpr CharSet makeSet(const char *members)
{
    CharSet set{};
    for (const char *c = members; *c; ++c)
        set[static_cast<unsigned char>(*c)] = true;
    return set;
}

constexpr CharSet kWordChars =
    makeSet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_&*~");
// Digits and the characters that may continue a number.
constexpr CharSet kNumberChars = makeSet("0123456789ABCDEFabcdefLx");
constexpr CharSet kWordOrDigit =
    makeSet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_&*~0123456789");
// Characters that end an initialiser without being consumed.
constexpr CharSet kInitializerStop = makeSet(",;{})");
// Where a member access after a call ends.
constexpr CharSet kMemberStop = makeSet(" \t\r\n(){};");
// Where a template argument list is given up; NUL is handled apart.
constexpr CharSet kTemplateStop = makeSet("().;>{}");

inline unsigned char uc(char c) { return static_cast<unsigned char>(c); }
inline bool isWordChar(char c) { return kWordChars[uc(c)]; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isBlankOrBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// Joins continuation lines, drops line breaks and condenses blanks and comments, writing at most
// `limit` bytes to `out`.
void simplify(const char *text, size_t length, std::string &scratch, std::string &out,
              size_t limit)
{
    // Line breaks go first, so a comment or a blank run spans continuation lines.
    scratch.clear();
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < length && isLineBreak(text[i + 1])) {
            ++i;
            continue;
        }
        if (!isLineBreak(c))
            scratch.push_back(c);
    }
    const size_t start = out.size();
    const char *s = scratch.data();
    const size_t n = scratch.size();
    size_t i = 0;
    while (i < n && out.size() - start < limit) {
        const char c = s[i];
        if (isBlank(c)) {
            while (i < n && isBlank(s[i]))
                ++i;
            out.push_back(' ');
        } else if (c == '/' && i + 1 < n && (s[i + 1] == '*' || s[i + 1] == '/')) {
            const char *close = s[i + 1] == '*' ? "*/" : "//";
            const char *found = i + 2 <= n ? std::search(s + i + 2, s + n, close, close + 2)
                                           : s + n;
            i = found == s + n ? n : size_t(found - s) + 2;
        } else {
            out.push_back(c);
            ++i;
        }
    }
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        int follow;
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            follow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        if (end - p <= follow)
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return false;
        p += follow + 1;
    }
    return true;
}

} // namespace

QString TokenString(QByteArrayView bytes)
{
    for (char c : bytes)
        if (uc(c) >= 0x80)
            return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    return QString::fromLatin1(bytes);
}

void TCppTokenizer::log(const QString &msg) const
{
    if (LogTokens && OnLogToken)
        OnLogToken(msg);
}

void TCppTokenizer::ScanFile(const QString &FileName)
{
    if (!QFileInfo::exists(FileName)) {
        log(QStringLiteral("[tokenizer]: File not found."));
        return;
    }
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("[tokenizer]: Could not open file."));
        return;
    }
    const qint64 size = file.size();
    std::string buffer;
    qint64 got = -1;
    if (size > 0) {
        buffer.resize(size_t(size) + 1);
        got = file.read(buffer.data(), size);
    }
    if (size <= 0 || got < size) {
        log(QStringLiteral("[tokenizer]: Could not read file."));
        return;
    }
    buffer[size_t(size)] = '\0';
    ScanText(buffer.c_str());
}

void TCppTokenizer::ClearTokens()
{
    m_tokens.clear();
    m_pool.clear();
}

QString TCppTokenizer::Dump() const
{
    QString out;
    for (int i = 0; i < Count(); ++i) {
        const QByteArrayView text = Text(i);
        out += QString::number(Line(i)) + u'\t' +
               (text.size() == 1 && text[0] == '\0' ? QStringLiteral("<end>") : TokenString(text)) +
               u'\n';
    }
    return out;
}

void TCppTokenizer::ScanText(const char *Source)
{
    if (!Source)
        return;
    ClearTokens();
    m_text = m_pos = m_linePos = Source;
    m_line = 1;
    const size_t total = std::strlen(Source);
    // A token costs at least one byte of text, so this bounds the reservation.
    m_tokens.reserve(std::min<size_t>(total / 8 + 16, size_t(1) << 20));
    m_pool.reserve(std::min<size_t>(total / 2 + 16, size_t(64) << 20));
    const int totalInt = int(std::min<size_t>(total, size_t(INT_MAX)));
    if (OnProgress)
        OnProgress(QString(), totalInt, 0);

    while (nextToken()) {
        appendToken(m_raw.data(), m_raw.size(), m_line);
        if (OnProgress)
            OnProgress(QString(), totalInt, int(m_pos - m_text));
    }
    // The marker carries the line on which the text ends.
    countLines();
    m_pool.push_back('\0');
    m_tokens.push_back({quint32(m_pool.size() - 1), 1, m_line});

    if (OnProgress)
        OnProgress(QString(), totalInt, 0);
    if (LogTokens && OnLogToken) {
        for (int i = 0; i < Count(); ++i) {
            const QByteArrayView text = Text(i);
            OnLogToken(QString::asprintf("[tokenizer]: Idx: %4d Line: %4d Token: ", i, Line(i)) +
                       (text.size() == 1 && text[0] == '\0' ? QString() : TokenString(text)));
        }
    }
    m_raw.clear();
    m_raw.shrink_to_fit();
    m_joined.clear();
    m_joined.shrink_to_fit();
    m_text = m_pos = m_linePos = nullptr;
}

void TCppTokenizer::appendToken(const char *text, size_t length, int line)
{
    const size_t offset = m_pool.size();
    simplify(text, length, m_joined, m_pool, kMaxTokenLength);
    const size_t stored = m_pool.size() - offset;
    if (stored == 0)
        return;
    m_tokens.push_back({quint32(offset), quint32(stored), line});
}

void TCppTokenizer::countLines()
{
    if (m_linePos >= m_pos)
        return;
    m_line += int(std::count(m_linePos, m_pos, '\n'));
    m_linePos = m_pos;
}

// Every move that may land on NUL checks it first: the position never passes the terminator.
void TCppTokenizer::advance()
{
    if (!*m_pos)
        return;
    ++m_pos;
    switch (*m_pos) {
    case '=':
        skipInitializer();
        break;
    case '!':
    case '&':
    case '*':
    case '+':
    case '-':
    case '|':
        if (m_pos[1] == '=')
            skipInitializer();
        break;
    case '"':
    case '\'': {
        const char quote = *m_pos++;
        while (*m_pos && *m_pos != quote)
            ++m_pos;
        if (*m_pos)
            ++m_pos;
        break;
    }
    case '/':
        if (m_pos[1] == '*')
            skipBlockComment();
        else if (m_pos[1] == '/')
            skipToLineEnd();
        break;
    case '\\':
        if (isLineBreak(m_pos[1])) {
            ++m_pos;
            while (isLineBreak(*m_pos))
                ++m_pos;
        }
        break;
    default:
        break;
    }
}

void TCppTokenizer::skipBlanks()
{
    while (isBlankOrBreak(*m_pos))
        advance();
}

// Leaves the position on the closing quote, or on NUL.
void TCppTokenizer::skipLiteral(char quote)
{
    ++m_pos;
    while (*m_pos && *m_pos != quote) {
        if (*m_pos == '\\' && m_pos[1])
            ++m_pos;
        ++m_pos;
    }
}

// From the initialiser's first character; stops on (without consuming) the character that ends
// it. Constructs that end after their last character are followed by a look at the next one.
void TCppTokenizer::skipInitializer()
{
    for (;;) {
        if (!*m_pos)
            return;
        ++m_pos;
    look:
        const char c = *m_pos;
        if (!c || kInitializerStop[uc(c)])
            return;
        if (c == '"' || c == '\'') {
            skipLiteral(c);
        } else if (c == '(') {
            skipGroup('(', ')');
            goto look;
        } else if (c == '/' && m_pos[1] == '/') {
            skipToLineEnd();
            goto look;
        } else if (c == '/' && m_pos[1] == '*') {
            skipBlockComment();
            goto look;
        }
    }
}

// From the opening character to just after its balanced closing one. Nesting is counted rather
// than recursed into, so deeply nested text cannot exhaust the stack.
void TCppTokenizer::skipGroup(char open, char close)
{
    int depth = 1;
    for (;;) {
        if (!*m_pos)
            break;
        ++m_pos;
    look:
        const char c = *m_pos;
        if (!c)
            break;
        if (c == open) {
            ++depth;
        } else if (c == close) {
            if (--depth == 0)
                break;
        } else if (c == '"' || c == '\'') {
            skipLiteral(c);
        } else if (c == '/' && m_pos[1] == '/') {
            skipToLineEnd();
            goto look;
        } else if (c == '/' && m_pos[1] == '*') {
            skipBlockComment();
            goto look;
        }
    }
    advance();
}

void TCppTokenizer::skipBlockComment()
{
    // The closing "*/" must begin after the opening "/*", so "/*/" does not close.
    const char *close = std::strstr(m_pos + 2, "*/");
    m_pos = close ? close + 2 : m_pos + 2 + std::strlen(m_pos + 2);
}

void TCppTokenizer::skipToLineEnd()
{
    for (;;) {
        char c;
        while ((c = *m_pos) && !isLineBreak(c)) {
            if (c == '/' && m_pos[1] == '*' && !(m_pos > m_text && m_pos[-1] == '/'))
                skipBlockComment();
            else
                ++m_pos;
        }
        if (!c)
            return;
        const bool continued = m_pos > m_text && m_pos[-1] == '\\';
        while (isLineBreak(*m_pos))
            ++m_pos;
        if (!continued)
            return;
    }
}

bool TCppTokenizer::nextToken()
{
    m_raw.clear();
    for (;;) {
        skipBlanks();
        const char c = *m_pos;
        if (!c)
            return false;
        if (c == '#') {
            countLines();
            const char *start = m_pos;
            skipToLineEnd();
            m_raw.assign(start, m_pos);
            return true;
        }
        if (c == '(') {
            countLines();
            const char *start = m_pos;
            skipGroup('(', ')');
            const size_t length = size_t(m_pos - start);
            if (length <= 32767)
                m_raw.assign(start, length);
            // A member access after a call is dropped.
            if (*m_pos == '.' || (m_pos[0] == '-' && m_pos[1] == '>')) {
                while (*m_pos && !kMemberStop[uc(*m_pos)])
                    ++m_pos;
            }
            skipBlanks();
            if (length <= 32767)
                return true;
            continue;
        }
        if (isWordChar(c)) {
            countLines();
            readWord(true, false);
            return true;
        }
        if (isDigit(c)) {
            countLines();
            const char *start = m_pos;
            while (*m_pos && kNumberChars[uc(*m_pos)])
                advance();
            m_raw.assign(start, m_pos);
            if (*m_pos == '.')
                m_raw.push_back('.');
            return true;
        }
        if (c == ',' || c == ':' || c == ';' || c == '{' || c == '}') {
            countLines();
            m_raw.assign(1, c);
            advance();
            return true;
        }
        if (c == '/' && m_pos[1] == '*')
            skipBlockComment();
        else if (c == '/' && m_pos[1] == '/')
            skipToLineEnd();
        else
            advance();
    }
}

// Appends one word (with its joined brackets and `::` continuations) to m_raw.
void TCppTokenizer::readWord(bool joinBrackets, bool skipBraces)
{
    for (;;) {
        bool join = joinBrackets;
        skipBlanks();
        const char *start = m_pos;
        for (;;) {
            while (*m_pos && kWordOrDigit[uc(*m_pos)])
                advance();
            if (m_pos - start == 8 && std::memcmp(start, "operator", 8) == 0 && *m_pos &&
                std::strchr("*+-/[", *m_pos)) {
                advance();
                if (*m_pos == '(')
                    skipGroup('(', ')');
                advance();
                continue;
            }
            break;
        }
        // A shift expression up to the ';' or a template argument list belongs to the word.
        const char *ahead = m_pos;
        while (isBlank(*ahead))
            ++ahead;
        if ((ahead[0] == '<' && ahead[1] == '<') || (ahead[0] == '>' && ahead[1] == '>')) {
            const char *semicolon = std::strchr(m_pos, ';');
            m_pos = semicolon ? semicolon : m_pos + std::strlen(m_pos);
        } else if (*m_pos == '<') {
            const char *scan = m_pos;
            while (*scan && !kTemplateStop[uc(*scan)])
                ++scan;
            if (*scan == '>')
                m_pos = scan + 1;
        }

        size_t length = size_t(m_pos - start);
        if (length > 0) {
            const std::string_view word(start, length);
            const size_t paren = word.find('(');
            if (paren != std::string_view::npos && word.substr(0, 8) == "operator") {
                length = paren;
                m_pos = start + paren;
                join = false;
            } else if (const size_t equals = word.find('='); equals != std::string_view::npos) {
                length = equals;
            }
            m_raw.append(start, length);
        }

        skipBlanks();
        if (join && *m_pos == '[') {
            while (*m_pos == '[') {
                const char *group = m_pos;
                int depth = 1;
                for (;;) {
                    ++m_pos;
                    const char c = *m_pos;
                    if (c == '[') {
                        ++depth;
                    } else if (c == ']' || isLineBreak(c) || !c) {
                        if (--depth == 0 || !c) {
                            if (c)
                                ++m_pos;
                            break;
                        }
                    }
                }
                m_raw.append(group, m_pos);
                skipBlanks();
            }
        } else if (skipBraces && *m_pos == '{') {
            skipGroup('{', '}');
            skipBlanks();
        }

        if (*m_pos == '.') {
            m_raw.push_back('.');
        } else if (m_pos[0] == '-' && m_pos[1] == '>') {
            m_raw.append("->");
            m_pos += 2;
        } else if (m_pos[0] == ':' && m_pos[1] == ':') {
            m_raw.append("::");
            m_pos += 2;
            continue;
        }
        return;
    }
}

} // namespace Quilor
