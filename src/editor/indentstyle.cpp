#include "editor/indentstyle.h"

#include <QStringTokenizer>

#include <algorithm>

namespace Quilor {

namespace {

// Enough lines to outvote a stray one, few enough that a large file costs nothing.
constexpr int kSampledLines = 20;
// Wider steps are alignment rather than a level of indentation.
constexpr int kWidestSpaceStep = 8;

// Whether a block comment is still open after the line, given whether one was open before it.
// Quotes are not followed: a "/*" inside a string is rare enough not to matter here.
bool commentOpenAfter(QStringView line, bool open)
{
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (open) {
            if (line[i] == u'*' && line[i + 1] == u'/') {
                open = false;
                ++i;
            }
        } else if (line[i] == u'/' && line[i + 1] == u'/') {
            return false;
        } else if (line[i] == u'/' && line[i + 1] == u'*') {
            open = true;
            ++i;
        }
    }
    return open;
}

} // namespace

std::optional<IndentStyle> DetectIndentStyle(QStringView text)
{
    int tabLines = 0;
    int spaceLines = 0;
    int narrowest = kWidestSpaceStep;
    bool inComment = false;
    for (QStringView line : text.tokenize(u'\n')) {
        if (tabLines + spaceLines == kSampledLines)
            break;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const bool commentBefore = inComment;
        inComment = commentOpenAfter(line, inComment);
        qsizetype blanks = 0;
        while (blanks < line.size() && (line[blanks] == u' ' || line[blanks] == u'\t'))
            ++blanks;
        if (commentBefore || blanks == 0 || blanks == line.size() || line[blanks] == u'*')
            continue;
        // Spaces before or after a tab only align: the line indents with tabs.
        if (line.left(blanks).contains(u'\t')) {
            ++tabLines;
            continue;
        }
        ++spaceLines;
        narrowest = std::min(narrowest, int(blanks));
    }
    if (tabLines + spaceLines == 0)
        return std::nullopt;
    if (tabLines >= spaceLines)
        return IndentStyle{};
    return IndentStyle{false, narrowest};
}

} // namespace Quilor
