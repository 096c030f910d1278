#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace Quilor {

// A `#define` line: the parser keeps no statement for macros, so the lookups read them here.
struct MacroDefinition
{
    QString name;
    QString file;
    int line = 0; // from 1
    QString text; // the line, trimmed
    bool fromLibrary = false;
    friend bool operator==(const MacroDefinition &, const MacroDefinition &) = default;
};

// Every `#define NAME` of a C text, in line order. Lines inside block comments and the lines that
// continue a macro (after a backslash) are not read as definitions.
QList<MacroDefinition> ScanMacroDefinitions(QStringView text, const QString &file,
                                            bool fromLibrary = false);

} // namespace Quilor
