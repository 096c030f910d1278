#pragma once

#include "editor/asmincscheme.h"
#include "editor/highlightattributes.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace Quilor {

// How a sample text of the options dialog is highlighted.
enum class SampleLanguage
{
    C,
    CWithAssembler, // the asm-in-C scheme
    Assembler,
};

// A token of a sample line: which scanner found it, its kind and the attribute that paints it.
struct SampleToken
{
    AsmInCScheme::Part part = AsmInCScheme::CPart;
    quint8 kind = 0;      // the scanner's kind; 0 for a marker
    quint8 attribute = 0; // index into the attribute list of the part's language
    int start = 0;        // bytes into the line
    int length = 0;

    HighlightLanguage language() const;
};

// The token over byte `offset` of `line` (without its line end), the line scanned from `state`,
// the range state the line before ended in; none past the line's end.
std::optional<SampleToken> SampleTokenAt(SampleLanguage language, const QByteArray &line, int state,
                                         int offset);

struct AttributeRef
{
    HighlightLanguage language;
    int index;
    friend bool operator==(const AttributeRef &, const AttributeRef &) = default;
};

// The attributes that take a look chosen on the clicked token: a comment's look goes to the
// comments of both languages, a C keyword's only to C keywords. Empty for white space.
QList<AttributeRef> AttributesForToken(const SampleToken &token);

} // namespace Quilor
