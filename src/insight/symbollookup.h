#pragma once

#include "insight/macroscan.h"
#include "insight/statementlist.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Quilor {

// Where a name is wanted: its body (a function's, a variable's, a macro's line) or its
// prototype.
enum class SymbolGoal
{
    Definition,
    Declaration
};

// A place a lookup leads to, with what the chooser shows of it.
struct SymbolTarget
{
    QString name;
    QString file;
    int line = 0;
    QString declText;
    bool fromLibrary = false; // the header cache's: opened read-only
    friend bool operator==(const SymbolTarget &, const SymbolTarget &) = default;
};

// The definition and the declaration of one statement, where the parser found them: a function
// declared in a header and defined in its source is one statement with both halves.
struct StatementHalves
{
    std::optional<SymbolTarget> definition;
    std::optional<SymbolTarget> declaration;
};
StatementHalves HalvesOf(const TStatement &statement);

// The place of the statement a goal prefers: that half, else the other.
SymbolTarget PreferredHalf(const TStatement &statement, SymbolGoal goal);

// A line of a file (from 1), as the editor holds it or else as it is on disk; empty when there
// is none.
using SourceLineReader = std::function<QString(const QString &file, int line)>;

// Where Go to Definition (or Declaration) of `name` leads from `currentFile`, best first; more
// than one means the user chooses. The project's places come before the library's; for a
// definition the project's definitions (macros count) before its declarations, for a
// declaration the other way. A `static` of another file is seen only when nothing else is, and
// within a tier the current file's places win. `macros` holds the `#define` lines to consider;
// `lineText` shows which lines say `static` or `extern`.
QList<SymbolTarget> FindSymbolTargets(const TStatementList &statements, const QString &name,
                                      SymbolGoal goal, const QString &currentFile,
                                      const QList<MacroDefinition> &macros,
                                      const SourceLineReader &lineText);

} // namespace Quilor
