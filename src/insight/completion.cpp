/*
 * Turns parsed statements into completion entries and narrows them to the word being typed. A
 * statement's texts are joined into one string with embedded look codes, which DisplayRuns later
 * takes apart again into stretches for drawing; the escaping on the way in and the unescaping on
 * the way out must stay in step. CompletionMatcher takes its entries first and then one prefix
 * after another, and hands out indices into those entries.
 */
#include "insight/completion.h"

#include "insight/cppparser.h"

#include <type_traits>

namespace Quilor {

namespace {

// Appends the text with each backslash doubled.
void appendEscaped(QString &out, QAnyStringView text)
{
    // Doubling starts where this text starts, so the codes already in `out` keep their single
    // backslash. Each insertion makes a pair, and the search resumes two places on so that it does
    // not find the new backslash again.
    const qsizetype from = out.size();
    text.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>)
            out += QString::fromUtf8(view.data(), view.size());
        else
            out += view;
    });
    for (qsizetype i = out.indexOf(u'\\', from); i >= 0; i = out.indexOf(u'\\', i + 2))
        out.insert(i, u'\\');
}

// The code at `at` (just after a backslash) with its argument, or an empty name when there is
// none: \name{argument}.
struct Code
{
    QStringView Name;
    QStringView Argument;
    qsizetype End = 0;
};

Code codeAt(QStringView text, qsizetype at)
{
    qsizetype open = at;
    while (open < text.size() && text[open].isLetter())
        ++open;
    // An empty Name equals neither "color" nor "style", so DisplayRuns treats the backslash as
    // text.
    if (open == at || open >= text.size() || text[open] != u'{')
        return {};
    const qsizetype close = text.indexOf(u'}', open + 1);
    if (close < 0)
        return {};
    return {text.mid(at, open - at), text.mid(open + 1, close - open - 1), close + 1};
}

bool applyStyle(DisplayRun &look, QStringView argument)
{
    // The look changes only when the result is true, so a refused argument leaves it untouched.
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

QString CompletionDisplayText(const StatementViews &statement)
{
    // The blanks inside these codes separate the three texts: type "int" and name "x" are shown as
    // "int x".
    static constexpr QStringView type = u"\\color{clNavy}";
    static constexpr QStringView name = u"\\color{clBlack} \\style{+B}";
    static constexpr QStringView args = u"\\style{-B} \\color{clGreen}";
    QString display;
    display.reserve(type.size() + name.size() + args.size() + statement.TypeText.size() +
                    statement.Name.size() + statement.Args.size());
    display += type;
    appendEscaped(display, statement.TypeText);
    display += name;
    appendEscaped(display, statement.Name);
    display += args;
    appendEscaped(display, statement.Args);
    return display;
}

CompletionEntry CompletionEntryOf(const StatementViews &statement)
{
    return {CompletionDisplayText(statement), statement.Name.toString()};
}

QList<CompletionEntry> CompletionEntries(const TCppParser &parser)
{
    QList<CompletionEntry> entries;
    entries.reserve(parser.Statements().size());
    ForEachStatement(parser, [&](const StatementViews &statement) {
        entries.append(CompletionEntryOf(statement));
    });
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
        // A backslash at the very end has nothing to introduce, so it is kept as text.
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
        // The change is made on a copy, because the text gathered so far must still be flushed in
        // the old look.
        DisplayRun next = look;
        bool known = false;
        if (code.Name == u"color") {
            next.Colour = code.Argument.toString();
            known = true;
        } else if (code.Name == u"style") {
            known = applyStyle(next, code.Argument);
        }
        // Only the backslash is added here; the characters after it pass through the loop as
        // ordinary text.
        if (!known) {
            text += c;
            continue;
        }
        flush();
        look = next;
        // End lies just past the closing brace, and the loop's own increment makes up for the 1
        // taken off.
        i = code.End - 1;
    }
    flush();
    return runs;
}

bool EndsCompletionToken(QChar c)
{
    return QStringView(u"()[]. ").contains(c);
}

bool IsMemberAccessBefore(QStringView textBeforeDot)
{
    if (textBeforeDot.isEmpty())
        return false;
    const QChar last = textBeforeDot.back();
    if (last == u')' || last == u']')
        return true;
    const auto isWordChar = [](QChar c) {
        return c.isLetterOrNumber() || c == u'_';
    };
    // Walks back to the start of the last word and judges its first character: "a.b3" stops at "b"
    // and is accepted, "x = 12" stops at "1" and is not. After a blank no word is found and start
    // stays at the end.
    qsizetype start = textBeforeDot.size();
    while (start > 0 && isWordChar(textBeforeDot[start - 1]))
        --start;
    return start < textBeforeDot.size() && !textBeforeDot[start].isDigit();
}

void CompletionMatcher::SetEntries(QList<CompletionEntry> entries)
{
    m_entries = std::move(entries);
    // The empty prefix matches every entry, so the full index list is its correct result. Without
    // this reset, the next SetPrefix could filter indices that belong to the previous entries.
    m_prefix.clear();
    m_matches.resize(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_matches[i] = int(i);
    m_shown = m_matches;
}

void CompletionMatcher::SetPrefix(const QString &prefix)
{
    // Whatever matches the longer prefix also matched the shorter one, so m_matches is enough to
    // search. This holds because m_matches is always the complete result for m_prefix.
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

    // Two passes put same-case matches first and keep list order within each group: for "ge", the
    // entries "Get", "get" are shown as "get", "Get". m_matches itself stays in list order for the
    // next narrowing.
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
