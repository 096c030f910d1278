#pragma once

#include <QtGlobal>

namespace Quilor {

// One token of a scanned line: byte offsets into the line, the scanner's own kind and the index
// of the attribute that paints it.
struct HighlightToken
{
    int start = 0;
    int length = 0;
    quint8 kind = 0;
    quint8 attribute = 0;
};

namespace Internal {

// Codes that make a run of white space; line feed and carriage return are tokens of their own.
constexpr bool IsSpaceCode(unsigned char c)
{
    return (c >= 1 && c <= 9) || c == 11 || c == 12 || (c >= 14 && c <= 32);
}

constexpr bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool IsHexDigit(unsigned char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr bool IsWordChar(unsigned char c)
{
    return IsAsciiLetter(c) || IsDigit(c) || c == '_';
}

// Word characters of the platform's identifier set as bytes: ASCII ones and, since the text is
// UTF-8, every byte of a multi-byte character (the Latin-1 letters are among them).
constexpr bool IsIdentifierByte(unsigned char c)
{
    return IsWordChar(c) || c >= 0x80;
}

// The length of the character starting at `pos`: a UTF-8 lead byte takes its continuation bytes,
// so a token never splits a character.
inline int CharLength(const char *text, int length, int pos)
{
    const auto c = static_cast<unsigned char>(text[pos]);
    int n = 1;
    if (c >= 0xC0) {
        const int want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        while (n < want && pos + n < length &&
               (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80)
            ++n;
    }
    return n;
}

} // namespace Internal

} // namespace Quilor
