#pragma once

#include <QString>

namespace Quilor {

// Turns the program's HTML snippets (messages, tree captions, status-bar panels, hint boxes, the
// save-modified list) into Qt rich text:
// - colour names clRed, clNavy, ... in any letter case become "#rrggbb";
// - CR LF, LF CR and a lone CR or LF become <br>;
// - <IMG src="idx:N"> becomes picture N of the main image list (a 16 x 16 resource image; an index
//   without a picture is dropped);
// - <ind="N"> starts the rest of the text at N pixels from the left: the text is laid out as a
//   two-column table, the part before it in a column N pixels wide.
QString HtmlToRichText(const QString &html);

// The hex form "#rrggbb" of a colour name ("clRed", any letter case); empty when unknown.
QString NamedColourHex(QStringView name);

} // namespace Quilor
