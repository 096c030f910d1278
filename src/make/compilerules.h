#pragma once

#include <QList>
#include <QString>

namespace Quilor {

// A pattern rule of the generated makefile that turns one source into its object.
struct CompileRule
{
    QString SourceExtension; // ".c"; make matches it in its letter case
    QString Recipe;          // the recipe line without its tab, in make's syntax
    // Written into every makefile; the others only when the project holds such a source, so
    // that every other makefile stays as it always was.
    bool Always = true;
};

// The rules in the order the makefile writes them: ".c", ".s", then ".C" (compiled as C, as the
// project counts it) and ".S".
const QList<CompileRule> &CompileRules();

// The rule that builds `path` (each letter case of ".c" and ".s" has its own); null when make
// builds no object from it (a header, a text file ...).
const CompileRule *CompileRuleFor(const QString &path);

// The object the makefile builds from `source`: its extension replaced by ".o".
QString ObjectPathOf(const QString &source);

} // namespace Quilor
