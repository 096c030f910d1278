#pragma once

#include <QString>

namespace Quilor {

// Setting captions hold their value in an anchor: ... <a href="KEY">VALUE</A> ... Names and values
// stand in captions HTML-escaped, so a name read from a file cannot add markup; the functions
// here take and give them as plain text. They work on the caption text alone; TProject applies
// them to nodes.

// The trimmed value text of the anchor with that key; "" when the caption has none.
QString AnchorValue(const QString &captionHtml, const QString &key);
// The caption with that anchor's value replaced (unchanged when the caption has no such anchor).
QString WithAnchorValue(const QString &captionHtml, const QString &key, const QString &value);
// The caption text after its picture tag: a folder's or a file's name.
QString CaptionLabel(const QString &captionHtml);

// The caption of a folder node, of a file node and of a memory segment node.
QString FolderCaptionHtml(const QString &name);
QString FileCaptionHtml(const QString &path);
QString SegmentCaptionHtml(const QString &name, const QString &address);

// The picture tag that starts a file node's caption, chosen by the file's extension.
QString FileIconPrefix(const QString &path);
// The file name without its extension; "" for a name without a dot.
QString FileBaseName(const QString &path);

// Trims characters up to U+0020 (blanks and control characters) as the caption rules do.
QString TrimmedText(QStringView text);
QString TrimmedLeft(QStringView text);

} // namespace Quilor
