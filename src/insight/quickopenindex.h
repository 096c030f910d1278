#pragma once

#include "insight/fuzzymatch.h"
#include "insight/macroscan.h"
#include "insight/statementlist.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Quilor {

// What Quick Open was given: the characters to match and the line of a `:N` suffix.
struct QuickOpenQuery
{
    QString pattern;
    std::optional<int> line;
    friend bool operator==(const QuickOpenQuery &, const QuickOpenQuery &) = default;
};
// "uart.c:12" is uart.c at line 12; ":12" line 12 of the file in front.
QuickOpenQuery ParseQuickOpenText(const QString &text);

// One thing Quick Open can open: a project file or a symbol (function, variable, type, macro).
struct QuickOpenEntry
{
    enum class Kind
    {
        File,
        Symbol
    };
    Kind kind = Kind::File;
    QString name;   // what is matched and shown: a file's path in the project, a symbol's name
    QString detail; // a symbol's declaration text
    QString file;   // full path
    int line = 0;   // a symbol's line
    bool fromLibrary = false;
};

// The files and symbols Quick Open matches, their lower-case names made once, so that a
// keystroke costs a pass of the matcher over them and a sort of what fits.
class QuickOpenIndex
{
public:
    void AddFiles(const QStringList &paths, const QString &projectFolder);
    // The global functions, variables, types and enumeration values, each at its definition
    // (else its declaration).
    void AddStatements(const TStatementList &statements);
    void AddMacros(const QList<MacroDefinition> &macros);

    qsizetype size() const { return m_entries.size(); }
    const QuickOpenEntry &at(qsizetype i) const { return m_entries[i]; }

    // The best `limit` entries for the pattern: by tier, then the smaller penalty, then the
    // project's before the library's, then by name. An empty pattern lists the files.
    QList<qsizetype> Match(const QString &pattern, qsizetype limit) const;

private:
    void add(QuickOpenEntry entry);

    QList<QuickOpenEntry> m_entries;
    QStringList m_lowerNames;
};

} // namespace Quilor
