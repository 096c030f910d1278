#pragma once

#include <QString>
#include <QStringList>

namespace Quilor::Test {

// The text of each page of a PDF file, as pdftotext (poppler-utils) reads it in layout mode.
// Fails the run loudly when pdftotext is missing.
QStringList pdfPages(const QString &path);

// A word of a PDF page and where it stands, in points from the page's top left corner.
struct PdfWord
{
    int page = 0; // from 1
    double left = 0;
    double top = 0;
    QString text;
};
// Every word of the file in reading order, as pdftotext -bbox finds them.
QList<PdfWord> pdfWords(const QString &path);
// The first word that reads `text`, or a word with page 0 when there is none.
PdfWord findWord(const QList<PdfWord> &words, const QString &text);

// `text` with every run of white space made one blank, for comparing text that a layout may
// space differently.
QString simplified(const QString &text);

} // namespace Quilor::Test
