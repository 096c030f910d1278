#pragma once

#include <QList>
#include <QString>

namespace Quilor {

// A pattern rule of the generated makefile that turns one source into its object.
struct CompileRule
{
    QString SourceExtension; // ".c"
    QString Recipe;          // the recipe line without its tab, in make's syntax
};

// The rules in the order the makefile writes them.
const QList<CompileRule> &CompileRules();

// The rule that builds `path` (extension compared ignoring case); null when make builds no
// object from it (a header, a text file ...).
const CompileRule *CompileRuleFor(const QString &path);

// The object the makefile builds from `source`: its extension replaced by ".o".
QString ObjectPathOf(const QString &source);

} // namespace Quilor
