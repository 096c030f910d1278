/*
 * Reads text out of PDF files for the tests by running the pdftotext program. One path returns the
 * laid-out text split into pages, the other parses its XML output into words with page and
 * position. A missing program or a failed run ends the test program at once.
 */
#include "support/pdftext.h"

#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace Quilor::Test {

namespace {

QByteArray pdftotext(const QString &option, const QString &path)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty())
        qFatal("pdftotext is not installed: install poppler-utils (scripts/setup does)");
    QProcess process;
    // The dash sends the result to standard output instead of a file.
    process.start(program, {option, path, QStringLiteral("-")});
    // waitForFinished is also false when the program didn't start or took longer than 60 seconds.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s: %s", qPrintable(path),
               process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

} // namespace

QStringList pdfPages(const QString &path)
{
    // "a\fb\f" splits into "a", "b" and an empty rest, which is dropped below.
    QStringList pages = QString::fromUtf8(pdftotext(QStringLiteral("-layout"), path)).split(u'\f');
    // pdftotext ends every page with a form feed.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QList<PdfWord> pdfWords(const QString &path)
{
    QXmlStreamReader reader(pdftotext(QStringLiteral("-bbox"), path));
    QList<PdfWord> words;
    // Raised at each page element, so the first page is 1.
    int page = 0;
    // atEnd is also true after a parse error, so broken XML yields the words read up to there.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"page") {
            ++page;
        } else if (reader.name() == u"word") {
            PdfWord word;
            word.page = page;
            word.left = reader.attributes().value(QLatin1StringView("xMin")).toDouble();
            word.top = reader.attributes().value(QLatin1StringView("yMin")).toDouble();
            // Moves the reader on to the closing tag, so the attributes have to be read before it.
            word.text = reader.readElementText();
            words << word;
        }
    }
    return words;
}

// Returns the first match in the list's order, or a default PdfWord when no text is equal.
PdfWord findWord(const QList<PdfWord> &words, const QString &text)
{
    for (const PdfWord &word : words) {
        if (word.text == text)
            return word;
    }
    return {};
}

QString simplified(const QString &text)
{
    // Trims both ends and turns each run of white space into one space, so layout gaps don't
    // matter.
    return text.simplified();
}

} // namespace Quilor::Test
