/*
 * Splits a line of AVR C into tokens, one for each next() call, and leaves in m_range what the
 * next line has to continue: a block comment, a string or preprocessor text. startLine() must come
 * first and already scans a token. next() resumes an open range, or else scanToken() picks a
 * branch by the first byte; the branch moves m_pos behind the token and sets m_kind.
 * m_commentOpens tells blockComment() that its text starts with the opening marks. Words are
 * checked against a keyword table in which letter case counts.
 */
#include "avrcscanner.h"
#include "highlightattributes.h"

#include <array>
#include <cstring>

namespace Quilor {

using namespace Internal;

namespace {

enum class Rule : quint8
{
    LineEnd,
    Space,
    String,
    Char,
    Hash,
    Slash,
    Number,
    Dot,
    Word,
    IllegalChar,
    Symbol,
};

// A byte no mark names starts a symbol; a NUL, '@', '$', '\\', '`' and every byte from 127 on
// has no place in C and is illegal.
constexpr auto Rules = MakeCharRules<Rule>(Rule::Symbol, Rule::IllegalChar,
                                           {{"\"", Rule::String},
                                            {"'", Rule::Char},
                                            {"#", Rule::Hash},
                                            {"/", Rule::Slash},
                                            {".", Rule::Dot},
                                            {std::string_view("\0@$\\`", 5), Rule::IllegalChar}});

// These are only candidates, and number() decides by context: '+' belongs to "1e+5" but ends the
// number in "1+5".
constexpr bool IsNumberChar(unsigned char c)
{
    return IsHexDigit(c) || c == '.' || c == '+' || c == '-' || c == 'L' || c == 'l' || c == 'U' ||
           c == 'u' || c == 'X' || c == 'x';
}

// Letter values of the keyword hash: A-Z 1-26, a-z 2-27, digits and '_' 0.
constexpr int LetterValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 1;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 2;
    return 0;
}

// The sums must stay below this. The largest is 206, for reinterpret_cast, and the constructor
// indexes without a check, so a keyword with a higher sum needs more slots.
constexpr int KeywordSlots = 207;

const char *const Keywords[] = {
    "asm",         "_asm",         "__asm",     "auto",        "__automated", "bool",
    "break",       "case",         "catch",     "cdecl",       "_cdecl",      "__cdecl",
    "char",        "class",        "__classid", "__closure",   "const",       "const_cast",
    "continue",    "__declspec",   "default",   "delete",      "__dispid",    "do",
    "double",      "dynamic_cast", "else",      "enum",        "__except",    "explicit",
    "_export",     "__export",     "extern",    "false",       "_fastcall",   "__fastcall",
    "__finally",   "float",        "for",       "friend",      "goto",        "if",
    "_import",     "__import",     "inline",    "int",         "__int8",      "__int16",
    "__int32",     "__int64",      "interface", "long",        "mutable",     "namespace",
    "new",         "operator",     "pascal",    "_pascal",     "__pascal",    "private",
    "__property",  "protected",    "public",    "__published", "register",    "reinterpret_cast",
    "return",      "__rtti",       "short",     "signed",      "sizeof",      "static",
    "static_cast", "_stdcall",     "__stdcall", "struct",      "switch",      "template",
    "this",        "__thread",     "throw",     "true",        "try",         "__try",
    "typedef",     "typeid",       "typename",  "union",       "unsigned",    "using",
    "virtual",     "void",         "volatile",  "wchar_t",     "while"};

// Slot -> the keywords whose letter values sum to it; compared exactly, letter case included.
struct KeywordTable
{
    struct Entry
    {
        // Points into the literals of Keywords, which live as long as the program, so nothing is
        // copied or freed.
        const char *word;
        int length;
    };
    // asm, _asm and __asm all sum to 2 + 20 + 14 = 36, since '_' counts 0; length and text tell
    // them apart.
    std::array<QList<Entry>, KeywordSlots> bySum;

    KeywordTable()
    {
        for (const char *w : Keywords) {
            int sum = 0;
            const int n = int(std::strlen(w));
            for (int i = 0; i < n; ++i)
                sum += LetterValue(static_cast<unsigned char>(w[i]));
            bySum[sum].append({w, n});
        }
    }

