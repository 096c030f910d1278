#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace Quilor {

// How well typed characters fit a name, best first. Every tier takes the characters in their
// order, ignoring letter case.
enum class FuzzyTier
{
    Prefix,     // the name starts with them
    WordStarts, // each run of them starts a word: "ui" in uart_init, "uputs" in uart_puts
    Scattered   // anywhere
};

struct FuzzyScore
{
    FuzzyTier tier = FuzzyTier::Scattered;
    // Within a tier, lower is better: the fewer words or the tighter the spread, the shorter
    // the name.
    int penalty = 0;
    friend auto operator<=>(const FuzzyScore &, const FuzzyScore &) = default;
};

// The score of `name` for `typed`, or none when the characters are not all in it in order.
// `lowerName` is `name` in lower case (callers matching many names keep it); `typed` is lower
// case already. A word starts at the beginning, after a character that is no letter or digit,
// at an upper-case letter after a lower-case one and at a digit after a letter.
std::optional<FuzzyScore> MatchFuzzy(QStringView typed, QStringView name, QStringView lowerName);

// The same with the lower-case forms made here.
std::optional<FuzzyScore> MatchFuzzy(const QString &typed, const QString &name);

} // namespace Quilor
