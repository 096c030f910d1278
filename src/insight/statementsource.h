#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringView>

#include <functional>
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

// The same texts where the parser's list keeps them: they hold only during the call they are
// passed to.
struct StatementViews
{
    QAnyStringView TypeText;
    QAnyStringView Name;
    QAnyStringView Args;
};

// The only place that knows how the parser keeps its statement list: the code hints and the
// completion list read it through these two.

// The first statement of the list, from its start, whose Name is exactly `name` (letter case
// counts; any kind).
std::optional<StatementTexts> FirstStatementNamed(const TCppParser &parser, QStringView name);
// Calls take for every statement, in list order, duplicates included.
void ForEachStatement(const TCppParser &parser,
                      const std::function<void(const StatementViews &)> &take);

} // namespace Quilor
