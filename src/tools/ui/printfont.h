#pragma once

#include "tools/headerfooter.h"

#include <QFont>

namespace Quilor {

// Between the printing settings' fonts and Qt's. The family is kept as named: the font system
// stands in a local font for a Windows name such as "Courier New" or "Arial".
QFont ToQFont(const PrintFontSpec &spec);
// `spec` with the name, size and styles of `font`; colour, charset and pitch stay.
PrintFontSpec WithQFont(PrintFontSpec spec, const QFont &font);
// "name size", as the Page Setup dialog shows a font.
QString FontCaption(const QFont &font);

} // namespace Quilor
