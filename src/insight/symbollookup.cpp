/*
 * Finds the places a name can lead to from the current file and narrows them to the ones worth
 * offering. FindSymbolTargets gathers statements and macros with a matching name as candidates;
 * addStatement splits each statement with HalvesOf, picks the half the goal wants and gives it a
 * tier. Statics are then weighed by file, the best tier left is kept, and places in the current
 * file push out the others. PreferredHalf makes the same choice of half for a single statement,
 * without reading source lines.
 */
#include "insight/symbollookup.h"

#include "shell/filenames.h"

#include <QRegularExpression>

#include <algorithm>

namespace Quilor {

namespace {

// Whether the source line declares the name with that storage word before it: the parser keeps
// neither `static` nor `extern` in its statements.
bool saysBeforeName(const SourceLineReader &lineText, const SymbolTarget &place,
                    QLatin1StringView storage)
{
    const QString line = lineText ? lineText(place.file, place.line) : QString();
    // This finds the first occurrence, even inside a longer word. With no reader or no such name
    // it is -1, so the `at > 0` test below also keeps `first` from getting a negative length.
    const qsizetype at = line.indexOf(place.name);
    const QRegularExpression word(QStringLiteral("\\b") + storage + QStringLiteral("\\b"));
    return at > 0 && line.first(at).contains(word);
}

struct Candidate
{
    SymbolTarget target;
    int tier = 0; // 0 best
    bool hidden = false;
    bool ownStatic = false; // a static of the current file
};

// Tiers: 0 the project's wanted half, 1 the project's other half, 2 the library's.
void addStatement(QList<Candidate> &candidates, const TStatement &statement, SymbolGoal goal,
                  const QString &currentFile, const SourceLineReader &lineText)
{
    StatementHalves halves = HalvesOf(statement);
    // HalvesOf calls every variable a definition. Swapping turns `extern int n;` into a
    // declaration, so for a Definition goal it gets tier 1 and loses to a plain `int n;` at tier
    // 0.
    if (halves.definition && !halves.declaration &&
        saysBeforeName(lineText, *halves.definition, QLatin1StringView("extern")))
        std::swap(halves.definition, halves.declaration);
    const std::optional<SymbolTarget> &wanted =
        goal == SymbolGoal::Definition ? halves.definition : halves.declaration;
    const std::optional<SymbolTarget> &other =
        goal == SymbolGoal::Definition ? halves.declaration : halves.definition;
    // HalvesOf always fills at least one half and the swap keeps it, so `*other` has a value
    // whenever `wanted` is empty.
    const SymbolTarget &target = wanted ? *wanted : *other;
    int tier = wanted ? 0 : 1;
    if (statement.FromCache)
        tier = 2;
    // A static lives in the file that defines it; its header is not where other files see it.
    const bool inCurrentFile = SameFileName(statement.FileName, currentFile) ||
                               SameFileName(statement.OtherFile, currentFile);
    const bool isStatic = saysBeforeName(lineText, target, QLatin1StringView("static"));
    candidates.append({target, tier, isStatic && !inCurrentFile, isStatic && inCurrentFile});
}

} // namespace

StatementHalves HalvesOf(const TStatement &statement)
{
    const SymbolTarget here{statement.Name, statement.FileName, statement.Line, statement.DeclText,
                            statement.FromCache};
    std::optional<SymbolTarget> other;
    // The same line in the same file means the parser knows only one place, and `other` stays
    // empty.
    if (statement.OtherLine != statement.Line ||
        !SameFileName(statement.OtherFile, statement.FileName)) {
        other = here;
        other->file = statement.OtherFile;
        other->line = statement.OtherLine;
    }
    // Only a function has a prototype: any other statement is where it is defined.
    const bool isFunction = statement.Kind == TStatementKind::Function ||
                            statement.Kind == TStatementKind::Constructor ||
                            statement.Kind == TStatementKind::Destructor;
    if (!isFunction)
        return {here, std::nullopt};
    // For a function at a.cpp:40 with its other place at a.h:12, a false IsDeclaration gives
    // definition a.cpp:40 and declaration a.h:12; a true one swaps the roles.
    if (statement.IsDeclaration)
        return {other, here};
    return {here, other};
}

SymbolTarget PreferredHalf(const TStatement &statement, SymbolGoal goal)
{
    const StatementHalves halves = HalvesOf(statement);
    if (goal == SymbolGoal::Definition)
        return halves.definition ? *halves.definition : *halves.declaration;
    return halves.declaration ? *halves.declaration : *halves.definition;
}

QList<SymbolTarget> FindSymbolTargets(const TStatementList &statements, const QString &name,
                                      SymbolGoal goal, const QString &currentFile,
                                      const QList<MacroDefinition> &macros,
                                      const SourceLineReader &lineText)
{
    if (name.isEmpty())
        return {};
    QList<Candidate> candidates;
    qsizetype index = 0;
    QList<qsizetype> named;
    // Only the numbers of matching statements are collected here, so whole statements are fetched
    // just for those. `index` must advance for every signature, matching or not, to stay in step
    // with `at`.
    statements.ForEachSignature([&](auto, auto statementName, auto) {
        if (QAnyStringView::compare(statementName, name) == 0)
            named.append(index);
        ++index;
    });
    for (const qsizetype i : named) {
        const TStatement statement = statements.at(i);
        // A local is seen only inside its own file.
        if (statement.Scope == TStatementScope::Local &&
            !SameFileName(statement.FileName, currentFile))
            continue;
        addStatement(candidates, statement, goal, currentFile, lineText);
    }
    for (const MacroDefinition &macro : macros) {
        if (macro.name != name)
            continue;
        // A macro has no prototype, so for a Declaration goal it ranks with the other halves, at
        // tier 1.
        const int tier = macro.fromLibrary ? 2 : goal == SymbolGoal::Definition ? 0 : 1;
        candidates.append(
            {{macro.name, macro.file, macro.line, macro.text, macro.fromLibrary}, tier, false});
    }

    // The current file's own static is the one its code means.
    if (std::any_of(candidates.begin(), candidates.end(),
                    [](const Candidate &c) { return c.ownStatic; })) {
        candidates.removeIf(
            [&](const Candidate &c) { return !SameFileName(c.target.file, currentFile); });
    }
    // Hidden statics count only when every candidate is hidden. A hidden one at tier 0 beside a
    // visible library place at tier 2 leaves bestTier at 2.
    const bool anyVisible = std::any_of(candidates.begin(), candidates.end(),
                                        [](const Candidate &c) { return !c.hidden; });
    int bestTier = 3;
    for (const Candidate &c : candidates) {
        if (!c.hidden || !anyVisible)
            bestTier = std::min(bestTier, c.tier);
    }
    QList<SymbolTarget> chosen;
    bool inCurrentFile = false;
    for (const Candidate &c : candidates) {
        if (c.tier != bestTier || (c.hidden && anyVisible))
            continue;
        if (std::any_of(chosen.begin(), chosen.end(), [&](const SymbolTarget &t) {
                return t.line == c.target.line && SameFileName(t.file, c.target.file);
            }))
            continue;
        const bool here = SameFileName(c.target.file, currentFile);
        // The first place in the current file discards those gathered from elsewhere, and later
        // ones from elsewhere are skipped. Places in a.cpp, current, b.cpp, current leave just the
        // two current ones, in that order.
        if (here && !inCurrentFile) {
            chosen.clear();
            inCurrentFile = true;
        }
        if (here || !inCurrentFile)
            chosen.append(c.target);
    }
    return chosen;
}

} // namespace Quilor
