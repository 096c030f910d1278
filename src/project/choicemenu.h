#pragma once

#include <QString>
#include <QStringList>

namespace Quilor {

// The state of one setting's pop-up menu: its items in menu order and which one is checked.
// Radio semantics: exactly one item is checked at any time.
class ChoiceMenu
{
public:
    ChoiceMenu(QString key, QStringList itemTexts, QStringList itemNames);

    const QString &key() const { return m_key; }
    const QStringList &itemTexts() const { return m_itemTexts; }
    const QStringList &itemNames() const { return m_itemNames; } // Size1, PrintfMin, ...
    int checkedIndex() const { return m_checked; }
    QString checkedText() const { return m_itemTexts[m_checked]; }

    // Returns true when the checked item changed.
    bool check(int index);
    // Checks the first item whose text (without "&") equals `value` ignoring case, else the
    // first item. Returns true when the checked item changed.
    bool checkMatching(const QString &value);
    // The index of the item whose text equals `value` ignoring case, or -1.
    int indexOf(const QString &value) const;

private:
    QString m_key;
    QStringList m_itemTexts;
    QStringList m_itemNames;
    int m_checked = 0;
};

} // namespace Quilor
