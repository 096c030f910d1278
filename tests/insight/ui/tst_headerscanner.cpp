/*
 * Tests the offer to scan the avr-libc headers, from the question to the cache file that the scan
 * leaves behind. A scripted asker answers the questions in order, and a timer presses the scan
 * window's OK button, so no user is needed. A full scan is compared with what the program's own
 * command line lists for the same headers. The other tests cover the cases where no scan happens,
 * and the look of the offer. Answers and timer have to be in place before OfferHeaderScan is
 * called, since the results are read as soon as it returns.
 */
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"
#include "insight/headerscan.h"
#include "insight/parserengine.h"
#include "insight/ui/headerscanner.h"
#include "shell/htmltext.h"
#include "shell/toolchain.h"
#include "shell/ui/headerscanwindow.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;
using namespace Qt::StringLiterals;

namespace {

// The avr-libc include folders as the tool-chain search lists them.
QStringList includeFolders()
{
    const QString gcc = Test::requireProgram(QStringLiteral("avr-gcc"));
    // The search wants the folder above the one that holds the compiler: /usr/bin/avr-gcc gives
    // /usr/bin/.., which cleanPath shortens to /usr.
    const QStringList folders =
        IncludeFoldersOf(QDir::cleanPath(QFileInfo(gcc).absolutePath() + u"/.."_s));
    if (folders.isEmpty())
        qFatal("the avr-libc headers are missing: run scripts/setup");
    return folders;
}

// What the scan window showed when its OK button came back; the button is then pressed.
struct WindowAtEnd
{
    QString status;
    // No real scan reports -1, so a window that never reached its end fails the comparisons.
    int value = -1;
    int maximum = -1;
};

// Must be called before the scan starts, because the scan ends with the window waiting for this
// button. Both window and seen are held by reference and have to outlive the timer, which belongs
// to the window.
void pressOkWhenDone(TScanWinAVR &window, WindowAtEnd &seen)
{
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, &seen, poll] {
        // The OK button stays hidden while the scan runs, so its appearance marks the end.
        if (!window.isVisible() || window.OkButton()->isHidden())
            return;
        // The values are taken before the click, while the window still shows them, and the timer
        // is stopped so that it presses once.
        seen = {window.Status(), window.Bar()->value(), window.Bar()->maximum()};
        poll->stop();
        window.OkButton()->click();
    });
    poll->start(10);
}

} // namespace

class TestHeaderScanner : public QObject
{
    Q_OBJECT

private slots:
    void theCacheHoldsWhatTheParserFinds();
    void theOffer_data();
    void theOffer();
    void noHeaders();
    void theOfferShowsItsNavyLinesInBold();
};

void TestHeaderScanner::theCacheHoldsWhatTheParserFinds()
{
    QTemporaryDir dir;
    QWidget window;
    ParserEngine engine;
    HeaderScanner scanner(engine, &window);
    // The test does not create the cache folder, so the scanner has to do it before it can write
    // the file.
    scanner.CacheFile = dir.filePath(u"cache/"_s + HeaderCacheFileName());
    QStringList logged;
    bool expanded = false;
    // Log takes two callbacks: the first receives the list of headers, and the second is called to
    // expand the log.
    scanner.Log = {[&](const QStringList &lines) { logged = lines; },
                   [&] {
                       expanded = true;
                   }};
    WindowAtEnd seen;
    pressOkWhenDone(scanner.Window(), seen);

    ScriptedAsker asker;
    asker.answers = {MsgResult::Yes};
    bool scanAvrLibc = true;
    const QStringList folders = includeFolders();
    scanner.OfferHeaderScan(folders, scanAvrLibc);

    QCOMPARE(asker.questions.size(), 1);
    // The question is HTML, so the folder is escaped in the same way before it is looked for.
    QVERIFY(asker.questions[0].text.contains(HtmlEscaped(folders.last())));
    const QStringList headers = HeadersToScan(folders);
    // A lower bound, so that the comparisons further down cannot pass on a nearly empty list. The
    // folders end in a slash, which is why a header's name can be appended directly.
    QVERIFY(headers.size() > 100);
    QVERIFY(headers.contains(folders.first() + u"stdio.h"_s));
    QVERIFY(headers.contains(folders.first() + u"avr/io.h"_s));
    QCOMPARE(logged, headers);
    QVERIFY(expanded);
    QCOMPARE(seen.maximum, headers.size());
    QCOMPARE(seen.value, seen.maximum);
    QCOMPARE(seen.status, HeaderScanDoneText(int(headers.size())));
    QVERIFY(!scanner.InProgress());

    // The cache holds the statements the command line lists for the same headers.
    TCppTokenizer tokenizer;
    TCppParser loaded;
    loaded.Tokenizer = &tokenizer;
    // A fresh parser reads the file, so the statements compared come from the cache and not from
    // the engine that made the scan.
    QVERIFY(loaded.LoadCacheFile(scanner.CacheFile));
    QStringList fromCache;
    for (const TStatement &s : loaded.Statements())
        fromCache << StatementLine(s);
    // The headers are passed in the order of the scan, as the two lists are compared line by line
    // and not as sets.
    const Test::ProcessResult listed = Test::runQuilor(QStringList{u"--symbols"_s} + headers);
    QCOMPARE(listed.exitCode, 0);
    const QStringList fromCommandLine =
        QString::fromUtf8(listed.out).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(fromCache.size() > 1000);
    QCOMPARE(fromCache, fromCommandLine);
}

