#pragma once

#include "shell/settings.h"

#include <QString>
#include <QStringList>

namespace Quilor {

// Puts `path` at the top of a most-recent-first list: an entry naming the same file (SameFileName)
// moves up as it was first stored, else the path is inserted; the list is then cut to `limit`.
void MoveToTop(QStringList &list, const QString &path, int limit = kRecentListLimit);

} // namespace Quilor
