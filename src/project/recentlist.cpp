/*
 * Looks for the first entry naming the same file and moves or inserts before trimming, so the cut
 * falls on the oldest entries.
 */
#include "project/recentlist.h"

#include "shell/filenames.h"

namespace Quilor {

void MoveToTop(QStringList &list, const QString &path, int limit)
{
    qsizetype found = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (SameFileName(list[i], path)) {
            found = i;
            break;
        }
    }
    if (found >= 0)
        list.move(found, 0);
    else
        list.prepend(path);
    while (list.size() > limit)
        list.removeLast();
}

} // namespace Quilor
