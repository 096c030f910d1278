/*
 * Turns statements into list entries, reads their colour and style codes back into runs for
 * drawing, and filters the entries by the word typed. CompletionDisplayText writes the codes that
 * DisplayRuns parses, so the two have to change together. CompletionMatcher holds two index lists:
 * the matches in entry order, which a longer prefix searches, and a reordered copy for display.
 */
#include "insight/completion.h"

namespace Quilor {

namespace {

QString withCodesEscaped(const QString &text)
{
    if (!text.contains(u'\\'))
        return text;
    QString escaped = text;
    return escaped.replace(u'\\', QStringLiteral("\\\\"));
}

// The code at `at` (just after a backslash) with its argument, or an empty name when there is
// none: \name{argument}.
struct Code
{
    QStringView Name;
    QStringView Argument;
    qsizetype End = 0;
};

// Scans letters, then requires `{` and a later `}`. End lies one past the `}`: for \color{clNavy}
// with the backslash at 0, `at` is 1, the `}` is at 13 and End is 14. The views point into `text`
// and are valid only while it lives.
Code codeAt(QStringView text, qsizetype at)
{
    qsizetype open = at;
    while (open < text.size() && text[open].isLetter())
        ++open;
    if (open == at || open >= text.size() || text[open] != u'{')
        return {};
    const qsizetype close = text.indexOf(u'}', open + 1);
    if (close < 0)
        return {};
    return {text.mid(at, open - at), text.mid(open + 1, close - open - 1), close + 1};
}

bool applyStyle(DisplayRun &look, QStringView argument)
{
    if (argument.size() != 2 || (argument[0] != u'+' && argument[0] != u'-'))
        return false;
    const bool on = argument[0] == u'+';
    switch (argument[1].toUpper().unicode()) {
    case u'B':
        look.Bold = on;
        return true;
    case u'I':
        look.Italic = on;
        return true;
    case u'U':
        look.Underline = on;
        return true;
    default:
        return false;
    }
}

} // namespace

QString CompletionDisplayText(const StatementTexts &statement)
{
    return QStringLiteral("\\color{clNavy}") + withCodesEscaped(statement.TypeText) +
           QStringLiteral("\\color{clBlack} \\style{+B}") + withCodesEscaped(statement.Name) +
           QStringLiteral("\\style{-B} \\color{clGreen}") + withCodesEscaped(statement.Args);
}

QList<CompletionEntry> CompletionEntries(const QList<StatementTexts> &statements)
{
    QList<CompletionEntry> entries;
    entries.reserve(statements.size());
    for (const StatementTexts &statement : statements)
        entries.append({CompletionDisplayText(statement), statement.Name});
    return entries;
}

QList<DisplayRun> DisplayRuns(QStringView display)
{
    QList<DisplayRun> runs;
    DisplayRun look;
    QString text;
    const auto flush = [&] {
        if (text.isEmpty())
            return;
        look.Text = text;
        runs.append(look);
        text.clear();
    };
    for (qsizetype i = 0; i < display.size(); ++i) {
        const QChar c = display[i];
        if (c != u'\\' || i + 1 == display.size()) {
            text += c;
            continue;
        }
        if (display[i + 1] == u'\\') {
            text += c;
            ++i;
            continue;
        }
        const Code code = codeAt(display, i + 1);
        DisplayRun next = look;
        bool known = false;
        if (code.Name == u"color") {
            next.Colour = code.Argument.toString();
            known = true;
        } else if (code.Name == u"style") {
            known = applyStyle(next, code.Argument);
        }
        // Only the backslash is taken as text here; the characters after it are read by the
        // following rounds.
        if (!known) {
            text += c;
            continue;
        }
        // The text gathered so far belongs to the old look, so it has to become a run before
        // `look` changes.
        flush();
        look = next;
        // The loop's ++i then lands on End.
        i = code.End - 1;
    }
    flush();
    return runs;
}

bool EndsCompletionToken(QChar c)
{
    return QStringView(u"()[]. ").contains(c);
}

void CompletionMatcher::SetEntries(QList<CompletionEntry> entries)
{
    m_entries = std::move(entries);
    m_prefix.clear();
    m_matches.resize(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_matches[i] = int(i);
    m_shown = m_matches;
}

void CompletionMatcher::SetPrefix(const QString &prefix)
{
    // SetEntries leaves an empty prefix with every entry matching, so the first call counts as
    // narrower too. Going back from `ab` to `a` searches all entries, as `a` may match ones
    // dropped earlier.
    const bool narrower = prefix.startsWith(m_prefix, Qt::CaseInsensitive);
    m_prefix = prefix;
    QList<int> matches;
    const auto keep = [&](int index) {
        if (m_entries[index].Insert.startsWith(prefix, Qt::CaseInsensitive))
            matches.append(index);
    };
    if (narrower) {
        for (int index : std::as_const(m_matches))
            keep(index);
    } else {
        matches.reserve(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            keep(int(i));
    }
    m_matches = std::move(matches);

    // Two passes keep the list order within each group: for prefix `Ge`, the entries `get`,
    // `GetA`, `GeB` are shown as `GetA`, `GeB`, `get`.
    m_shown.clear();
    m_shown.reserve(m_matches.size());
    for (int index : std::as_const(m_matches)) {
        if (m_entries[index].Insert.startsWith(prefix))
            m_shown.append(index);
    }
    for (int index : std::as_const(m_matches)) {
        if (!m_entries[index].Insert.startsWith(prefix))
            m_shown.append(index);
    }
}

} // namespace Quilor
