#pragma once

#include "project/valueinput.h"

#include <QValidator>

namespace Quilor {

// Holds an edit field to an input rule. Refused characters are dropped from what is typed or
// pasted (FilteredInput), so "0x1F" typed or pasted into a hexadecimal field leaves "1F".
class InputRuleValidator : public QValidator
{
    Q_OBJECT

public:
    explicit InputRuleValidator(InputRule rule, QObject *parent = nullptr);

    InputRule rule() const { return m_rule; }
    void setRule(InputRule rule);

    State validate(QString &input, int &pos) const override;

private:
    InputRule m_rule;
};

} // namespace Quilor
