#include "tools/bytematcher.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Quilor {

namespace {

// Case folding as the text search does it, one UTF-16 unit at a time, for the 256 characters a
// byte can stand for.
struct FoldTables
{
    std::array<char16_t, 256> folded{};
    // The smallest byte whose character folds as this one does: bytes that match each other
    // ignoring case have the same class.
    std::array<uchar, 256> byteClass{};
    // The characters beyond ASCII that fold to an ASCII one.
    QList<char32_t> foldingToAscii;
};

const FoldTables &foldTables()
{
    static const FoldTables tables = [] {
        FoldTables t;
        for (int b = 0; b < 256; ++b)
            t.folded[b] = QChar::toCaseFolded(char16_t(b));
        for (int b = 0; b < 256; ++b) {
            int first = 0;
            while (t.folded[first] != t.folded[b])
                ++first;
            t.byteClass[b] = uchar(first);
        }
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (QChar::toCaseFolded(c) < 0x80)
                t.foldingToAscii.append(c);
        }
        return t;
    }();
    return tables;
}

// The byte class of the characters that match `unit` ignoring case, when a byte can spell one.
std::optional<uchar> foldedByte(char16_t unit)
{
    const FoldTables &t = foldTables();
    const char16_t folded = QChar::toCaseFolded(unit);
    for (int b = 0; b < 256; ++b) {
        if (t.folded[b] == folded)
            return t.byteClass[b];
    }
    return std::nullopt;
}

// In text of ASCII or UTF-8 the byte classes of ASCII letters are their lower case, reached by
// arithmetic the compiler runs on wide registers; bytes from 0x80 on stay as they are.
uchar asciiLower(uchar byte)
{
    return byte + (uchar(byte - 'A') < 26 ? 'a' - 'A' : 0);
}

// The code point of the valid UTF-8 sequence that starts at `pos`.
char32_t decodeUtf8At(QByteArrayView text, qsizetype pos)
{
    const uchar lead = uchar(text[pos]);
    if (lead < 0x80)
        return lead;
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t c = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        c = (c << 6) | (uchar(text[pos + i]) & 0x3F);
    return c;
}

} // namespace

ByteMatcher::ByteMatcher(const SearchPattern &pattern, TextBytes::Spelling spelling)
    : m_foldCase(!pattern.matchCase),
      m_asciiFold(m_foldCase && spelling != TextBytes::Spelling::Latin1),
      m_wholeWord(pattern.wholeWord), m_multiByte(spelling == TextBytes::Spelling::Utf8)
{
    if (pattern.engine != SearchEngine::Plain)
        return;
    const QString &needle = pattern.text;
    m_usable = true;
    if (m_multiByte && !m_foldCase) {
        m_usable = needle.isValidUtf16();
        m_needle = needle.toUtf8();
        m_matchable = !m_needle.isEmpty();
        return;
    }
    // A byte is a character of the text, or, in multi-byte UTF-8 with case ignored, an ASCII
    // needle meets only the ASCII characters of the text (and the intruders) and the bytes of
    // the others never match it.
    m_needle.reserve(needle.size());
    for (const QChar c : needle) {
        const char16_t unit = c.unicode();
        if (m_multiByte && unit >= 0x80) {
            m_usable = false;
            return;
        }
        if (m_multiByte) {
            for (const char32_t intruder : foldTables().foldingToAscii) {
                const QByteArray spelled = QString::fromUcs4(&intruder, 1).toUtf8();
                if (QChar::toCaseFolded(intruder) == foldTables().folded[unit] &&
                    !m_intruders.contains(spelled))
                    m_intruders.append(spelled);
            }
        }
        const std::optional<uchar> byte = m_foldCase   ? foldedByte(unit)
                                          : unit < 256 ? std::optional<uchar>(uchar(unit))
                                                       : std::nullopt;
        if (!byte)
            return; // usable, and nothing matches
        // Text folded on ASCII letters alone is ASCII, or UTF-8 met by an ASCII needle: a needle
        // byte from 0x80 on matches nothing in it either way.
        m_needle += char(m_asciiFold ? asciiLower(*byte) : *byte);
    }
    m_matchable = !m_needle.isEmpty();
}

bool ByteMatcher::canSearch(QByteArrayView text) const
{
    return m_usable &&
           std::none_of(m_intruders.cbegin(), m_intruders.cend(),
                        [text](const QByteArray &spelled) { return text.indexOf(spelled) >= 0; });
}

void ByteMatcher::setText(QByteArrayView text)
{
    m_text = text;
    m_haystack = text;
    if (!m_foldCase || !m_matchable)
        return;
    m_folded.resize(text.size());
    char *out = m_folded.data();
    const auto *in = reinterpret_cast<const uchar *>(text.data());
    if (m_asciiFold) {
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char(asciiLower(in[i]));
    } else {
        const FoldTables &t = foldTables();
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char(t.byteClass[in[i]]);
    }
    m_haystack = m_folded;
}

std::optional<ByteMatch> ByteMatcher::next(qsizetype from) const
{
    if (!m_usable || !m_matchable)
        return std::nullopt;
    while (from <= m_haystack.size() - m_needle.size()) {
        const void *found = ::memmem(m_haystack.data() + from, size_t(m_haystack.size() - from),
                                     m_needle.constData(), size_t(m_needle.size()));
        if (!found)
            return std::nullopt;
        const qsizetype start = static_cast<const char *>(found) - m_haystack.data();
        const ByteMatch match{start, start + m_needle.size()};
        if (acceptable(match))
            return match;
        // The needle starts with a whole character, so it cannot match inside the one at
        // `start`: the next byte is as good as the next character.
        from = start + 1;
    }
    return std::nullopt;
}

bool ByteMatcher::acceptable(const ByteMatch &match) const
{
    return !m_wholeWord || (!wordCharacterBefore(match.start) && !wordCharacterAt(match.end));
}

bool ByteMatcher::wordCharacterBefore(qsizetype pos) const
{
    if (pos <= 0)
        return false;
    qsizetype start = pos - 1;
    if (!m_multiByte)
        return IsWordCodePoint(uchar(m_text[start]));
    while (start > 0 && (uchar(m_text[start]) & 0xC0) == 0x80)
        --start;
    return IsWordCodePoint(decodeUtf8At(m_text, start));
}

bool ByteMatcher::wordCharacterAt(qsizetype pos) const
{
    if (pos >= m_text.size())
        return false;
    return IsWordCodePoint(m_multiByte ? decodeUtf8At(m_text, pos) : uchar(m_text[pos]));
}

} // namespace Quilor
