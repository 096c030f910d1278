#pragma once

#include <QString>

namespace Quilor {

// Turns the program's HTML snippets (messages, tree captions, status-bar panels, hint boxes, the
// save-modified list) into Qt rich text:
// - colour names clRed, clNavy, ... in any letter case become "#rrggbb";
// - CR LF, LF CR and a lone CR or LF become <br>;
// - <IMG src="idx:N"> becomes picture N of the main image list (a 16 x 16 resource image; an index
//   without a picture is dropped);
// - bold, italic, underline and a font still open at a paragraph's end carry on into the next
//   paragraph, as the program's markup means them (Qt would end them with the paragraph);
// - <ind="N"> starts the rest of the text at N pixels from the left: the text is laid out as a
//   two-column table, the part before it in a column N pixels wide.
// Every other picture, every style and background attribute and every <style> element is left
// out, so rich text made from it loads no resource but the program's own pictures.
QString HtmlToRichText(const QString &html);
// One tag of markup without the attributes that make rich text load a resource (style,
// background, src), and nothing for a <style>, <link> or <object> tag.
QString WithoutResourceReferences(const QString &tag);

// Text as it stands in markup: &, <, > and " escaped, so no name or value read from a file can
// add markup of its own.
QString HtmlEscaped(const QString &text);
// The reverse of HtmlEscaped.
QString HtmlUnescaped(const QString &html);
// The text a reader of the snippet sees, for screen readers and plain-text copies: every tag
// (pictures included) dropped, line breaks, paragraphs and cells as spaces, entities decoded, white
// space run together. A '<' or '&' that starts no tag or entity stays text.
QString HtmlToPlainText(const QString &html);
// The hex form "#rrggbb" of a colour name ("clRed", any letter case); empty when unknown.
QString NamedColourHex(QStringView name);

} // namespace Quilor
