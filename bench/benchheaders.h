#pragma once

#include "insight/headerscan.h"

#include <QDir>
#include <QStringList>

// The headers the header scan queues for an include folder: its own `*.h`, then those of each of
// its immediate sub-folders, in name order.
inline QStringList IncludeFolderHeaders(const QString &includeDir)
{
    QStringList folders{includeDir};
    const QDir root(includeDir);
    for (const QString &sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        folders << root.filePath(sub);
    return Quilor::HeadersToScan(folders);
}
