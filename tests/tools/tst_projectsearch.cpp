/*
 * Exercises a search over many files, first as a plain call and then on a worker thread. Small
 * files written once to a temporary directory serve most tests, which turn a pattern and a few
 * flag words into a request over them. Hits are flattened to strings so that order, line, column
 * and text are compared together. Other cases set bytes on disk against the same text in memory,
 * put unsaved text in place of a file, and cancel at a known point. The worker cases need an event
 * loop to receive their signals.
 */
#include "editor/textfile.h"
#include "shell/filenames.h"
#include "support/testsupport.h"
#include "tools/projectsearch.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quilor;

namespace {

// "main.c:4:5:text" with the file's name only.
QStringList rows(const ProjectSearchResult &result)
{
    QStringList out;
    // The line's text is filled in last, so a "%2" inside a source line is not taken for a
    // placeholder.
    for (const ProjectSearchHit &hit : result.hits)
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(FileNamePart(hit.file))
                   .arg(hit.line)
                   .arg(hit.column)
                   .arg(hit.lineText);
    return out;
}

// Values are streamed in the order of the addColumn calls in searchesFiles_data: pattern, flags,
// expected.
void addRow(const char *name, const QString &pattern, const QString &flags,
            const QStringList &expected)
{
    QTest::newRow(name) << pattern << flags << expected;
}

} // namespace

class TstProjectSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void searchesFiles_data();
    void searchesFiles();
    void fileRowsEqualTheDecodedTextsRows_data();
    void fileRowsEqualTheDecodedTextsRows();
    void unsavedTextWinsOverTheFile();
    void unreadableFileAndInvalidPatternAreReported();
    void cancelStopsBeforeTheNextFile();
    void workerReportsOnTheOwnersThread();
    void workerCancelsWhileAFileIsBeingRead();

private:
    ProjectSearchRequest fixtureRequest(const QString &pattern, const QString &flags) const;

    QTemporaryDir m_dir;
    // Full paths in the order the files were written. Tests rely on [0] being main.c and [1]
    // uart.c, and the expected rows follow the same order.
    QStringList m_files;
};

// Qt Test runs this once before the other tests. Adding a file here changes the totals of 5 that
// several of them expect.
void TstProjectSearch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // In latin.c the byte 0xE9 before a space is not valid UTF-8, which forces the Latin-1
    // reading. firmware.bin states its length of 12 because a bare literal would end at the NUL.
    // In late-nul.txt the NUL sits at offset 9010, after a 10-byte line and 9000 filler bytes.
    const QList<std::pair<QString, QByteArray>> files = {
        {"main.c",
         "#include \"uart.h\"\nint main(void)\n{\n    uart_putc('a'); uart_putc('b');\n}\n"},
        {"uart.c", "void uart_putc(char c)\r\n{\r\n}\r\n"},
        {"latin.c", "/* caf\xE9 */\nint UART_x;\n"},
        {"firmware.bin", QByteArray("uart_putc\0\x01\x02", 12)},
        {"late-nul.txt", "uart_putc\n" + QByteArray(9000, 'x') + QByteArray(1, '\0')},
    };
    for (const auto &[name, bytes] : files) {
        m_files << m_dir.filePath(name);
        Test::writeBytes(m_files.last(), bytes);
    }
}

// Flags are found as substrings, in any order. Every fixture file is listed; tests that need other
// files overwrite the list afterwards.
ProjectSearchRequest TstProjectSearch::fixtureRequest(const QString &pattern,
                                                      const QString &flags) const
{
    ProjectSearchRequest request;
    request.pattern.text = pattern;
    request.pattern.engine =
        flags.contains("regex") ? SearchEngine::RegularExpression : SearchEngine::Plain;
    request.pattern.matchCase = flags.contains("case");
    request.pattern.wholeWord = flags.contains("word");
    request.trimLines = flags.contains("trim");
    request.files = m_files;
    return request;
}

