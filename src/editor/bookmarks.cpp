/*
 * Decides what gutter clicks do to the bookmarks and words the gutter menu's entries, without
 * state of its own: the caller hands in the table of lines and has to apply the returned toggle
 * itself.
 */
#include "editor/bookmarks.h"

namespace Quilor {

BookmarkToggle ToggleBookmarkOnLine(const BookmarkLines &lines, int line)
{
    int free = -1;
    for (int n = 0; n < BookmarkCount; ++n) {
        // Needs `line` to be 1 or more, as 0 would match an unset slot.
        if (lines[size_t(n)] == line)
            return {BookmarkToggle::Kind::Clear, n};
        if (lines[size_t(n)] == 0 && free < 0)
            free = n;
    }
    if (free < 0)
        return {};
    return {BookmarkToggle::Kind::Set, free};
}

bool ClickTogglesBookmark(int x, int gutterWidth)
{
    return x <= gutterWidth - 8;
}

bool ClickOpensGutterMenu(int x, int textLeft)
{
    return x < textLeft - 4;
}

QString BookmarkCaption(const QString &lineText)
{
    constexpr int kWidth = 32;
    const QString text = lineText.trimmed();
    // Characters, not UTF-16 units: a character outside the basic plane is never cut in two.
    qsizetype cut = 0;
    for (int count = 0; cut < text.size() && count < kWidth; ++count)
        cut += text[cut].isHighSurrogate() && cut + 1 < text.size() ? 2 : 1;
    // A text of exactly 32 characters ends here, without dots.
    if (cut >= text.size())
        return text;
    return text.left(cut) + QStringLiteral(" ... ");
}

QString RemoveAllBookmarksCaption(bool anySet)
{
    return anySet ? QStringLiteral("Remove All Bookmarks") : QStringLiteral("No Bookmarks");
}

} // namespace Quilor
