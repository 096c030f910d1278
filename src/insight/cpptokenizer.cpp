#include "insight/cpptokenizer.h"

#include "shell/regularfile.h"

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

constexpr CharSet kWordChars = makeSet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_&*~");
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

// What condensing may change: blanks and comment openers.
constexpr CharSet kCondenseSpecial = makeSet(" \t/");

// The characters that make a move skip further: initialisers, literals, comments, continuations.
constexpr CharSet kAdvanceSpecial = makeSet("=!&*+-|\"'/\\");

inline unsigned char uc(char c)
{
    return static_cast<unsigned char>(c);
}
inline bool isWordChar(char c)
{
    return kWordChars[uc(c)];
}
inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
inline bool isBlankOrBreak(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
inline bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// A single space between non-blanks stays as it is, so only a longer blank run, a TAB or a '/'
// ends a piece of text that condensing copies unchanged.
inline bool stopsCopy(const char *p, const char *end)
{
    const unsigned char c = uc(*p);
    if (!kCondenseSpecial[c])
        return false;
    return c != ' ' || (p + 1 < end && isBlank(p[1]));
}

// The first position from `p` on (before `stop`) where stopsCopy holds, or `stop`.
inline const char *copyableUntil(const char *p, const char *stop, const char *end)
{
#ifdef __SSE2__
    // Sixteen bytes at a time, while the byte after them can be read too.
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i slash = _mm_set1_epi8('/');
    while (stop - p >= 16 && end - p >= 17) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
        const __m128i nextBlank =
            _mm_or_si128(_mm_cmpeq_epi8(next, space), _mm_cmpeq_epi8(next, tab));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, tab), _mm_cmpeq_epi8(here, slash)),
                         _mm_and_si128(_mm_cmpeq_epi8(here, space), nextBlank));
        if (const int mask = _mm_movemask_epi8(hit))
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p < stop && !stopsCopy(p, end))
        ++p;
    return p;
}

// Joins continuation lines, drops line breaks and condenses blanks and comments into `out`,
// which has room for `limit` bytes; returns the bytes written. `mayHoldBreaks` false promises
// that no line break comes before the trailing ones.
size_t simplify(const char *text, size_t length, bool mayHoldBreaks, std::string &scratch,
                char *out, size_t limit)
{
    // A preprocessor line ends in its line breaks; dropping them (and a backslash before them)
    // here spares the joining pass for the many lines that have no continuation.
    if (length > 0 && isLineBreak(text[length - 1])) {
        while (length > 0 && isLineBreak(text[length - 1]))
            --length;
        if (length > 0 && text[length - 1] == '\\')
            --length;
    }
    if (mayHoldBreaks && (std::memchr(text, '\r', length) || std::memchr(text, '\n', length))) {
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
        text = scratch.data();
        length = scratch.size();
    }
    char *o = out;
    char *const oEnd = out + std::min(length, limit);
    const char *s = text;
    const char *const end = text + length;
    while (s < end && o < oEnd) {
        const char c = *s;
        if (!stopsCopy(s, end)) {
            // Text that condensing leaves as it is goes over in one piece: for most lines, all.
            const char *const stop = s + std::min(size_t(end - s), size_t(oEnd - o));
            const char *run = copyableUntil(s + 1, stop, end);
            std::memcpy(o, s, size_t(run - s));
            o += run - s;
            s = run;
        } else if (isBlank(c)) {
            while (s < end && isBlank(*s))
                ++s;
            *o++ = ' ';
        } else if (c == '/' && s + 1 < end && (s[1] == '*' || s[1] == '/')) {
            const char *close = s[1] == '*' ? "*/" : "//";
            const char *found = std::search(s + 2, end, close, close + 2);
            s = found == end ? end : found + 2;
        } else {
            *o++ = c;
            ++s;
        }
    }
    return size_t(o - out);
}