void TestHeaderScanner::theOffer_data()
{
    QTest::addColumn<bool>("cacheExists");
    QTest::addColumn<bool>("scanAvrLibc");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("asked");
    // The expected value of scanAvrLibc after the call, which changes the flag it is given.
    QTest::addColumn<bool>("stillOffered");

    QTest::newRow("no") << false << true << false << true << true;
    // No alone leaves the offer standing for the next start; No with the box ticked clears the
    // flag for good.
    QTest::newRow("no and do not ask again") << false << true << true << true << false;
    QTest::newRow("the cache is there") << true << true << false << false << true;
    QTest::newRow("the user said no for good") << false << false << false << false << false;
}

void TestHeaderScanner::theOffer()
{
    QFETCH(bool, cacheExists);
    QFETCH(bool, scanAvrLibc);
    QFETCH(bool, tick);
    QFETCH(bool, asked);
    QFETCH(bool, stillOffered);
    QTemporaryDir dir;
    QWidget window;
    ParserEngine engine;
    HeaderScanner scanner(engine, &window);
    scanner.CacheFile = dir.filePath(HeaderCacheFileName());
    // The file's presence is enough to suppress the question; this content holds no statements.
    if (cacheExists)
        Test::writeBytes(scanner.CacheFile, "CPPP 0.1");
    ScriptedAsker asker;
    asker.answers = {MsgResult::No};
    asker.doNotAskTicked = tick;
    scanner.OfferHeaderScan(includeFolders(), scanAvrLibc);
    QCOMPARE(asker.questions.size(), asked ? 1 : 0);
    QCOMPARE(scanAvrLibc, stillOffered);
    QVERIFY(engine.Statements().isEmpty());
    if (asked)
        QCOMPARE(asker.questions[0].buttons, MsgButton::Yes | MsgButton::No);
}

void TestHeaderScanner::noHeaders()
{
    QTemporaryDir dir;
    // Two of the folders exist but hold no header, and the third does not exist. The scan has to
    // treat both cases as nothing found.
    QDir(dir.path()).mkpath(u"avr"_s);
    QWidget window;
    ParserEngine engine;
    HeaderScanner scanner(engine, &window);
    scanner.CacheFile = dir.filePath(HeaderCacheFileName());
    ScriptedAsker asker;
    // The second answer is for the error message, which follows once the user has agreed to the
    // scan.
    asker.answers = {MsgResult::Yes, MsgResult::Ok};
    bool scanAvrLibc = true;
    scanner.OfferHeaderScan({dir.path() + u'/', dir.filePath(u"avr/"_s), u"/no/such/"_s},
                            scanAvrLibc);
    QCOMPARE(asker.questions.size(), 2);
    QCOMPARE(asker.questions[1].text, u"avr-libc headers not found"_s);
    QCOMPARE(asker.questions[1].msgKind, MsgKind::Error);
    QVERIFY(!scanner.Window().isVisible());
    QVERIFY(!QFile::exists(scanner.CacheFile));
}

// Each navy line of the offer shows in navy and bold, also where the markup lets them run from
// one paragraph into the next.
void TestHeaderScanner::theOfferShowsItsNavyLinesInBold()
{
    QTextDocument shown;
    shown.setHtml(HtmlToRichText(HeaderScanOfferHtml({u"/usr/lib/avr/include/"_s})));
    const QString lines[] = {u"Quilor has found the following avr-libc include folders:"_s,
                             u"It is recommended to scan the above folders and create"_s,
                             u"a cache file for code hints and completion."_s,
                             u"Do you wand to scan the above directories?"_s};
    for (const QString &line : lines) {
        const QTextCursor found = shown.find(line);
        QVERIFY2(!found.isNull(), qPrintable(line));
        for (int at = found.selectionStart(); at < found.selectionEnd(); ++at) {
            QTextCursor character(&shown);
            // A cursor's charFormat describes the character before its position, so the one at
            // index at is read from at + 1.
            character.setPosition(at + 1);
            const QTextCharFormat format = character.charFormat();
            QVERIFY2(format.fontWeight() == QFont::Bold, qPrintable(line));
            QCOMPARE(format.foreground().color(), QColor(0, 0, 0x80));
        }
    }
    // The counter-check: text outside those lines has normal weight, so a document that is bold
    // throughout would fail.
    QCOMPARE(shown.find(u"The whole operation"_s).charFormat().fontWeight(), QFont::Normal);
}

QTEST_MAIN(TestHeaderScanner)
#include "tst_headerscanner.moc"
