/*
 * Folds a path's case where the platform ignores it, testing the platform just once.
 */
#include "insight/filekey.h"

#include "shell/filenames.h"

namespace Quilor {

QString FileKey(const QString &path)
{
    static const bool ignoreCase = SameFileName(QStringLiteral("a"), QStringLiteral("A"));
    return ignoreCase ? path.toCaseFolded() : path;
}

} // namespace Quilor