// Line feeds in [begin, end), sixteen or eight bytes at a time.
int countLineFeeds(const char *begin, const char *end)
{
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    long long total = 0;
    while (end - begin >= 16) {
        // Each match subtracts -1 from its byte lane; a lane holds at most 255 before the sum.
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 255 && end - begin >= 16; ++round, begin += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(begin));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, lf));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        total += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
    for (; begin < end; ++begin)
        total += *begin == '\n';
    return int(total);
#else
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 lows = 0x7F7F7F7F7F7F7F7FULL;
    int count = 0;
    while (end - begin >= 8) {
        quint64 word;
        std::memcpy(&word, begin, 8);
        const quint64 x = word ^ (ones * '\n');
        // A byte's high bit ends up set exactly when that byte of x is zero.
        const quint64 zero = ~(((x & lows) + lows) | x | lows);
        count += int((((zero >> 7) * ones) >> 56) & 0xFF);
        begin += 8;
    }
    for (; begin < end; ++begin)
        count += *begin == '\n';
    return count;
#endif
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

// Every move that may land on NUL checks it first: the position never passes the terminator.
inline void TCppTokenizer::advance()
{
    if (!*m_pos)
        return;
    ++m_pos;
    if (kAdvanceSpecial[uc(*m_pos)])
        advanceOnto();
}

