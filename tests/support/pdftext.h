#pragma once

#include <QString>
#include <QStringList>

namespace Quilor::Test {

// The text of each page of a PDF file, as pdftotext (poppler-utils) reads it in layout mode.
// Fails the run loudly when pdftotext is missing.
QStringList pdfPages(const QString &path);

// `text` with every run of white space made one blank, for comparing text that a layout may
// space differently.
QString simplified(const QString &text);

} // namespace Quilor::Test