    bool contains(const char *word, int length, int sum) const
    {
        // Identifiers can have a sum of any size, so the index is checked before use.
        if (sum >= KeywordSlots)
            return false;
        for (const Entry &e : bySum[sum]) {
            // The length is compared first because the word lies inside the line and has no
            // terminating NUL.
            if (e.length == length && std::memcmp(e.word, word, size_t(length)) == 0)
                return true;
        }
        return false;
    }
};

const KeywordTable &Table()
{
    static const KeywordTable table;
    return table;
}

// The index of the quote that closes a literal, searched from `from`; a backslash escapes a
// quote or a backslash after it. The line's length when none closes it.
int ClosingQuote(const char *text, int length, int from, char quote)
{
    int i = from;
    // From the start of a\"b" the backslash and the quote after it are skipped together, and the
    // result is index 4. In a\\" the two backslashes form the pair, so the quote at index 3
    // closes.
    while (i < length && text[i] != quote) {
        if (text[i] == '\\' && i + 1 < length && (text[i + 1] == quote || text[i + 1] == '\\'))
            i += 2;
        else
            ++i;
    }
    return qMin(i, length);
}

} // namespace

void AvrCScanner::startLine(const char *text, int length, int rangeState)
{
    beginLine(text, length, rangeState);
    // A comment carried over from the line before has no opening marks here, so its first two
    // characters must be searched for the end too.
    m_commentOpens = false;
    next();
}

int AvrCScanner::attribute() const
{
    // Indexed by Kind, so the order must follow the enum.
    static constexpr int ByKind[] = {AvrCAttr::Space,      AvrCAttr::Comment, AvrCAttr::Directive,
                                     AvrCAttr::Identifier, AvrCAttr::Key,     AvrCAttr::Invalid,
                                     AvrCAttr::Number,     AvrCAttr::Hex,     AvrCAttr::Octal,
                                     AvrCAttr::Float,      AvrCAttr::Binary,  AvrCAttr::String,
                                     AvrCAttr::Char,       AvrCAttr::Symbol,  AvrCAttr::Space};
    return ByKind[m_kind];
}

void AvrCScanner::next()
{
    m_tokenStart = m_pos;
    if (m_pos >= m_length) {
        // An empty line, or the end of one, leaves an open range open.
        m_kind = EndOfLine;
        return;
    }
    switch (m_range) {
    case RangeComment:
    // Both comment ranges share one routine, which reads m_range to know what follows the comment.
    case RangeDirectiveComment:
        blockComment();
        return;
    case RangeString:
        stringRest();
        return;
    case RangeDirective:
        directiveRest();
        // Returning without progress would hand out an empty token.
        if (m_pos > m_tokenStart)
            return;
        // The preprocessor text stopped before a comment at once: scan that comment instead.
        if (m_range == RangeDirectiveComment) {
            blockComment();
            return;
        }
        break;
    default:
        m_range = RangeNone;
        break;
    }
    scanToken();
}

void AvrCScanner::scanToken()
{
    const auto c = static_cast<unsigned char>(m_text[m_pos]);
    switch (Rules[c]) {
    case Rule::LineEnd:
        skipLineEnd();
        m_kind = Space;
        return;
    case Rule::Space:
        skipSpaces();
        m_kind = Space;
        return;
    case Rule::String:
        // stringRest() searches from m_pos and would take the opening quote for the closing one.
        ++m_pos;
        stringRest();
        return;
    case Rule::Char:
        charLiteral();
        return;
    case Rule::Hash:
        // A '#' further along the line is a single illegal character.
        if (!firstOnLine()) {
            ++m_pos;
            m_kind = Illegal;
            return;
        }
        ++m_pos;
        // If this stops before a comment, m_range and m_commentOpens are left ready for the next
        // call, which scans that comment.
        directiveRest();
        m_kind = Preprocessor;
        return;
    case Rule::Slash:
        if (m_pos + 1 < m_length && m_text[m_pos + 1] == '/') {
            m_pos = m_length;
            m_kind = Comment;
            return;
        }
        if (m_pos + 1 < m_length && m_text[m_pos + 1] == '*') {
            // Must be set before the call, since blockComment() clears it when the comment closes
            // on this line. The opening marks and the text form one token.
            m_range = RangeComment;
            m_commentOpens = true;
            blockComment();
            return;
        }
        m_pos += (m_pos + 1 < m_length && m_text[m_pos + 1] == '=') ? 2 : 1;
        m_kind = Symbol;
        return;
    case Rule::Number:
        number();
        return;
    case Rule::Dot:
        // Three dots are one symbol; two are scanned one by one.
        if (m_pos + 2 < m_length && m_text[m_pos + 1] == '.' && m_text[m_pos + 2] == '.') {
            m_pos += 3;
            m_kind = Symbol;
            return;
        }
        // A digit after the dot makes it a number, as in ".5".
        if (m_pos + 1 < m_length && IsDigit(static_cast<unsigned char>(m_text[m_pos + 1]))) {
            number();
            return;
        }
        ++m_pos;
        m_kind = Symbol;
        return;
    case Rule::Word:
        identifier();
        return;
    case Rule::IllegalChar:
        m_pos += CharLength(m_text, m_length, m_pos);
        m_kind = Illegal;
        return;
    case Rule::Symbol:
        symbol();
        return;
    }
}

