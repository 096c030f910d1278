#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace Quilor {

// What toggling line comments does to a text: [start, end) of it becomes `replacement`, and the
// selection that was (anchor, caret) is then (anchor, caret) here. Indices are UTF-16 code units
// into the text.
struct CommentEdit
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString replacement;
    qsizetype anchor = 0;
    qsizetype caret = 0;
    friend bool operator==(const CommentEdit &, const CommentEdit &) = default;
};

// The line-comment marker for a file by its name: ";" for assembler, "//" for the rest.
QString LineCommentMarker(const QString &fileName);

// Comments out the lines the selection touches, or uncomments them when every one that holds
// anything starts with the marker after its indentation. Commenting puts the marker and a space
// at the smallest indentation of those lines; uncommenting takes the marker and one space after
// it. Blank lines stay as they are; a selection that ends at the start of a line leaves that
// line alone. None when there is nothing to change (only blank lines).
std::optional<CommentEdit> ToggleLineComments(QStringView text, qsizetype anchor, qsizetype caret,
                                              QStringView marker);

} // namespace Quilor
