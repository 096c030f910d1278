#pragma once

#include <QString>
#include <QStringList>

namespace Quilor {

// The name of the header cache in the program's cache folder.
QString HeaderCacheFileName();

// Whether to offer the avr-libc header scan: the cache is missing and the user has not said no
// for good.
bool ShouldOfferHeaderScan(const QString &cacheFile, bool scanAvrLibc);

// The question that offers the scan, listing the include folders.
QString HeaderScanOfferHtml(const QStringList &includeFolders);

// Every "*.h" directly in each existing folder of the list (not in its sub-folders), folders in
// list order and files by name: the headers the scan queues.
QStringList HeadersToScan(const QStringList &includeFolders);

// The scan window's text once the cache has been written.
QString HeaderScanDoneText(int headerCount);

} // namespace Quilor