// What a move lands on that starts text to drop.
void TCppTokenizer::advanceOnto()
{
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

std::optional<TCppTokenizer::TReadRefusal> TCppTokenizer::ScanFile(const QString &FileName)
{
    RegularFile file(FileName);
    std::optional<ReadFailure> failure = file.Failure();
    const qint64 size = file.Size();
    if (!failure && size > kMaxSourceFileBytes)
        failure = ReadFailure::TooLarge;
    if (failure) {
        switch (*failure) {
        case ReadFailure::Missing:
            log(QStringLiteral("[tokenizer]: File not found."));
            break;
        case ReadFailure::TooLarge:
            log(QStringLiteral("[tokenizer]: File too large."));
            break;
        case ReadFailure::NotRegular:
        case ReadFailure::Unreadable:
            log(QStringLiteral("[tokenizer]: Could not open file."));
            break;
        }
        return TReadRefusal{*failure,
                            ReadFailureText(*failure, kMaxSourceFileBytes, file.ErrorText())};
    }
    if (size == 0) {
        log(QStringLiteral("[tokenizer]: Could not read file."));
        return std::nullopt; // nothing to parse, and nothing wrong
    }
    // The buffer is kept between files of ordinary size, so a batch of files costs one.
    if (size_t(size) + 1 > m_fileCapacity) {
        m_fileBuffer.reset(new char[size_t(size) + 1]);
        m_fileCapacity = size_t(size) + 1;
    }
    if (file.Read(m_fileBuffer.get(), size) < size) {
        log(QStringLiteral("[tokenizer]: Could not read file."));
        return TReadRefusal{ReadFailure::Unreadable, file.ErrorText()};
    }
    // The text ends at its first NUL; one inside the file is a blank, so what follows is read.
    char *const end = m_fileBuffer.get() + size;
    for (char *nul = m_fileBuffer.get();
         (nul = static_cast<char *>(std::memchr(nul, '\0', size_t(end - nul)))); ++nul)
        *nul = ' ';
    m_fileBuffer[size_t(size)] = '\0';
    ScanText(m_fileBuffer.get());
    if (m_fileCapacity > kKeptBufferSize) {
        m_fileBuffer.reset();
        m_fileCapacity = 0;
    }
    return std::nullopt;
}

void TCppTokenizer::ClearTokens()
{
    m_tokens.clear();
    m_poolSize = 0;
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
    m_templateFrom = m_templateEnd = nullptr;
    m_line = 1;
    const size_t total = std::strlen(Source);
    // A token costs at least one byte of text, so this bounds the reservation.
    m_tokens.reserve(std::min<size_t>(total / 8 + 16, size_t(1) << 20));
    const int totalInt = int(std::min<size_t>(total, size_t(INT_MAX)));
    if (OnProgress)
        OnProgress(QString(), totalInt, 0);

    while (nextToken()) {
        appendToken(m_tokenText, m_tokenLength, m_line, m_tokenMayHoldBreaks);
        if (OnProgress)
            OnProgress(QString(), totalInt, int(m_pos - m_text));
    }
    // The marker carries the line on which the text ends.
    countLines();
    *poolSpace(1) = '\0';
    m_tokens.push_back({m_poolSize, 1, m_line});
    m_poolSize += 1;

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
    m_templateFrom = m_templateEnd = nullptr;
}

char *TCppTokenizer::poolSpace(size_t bytes)
{
    if (m_poolSize + bytes > m_poolCapacity) {
        const size_t capacity = std::max(m_poolCapacity * 2, m_poolSize + bytes + 4096);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (m_poolSize)
            std::memcpy(grown.get(), m_pool.get(), m_poolSize);
        m_pool = std::move(grown);
        m_poolCapacity = capacity;
    }
    return m_pool.get() + m_poolSize;
}

void TCppTokenizer::appendToken(const char *text, size_t length, int line, bool mayHoldBreaks)
{
    char *out = poolSpace(kMaxTokenLength);
    const size_t stored = simplify(text, length, mayHoldBreaks, m_joined, out, kMaxTokenLength);
    if (stored == 0)
        return;
    m_tokens.push_back({m_poolSize, quint32(stored), line});
    m_poolSize += stored;
}

void TCppTokenizer::countLines()
{
    if (m_linePos >= m_pos)
        return;
    m_line += countLineFeeds(m_linePos, m_pos);
    m_linePos = m_pos;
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
        for (;;) {
            // The library's span search stops at the terminating NUL too.
            m_pos += std::strcspn(m_pos, "\r\n/");
            c = *m_pos;
            if (c != '/')
                break;
            if (m_pos[1] == '*' && !(m_pos > m_text && m_pos[-1] == '/')) {
                const char *comment = m_pos;
                skipBlockComment();
                const size_t length = size_t(m_pos - comment);
                if (std::memchr(comment, '\n', length) || std::memchr(comment, '\r', length))
                    m_lineWasJoined = true;
            } else
                ++m_pos;
        }
        if (!c)
            return;
        const bool continued = m_pos > m_text && m_pos[-1] == '\\';
        while (isLineBreak(*m_pos))
            ++m_pos;
        if (!continued)
            return;
        m_lineWasJoined = true;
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
            m_lineWasJoined = false;
            skipToLineEnd();
            setToken(start, size_t(m_pos - start), m_lineWasJoined);
            return true;
        }
        if (c == '(') {
            countLines();
            const char *start = m_pos;
            skipGroup('(', ')');
            const size_t length = size_t(m_pos - start);
            setToken(start, length);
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
            setToken(m_raw.data(), m_raw.size());
            return true;
        }
        if (isDigit(c)) {
            countLines();
            const char *start = m_pos;
            while (*m_pos && kNumberChars[uc(*m_pos)])
                advance();
            if (*m_pos == '.') {
                m_raw.assign(start, m_pos);
                m_raw.push_back('.');
                setToken(m_raw.data(), m_raw.size());
            } else {
                setToken(start, size_t(m_pos - start));
            }
            return true;
        }
        if (c == ',' || c == ':' || c == ';' || c == '{' || c == '}') {
            countLines();
            setToken(m_pos, 1);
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
            // A scan that passed over this '<' met no stop before its end, so it ends there for
            // this one too; otherwise every '<' of a long run would scan the rest of the text.
            const bool known = m_templateFrom && m_templateFrom <= m_pos && m_pos < m_templateEnd;
            const char *scan = known ? m_templateEnd : m_pos;
            while (*scan && !kTemplateStop[uc(*scan)])
                ++scan;
            m_templateFrom = m_pos;
            m_templateEnd = scan;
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