void AvrCScanner::blockComment()
{
    int i = m_pos;
    if (m_commentOpens) {
        i += 2;
        m_commentOpens = false;
    }
    m_kind = Comment;
    if (closeComment(i)) {
        // Read before m_range is overwritten below.
        const bool onDirective = m_range == RangeDirectiveComment;
        m_range = (onDirective && m_pos < m_length) ? RangeDirective : RangeNone;
    }
}

// From just after the opening quote, or from the start of a continued line.
void AvrCScanner::stringRest()
{
    m_kind = String;
    const int end = ClosingQuote(m_text, m_length, m_pos, '"');
    if (end < m_length) {
        m_pos = end + 1;
        m_range = RangeNone;
        return;
    }
    m_pos = m_length;
    // The last character of the line decides. There is one, because next() returns early on an
    // empty line.
    m_range = m_text[m_length - 1] == '\\' ? RangeString : RangeNone;
}

// Never carried to the next line: without a closing quote it takes the rest of this one. In '\''
// the search starts at index 1, skips the escaped quote and ends at index 3.
void AvrCScanner::charLiteral()
{
    m_kind = Char;
    const int end = ClosingQuote(m_text, m_length, m_pos + 1, '\'');
    m_pos = end < m_length ? end + 1 : m_length;
}

// Preprocessor text from m_pos: it stops before a comment, and a final backslash carries it on.
void AvrCScanner::directiveRest()
{
    m_kind = Preprocessor;
    directiveText(RangeDirectiveComment, RangeDirective);
    // The comment itself is the next token, and it starts at its opening marks.
    if (m_range == RangeDirectiveComment)
        m_commentOpens = true;
}

// Walks the characters once and lets kind change on the way: "017" turns Octal at the 1, and "1.5"
// turns Float at the dot. A character that cannot continue the number sets ends and is left to the
// next token, except where i is advanced first to take it in.
void AvrCScanner::number()
{
    const int start = m_pos;
    const bool firstZero = m_text[start] == '0';
    Kind kind = Number;
    bool hasE = false, hasF = false, hasL = false, hasU = false;
    // True when the token ended as illegal on a character it did not take in.
    bool finalIllegal = false;
    int i = start;
    for (; i < m_length; ++i) {
        const unsigned char c = at(i);
        if (!IsNumberChar(c))
            break;
        const bool second = i == start + 1;
        const unsigned char before = i > start ? at(i - 1) : 0;
        bool ends = false;
        // The token ends here, illegal whatever follows it.
        const auto endIllegal = [&] {
            kind = Illegal;
            finalIllegal = true;
            ends = true;
        };
        switch (c) {
        case 'b':
        case 'B':
            // In a hex number 'b' is a digit; elsewhere it is tried as a prefix letter, like 'x'.
            if (kind == Hex)
                break;
            [[fallthrough]];
        case 'x':
        case 'X':
            switch (prefixLetter(start, i)) {
            case PrefixLetter::Opens:
                kind = c == 'x' || c == 'X' ? Hex : Binary;
                break;
            case PrefixLetter::TakenBad:
                // The bad letter becomes part of the illegal token.
                ++i;
                endIllegal();
                break;
            case PrefixLetter::Ends:
                // The letter stays outside, and the check after the loop then makes the number
                // illegal.
                ends = true;
                break;
            }
            break;
        case 'a':
        case 'A':
        case 'c':
        case 'C':
        case 'd':
        case 'D':
            // "12a" ends before the 'a', and the check after the loop makes "12" illegal.
            ends = kind != Hex;
            break;
        case '.':
            // Leaves the dots of "1...5" alone, so that it gives a number, the symbol "..." and a
            // number.
            if (at(i + 1) == '.') {
                ends = true;
            } else if (kind == Hex) {
                endIllegal();
            } else {
                kind = Float;
            }
            break;
        case 'e':
        case 'E':
            if (kind == Hex)
                break;
            // An exponent needs a digit before it and a digit or sign after it. "1e" therefore
            // ends before the 'e' and becomes illegal, with "e" as the next token.
            if (!IsDigit(before)) {
                ends = true;
            } else if (hasE) {
                endIllegal();
            } else if (IsDigit(at(i + 1)) || at(i + 1) == '+' || at(i + 1) == '-') {
                kind = Float;
                hasE = true;
            } else {
                ends = true;
            }
            break;
        case '+':
        case '-':
            // A sign counts only right after an exponent letter. The test for Float keeps "0xE+1"
            // apart as "0xE", "+" and "1", since that E is a hex digit.
            if (kind == Float && (before == 'e' || before == 'E')) {
                const unsigned char after = at(i + 1);
                if (!(IsDigit(after) || after == '+' || after == '-')) {
                    ++i;
                    endIllegal();
                }
            } else {
                ends = true;
            }
            break;
        case 'f':
        case 'F':
            if (kind == Hex)
                break;
            if (hasF) {
                endIllegal();
            } else if (kind == Float && (before == 'l' || before == 'L')) {
                ends = true;
            } else {
                kind = Float;
                hasF = true;
            }
            break;
        case 'l':
        case 'L':
            if (hasL) {
                endIllegal();
            } else if (kind == Float && (before == 'f' || before == 'F')) {
                ends = true;
            } else {
                hasL = true;
            }
            break;
        case 'u':
        case 'U':
            // A float takes no 'u', while "10UL" and "0x1FUL" keep their kind.
            if (kind == Float) {
                ends = true;
            } else if (hasU) {
                endIllegal();
            } else {
                hasU = true;
            }
            break;
        case '8':
        case '9':
            // Illegal for now only, since the loop goes on: "09" stays illegal, but in "09.5" the
            // dot turns the kind into Float.
            if (firstZero && kind != Hex && kind != Float)
                kind = Illegal;
            break;
        default:
            // Only the second character can make a number octal, so "0" alone stays Number.
            if (second && firstZero && c >= '0' && c <= '7')
                kind = Octal;
            break;
        }
        if (ends)
            break;
    }
    if (!finalIllegal) {
        const unsigned char after = at(i);
        // A letter or '_' directly behind a number spoils it: "12_" gives an illegal "12".
        if (IsAsciiLetter(after) || after == '_')
            kind = Illegal;
    }
    m_pos = i;
    m_kind = kind;
}

