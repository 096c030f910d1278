/*
 * Fills the parser with the avr-libc headers and saves the result as a cache file. An accepted
 * offer leads to StartHeaderScan, which queues the headers and sizes the bar before it runs the
 * window; the window's started signal then begins the parse. From there the parser's signals drive
 * the rest: progress moves the bar, and the end of parsing writes CacheFile and shows the OK
 * button. The parser is shared, so m_inProgress marks the parse this class began.
 */
#include "insight/ui/headerscanner.h"

#include "insight/headerscan.h"
#include "insight/parserengine.h"
#include "shell/ui/asker.h"
#include "shell/ui/headerscanwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>

namespace Quilor {

HeaderScanner::HeaderScanner(ParserEngine &parser, QWidget *window)
    : QObject(window), m_parser(parser), m_window(new TScanWinAVR(window))
{
    connect(m_window, &TScanWinAVR::started, this, &HeaderScanner::parse);
    connect(&m_parser, &ParserEngine::totalProgress, this,
            [this](const QString &fileName, int total, int) { totalProgress(fileName, total); });
    connect(&m_parser, &ParserEngine::endParsing, this, &HeaderScanner::endParsing);
}

HeaderScanner::~HeaderScanner() = default;

void HeaderScanner::OfferHeaderScan(const QStringList &includeFolders, bool &scanAvrLibc)
{
    if (!ShouldOfferHeaderScan(CacheFile, scanAvrLibc))
        return;
    bool doNotAsk = false;
    const MsgResult answer =
        asker().ShowBox(HeaderScanOfferHtml(includeFolders), MsgKind::Confirmation,
                        MsgButton::Yes | MsgButton::No, true, &doNotAsk);
    // Yes ignores the tick box, and an answer other than Yes or No leaves scanAvrLibc as it was.
    if (answer == MsgResult::Yes)
        StartHeaderScan(includeFolders);
    else if (answer == MsgResult::No)
        scanAvrLibc = !doNotAsk;
}

void HeaderScanner::StartHeaderScan(const QStringList &includeFolders)
{
    m_window->OkButton()->hide();
    const QStringList headers = HeadersToScan(includeFolders);
    for (const QString &header : headers)
        m_parser.QueueFile(header, false);
    if (Log.ShowLines)
        Log.ShowLines(headers);
    if (headers.isEmpty()) {
        asker().ShowBox(QStringLiteral("avr-libc headers not found"), MsgKind::Error,
                        MsgButton::Ok);
        return;
    }
    m_window->SetStatus(QString());
    // The maximum is the header count, which endParsing reads back for its closing text.
    m_window->Bar()->setRange(0, int(headers.size()));
    m_window->Bar()->setValue(0);
    m_window->Run();
}

void HeaderScanner::parse()
{
    // Set before ParseQueue, since endParsing ignores the parser's signal while the flag is false.
    m_inProgress = true;
    m_parser.ParseQueue();
}

void HeaderScanner::totalProgress(const QString &fileName, int total)
{
    if (!m_window->isVisible())
        return;
    if (total != 0)
        m_window->SetStatus(QStringLiteral("\r\n") + fileName + QStringLiteral("\r\n"));
    QProgressBar *bar = m_window->Bar();
    // Here total counts down: with 200 headers and a total of 150 the bar shows 50. A total above
    // the maximum stays at the minimum.
    bar->setValue(std::max(bar->minimum(), bar->maximum() - total));
    m_window->repaint();
}

void HeaderScanner::endParsing()
{
    // The end of a parse begun elsewhere must not write the cache.
    if (!m_inProgress)
        return;
    if (Log.Expand)
        Log.Expand();
    // Nothing more can be done about a cache that cannot be written: the next start offers
    // the scan again.
    QDir().mkpath(QFileInfo(CacheFile).absolutePath());
    m_parser.SaveCacheFile(CacheFile);
    m_window->OkButton()->show();
    m_window->SetStatus(HeaderScanDoneText(m_window->Bar()->maximum()));
    m_window->repaint();
    m_inProgress = false;
}

} // namespace Quilor
