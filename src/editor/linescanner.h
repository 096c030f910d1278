#pragma once

#include "highlighttoken.h"

#include <QList>

#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace Quilor {

// What the AVR C and assembler scanners have in common: a line read in place (the text must
// outlive the scan of the line), the token being scanned, the range state carried from line to
// line (0 is no open range in both languages), and the runs both languages scan alike. `Scanner`
// adds startLine(), next(), atEnd(), kind() and attribute().
template <typename Scanner> class LineScanner
{
public:
    int tokenStart() const { return m_tokenStart; }
    int tokenLength() const { return m_pos - m_tokenStart; }
    int rangeState() const { return m_range; }
    void setRangeState(int state) { m_range = state; }
    void resetRangeState() { m_range = 0; }

    // The whole line at once; gives the range state after it.
    int scanLine(const char *text, int length, int rangeState, QList<HighlightToken> &tokens)
    {
        auto &scanner = static_cast<Scanner &>(*this);
        tokens.clear();
        for (scanner.startLine(text, length, rangeState); !scanner.atEnd(); scanner.next())
            tokens.append({m_tokenStart, m_pos - m_tokenStart, quint8(scanner.kind()),
                           quint8(scanner.attribute())});
        return m_range;
    }

protected:
    void beginLine(const char *text, int length, int rangeState)
    {
        m_text = text;
        m_length = length;
        m_pos = 0;
        m_range = rangeState;
    }

    // The byte at i, 0 past the line's end.
    unsigned char at(int i) const
    {
        return i < m_length ? static_cast<unsigned char>(m_text[i]) : 0;
    }

    // From a '\n' or '\r': one line end, CR LF as one.
    void skipLineEnd()
    {
        const unsigned char c = at(m_pos++);
        if (c == '\r' && at(m_pos) == '\n')
            ++m_pos;
    }

    // From a space code: the whole run.
    void skipSpaces()
    {
        do
            ++m_pos;
        while (m_pos < m_length && Internal::IsSpaceCode(at(m_pos)));
    }

    // Only white space and line ends stand before the token: a '#' there opens a preprocessor line.
    bool firstOnLine() const
    {
        for (int i = 0; i < m_pos; ++i) {
            const unsigned char b = at(i);
            if (!Internal::IsSpaceCode(b) && b != '\n' && b != '\r')
                return false;
        }
        return true;
    }

    // Moves past the "*/" that closes a comment, searched from `from`; false, at the line's end,
    // when the line holds none.
    bool closeComment(int from)
    {
        const int last = m_length - 1;
        for (int i = from; i < last; ++i) {
            i = find('*', i, last);
            if (i < 0)
                break;
            if (m_text[i + 1] == '/') {
                m_pos = i + 2;
                return true;
            }
        }
        m_pos = m_length;
        return false;
    }

    // Preprocessor text from m_pos (not past the line's end): it stops before a comment, and a
    // final backslash carries it on to the next line. The range after it is `commentRange` when a
    // block comment stopped it, `continuedRange` when the backslash did, and none otherwise.
    void directiveText(int commentRange, int continuedRange)
    {
        const int last = m_length - 1;
        for (int i = m_pos; i < last; ++i) {
            i = find('/', i, last);
            if (i < 0)
                break;
            if (m_text[i + 1] == '/' || m_text[i + 1] == '*') {
                m_pos = i;
                m_range = m_text[i + 1] == '*' ? commentRange : 0;
                return;
            }
        }
        m_pos = m_length;
        m_range = m_text[m_length - 1] == '\\' ? continuedRange : 0;
    }

    // What an 'x' or 'b' at i does in the number that starts at `start`.
    enum class PrefixLetter
    {
        Opens,    // right after a first '0' and before a digit of its base: a hex or binary number
        TakenBad, // right after the first digit and before no identifier byte ("0x", "1b"): taken
                  // in, and the number is bad
        Ends,     // the number ends before it
    };
    PrefixLetter prefixLetter(int start, int i) const
    {
        if (i != start + 1)
            return PrefixLetter::Ends;
        const unsigned char n = at(i + 1);
        const bool hex = m_text[i] == 'x' || m_text[i] == 'X';
        if (m_text[start] == '0' && (hex ? Internal::IsHexDigit(n) : (n == '0' || n == '1')))
            return PrefixLetter::Opens;
        return Internal::IsIdentifierByte(n) ? PrefixLetter::Ends : PrefixLetter::TakenBad;
    }

    const char *m_text = nullptr;
    int m_length = 0;
    int m_pos = 0;
    int m_tokenStart = 0;
    int m_range = 0;

private:
    // The first `c` in [from, to), or -1. Comments and preprocessor lines are long runs that only
    // one byte can end, which memchr finds fastest.
    int find(char c, int from, int to) const
    {
        const void *hit = std::memchr(m_text + from, c, size_t(to - from));
        return hit ? int(static_cast<const char *>(hit) - m_text) : -1;
    }
};

namespace Internal {

// A byte that starts a token of its own kind: the rule that scans it.
template <typename Rule> struct CharMark
{
    std::string_view bytes;
    Rule rule;
};

// A scanner's first look at a byte, the rule that scans the token it starts. Both languages' rule
// sets name the classes they share Rule::LineEnd ('\n', '\r'), Rule::Space (IsSpaceCode()),
// Rule::Number (a digit) and Rule::Word (an ASCII letter or '_'); the marks name single bytes,
// `high` takes 127 and above, `other` the rest.
template <typename Rule>
constexpr std::array<Rule, 256> MakeCharRules(Rule other, Rule high,
                                              std::initializer_list<CharMark<Rule>> marks)
{
    std::array<Rule, 256> rules{};
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r')
            rules[c] = Rule::LineEnd;
        else if (IsSpaceCode(u))
            rules[c] = Rule::Space;
        else if (IsDigit(u))
            rules[c] = Rule::Number;
        else if (IsAsciiLetter(u) || c == '_')
            rules[c] = Rule::Word;
        else
            rules[c] = c >= 127 ? high : other;
    }
    for (const CharMark<Rule> &mark : marks) {
        for (const char c : mark.bytes)
            rules[static_cast<unsigned char>(c)] = mark.rule;
    }
    return rules;
}

} // namespace Internal

} // namespace Quilor
