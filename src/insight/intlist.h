#pragma once

#include <QtGlobal>

#include <vector>

namespace Quilor {

// An ordered list of 32-bit integers, each with a pointer-size slot for the owner's use (the
// parser's class stack keeps the brace level of a structure there).
class TIntList
{
public:
    struct Item
    {
        int Value;
        qintptr Slot;
    };

    int Count() const { return int(m_items.size()); }
    // Appends and returns the new index.
    int Add(int Value, qintptr Slot = 0);
    // Reading or deleting outside 0..Count()-1 throws std::out_of_range("List index Error").
    int Items(int Index) const { return at(Index).Value; }
    qintptr Slots(int Index) const { return at(Index).Slot; }
    void Delete(int Index);
    int IndexOf(int Value) const;
    void Clear() { m_items.clear(); }
    // The capacity grows by a quarter above 64 items, by 16 above 8, else by 4.
    int Capacity() const { return int(m_items.capacity()); }

private:
    const Item &at(int Index) const;
    std::vector<Item> m_items;
};

} // namespace Quilor