void TstProjectSearch::searchesFiles_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QStringList>("expected");

    addRow("one row per line, CR cut, NUL after the first block is text", "uart_putc", "",
           {"main.c:4:5:    uart_putc('a'); uart_putc('b');", "uart.c:1:6:void uart_putc(char c)",
            "late-nul.txt:1:1:uart_putc"});
    addRow("lines trimmed, columns kept", "uart_putc", "trim",
           {"main.c:4:5:uart_putc('a'); uart_putc('b');", "uart.c:1:6:void uart_putc(char c)",
            "late-nul.txt:1:1:uart_putc"});
    addRow("case ignored", "uart_X", "", {"latin.c:2:5:int UART_x;"});
    // latin.c holds "UART_x", so the pattern that matched in the row above finds nothing once case
    // counts.
    addRow("match case", "uart_X", "case", {});
    addRow("latin-1 file decoded", QString("caf\u00E9"), "",
           {QString("latin.c:1:4:/* caf\u00E9 */")});
    // Column 11 follows the ten characters of '#include "'. The "uart" in "uart_putc" is no whole
    // word, because the underscore counts as a word character.
    addRow("whole word", "uart", "word", {"main.c:1:11:#include \"uart.h\""});
    addRow("regex at line starts over CR LF", "^\\{$", "regex", {"main.c:3:1:{", "uart.c:2:1:{"});
    addRow("empty pattern", "", "", {});
}

void TstProjectSearch::searchesFiles()
{
    QFETCH(QString, pattern);
    QFETCH(QString, flags);
    QFETCH(QStringList, expected);

    const ProjectSearchResult result = SearchProjectFiles(fixtureRequest(pattern, flags));
    QCOMPARE(rows(result), expected);
    // The skipped binary file is counted too, and the total is the same for a pattern that finds
    // nothing or is empty.
    QCOMPARE(result.filesSearched, 5);
    QCOMPARE(result.skipped.size(), 1);
    QCOMPARE(FileNamePart(result.skipped[0].file), QStringLiteral("firmware.bin"));
    QCOMPARE(result.skipped[0].reason, SkipReason::Binary);
    QVERIFY(!result.cancelled);
}

void TstProjectSearch::fileRowsEqualTheDecodedTextsRows_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("flags");
    // UTF-8 (with multi-byte characters, with byte-order marks), Latin-1, CR LF, lines longer
    // than a row shows, and lines trimmed of white space beyond ASCII.
    for (const char *fixture :
         {"ascii-crlf.c", "utf8.c", "utf8-bom.c", "latin1.c", "not-utf8.c", "long-lines.c"}) {
        // The words "case ignored" go into the row's name only. In the flags column they would
        // switch on matchCase, since fixtureRequest looks for the substring "case".
        for (const char *flags : {"", "case", "word", "case word", "trim"})
            QTest::addRow("%s, %s", fixture, *flags ? flags : "case ignored")
                << QString::fromLatin1(fixture) << QString::fromLatin1(flags);
    }
}

void TstProjectSearch::fileRowsEqualTheDecodedTextsRows()
{
    QFETCH(QString, fixture);
    QFETCH(QString, flags);

    // The file on disk is searched on its bytes where the pattern allows, the same text in a tab
    // as decoded text: line, column and the line shown must agree.
    const QString path = Test::dataPath("textsearch/" + fixture);
    const QString decoded = DecodeText(Test::readBytes(path)).text;
    // Besides plain ASCII there are needles with two-byte UTF-8 characters, one outside the 16-bit
    // range (two QString units), a byte-order mark and one that runs across a CR LF.
    for (const QString &needle :
         {QStringLiteral("mask"), QStringLiteral("MASK"), QStringLiteral("k"),
          QStringLiteral("\u00e9"), QStringLiteral("\u00b5s"), QStringLiteral("\U0001D49Cmask"),
          QStringLiteral("\ufeffmask"), QStringLiteral("k;\r\n\tm")}) {
        ProjectSearchRequest onDisk = fixtureRequest(needle, flags);
        onDisk.files = QStringList{path};
        ProjectSearchRequest inTab = onDisk;
        // The same path now has an in-memory text, so this request differs from onDisk only in
        // where the text comes from.
        inTab.unsavedTexts.insert(path, decoded);
        const QStringList expected = rows(SearchProjectFiles(inTab));
        if (rows(SearchProjectFiles(onDisk)) != expected)
            QFAIL(qPrintable("needle \"" + needle + "\" gave other rows on the file's bytes"));
    }
}

void TstProjectSearch::unsavedTextWinsOverTheFile()
{
    // The key is spelled with "/./" while the file list has the direct path, so the two must be
    // matched as the same file and not as strings.
    ProjectSearchRequest request = fixtureRequest("uart_putc", "");
    // The tab's text has lost the call the file on disk still holds, and gained one elsewhere.
    request.unsavedTexts.insert(m_dir.path() + "/./main.c", "int x;\n\nuart_putc(1);\n");
    const QStringList found = rows(SearchProjectFiles(request));
    QCOMPARE(found.first(), QStringLiteral("main.c:3:1:uart_putc(1);"));
    // One row each from main.c, uart.c and late-nul.txt: the stale row from the disk must not
    // appear beside the new one.
    QCOMPARE(found.size(), 3);
}

