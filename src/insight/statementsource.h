#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace Quilor {

class TCppParser;

// The texts of a statement that the code hints and the completion list show.
struct StatementTexts
{
    QString TypeText;
    QString Name;
    QString Args;
};

// The only place that knows how the parser keeps its statement list: the code hints and the
// completion list read it through these two.

// The first statement of the list, from its start, whose Name is exactly `name` (letter case
// counts; any kind).
std::optional<StatementTexts> FirstStatementNamed(const TCppParser &parser, QStringView name);
// Every statement, in list order, duplicates included.
QList<StatementTexts> StatementsInListOrder(const TCppParser &parser);

} // namespace Quilor
