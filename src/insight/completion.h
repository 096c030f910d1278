#pragma once

#include "insight/statementsource.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace Quilor {

class TCppParser;

// One entry of the completion list: the text shown, with colour and style codes, and the text
// inserted when it is chosen.
struct CompletionEntry
{
    QString Display;
    QString Insert;
};

// The display text of a statement: the type in navy, the name in bold black, the arguments in
// green. A backslash of the texts is doubled, so no source text can add a code of its own.
QString CompletionDisplayText(const StatementViews &statement);
// The entry of a statement: that display text, and the name to insert.
CompletionEntry CompletionEntryOf(const StatementViews &statement);
// One entry per statement of the parser's list, in list order.
QList<CompletionEntry> CompletionEntries(const TCppParser &parser);

// A stretch of a display text drawn in one look.
struct DisplayRun
{
    QString Text;
    QString Colour; // a colour name ("clNavy"); empty for the list's own text colour
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const DisplayRun &) const = default;
};
// The runs of a display text. The codes are \color{NAME}, \style{+B} and \style{-B} (likewise I
// and U); "\\" is a backslash. Anything else after a backslash stays text.
QList<DisplayRun> DisplayRuns(QStringView display);

// The characters that end the word being completed; typing one closes the list.
bool EndsCompletionToken(QChar c);
// Typing this character opens the list.
constexpr QChar kCompletionTrigger = u'.';
// Whether a "." typed after this text (its line up to the dot) is a member access, which opens
// the list: an identifier, `)` or `]` stands right before it. After a number ("3.") or a blank
// the dot is no member access.
bool IsMemberAccessBefore(QStringView textBeforeDot);

// The entries that match the word typed so far. An entry matches when its insert text starts
// with the prefix, letter case ignored. The matches keep the list order, except that those
// spelled like the prefix come before those that differ in letter case only.
class CompletionMatcher
{
public:
    void SetEntries(QList<CompletionEntry> entries);
    const QList<CompletionEntry> &Entries() const { return m_entries; }

    // Narrows (or widens) the matches to the prefix. Extending the last prefix searches only the
    // last matches.
    void SetPrefix(const QString &prefix);
    const QString &Prefix() const { return m_prefix; }

    // Entry indices, in the order shown.
    const QList<int> &Matches() const { return m_shown; }

private:
    QList<CompletionEntry> m_entries;
    QString m_prefix;
    QList<int> m_matches; // in list order
    QList<int> m_shown;
};

} // namespace Quilor
