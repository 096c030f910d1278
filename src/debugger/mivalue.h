#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace Quilor {

// One value of gdb's machine interface: a constant (a C string, already unescaped), a tuple
// {name=value,...} or a list [value,...] / [name=value,...]. A member of a tuple or a list of
// results carries its name. A missing member reads as an invalid value, so lookups chain
// (`record.Results["frame"]["line"].Text()`) without checks at every step.
class MiValue
{
public:
    enum class Kind
    {
        Invalid,
        Const,
        Tuple,
        List,
    };

    MiValue() = default;
    static MiValue Const(QString name, QString text);
    static MiValue Container(Kind kind, QString name, QList<MiValue> children);

    Kind GetKind() const { return m_kind; }
    bool IsValid() const { return m_kind != Kind::Invalid; }
    const QString &Name() const { return m_name; }
    // A constant's text; empty for anything else.
    const QString &Text() const { return m_text; }
    const QList<MiValue> &Children() const { return m_children; }
    // The first member called `name`; an invalid value when there is none.
    const MiValue &operator[](QStringView name) const;
    const MiValue &operator[](const char *name) const { return (*this)[QLatin1StringView(name)]; }
    const MiValue &operator[](QLatin1StringView name) const;
    // A constant in decimal or 0x hex.
    std::optional<qulonglong> Number() const;

private:
    Kind m_kind = Kind::Invalid;
    QString m_name;
    QString m_text;
    QList<MiValue> m_children;
};

} // namespace Quilor
