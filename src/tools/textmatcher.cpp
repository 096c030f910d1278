/*
 * Finds plain or regular-expression matches in a text and expands replacement templates for them.
 * The constructor compiles the pattern, setText() supplies the text, and next() and last() then
 * walk over candidates from firstFrom(), keeping those that acceptable() lets through. Offsets
 * count UTF-16 code units of the text as given, even when the regular expression runs on a
 * repaired copy. ReplacementTemplate is parsed once and then applied to one match after another.
 */
#include "tools/textmatcher.h"

#include <algorithm>
#include <utility>

namespace Quilor {

namespace {

// Makes "^" and "$" see CR LF and a lone CR as line ends too (sources come with any of them).
const QString kLineEndVerb = QStringLiteral("(*ANYCRLF)");

// Joins a surrogate pair ending at `pos` into one code point, so a letter outside the BMP counts
// as a letter. The start of the text counts as no word character.
bool wordCharacterBefore(QStringView text, qsizetype pos)
{
    if (pos <= 0)
        return false;
    const QChar c = text[pos - 1];
    if (c.isLowSurrogate() && pos >= 2 && text[pos - 2].isHighSurrogate())
        return IsWordCodePoint(QChar::surrogateToUcs4(text[pos - 2], c));
    return IsWordCodePoint(c.unicode());
}

bool wordCharacterAt(QStringView text, qsizetype pos)
{
    if (pos >= text.size())
        return false;
    const QChar c = text[pos];
    if (c.isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate())
        return IsWordCodePoint(QChar::surrogateToUcs4(c, text[pos + 1]));
    return IsWordCodePoint(c.unicode());
}

} // namespace

bool IsWordCodePoint(char32_t c)
{
    return c == U'_' || QChar::isLetterOrNumber(c);
}

// At or past the end this still returns pos + 1, which lets the scanning loops step over their
// limit and stop.
qsizetype NextCharacter(QStringView text, qsizetype pos)
{
    if (pos + 1 < text.size() && text[pos].isHighSurrogate() && text[pos + 1].isLowSurrogate())
        return pos + 2;
    return pos + 1;
}

TextMatcher::TextMatcher(const SearchPattern &pattern)
    : m_engine(pattern.engine), m_case(pattern.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive),
      m_wholeWord(pattern.wholeWord)
{
    if (m_engine == SearchEngine::Plain) {
        m_needle = pattern.text;
        return;
    }
    // Returns before the verb is put in front: firstFrom() recognises an empty pattern by m_regex
    // having no pattern text, and the verb alone would match everywhere.
    if (pattern.text.isEmpty())
        return;
    QRegularExpression::PatternOptions options =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!pattern.matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    m_regex = QRegularExpression(kLineEndVerb + pattern.text, options);
    if (!m_regex.isValid()) {
        m_error = m_regex.errorString();
        // The engine counts the verb's 10 characters too: an error reported at 12 is at 2 in the
        // pattern as written.
        m_errorOffset = std::max<qsizetype>(0, m_regex.patternErrorOffset() - kLineEndVerb.size());
    }
}

void TextMatcher::setText(QStringView text)
{
    m_text = text;
    m_subject = text;
    m_repaired.clear();
    if (m_engine == SearchEngine::Plain || text.isValidUtf16())
        return;
    m_repaired = text.toString();
    for (qsizetype i = 0; i < m_repaired.size(); ++i) {
        const QChar c = m_repaired[i];
        if (c.isHighSurrogate() && i + 1 < m_repaired.size() && m_repaired[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            m_repaired[i] = QChar::ReplacementCharacter;
    }
    // The view is taken after the repair, since writing to m_repaired may move its buffer. One
    // code unit replaced one, so offsets found here hold in m_text as well.
    m_subject = m_repaired;
}

std::optional<TextMatch> TextMatcher::firstFrom(qsizetype from) const
{
    if (m_engine == SearchEngine::Plain) {
        if (m_needle.isEmpty())
            return std::nullopt;
        const qsizetype at = m_text.indexOf(m_needle, from, m_case);
        if (at < 0)
            return std::nullopt;
        return TextMatch{at, at + m_needle.size(), {}};
    }
    if (m_regex.pattern().isEmpty() || !isValid())
        return std::nullopt;
    QRegularExpressionMatch match =
        m_regex.match(m_subject, from, QRegularExpression::NormalMatch,
                      QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!match.hasMatch())
        return std::nullopt;
    const qsizetype start = match.capturedStart();
    const qsizetype end = match.capturedEnd();
    return TextMatch{start, end, std::move(match)};
}

bool TextMatcher::acceptable(const TextMatch &match, qsizetype limit) const
{
    // A match running past the limit is refused, not shortened: "\w+" over the first two
    // characters of "abc" finds nothing.
    if (match.end > limit)
        return false;
    return !m_wholeWord ||
           (!wordCharacterBefore(m_text, match.start) && !wordCharacterAt(m_text, match.end));
}

std::optional<TextMatch> TextMatcher::next(qsizetype from, qsizetype limit) const
{
    limit = std::min(limit, m_text.size());
    while (from <= limit) {
        std::optional<TextMatch> match = firstFrom(from);
        if (!match || match->start > limit)
            return std::nullopt;
        if (acceptable(*match, limit))
            return match;
        // Goes on from just after the rejected start, not its end, because the next match may
        // overlap it. Whole word "a a" in "ba a a" is rejected at 1 (a "b" comes before it) and
        // found at 3, inside the rejected [1, 4).
        from = NextCharacter(m_text, match->start);
    }
    return std::nullopt;
}

std::optional<TextMatch> TextMatcher::last(qsizetype from, qsizetype limit, bool emptyAtLimit) const
{
    limit = std::min(limit, m_text.size());
    if (from > limit)
        return std::nullopt;
    if (m_engine == SearchEngine::Plain) {
        if (m_needle.isEmpty())
            return std::nullopt;
        // The last start from which the needle still fits. The loop condition also keeps negative
        // positions from lastIndexOf(), which would count them from the end of the text.
        qsizetype pos = limit - m_needle.size();
        while (pos >= from) {
            const qsizetype at = m_text.lastIndexOf(m_needle, pos, m_case);
            if (at < from)
                return std::nullopt;
            const TextMatch match{at, at + m_needle.size(), {}};
            if (acceptable(match, limit))
                return match;
            pos = at - 1;
        }
        return std::nullopt;
    }
    // The regular-expression engine only searches forwards: look at the starts in a window before
    // `limit`, widening it until a match turns up, so a search near the caret stays short.
    qsizetype examined = limit + 1; // starts from here on have been looked at
    qsizetype window = 4096;
    while (true) {
        // With from 0 and limit 10000 the first window covers the starts 5905 to 10000; if it
        // holds no match, the next one, four times as wide, reaches back to 0.
        const qsizetype begin = std::max(from, examined - window);
        std::optional<TextMatch> best;
        qsizetype pos = begin;
        while (pos < examined) {
            std::optional<TextMatch> match = firstFrom(pos);
            if (!match || match->start >= examined)
                break;
            const qsizetype start = match->start;
            // Starts only grow within a window, so the last one stored is the greatest.
            if (acceptable(*match, limit) && (emptyAtLimit || !match->isEmpty() || start < limit))
                best = std::move(match);
            pos = NextCharacter(m_text, start);
        }
        if (best)
            return best;
        if (begin <= from)
            return std::nullopt;
        examined = begin;
        window *= 4;
    }
}

ReplacementTemplate::ReplacementTemplate(const QString &replacement, SearchEngine engine)
{
    if (engine == SearchEngine::Plain) {
        m_pieces.append({replacement, -1});
        m_literalSize = replacement.size();
        return;
    }
    QString literal;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c != u'\\' || i + 1 == replacement.size()) {
            literal += c;
            continue;
        }
        const QChar escaped = replacement[++i];
        if (escaped >= u'0' && escaped <= u'9') {
            // Literal text collected so far has to go in before the group to keep the order:
            // "a\1\n" becomes the pieces "a", group 1 and a line feed.
            if (!literal.isEmpty())
                m_pieces.append({std::exchange(literal, {}), -1});
            m_pieces.append({{}, escaped.unicode() - u'0'});
        } else if (escaped == u'n') {
            literal += u'\n';
        } else if (escaped == u'r') {
            literal += u'\r';
        } else if (escaped == u't') {
            literal += u'\t';
        } else if (escaped == u'\\') {
            literal += u'\\';
        } else {
            literal += c;
            literal += escaped;
        }
    }
    if (!literal.isEmpty())
        m_pieces.append({literal, -1});
    for (const Piece &piece : std::as_const(m_pieces))
        m_literalSize += piece.literal.size();
}

void ReplacementTemplate::appendTo(QString &out, QStringView text, const TextMatch &match) const
{
    for (const Piece &piece : m_pieces) {
        // Group 0 is cut from `text`, so it works for a match without groups and keeps a lone
        // surrogate that the repaired copy replaced. Groups beyond the last captured one add
        // nothing.
        if (piece.group < 0)
            out += piece.literal;
        else if (piece.group == 0)
            out += text.sliced(match.start, match.end - match.start);
        else if (match.groups.hasMatch() && piece.group <= match.groups.lastCapturedIndex())
            out += match.groups.capturedView(piece.group);
    }
}

} // namespace Quilor
