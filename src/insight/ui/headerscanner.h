#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

namespace Quilor {

class ParserEngine;
class TScanWinAVR;

// Where the scan lists the headers it queued: the build log under the editors.
struct ScanLogHooks
{
    // Replaces the log's text with these lines.
    std::function<void(const QStringList &lines)> ShowLines;
    // Expands the bottom panel on the log.
    std::function<void()> Expand;
};

// The avr-libc header scan: the offer at the first start, the "Status" window that parses every
// header of the include folders into the parser, and the cache file written from the result.
class HeaderScanner : public QObject
{
    Q_OBJECT

public:
    HeaderScanner(ParserEngine &parser, QWidget *window);
    ~HeaderScanner() override;

    // The header cache file written after a scan.
    QString CacheFile;
    ScanLogHooks Log;

    // Offers the scan when the cache is missing and `scanAvrLibc` allows it. A No with the
    // "do not ask" box ticked clears `scanAvrLibc`.
    void OfferHeaderScan(const QStringList &includeFolders, bool &scanAvrLibc);
    // Queues every header of the folders, lists them in the log and runs the scan window; tells
    // the user when there is none.
    void StartHeaderScan(const QStringList &includeFolders);
    bool InProgress() const { return m_inProgress; }
    TScanWinAVR &Window() const { return *m_window; }

private:
    void parse();
    void totalProgress(const QString &fileName, int total);
    void endParsing();

    ParserEngine &m_parser;
    TScanWinAVR *m_window;
    bool m_inProgress = false;
};

} // namespace Quilor
