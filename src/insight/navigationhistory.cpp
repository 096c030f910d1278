/*
 * Keeps two stacks, newest place last; a step either way stores the current place on one and takes
 * its target from the other.
 */
#include "insight/navigationhistory.h"

namespace Quilor {

void NavigationHistory::push(QList<NavigationPlace> &stack, const NavigationPlace &place)
{
    // Back and forth between two places need not fill the list with them.
    if (!stack.isEmpty() && stack.constLast() == place)
        return;
    // The oldest place gives way: appending a 101st drops the first.
    stack.append(place);
    if (stack.size() > Capacity)
        stack.removeFirst();
}

void NavigationHistory::Record(const NavigationPlace &from)
{
    push(m_back, from);
    m_forward.clear();
}

std::optional<NavigationPlace> NavigationHistory::Back(const NavigationPlace &current)
{
    if (m_back.isEmpty())
        return std::nullopt;
    // Stored only once a target is certain, so a step that finds none changes neither stack.
    push(m_forward, current);
    return m_back.takeLast();
}

std::optional<NavigationPlace> NavigationHistory::Forward(const NavigationPlace &current)
{
    if (m_forward.isEmpty())
        return std::nullopt;
    push(m_back, current);
    return m_forward.takeLast();
}

void NavigationHistory::Clear()
{
    m_back.clear();
    m_forward.clear();
}

} // namespace Quilor
