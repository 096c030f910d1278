/*
 * Builds the tree of values parsed from gdb's output and looks things up in it. A lookup that
 * finds nothing gives an invalid value, not an error, so lookups can be chained without checks
 * between them.
 */
#include "debugger/mivalue.h"

#include <utility>

namespace Quilor {

MiValue MiValue::Const(QString name, QString text)
{
    MiValue value;
    value.m_kind = Kind::Const;
    value.m_name = std::move(name);
    value.m_text = std::move(text);
    return value;
}

MiValue MiValue::Container(Kind kind, QString name, QList<MiValue> children)
{
    MiValue value;
    value.m_kind = kind;
    value.m_name = std::move(name);
    value.m_children = std::move(children);
    return value;
}

namespace {

template <typename Name> const MiValue &Member(const QList<MiValue> &children, Name name)
{
    // Static, because the caller receives a reference that must outlive this call. If a name
    // occurs twice, the first child wins.
    static const MiValue invalid;
    for (const MiValue &child : children)
        if (child.Name() == name)
            return child;
    return invalid;
}

} // namespace

const MiValue &MiValue::operator[](QStringView name) const
{
    return Member(m_children, name);
}

const MiValue &MiValue::operator[](QLatin1StringView name) const
{
    return Member(m_children, name);
}

std::optional<qulonglong> MiValue::Number() const
{
    if (m_kind != Kind::Const)
        return std::nullopt;
    bool ok = false;
    // "0x1f" gives 31 and "12" gives 12. Text with anything after the digits gives nothing.
    const qulonglong number = m_text.startsWith(QLatin1String("0x"))
                                  ? QStringView(m_text).mid(2).toULongLong(&ok, 16)
                                  : m_text.toULongLong(&ok, 10);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace Quilor
