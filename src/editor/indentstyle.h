#pragma once

#include <QStringView>

#include <optional>

namespace Quilor {

// How a file indents its lines: with tabs, or with a number of spaces per level.
struct IndentStyle
{
    bool tabs = true;
    int width = 0; // spaces per level; 0 with tabs
    friend bool operator==(const IndentStyle &, const IndentStyle &) = default;
};

// The style of the first indented lines of a text; none when no line is indented. Lines inside
// block comments and the " * " lines of such comments do not count: their blanks align text
// rather than indent code.
std::optional<IndentStyle> DetectIndentStyle(QStringView text);

} // namespace Quilor
