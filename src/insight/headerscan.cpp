/*
 * Decides whether to offer a scan of the avr-libc headers, builds the texts shown before and after
 * it, and collects the header paths; nothing here opens a header or writes the cache.
 */
#include "insight/headerscan.h"

#include "shell/htmltext.h"

#include <QDir>
#include <QFileInfo>

namespace Quilor {

QString HeaderCacheFileName()
{
    return QStringLiteral("avr_libc.prs");
}

bool ShouldOfferHeaderScan(const QString &cacheFile, bool scanAvrLibc)
{
    // The flag comes first, so the disk is not asked about the cache when the offer is switched
    // off.
    return scanAvrLibc && !QFileInfo::exists(cacheFile);
}

QString HeaderScanOfferHtml(const QStringList &includeFolders)
{
    QString html = QStringLiteral(
        "<p><b><FONT color=\"clNavy\">Quilor has found the following avr-libc include "
        "folders:</FONT></b></p>");
    // Paths are escaped because they land inside markup, where a "&" or "<" in a folder name would
    // be read as HTML.
    for (const QString &folder : includeFolders)
        html += QStringLiteral("<p>") + HtmlEscaped(folder) + QStringLiteral("</p>");
    html += QStringLiteral(
        "<p><FONT color=\"clNavy\"><b>It is <u>recommended</u> to scan the above folders and "
        "create</p>"
        "<p>a cache file for code hints and completion.</b></FONT></p><p></p>"
        "<p>The whole operation should take only a few seconds.</p>"
        "<p>File: avr_libc.prs will be created in your Quilor folder</p><p></p>"
        "<p><FONT color=\"clNavy\"><b>Do you wand to scan the above directories?</b></p>");
    return html;
}

QStringList HeadersToScan(const QStringList &includeFolders)
{
    QStringList headers;
    for (const QString &folder : includeFolders) {
        const QDir dir(folder);
        // QDir takes an empty path as the current directory, which exists, so without the first
        // test its headers would join the list.
        if (folder.isEmpty() || !dir.exists())
            continue;
        // The filter ignores letter case unless QDir::CaseSensitive is given, so "IO.H" is found
        // too.
        const QStringList names = dir.entryList(
            {QStringLiteral("*.h")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &name : names)
            headers << dir.filePath(name);
    }
    return headers;
}

QString HeaderScanDoneText(int headerCount)
{
    return QStringLiteral("Done.\r\n%1 avr-libc headers have been scanned\r\nThe list, of the "
                          "scanned files,\n\ris shown in the log below")
        .arg(headerCount);
}

} // namespace Quilor
