/*
 * Supplies a fixed table of regular expression pieces and splices a piece into a search text,
 * working out where the caret goes from the offset stored beside it.
 */
#include "tools/patternmenu.h"

#include <algorithm>

namespace Quilor {

// The list is built on the first call, and later calls return a reference to the same one.
const QList<PatternMenuEntry> &PatternMenuEntries()
{
    // The captions are the classic ones; the pieces are this engine's (Perl-style) spelling of
    // what they name.
    static const QList<PatternMenuEntry> entries = {
        {QStringLiteral("Any Character"), QStringLiteral("."), 1},
        {QStringLiteral("Character in Range"), QStringLiteral("[]"), 1},
        {QStringLiteral("Character Not in Range"), QStringLiteral("[^]"), 2},
        {QStringLiteral("Beginning of Line"), QStringLiteral("^"), 1},
        {QStringLiteral("End of Line"), QStringLiteral("$"), 1},
        {QStringLiteral("Tagget Expression"), QStringLiteral("()"), 1},
        {QStringLiteral("Not"), QStringLiteral("[^]"), 2},
        {QStringLiteral("Or"), QStringLiteral("|"), 1},
        {QStringLiteral("0 or More Matches"), QStringLiteral("*"), 1},
        {QStringLiteral("1 or More Matches"), QStringLiteral("+"), 1},
        {QStringLiteral("Group"), QStringLiteral("{}"), 1},
    };
    return entries;
}

SearchBoxText InsertPattern(const QString &boxText, qsizetype selStart, qsizetype selLength,
                            const QString &piece, int caretOffset)
{
    // The start is clamped first because it sets the upper bound of the length, which must not
    // fall below 0 for std::clamp.
    const qsizetype start = std::clamp<qsizetype>(selStart, 0, boxText.size());
    const qsizetype length = std::clamp<qsizetype>(selLength, 0, boxText.size() - start);
    SearchBoxText result;
    result.text = boxText.left(start) + piece + boxText.mid(start + length);
    // With start 3, "[^]" and offset 2 give caret 5, just before the closing bracket.
    result.caret = start + std::clamp<qsizetype>(caretOffset, 0, piece.size());
    return result;
}

} // namespace Quilor
