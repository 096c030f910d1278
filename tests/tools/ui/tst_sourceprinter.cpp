/*
 * Prints editor contents straight to PDF through SourcePrinter, with no dialog between, and checks
 * the pages by their text, word positions and colours. A Source supplies the styled editor,
 * pageHeaderOnly the settings and print() a new file for each call, whose path then goes to the
 * PDF readers. Some expected values rest on the exact contents of the blink example, so an edit to
 * that example can break these tests.
 */
#include "editor/ui/avrlexer.h"
#include "editor/ui/editcontrol.h"
#include "support/pdftext.h"
#include "support/testsupport.h"
#include "tools/ui/sourceprinter.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quilor;
using namespace Quilor::Test;

namespace {

const QString kBlink = QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink/main.c");

// An editor as a tab holds it: the file's text, styled by the AVR C highlighter.
struct Source
{
    EditControl edit;
    explicit Source(const QString &text = {})
    {
        edit.SetHighlighter(
            new AvrLexer(AvrLexer::Mode::CWithAssembler, nullptr, nullptr, nullptr, &edit));
        // Null and empty differ here. Source() has a null string and loads the example, while
        // QStringLiteral("") is empty but not null and gives an editor without text.
        if (!text.isNull())
            edit.SetText(text);
        else
            edit.LoadFromFile(kBlink);
    }
    QsciScintilla *sci() const { return qobject_cast<QsciScintilla *>(edit.TextArea()); }
};

// Settings with a header of the page number and count only, so that tests can read it.
PrintSettings pageHeaderOnly()
{
    PrintSettings settings;
    HeaderFooterItem page;
    page.Text = QStringLiteral("Page $PAGENUM$ of $PAGECOUNT$");
    page.Alignment = ItemAlignment::Right;
    settings.Header.Items = {page};
    // With no footer, the text of a page is the header and the source lines alone. The selection
    // test relies on this when it counts three lines.
    settings.Footer.Items.clear();
    return settings;
}

// The lines are joined without a final line break, so the text has exactly `count` lines. The full
// "int line_1 = 1;" does not occur inside "int line_11 = 11;", which lets a test count each line.
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("int line_%1 = %1;").arg(i);
    return lines.join(u'\n');
}

// Pixels whose colour is not a grey, on the pages of a PDF rendered by pdftoppm.
int colouredPixels(const QString &pdf)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // A missing tool ends the run. Returning 0 instead would let the rows that expect no colour
    // pass without a look at any page.
    if (program.isEmpty())
        qFatal("pdftoppm is not installed: install poppler-utils (scripts/setup does)");
    // pdftoppm adds the page number and ".png" to this prefix. As the prefix keeps the ".pdf", the
    // search for out1.pdf-page* below does not pick up the pages of out11.pdf.
    const QString prefix = pdf + QStringLiteral("-page");
    QProcess process;
    process.start(
        program, {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf, prefix});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdftoppm failed on %s", qPrintable(pdf));
    int coloured = 0;
    const QFileInfoList pages =
        QDir(QFileInfo(pdf).absolutePath()).entryInfoList({QFileInfo(prefix).fileName() + u'*'});
    for (const QFileInfo &page : pages) {
        const QImage image(page.filePath());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The spread between the strongest and the weakest channel is 0 for a true grey,
                // so black text with smoothed edges does not count. A pixel of 120, 120, 130 has a
                // spread of 10 and is passed over; 0, 0, 128 has 128 and counts.
                if (std::max({c.red(), c.green(), c.blue()}) -
                        std::min({c.red(), c.green(), c.blue()}) >
                    40)
                    ++coloured;
            }
        }
    }
    return coloured;
}

} // namespace

class TestSourcePrinter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Prints to a new PDF and returns its path; `pages`, if given, receives the count that
    // PrintText reports. It stands outside the private slots, since QtTest would take a slot for a
    // test.
    QString print(const EditControl &edit, const PrintSettings &settings,
                  const PrintRequest &request = {}, int *pages = nullptr)
    {
        // The counter runs on through all tests, so no print overwrites a file that an earlier
        // call returned.
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("out%1.pdf").arg(++n));
        SourcePrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        const int count = printer.PrintText(edit, settings, request);
        if (pages)
            *pages = count;
        return path;
    }

