#pragma once

#include "tools/textmatcher.h"

#include <QString>

#include <algorithm>
#include <optional>

namespace Quilor {

struct SearchOptions
{
    bool matchCase = false;
    bool wholeWord = false;
    bool backwards = false;
    // From the start of the text (its end when backwards) instead of from the caret.
    bool wholeText = false;
    bool selectionOnly = false;
    bool replaceAll = false;
};

// Offsets into the text in UTF-16 code units; the caret is the end that moves.
struct TextSelection
{
    qsizetype anchor = 0;
    qsizetype caret = 0;
    qsizetype start() const { return std::min(anchor, caret); }
    qsizetype end() const { return std::max(anchor, caret); }
    bool isEmpty() const { return anchor == caret; }
    friend bool operator==(const TextSelection &, const TextSelection &) = default;
};

// Replace the text's [start, end) by `text`.
struct TextEdit
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
};

struct SearchRequest
{
    QString pattern;
    QString replacement; // used by replace-all and ReplaceSelection only
    SearchEngine engine = SearchEngine::Plain;
    SearchOptions options;
};

struct SearchReplaceResult
{
    // Matches selected (0 or 1) or replaced.
    int count = 0;
    // The selection afterwards, in the text as it reads after `edit`.
    TextSelection selection;
    // Replace-all: the one change that does every replacement (from the first match to the end of
    // the last), so the editor applies it as one step and keeps what lies outside it untouched.
    std::optional<TextEdit> edit;
    // Set when the regular expression does not compile (Qt's reason); then nothing else is.
    QString patternError;
    qsizetype patternErrorOffset = -1;
    // The match was found only by going round to the other end of the text.
    bool wrapped = false;
    bool invalidPattern() const { return !patternError.isEmpty(); }
};

// The editing control's search-replace over `text` with the selection (or caret) `selection`.
//
// The range searched: the selection with selection-only (nothing when the selection is empty);
// else the whole text with whole-text; else from the selection's end to the end of the text,
// or, backwards, from its start to the start of the text. Searching from the caret passes over an
// empty match (such as "^") at the caret itself, so repeating the search moves on.
//
// Without replace-all the first match in the search direction is selected, the caret at its end
// (its start when backwards). With replace-all every match in the range is replaced; the selection
// then covers the replaced selection (selection-only) or is the caret after the last replacement.
// An empty pattern finds nothing.
SearchReplaceResult SearchReplace(QStringView text, TextSelection selection,
                                  const SearchRequest &request);

// SearchReplace, and when it finds nothing without replace-all, once more over the whole text, so
// a search wraps round to the other end.
SearchReplaceResult SearchWithWrap(QStringView text, TextSelection selection,
                                   const SearchRequest &request);

// The selection, whatever it holds, replaced by the replacement; with a regular expression the
// references are filled from the selection when it is a match, else \0 is the selection and the
// groups are empty. The caret goes after the inserted text. Nothing happens without a selection.
SearchReplaceResult ReplaceSelection(QStringView text, TextSelection selection,
                                     const SearchRequest &request);

} // namespace Quilor
