/*
 * Holds one checked index over a fixed item list; lookups by text ignore case and the & marks, and
 * every change of the index goes through check.
 */
#include "project/choicemenu.h"

namespace Quilor {

ChoiceMenu::ChoiceMenu(QString key, QStringList itemTexts, QStringList itemNames)
    : m_key(std::move(key)), m_itemTexts(std::move(itemTexts)), m_itemNames(std::move(itemNames))
{
    Q_ASSERT(!m_itemTexts.isEmpty() && m_itemTexts.size() == m_itemNames.size());
}

bool ChoiceMenu::check(int index)
{
    if (index < 0 || index >= m_itemTexts.size() || index == m_checked)
        return false;
    m_checked = index;
    return true;
}

int ChoiceMenu::indexOf(const QString &value) const
{
    for (int i = 0; i < m_itemTexts.size(); ++i) {
        QString text = m_itemTexts[i];
        text.remove(u'&');
        if (text.compare(value, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool ChoiceMenu::checkMatching(const QString &value)
{
    const int index = indexOf(value);
    // Without the fallback to 0, an unknown text would pass -1 to check, which ignores it and
    // keeps the old choice.
    return check(index < 0 ? 0 : index);
}

} // namespace Quilor
