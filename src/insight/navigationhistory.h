#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Quilor {

// A place in a file: line and column from 1.
struct NavigationPlace
{
    QString file;
    int line = 1;
    int column = 1;
    friend bool operator==(const NavigationPlace &, const NavigationPlace &) = default;
};

// The places jumps left, for Back and Forward as browsers have them: a new jump forgets the
// places gone back from. It keeps at most Capacity places each way.
class NavigationHistory
{
public:
    static constexpr qsizetype Capacity = 100;

    // A jump leaves `from`.
    void Record(const NavigationPlace &from);
    // Where Back leads from `current`, which Forward then returns to; none at the oldest place.
    std::optional<NavigationPlace> Back(const NavigationPlace &current);
    std::optional<NavigationPlace> Forward(const NavigationPlace &current);
    bool CanGoBack() const { return !m_back.isEmpty(); }
    bool CanGoForward() const { return !m_forward.isEmpty(); }
    // Forgets every place (the project closed).
    void Clear();

private:
    static void push(QList<NavigationPlace> &stack, const NavigationPlace &place);

    QList<NavigationPlace> m_back;
    QList<NavigationPlace> m_forward;
};

} // namespace Quilor