private slots:
    void everyHeaderHoldsThePageCount()
    {
        Source source(numberedLines(300));
        int count = 0;
        const QStringList pages = pdfPages(print(source.edit, pageHeaderOnly(), {}, &count));
        QVERIFY2(pages.size() > 2, qPrintable(QString::number(pages.size())));
        QCOMPARE(count, pages.size());
        QString all;
        // Page 1 has to show the total already, so the printer must know the page count before it
        // draws the first header.
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(
                pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())),
                qPrintable(pages[i].left(200)));
            all += pages[i];
        }
        // Nothing lost at the page breaks, nothing printed twice.
        for (int line = 1; line <= 300; ++line)
            QCOMPARE(all.count(QStringLiteral("int line_%1 = %1;").arg(line)), 1);
    }

    void lineNumbers_data()
    {
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<bool>("inMargin");
        QTest::newRow("off") << false << false;
        QTest::newRow("on") << true << false;
        QTest::newRow("on, in the margin") << true << true;
    }
    // Checks two things for each row: that the numbers stand in front of the right lines, and
    // where the text starts compared with a print without numbers.
    void lineNumbers()
    {
        QFETCH(bool, numbers);
        QFETCH(bool, inMargin);
        Source source;
        PrintSettings settings = pageHeaderOnly();
        settings.LineNumbers = numbers;
        settings.LineNumbersInMargin = inMargin;
        const QStringList pages = pdfPages(print(source.edit, settings));
        QCOMPARE(pages.size(), 1);
        const QStringList printed = pages[0].split(u'\n');
        int numbered = 0;
        for (int line = 1; line <= source.edit.LineCount(); ++line) {
            const QString text = simplified(source.edit.Line(line));
            if (text.isEmpty())
                continue;
            const QRegularExpression withNumber(
                QStringLiteral("^\\s*%1\\s+%2$").arg(line).arg(QRegularExpression::escape(text)));
            const bool found = std::any_of(printed.begin(), printed.end(), [&](const QString &l) {
                return withNumber.match(simplified(l)).hasMatch();
            });
            // Adds 1 for a match and 0 otherwise. In the "off" row no line may match, so the sum
            // has to stay 0.
            numbered += found;
        }
        const int expected = numbers ? 25 : 0; // the lines of main.c with text
        QCOMPARE(numbered, expected);

        // In the margin the text keeps its place; otherwise the numbers push it right.
        PrintSettings without = settings;
        without.LineNumbers = false;
        // The same settings with the numbers off give the place to compare with. Positions are in
        // points, so the 10 below is about 3.5 mm.
        const double plainLeft =
            findWord(pdfWords(print(source.edit, without)), QStringLiteral("#include")).left;
        const double left =
            findWord(pdfWords(print(source.edit, settings)), QStringLiteral("#include")).left;
        // Without a real position here, the comparisons below would prove nothing.
        QVERIFY(plainLeft > 0);
        if (numbers && !inMargin)
            QVERIFY2(left > plainLeft + 10,
                     qPrintable(QStringLiteral("%1 %2").arg(left).arg(plainLeft)));
        else
            QCOMPARE(qRound(left), qRound(plainLeft));
    }

    // Colour on paper needs both switches: highlighting printed without colours stays black, and
    // colours without highlighting have nothing to show.
    void syntaxColours_data()
    {
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<bool>("colors");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("syntax print in colour") << true << true << true;
        QTest::newRow("syntax print in black") << true << false << false;
        QTest::newRow("plain") << false << true << false;
    }
    void syntaxColours()
    {
        QFETCH(bool, highlight);
        QFETCH(bool, colors);
        QFETCH(bool, coloured);
        Source source;
        PrintSettings settings = pageHeaderOnly();
        settings.Highlight = highlight;
        settings.Colors = colors;
        QCOMPARE(colouredPixels(print(source.edit, settings)) > 0, coloured);
    }

    void aSelectionPrintsAloneWithItsStyles()
    {
        Source source;
        // "init(9600);" of "    uart_init(9600);" on line 22, and the line after it.
        source.sci()->setSelection(21, 9, 23, 0);
        PrintSettings settings = pageHeaderOnly();
        settings.Colors = true;
        PrintRequest request;
        request.SelectionOnly = true;
        const QString pdf = print(source.edit, settings, request);
        const QStringList lines = pdfPages(pdf).join(u'\n').split(u'\n', Qt::SkipEmptyParts);
        // The header and the two selected lines.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].contains(QStringLiteral("Page 1 of 1")));
        QCOMPARE(lines[1].trimmed(), QStringLiteral("init(9600);"));
        QCOMPARE(lines[2].trimmed(), QStringLiteral("uart_puts(\"blink\\r\\n\");"));
        // The styles have to survive although the selection starts in the middle of a line.
        QVERIFY(colouredPixels(pdf) > 0);
    }

    void longLinesWrapOrAreCut()
    {
        // The words w1 to w60 with their blanks make 230 characters, more than one printed line
        // holds.
        QStringList words;
        for (int i = 1; i <= 60; ++i)
            words << QStringLiteral("w%1").arg(i);
        Source source(words.join(u' ') + QStringLiteral("\nnext"));
        PrintSettings settings = pageHeaderOnly();
        settings.Wrap = true;
        const QList<PdfWord> wrapped = pdfWords(print(source.edit, settings));
        // Wrapped, the last word is on the same page but lower than the first.
        QCOMPARE(findWord(wrapped, QStringLiteral("w60")).page, 1);
        QVERIFY(findWord(wrapped, QStringLiteral("w60")).top >
                findWord(wrapped, QStringLiteral("w1")).top);
        settings.Wrap = false;
        const QList<PdfWord> cut = pdfWords(print(source.edit, settings));
        // Page 0 is the result for a word that is on no page. "next" must still be there, as only
        // the rest of the long line is cut and not the lines after it.
        QCOMPARE(findWord(cut, QStringLiteral("w60")).page, 0);
        QCOMPARE(findWord(cut, QStringLiteral("next")).page, 1);
    }

    void mirroredMarginsSwapOnEvenPages()
    {
        Source source(numberedLines(120));
        PrintSettings settings = pageHeaderOnly();
        settings.Margins.Left = 40;
        settings.Margins.Right = 10;
        settings.Margins.Gutter = 5;
        // Changes the shared settings and prints again on each call, then returns the left edge of
        // the text for each page.
        auto lefts = [&](bool mirror) {
            settings.Margins.MirrorMargins = mirror;
            const QList<PdfWord> words = pdfWords(print(source.edit, settings));
            QList<int> x;
            for (const PdfWord &w : words) {
                // Page numbers start at 1, so the list is shorter than w.page only until the first
                // "int" of that page is added. This relies on the words coming in page order.
                if (w.text == u"int" && x.size() < w.page)
                    x << qRound(w.left * 25.4 / 72); // the first line's left edge, in mm
            }
            return x;
        };
        QCOMPARE(lefts(false), (QList<int>{45, 45, 45}));
        // Odd pages start at 40 + 5 = 45 mm, the left margin and the gutter. On page 2 the sides
        // swap, so the text starts at the right margin of 10 and the gutter moves to the other
        // edge.
        QCOMPARE(lefts(true), (QList<int>{45, 10, 45}));
    }

    // Reads the view's look, prints with very different settings and reads it again, to show that
    // printing does not work on the visible editor itself.
    void theScreenViewKeepsItsLook()
    {
        Source source;
        QsciScintilla *sci = source.sci();
        // A known width, since line numbers on paper could otherwise change this margin unnoticed.
        sci->setMarginWidth(1, 40);
        const long size = sci->SendScintilla(QsciScintilla::SCI_STYLEGETSIZE, 0);
        const long bold = sci->SendScintilla(QsciScintilla::SCI_STYLEGETBOLD, 1);
        PrintSettings settings = pageHeaderOnly();
        settings.LineNumbers = true;
        // 30 points and bold are far from the screen's look, so a change that leaks into the view
        // shows up in the styles read below.
        settings.Font.PointSize = 30;
        settings.Font.Style = FontStyle::Bold;
        print(source.edit, settings);
        QCOMPARE(sci->marginWidth(1), 40);
        QCOMPARE(sci->SendScintilla(QsciScintilla::SCI_STYLEGETSIZE, 0), size);
        QCOMPARE(sci->SendScintilla(QsciScintilla::SCI_STYLEGETBOLD, 1), bold);
        QCOMPARE(source.edit.Text(), QString::fromUtf8(readBytes(kBlink)));
        // The screen view's highlighter still styles what is typed after the print.
        source.edit.SetText(QStringLiteral("/* note */"));
        // Styles the text at once up to its end; Scintilla would otherwise wait until it paints.
        // Position 3 is inside the comment, where style 0 would mean that no highlighter had run.
        sci->SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1);
        QVERIFY(sci->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, 3) != 0);
    }

    void anEmptyTextGivesOnePageWithItsHeader()
    {
        // Empty but not null, so Source does not load the example.
        Source source(QStringLiteral(""));
        int count = 0;
        const QStringList pages = pdfPages(print(source.edit, pageHeaderOnly(), {}, &count));
        QCOMPARE(count, 1);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QStringLiteral("Page 1 of 1")));
    }

    void marginsLeavingNoRoomStillEnd()
    {
        Source source;
        PrintSettings settings = pageHeaderOnly();
        // Leaves no height for even one line. Paging that waits for a line to fit would never
        // finish, so reaching the comparison is part of the test.
        settings.Margins.Top = 5000;
        int count = 0;
        print(source.edit, settings, {}, &count);
        QCOMPARE(count, 1);
    }
};

QTEST_MAIN(TestSourcePrinter)
#include "tst_sourceprinter.moc"