// Adds up the letter values while it finds the end of the word, so the keyword lookup needs no
// second pass.
void AvrCScanner::identifier()
{
    const int start = m_pos;
    int sum = 0;
    int i = start;
    while (i < m_length && IsWordChar(static_cast<unsigned char>(m_text[i]))) {
        sum += LetterValue(static_cast<unsigned char>(m_text[i]));
        ++i;
    }
    m_pos = i;
    m_kind = Table().contains(m_text + start, i - start, sum) ? Keyword : Identifier;
}

// Forms the same sum as identifier(), so both agree on every word. An empty word sums to 0, a slot
// no keyword fills, and gives false.
bool AvrCScanner::isKeyword(const char *word, int length)
{
    int sum = 0;
    for (int i = 0; i < length; ++i) {
        if (!IsWordChar(static_cast<unsigned char>(word[i])))
            return false;
        sum += LetterValue(static_cast<unsigned char>(word[i]));
    }
    return Table().contains(word, length, sum);
}

// Takes the longest operator that fits, so "a+++b" yields "++" and then "+". '/' and '.' have
// rules of their own and do not get here.
void AvrCScanner::symbol()
{
    const char c = m_text[m_pos];
    // Past the end of the line a NUL stands in, which matches none of the operator characters
    // below.
    const char n = m_pos + 1 < m_length ? m_text[m_pos + 1] : '\0';
    const char n2 = m_pos + 2 < m_length ? m_text[m_pos + 2] : '\0';
    int len = 1;
    switch (c) {
    case '!':
    case '%':
    case '*':
    case '=':
    case '^':
        len = n == '=' ? 2 : 1;
        break;
    case '&':
        len = (n == '&' || n == '=') ? 2 : 1;
        break;
    case '|':
        len = (n == '|' || n == '=') ? 2 : 1;
        break;
    case '+':
        len = (n == '+' || n == '=') ? 2 : 1;
        break;
    case '-':
        len = (n == '-' || n == '=' || n == '>') ? 2 : 1;
        break;
    case ':':
        len = n == ':' ? 2 : 1;
        break;
    case '<':
        // "<<=" takes three characters, "<<" and "<=" two, and "<" one; '>' works alike.
        len = n == '<' ? (n2 == '=' ? 3 : 2) : n == '=' ? 2 : 1;
        break;
    case '>':
        len = n == '>' ? (n2 == '=' ? 3 : 2) : n == '=' ? 2 : 1;
        break;
    default:
        break;
    }
    m_pos += len;
    m_kind = Symbol;
}

const char *AvrCScanner::kindName(Kind kind)
{
    // Indexed by Kind like the table in attribute(), so a new kind needs an entry at the same
    // place in both.
    static constexpr const char *Names[] = {
        "space", "comment", "preprocessor", "identifier", "keyword", "illegal", "number", "hex",
        "octal", "float",   "binary",       "string",     "char",    "symbol",  "eol"};
    return Names[kind];
}

} // namespace Quilor
