/*
 * Keeps integer and slot pairs in insertion order, with its own growth steps and an index check
 * that reports misuse by exception.
 */
#include "insight/intlist.h"

#include <stdexcept>

namespace Quilor {

int TIntList::Add(int Value, qintptr Slot)
{
    if (m_items.size() == m_items.capacity()) {
        // A full list with room for 8 asks for 12, one with 12 asks for 28.
        const size_t capacity = m_items.capacity();
        const size_t delta = capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4;
        m_items.reserve(capacity + delta);
    }
    m_items.push_back({Value, Slot});
    return Count() - 1;
}

const TIntList::Item &TIntList::at(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index Error");
    return m_items[size_t(Index)];
}

void TIntList::Delete(int Index)
{
    // Called only for its range check, since erasing past the end is undefined.
    at(Index);
    m_items.erase(m_items.begin() + Index);
}

int TIntList::IndexOf(int Value) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].Value == Value)
            return int(i);
    return -1;
}

} // namespace Quilor
