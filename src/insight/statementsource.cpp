#include "insight/statementsource.h"

#include "insight/cppparser.h"

namespace Quilor {

std::optional<StatementTexts> FirstStatementNamed(const TCppParser &parser, QStringView name)
{
    // A scan at each `(`: comparing lengths first keeps it well under a millisecond for the
    // whole library cache.
    for (const TStatement &s : parser.Statements()) {
        if (s.Name == name)
            return StatementTexts{s.TypeText, s.Name, s.Args};
    }
    return std::nullopt;
}

QList<StatementTexts> StatementsInListOrder(const TCppParser &parser)
{
    QList<StatementTexts> texts;
    texts.reserve(parser.Statements().size());
    for (const TStatement &s : parser.Statements())
        texts.append({s.TypeText, s.Name, s.Args});
    return texts;
}

} // namespace Quilor
