/*
 * Runs a search request over a text it does not own and returns the outcome as data: a new
 * selection and, for replacements, one edit for the caller to apply. The entry points clamp the
 * selection, compile the pattern, stop on a pattern error and only then hand the text to the
 * matcher. SearchReplace picks the range and either selects one match or lets replaceAll build the
 * edit; SearchWithWrap calls it up to twice.
 */
#include "tools/searchreplace.h"

namespace Quilor {

namespace {

struct Range
{
    qsizetype from = 0;
    qsizetype to = 0;
};

TextSelection clamped(TextSelection selection, qsizetype size)
{
    selection.anchor = std::clamp<qsizetype>(selection.anchor, 0, size);
    selection.caret = std::clamp<qsizetype>(selection.caret, 0, size);
    return selection;
}

SearchPattern patternOf(const SearchRequest &request)
{
    return {request.pattern, request.engine, request.options.matchCase, request.options.wholeWord};
}

bool takeError(const TextMatcher &matcher, SearchReplaceResult &result)
{
    if (matcher.isValid())
        return false;
    result.patternError = matcher.errorString();
    result.patternErrorOffset = matcher.errorOffset();
    return true;
}

void replaceAll(QStringView text, const TextMatcher &matcher, const SearchRequest &request,
                Range range, SearchReplaceResult &result)
{
    const ReplacementTemplate replacement(request.replacement, request.engine);
    QString out;
    qsizetype editStart = 0;
    qsizetype copied = 0; // text before this is in `out` (from editStart on)
    qsizetype pos = range.from;
    while (pos <= range.to) {
        const std::optional<TextMatch> match = matcher.next(pos, range.to);
        if (!match)
            break;
        // The edit starts at the first match, so the text before it never enters `out`. The
        // reserved size is an estimate: it counts the template's literal text once, however many
        // matches follow.
        if (result.count == 0) {
            editStart = copied = match->start;
            out.reserve(range.to - match->start + replacement.literalSize());
        }
        out += text.sliced(copied, match->start - copied);
        replacement.appendTo(out, text, *match);
        copied = match->end;
        ++result.count;
        // An empty match must push `pos` on by a character, or the same match would come back
        // forever. That character is not lost: `copied` stays at the match end, so the next pass
        // copies it or it stays outside the edit.
        pos = match->isEmpty() ? NextCharacter(text, match->end) : match->end;
    }
    if (result.count == 0)
        return;
    // Both sizes are read before `out` is moved away. Replacing "a" by "bb" in "a-a-a" with the
    // first four characters selected gives `out` "bb-bb" and `copied` 3, so growth is 5 - 3 = 2
    // and the selection ends at 4 + 2 = 6.
    const qsizetype growth = out.size() - (copied - editStart);
    const qsizetype after = editStart + out.size();
    result.edit = TextEdit{editStart, copied, std::move(out)};
    if (request.options.selectionOnly) {
        const TextSelection &old = result.selection;
        const qsizetype end = old.end() + growth;
        result.selection = old.anchor <= old.caret ? TextSelection{old.start(), end}
                                                   : TextSelection{end, old.start()};
    } else {
        result.selection = {after, after};
    }
}

} // namespace

SearchReplaceResult SearchReplace(QStringView text, TextSelection selection,
                                  const SearchRequest &request)
{
    SearchReplaceResult result;
    result.selection = clamped(selection, text.size());
    TextMatcher matcher(patternOf(request));
    if (takeError(matcher, result))
        return result;
    matcher.setText(text);

    const SearchOptions &options = request.options;
    const TextSelection &sel = result.selection;
    Range range;
    if (options.selectionOnly) {
        if (sel.isEmpty())
            return result;
        range = {sel.start(), sel.end()};
    } else if (options.wholeText) {
        range = {0, text.size()};
    } else if (options.backwards) {
        range = {0, sel.start()};
    } else {
        range = {sel.end(), text.size()};
    }
    const bool fromCaret = !options.selectionOnly && !options.wholeText;

    if (options.replaceAll) {
        replaceAll(text, matcher, request, range, result);
        return result;
    }
    std::optional<TextMatch> match;
    if (options.backwards) {
        // Whole-text and selection searches accept an empty match at the end of the range; from
        // the caret it is refused, or repeating a backward search would stay put.
        match = matcher.last(range.from, range.to, !fromCaret);
    } else {
        match = matcher.next(range.from, range.to);
        // Retries one character further on. At the end of the text that start lies beyond
        // range.to, and next() finds nothing.
        if (fromCaret && match && match->isEmpty() && match->start == range.from)
            match = matcher.next(NextCharacter(text, range.from), range.to);
    }
    if (!match)
        return result;
    result.count = 1;
    result.selection = options.backwards ? TextSelection{match->end, match->start}
                                         : TextSelection{match->start, match->end};
    return result;
}

SearchReplaceResult SearchWithWrap(QStringView text, TextSelection selection,
                                   const SearchRequest &request)
{
    SearchReplaceResult result = SearchReplace(text, selection, request);
    if (request.options.replaceAll || request.options.wholeText || result.count != 0 ||
        result.invalidPattern())
        return result;
    // The copy changes only the range. With selectionOnly set, SearchReplace tests that first, so
    // the second run covers the same selection and `wrapped` stays false.
    SearchRequest wrapping = request;
    wrapping.options.wholeText = true;
    result = SearchReplace(text, selection, wrapping);
    result.wrapped = result.count != 0;
    return result;
}

SearchReplaceResult ReplaceSelection(QStringView text, TextSelection selection,
                                     const SearchRequest &request)
{
    SearchReplaceResult result;
    result.selection = clamped(selection, text.size());
    TextMatcher matcher(patternOf(request));
    if (takeError(matcher, result) || result.selection.isEmpty())
        return result;
    matcher.setText(text);

    const qsizetype start = result.selection.start();
    const qsizetype end = result.selection.end();
    TextMatch match{start, end, {}};
    if (request.engine == SearchEngine::RegularExpression) {
        // Only a match spanning exactly the selection supplies groups. Pattern "a" over the
        // selection "aa" gives a match one character long, so the match without groups is kept.
        std::optional<TextMatch> found = matcher.next(start, end);
        if (found && found->start == start && found->end == end)
            match = std::move(*found);
    }
    QString out;
    ReplacementTemplate(request.replacement, request.engine).appendTo(out, text, match);
    const qsizetype caret = start + out.size();
    result.edit = TextEdit{start, end, std::move(out)};
    result.count = 1;
    result.selection = {caret, caret};
    return result;
}

} // namespace Quilor
