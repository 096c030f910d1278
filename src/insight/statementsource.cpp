#include "insight/statementsource.h"

#include "insight/cppparser.h"

namespace Quilor {

std::optional<StatementTexts> FirstStatementNamed(const TCppParser &parser, QStringView name)
{
    // A scan at each `(`: the names are compared where the list keeps them, without making
    // strings, so it stays well under a millisecond for the whole library cache.
    const TStatementList &list = parser.Statements();
    const qsizetype i = list.IndexOfName(name);
    if (i < 0)
        return std::nullopt;
    return StatementTexts{list.TypeTextAt(i), list.NameAt(i), list.ArgsAt(i)};
}

void ForEachStatement(const TCppParser &parser,
                      const std::function<void(const StatementViews &)> &take)
{
    parser.Statements().ForEachSignature(
        [&](QAnyStringView type, QAnyStringView name, QAnyStringView args) {
            take({type, name, args});
        });
}

} // namespace Quilor