void TstProjectSearch::unreadableFileAndInvalidPatternAreReported()
{
    ProjectSearchRequest request = fixtureRequest("uart_putc", "");
    // The missing file comes first, to show that the search goes on to the next one after a
    // failure.
    request.files = QStringList{m_dir.filePath("missing.c"), m_files[1]};
    const ProjectSearchResult result = SearchProjectFiles(request);
    QCOMPARE(rows(result), QStringList{"uart.c:1:6:void uart_putc(char c)"});
    QCOMPARE(result.skipped.size(), 1);
    QCOMPARE(result.skipped[0].reason, SkipReason::Unreadable);
    QVERIFY(!result.skipped[0].error.isEmpty());

    const ProjectSearchResult invalid = SearchProjectFiles(fixtureRequest("uart_(", "regex"));
    QCOMPARE(invalid.patternError, QStringLiteral("missing closing parenthesis"));
    QVERIFY(invalid.hits.isEmpty());
    // A broken pattern is reported before any file is counted, unlike an empty one.
    QCOMPARE(invalid.filesSearched, 0);
}

void TstProjectSearch::cancelStopsBeforeTheNextFile()
{
    std::atomic<bool> cancel = false;
    QList<std::pair<int, int>> reports;
    const ProjectSearchResult result =
        SearchProjectFiles(fixtureRequest("uart_putc", ""), &cancel, [&](int done, int total) {
            // Runs after main.c is done. Setting the flag here lets that file's hits stand, while
            // the remaining four are left out and no second report comes.
            reports.append({done, total});
            cancel = true;
        });
    QVERIFY(result.cancelled);
    QCOMPARE(result.filesSearched, 1);
    QCOMPARE(rows(result), QStringList{"main.c:4:5:    uart_putc('a'); uart_putc('b');"});
    QCOMPARE(reports, (QList<std::pair<int, int>>{{1, 5}}));
}

void TstProjectSearch::workerReportsOnTheOwnersThread()
{
    ProjectSearch search;
    QSignalSpy progress(&search, &ProjectSearch::progress);
    QSignalSpy finished(&search, &ProjectSearch::finished);
    search.Start(fixtureRequest("uart_putc", ""));
    QVERIFY(search.IsRunning());
    // wait() runs the event loop and notices only a signal that arrives meanwhile, so finished
    // must not be emitted before this point.
    QVERIFY(finished.wait());
    QVERIFY(!search.IsRunning());
    const auto result = finished.takeFirst().at(0).value<ProjectSearchResult>();
    QCOMPARE(rows(result).size(), 3);
    QVERIFY(!result.cancelled);
    QCOMPARE(progress.last(), (QList<QVariant>{5, 5}));
}

void TstProjectSearch::workerCancelsWhileAFileIsBeingRead()
{
    // A named pipe holds the worker inside its first file until the test closes the pipe, so the
    // cancel lands at a known point: the next file (which has matches) is never read.
    const QString pipe = m_dir.filePath("held.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Opened for both reading and writing, so that open() does not block for lack of a peer and
    // the worker sees no end of file while this descriptor stays open.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "uart_putc\n", 10), 10);
    // Closes the pipe if a check below returns early.
    auto closePipe = qScopeGuard([fd] { ::close(fd); });

    ProjectSearch search;
    QSignalSpy finished(&search, &ProjectSearch::finished);
    ProjectSearchRequest request = fixtureRequest("uart_putc", "");
    request.files = QStringList{pipe, m_files[0]};
    search.Start(request);
    // The worker has the pipe open once it has drained what was written.
    QTRY_VERIFY([fd] {
        int waiting = -1;
        return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0;
    }());
    search.Cancel();
    // Dismissed before the explicit close, as a second close could hit a descriptor number that
    // has been reused.
    closePipe.dismiss();
    ::close(fd);
    QVERIFY(finished.wait());
    const auto result = finished.takeFirst().at(0).value<ProjectSearchResult>();
    QVERIFY(result.cancelled);
    QCOMPARE(result.filesSearched, 1);
    // The pipe's own line contains the pattern, yet it gives no row: the cancel came while that
    // file was still being read.
    QVERIFY(result.hits.isEmpty());
}

// Supplies an application object without a GUI, which the worker tests need for their event loop.
QTEST_GUILESS_MAIN(TstProjectSearch)
#include "tst_projectsearch.moc"
