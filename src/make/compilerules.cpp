/*
 * One fixed table pairs source extensions with make recipes; lookups search it in order, and
 * object names are made from the path's text alone.
 */
#include "make/compilerules.h"

#include "shell/filenames.h"

namespace Quilor {

const QList<CompileRule> &CompileRules()
{
    // Built once and kept until the program ends, so the pointers CompileRuleFor returns stay
    // valid.
    static const QList<CompileRule> rules{
        {QStringLiteral(".c"), QStringLiteral("$(COMPILE) $< -o $@")},
        {QStringLiteral(".s"), QStringLiteral("$(ASSEMBLE) $< -o $@")},
    };
    return rules;
}

const CompileRule *CompileRuleFor(const QString &path)
{
    for (const CompileRule &rule : CompileRules()) {
        if (HasExtension(path, rule.SourceExtension))
            return &rule;
    }
    return nullptr;
}

QString ObjectPathOf(const QString &source)
{
    // A dot counts only after the last '/': "lib.v2/main" becomes "lib.v2/main.o", not "lib.o".
    // With neither in the name both searches give -1 and nothing is cut.
    const qsizetype dot = source.lastIndexOf(u'.');
    const bool hasExtension = dot > source.lastIndexOf(u'/');
    return (hasExtension ? source.left(dot) : source) + QStringLiteral(".o");
}

} // namespace Quilor
