#pragma once

#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>

#include <optional>

namespace Quilor {

enum class SearchEngine
{
    Plain,
    RegularExpression
};

// What is looked for, independent of where and in which direction.
struct SearchPattern
{
    QString text;
    SearchEngine engine = SearchEngine::Plain;
    bool matchCase = false;
    bool wholeWord = false;
};

// One match: [start, end) of the text searched, in UTF-16 code units. `groups` is set only for
// a regular-expression match and holds its capture groups.
struct TextMatch
{
    qsizetype start = 0;
    qsizetype end = 0;
    QRegularExpressionMatch groups;
    bool isEmpty() const { return start == end; }
};

// A pattern compiled once and run over texts.
//
// Regular expressions are Perl-compatible (PCRE2, as QRegularExpression gives it): "^" and "$"
// hold at every line start and end, whatever the line end (LF, CR LF or CR); "." matches anything
// but a line end; \w, \d and \b know Unicode letters. Without match-case, letter case is ignored.
//
// A match is always a match in the whole text, so anchors and look-arounds see the characters
// around a search range; a search over a range takes the matches that lie inside it.
//
// Whole word (for both engines): the characters just before and after a match are not word
// characters (letters, digits, '_'), or the match touches the end of the text.
class TextMatcher
{
public:
    explicit TextMatcher(const SearchPattern &pattern);
    TextMatcher(const TextMatcher &) = delete; // holds views into itself
    TextMatcher &operator=(const TextMatcher &) = delete;

    // An empty pattern is valid and finds nothing.
    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    qsizetype errorOffset() const { return m_errorOffset; } // in the pattern as written
    SearchEngine engine() const { return m_engine; }

    // The text that next() and last() search; it must stay alive and unchanged while they do.
    void setText(QStringView text);

    // The match with the smallest start in [from, limit] that ends at or before `limit`.
    std::optional<TextMatch> next(qsizetype from, qsizetype limit) const;
    // The match with the greatest start in [from, limit] that ends at or before `limit`; one that
    // is empty and sits at `limit` itself counts only with `emptyAtLimit`.
    std::optional<TextMatch> last(qsizetype from, qsizetype limit, bool emptyAtLimit) const;

private:
    std::optional<TextMatch> firstFrom(qsizetype from) const;
    bool acceptable(const TextMatch &match, qsizetype limit) const;

    SearchEngine m_engine;
    QString m_needle; // plain engine
    Qt::CaseSensitivity m_case;
    bool m_wholeWord;
    QRegularExpression m_regex; // regular-expression engine
    QString m_error;
    qsizetype m_errorOffset = -1;
    QStringView m_text;
    // The regular-expression engine's copy of a text that holds a lone surrogate: the same length,
    // with U+FFFD in its place. The engine is told not to check the text itself, because it would
    // check all of it on every call.
    QString m_repaired;
    QStringView m_subject;
};

// The replacement text, read once. With the regular-expression engine, \0 to \9 stand for the
// match and its capture groups (a group that took no part is empty), \n, \r and \t for line feed,
// carriage return and tab, and \\ for one backslash; any other backslash stays as written. With
// the plain engine the replacement is taken literally.
class ReplacementTemplate
{
public:
    ReplacementTemplate(const QString &replacement, SearchEngine engine);

    // Appends the replacement of `match` (found in `text`) to `out`.
    void appendTo(QString &out, QStringView text, const TextMatch &match) const;
    // A size estimate for reserving room.
    qsizetype literalSize() const { return m_literalSize; }

private:
    struct Piece
    {
        QString literal;
        int group = -1; // -1: the literal
    };
    QList<Piece> m_pieces;
    qsizetype m_literalSize = 0;
};

// Letters, digits and '_': what a whole-word match may not touch.
bool IsWordCodePoint(char32_t c);

// The position after the character at `pos` (a surrogate pair is one character).
qsizetype NextCharacter(QStringView text, qsizetype pos);

} // namespace Quilor
