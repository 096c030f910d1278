#pragma once

#include "editor/textfile.h"
#include "tools/textmatcher.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace Quilor {

// [start, end) of a match in bytes.
struct ByteMatch
{
    qsizetype start = 0;
    qsizetype end = 0;
};

// A plain pattern run over a file's bytes without decoding them. Where it can search a text it
// finds exactly the matches TextMatcher finds in the decoded text, at the bytes that spell them.
//
// It cannot search with a regular expression, with a needle that is not valid UTF-16 in UTF-8
// text with multi-byte characters, and, in such text with case ignored, with a needle that is
// not plain ASCII or when the text holds a character beyond ASCII that folds to one of the
// needle's letters (the Kelvin sign folds to "k"): those need the decoded text.
class ByteMatcher
{
public:
    ByteMatcher(const SearchPattern &pattern, TextBytes::Spelling spelling);
    ByteMatcher(const ByteMatcher &) = delete; // holds a view into itself
    ByteMatcher &operator=(const ByteMatcher &) = delete;

    bool canSearch(QByteArrayView text) const;

    // The text that next() searches; it must stay alive and unchanged while it does.
    void setText(QByteArrayView text);
    // The first match that starts at or after `from`.
    std::optional<ByteMatch> next(qsizetype from) const;

private:
    bool acceptable(const ByteMatch &match) const;
    bool wordCharacterBefore(qsizetype pos) const;
    bool wordCharacterAt(qsizetype pos) const;

    bool m_usable = false;    // for some texts of the spelling
    bool m_matchable = false; // false: some character of the needle matches none of the text's
    bool m_foldCase = false;
    bool m_asciiFold = false; // case folded on ASCII letters alone
    bool m_wholeWord = false;
    bool m_multiByte = false; // characters of more than one byte (UTF-8)
    QByteArray m_needle;      // case-folded when case is ignored
    // The UTF-8 of the characters beyond ASCII that fold to a letter of the needle.
    QList<QByteArray> m_intruders;
    QByteArrayView m_text;
    QByteArray m_folded; // the text case-folded, byte for byte
    QByteArrayView m_haystack;
};

} // namespace Quilor
