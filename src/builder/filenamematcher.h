#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Quilor {

// Finds which of a list of file names a line of tool output names, in time that grows with the
// line, not with the number of names: the line is cut into words at blanks and the characters no
// tool prints inside a file name, and each word (and what follows its last '/') is looked up.
class FileNameMatcher
{
public:
    FileNameMatcher() = default;
    // `names` in order of preference; empty names are left out.
    explicit FileNameMatcher(const QStringList &names);

    // The name of the list that stands in `line` as a word, the earliest in the list when
    // several do; empty when none does.
    QString FirstIn(QStringView line) const;

private:
    QHash<QString, qsizetype> m_rank;
    QStringList m_names;
};

} // namespace Quilor
