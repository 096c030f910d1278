/*
 * Repairs refused input in place, cursor position included, and reports Acceptable either way, so
 * even an empty field passes; a rule change is signalled only when the rule differs.
 */
#include "project/ui/inputrulevalidator.h"

namespace Quilor {

InputRuleValidator::InputRuleValidator(InputRule rule, QObject *parent)
    : QValidator(parent), m_rule(rule)
{}

void InputRuleValidator::setRule(InputRule rule)
{
    if (m_rule == rule)
        return;
    m_rule = rule;
    emit changed();
}

QValidator::State InputRuleValidator::validate(QString &input, int &pos) const
{
    if (IsAcceptedText(m_rule, input))
        return Acceptable;
    input = FilteredInput(m_rule, input, &pos);
    return Acceptable;
}

} // namespace Quilor
