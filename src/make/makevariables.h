#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

namespace Quilor {

// The variables a generated makefile sets, read the way make reads them: every value is expanded
// when it is used ("="), "+=" adds its text after a blank. What the compile rules run is worked
// out from here, so a second reader of the project (the compilation database) sees exactly the
// command make would run.
class MakeVariables
{
public:
    void Set(const QString &name, const QString &value);
    void Append(const QString &name, const QString &value);

    // `text` as a recipe line reads to make for the target `target` built from `source`:
    // $(NAME), $(NAME:from=to), $<, $@ and $$ replaced. A name that was never set reads as empty.
    QString ExpandRecipe(QStringView text, const QString &source, const QString &target) const;

private:
    struct Automatic
    {
        QString source;
        QString target;
    };
    QString expand(QStringView text, const Automatic &automatic, int depth) const;
    QString valueOf(const QString &name, const Automatic &automatic, int depth) const;

    QHash<QString, QString> m_values;
};

} // namespace Quilor
