/*
 * Gathers files, symbols and macros into one flat list and ranks them against typed text. The Add
 * methods all go through add, which keeps the entries and their lower-case names in step. Match
 * returns positions in that list, to be read back with at(). ParseQuickOpenText stands apart and
 * splits off a line number beforehand.
 */
#include "insight/quickopenindex.h"

#include "insight/symbollookup.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace Quilor {

QuickOpenQuery ParseQuickOpenText(const QString &text)
{
    // The first group is lazy, yet the rest must reach the end of the text, so "C:/a.c:12" splits
    // at the last colon into "C:/a.c" and 12. Nine digits at most keep toInt within int; with ten,
    // the whole text stays the pattern.
    static const QRegularExpression withLine(QStringLiteral("^(.*?)\\s*:\\s*(\\d{1,9})$"));
    const QString trimmed = text.trimmed();
    if (const QRegularExpressionMatch m = withLine.match(trimmed); m.hasMatch())
        return {m.captured(1).trimmed(), m.captured(2).toInt()};
    return {trimmed, std::nullopt};
}

void QuickOpenIndex::add(QuickOpenEntry entry)
{
    // The name is lowered before the entry is moved from. Both lists grow together, as Match uses
    // one index for the two.
    m_lowerNames.append(entry.name.toLower());
    m_entries.append(std::move(entry));
}

void QuickOpenIndex::AddFiles(const QStringList &paths, const QString &projectFolder)
{
    const QDir folder(projectFolder);
    for (const QString &path : paths)
        add({QuickOpenEntry::Kind::File, folder.relativeFilePath(path), {}, path, 0, false});
}

void QuickOpenIndex::AddStatements(const TStatementList &statements)
{
    for (qsizetype i = 0; i < statements.size(); ++i) {
        // The kind is read alone first, so that a whole statement is built only for the kinds
        // listed. The `continue` under default goes on with the loop.
        switch (statements.KindAt(i)) {
        case TStatementKind::Function:
        case TStatementKind::Variable:
        case TStatementKind::Class:
        case TStatementKind::Typedef:
        case TStatementKind::Enum:
            break;
        default:
            continue;
        }
        const TStatement s = statements.at(i);
        if (s.Scope != TStatementScope::Global || s.Name.isEmpty())
            continue;
        const SymbolTarget place = PreferredHalf(s, SymbolGoal::Definition);
        add({QuickOpenEntry::Kind::Symbol, s.Name, s.DeclText, place.file, place.line,
             s.FromCache});
    }
}

void QuickOpenIndex::AddMacros(const QList<MacroDefinition> &macros)
{
    for (const MacroDefinition &macro : macros)
        add({QuickOpenEntry::Kind::Symbol, macro.name, macro.text, macro.file, macro.line,
             macro.fromLibrary});
}

QList<qsizetype> QuickOpenIndex::Match(const QString &pattern, qsizetype limit) const
{
    struct Fit
    {
        FuzzyScore score;
        qsizetype index;
    };
    const QString typed = pattern.toLower();
    QList<Fit> fits;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const QuickOpenEntry &entry = m_entries[i];
        // With nothing typed, symbols are left out and the files alone are ranked.
        if (typed.isEmpty() && entry.kind != QuickOpenEntry::Kind::File)
            continue;
        std::optional<FuzzyScore> score = MatchFuzzy(typed, entry.name, m_lowerNames[i]);
        if (entry.kind == QuickOpenEntry::Kind::File && !typed.isEmpty()) {
            // A file is found by its own name as well as by its path in the project.
            const qsizetype slash = entry.name.lastIndexOf(u'/') + 1;
            // For "src/uart.c" the slash is at 3, so the name starts at 4. Without a slash, -1 + 1
            // gives 0 and the whole name is matched.
            const std::optional<FuzzyScore> byName =
                MatchFuzzy(typed, QStringView(entry.name).sliced(slash),
                           QStringView(m_lowerNames[i]).sliced(slash));
            // A smaller score is better, so the file keeps the better of its two fits.
            if (byName && (!score || *byName < *score))
                score = byName;
        }
        if (score)
            fits.append({*score, i});
    }
    const auto better = [this](const Fit &a, const Fit &b) {
        if (a.score != b.score)
            return a.score < b.score;
        const QuickOpenEntry &x = m_entries[a.index];
        const QuickOpenEntry &y = m_entries[b.index];
        if (x.fromLibrary != y.fromLibrary)
            return !x.fromLibrary;
        if (const int c = x.name.compare(y.name); c != 0)
            return c < 0;
        // The partial sort is not stable; falling back on the index gives equal entries a fixed
        // order, the one they were added in.
        return a.index < b.index;
    };
    // Only the entries to be returned are put in order: with 3000 fits and a limit of 50, the
    // other 2950 stay unsorted. Fewer fits than the limit are all returned.
    const qsizetype kept = std::min(limit, fits.size());
    std::partial_sort(fits.begin(), fits.begin() + kept, fits.end(), better);
    QList<qsizetype> best;
    best.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        best.append(fits[i].index);
    return best;
}

} // namespace Quilor
