#include "insight/fuzzymatch.h"

#include <QVarLengthArray>

#include <algorithm>

namespace Quilor {

namespace {

bool isWordStart(QStringView name, qsizetype i)
{
    if (i == 0)
        return true;
    const QChar before = name[i - 1];
    const QChar here = name[i];
    if (!here.isLetterOrNumber())
        return false;
    if (!before.isLetterOrNumber())
        return true;
    if (before.isLower() && here.isUpper())
        return true;
    return before.isLetter() && here.isDigit();
}

// Whether typed[from…] can be split into runs that each start a word at or after `word`
// (an index into `starts`), in order. `failed` remembers (from, word) pairs that cannot.
class WordStartSplit
{
public:
    WordStartSplit(QStringView typed, QStringView lowerName, QStringView name)
        : m_typed(typed), m_lower(lowerName)
    {
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (isWordStart(name, i))
                m_starts.append(i);
        }
        m_failed.resize((typed.size() + 1) * (m_starts.size() + 1));
        std::fill(m_failed.begin(), m_failed.end(), false);
    }

    // The fewest runs the split takes, or none.
    std::optional<int> Runs() { return runs(0, 0); }

private:
    std::optional<int> runs(qsizetype from, qsizetype word)
    {
        if (from == m_typed.size())
            return 0;
        bool &failed = m_failed[from * (m_starts.size() + 1) + word];
        if (failed)
            return std::nullopt;
        std::optional<int> best;
        for (qsizetype w = word; w < m_starts.size(); ++w) {
            const qsizetype start = m_starts[w];
            // The longest run first: it leaves the fewest characters for later words.
            qsizetype length = 0;
            while (from + length < m_typed.size() && start + length < m_lower.size() &&
                   m_lower[start + length] == m_typed[from + length])
                ++length;
            for (qsizetype take = length; take > 0; --take) {
                if (const std::optional<int> rest = runs(from + take, w + 1)) {
                    if (!best || *rest + 1 < *best)
                        best = *rest + 1;
                    break;
                }
            }
            if (best == 1)
                break;
        }
        if (!best)
            failed = true;
        return best;
    }

    QStringView m_typed;
    QStringView m_lower;
    QVarLengthArray<qsizetype, 16> m_starts;
    QVarLengthArray<bool, 256> m_failed;
};

// The tightest spread of the typed characters in the name, each taken as early as it can be
// after a start; none when they are not all there in order.
std::optional<int> scatteredSpread(QStringView typed, QStringView lowerName)
{
    std::optional<int> best;
    for (qsizetype first = lowerName.indexOf(typed[0]); first >= 0;
         first = lowerName.indexOf(typed[0], first + 1)) {
        qsizetype at = first;
        qsizetype t = 1;
        for (; t < typed.size(); ++t) {
            at = lowerName.indexOf(typed[t], at + 1);
            if (at < 0)
                break;
        }
        if (t < typed.size())
            break;
        const int spread = int(at - first);
        if (!best || spread < *best)
            best = spread;
    }
    return best;
}

} // namespace

std::optional<FuzzyScore> MatchFuzzy(QStringView typed, QStringView name, QStringView lowerName)
{
    if (typed.isEmpty())
        return FuzzyScore{FuzzyTier::Prefix, int(name.size())};
    if (typed.size() > lowerName.size())
        return std::nullopt;
    if (lowerName.startsWith(typed))
        return FuzzyScore{FuzzyTier::Prefix, int(name.size())};
    const std::optional<int> spread = scatteredSpread(typed, lowerName);
    if (!spread)
        return std::nullopt;
    if (const std::optional<int> runs = WordStartSplit(typed, lowerName, name).Runs())
        return FuzzyScore{FuzzyTier::WordStarts, *runs * 1000 + int(name.size())};
    return FuzzyScore{FuzzyTier::Scattered, *spread * 1000 + int(name.size())};
}

std::optional<FuzzyScore> MatchFuzzy(const QString &typed, const QString &name)
{
    return MatchFuzzy(typed.toLower(), name, name.toLower());
}

} // namespace Quilor
