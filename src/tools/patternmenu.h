#pragma once

#include <QList>
#include <QString>

namespace Quilor {

// One entry of the find window's pattern menu: the piece it puts into the search box and where
// the caret lands inside it.
struct PatternMenuEntry
{
    QString caption;
    QString text;
    int caretOffset = 0;
};

// The entries in menu order.
const QList<PatternMenuEntry> &PatternMenuEntries();

struct SearchBoxText
{
    QString text;
    qsizetype caret = 0; // nothing is selected afterwards
};

// The search box's text with `piece` in place of the remembered selection (`selStart`,
// `selLength`, clamped to the text), the caret `caretOffset` characters into the piece.
SearchBoxText InsertPattern(const QString &boxText, qsizetype selStart, qsizetype selLength,
                            const QString &piece, int caretOffset);

} // namespace Quilor
