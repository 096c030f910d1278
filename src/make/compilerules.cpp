/*
 * Holds the table of make's compile rules, finds the rule for a path by its extension, and derives
 * the object's name.
 */
#include "make/compilerules.h"

namespace Quilor {

const QList<CompileRule> &CompileRules()
{
    // gcc reads ".C" as C++; ASSEMBLE_FLAGS names the language for both assembler cases.
    static const QList<CompileRule> rules{
        {QStringLiteral(".c"), QStringLiteral("$(COMPILE) $< -o $@"), true},
        {QStringLiteral(".s"), QStringLiteral("$(ASSEMBLE) $< -o $@"), true},
        {QStringLiteral(".C"), QStringLiteral("$(COMPILE) -x c $< -o $@"), false},
        {QStringLiteral(".S"), QStringLiteral("$(ASSEMBLE) $< -o $@"), false},
    };
    return rules;
}

// The result points into the static table, so it stays valid and its address can stand for the
// rule.
const CompileRule *CompileRuleFor(const QString &path)
{
    for (const CompileRule &rule : CompileRules()) {
        if (path.endsWith(rule.SourceExtension, Qt::CaseSensitive))
            return &rule;
    }
    return nullptr;
}

QString ObjectPathOf(const QString &source)
{
    // A dot counts only behind the last '/': "a/b.c" gives "a/b.o", "lib.v2/main" gives
    // "lib.v2/main.o".
    const qsizetype dot = source.lastIndexOf(u'.');
    const bool hasExtension = dot > source.lastIndexOf(u'/');
    return (hasExtension ? source.left(dot) : source) + QStringLiteral(".o");
}

} // namespace Quilor
