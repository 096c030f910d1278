/*
 * Gives every distinct name its list position as rank, then looks up each word of a line and keeps
 * the one ranked lowest, so list order decides and not the place in the line.
 */
#include "builder/filenamematcher.h"

namespace Quilor {

namespace {

bool endsWord(QChar c)
{
    static const QString kDelimiters = QStringLiteral("/\\:\"'`()[]{},;<>=|");
    return c.isSpace() || kDelimiters.contains(c);
}

} // namespace

FileNameMatcher::FileNameMatcher(const QStringList &names)
{
    for (const QString &name : names) {
        if (!name.isEmpty() && !m_rank.contains(name)) {
            m_rank.insert(name, m_names.size());
            m_names.append(name);
        }
    }
}

QString FileNameMatcher::FirstIn(QStringView line) const
{
    qsizetype best = -1;
    qsizetype start = 0;
    // Runs one step past the end so that a word closing the line is looked up too: "uart.c:12"
    // yields "uart.c" at i = 6 and "12" at i = 9.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && !endsWord(line[i]))
            continue;
        if (i > start) {
            const auto found = m_rank.constFind(line.sliced(start, i - start).toString());
            if (found != m_rank.cend() && (best < 0 || *found < best))
                best = *found;
        }
        start = i + 1;
    }
    return best < 0 ? QString() : m_names.at(best);
}

} // namespace Quilor
