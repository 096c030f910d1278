#pragma once

#include <QString>

#include <array>

namespace Quilor {

constexpr int BookmarkCount = 10;

// The line of each bookmark number (from 1), 0 where that number is not set.
using BookmarkLines = std::array<int, BookmarkCount>;

// What a click in the gutter does to the bookmarks.
struct BookmarkToggle
{
    enum class Kind
    {
        Nothing,
        Clear,
        Set
    };
    Kind kind = Kind::Nothing;
    int number = -1;
    friend bool operator==(const BookmarkToggle &, const BookmarkToggle &) = default;
};

// A click on `line` clears the lowest-numbered bookmark on it; on a line without one it sets the
// lowest free number; with all ten in use on other lines it does nothing.
BookmarkToggle ToggleBookmarkOnLine(const BookmarkLines &lines, int line);

// Gutter pixels are counted from the control's left edge. A left click toggles a bookmark unless
// it lies within 8 pixels of the gutter's right edge, next to the text.
bool ClickTogglesBookmark(int x, int gutterWidth);
// A right click more than 4 pixels left of where the text begins opens the gutter menu.
bool ClickOpensGutterMenu(int x, int textLeft);

// A bookmark's entry in the gutter menu: its line's text without blanks at either end, and when
// that is longer than 32 characters its first 32 followed by " ... ".
QString BookmarkCaption(const QString &lineText);
// The gutter menu's last entry.
QString RemoveAllBookmarksCaption(bool anySet);

} // namespace Quilor
