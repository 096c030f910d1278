#pragma once

#include "insight/cppparser.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace Quilor {

class ClassFolders;

// Which statements a symbol browser shows.
enum class TShowFilter
{
    sfAll,
    sfProject,
    sfCurrent
};

// The image index of each kind of node. A node whose image is `Globals` is a folder node. The
// defaults are the main window's: one picture each for folders, types, functions and variables.
struct TImagesRecord
{
    int Globals = 0;
    int Classes = 1;
    int VariablePrivate = 3;
    int VariableProtected = 3;
    int VariablePublic = 3;
    int VariablePublished = 3;
    int MethodPrivate = 2;
    int MethodProtected = 2;
    int MethodPublic = 2;
    int MethodPublished = 2;
    int InheritedMethodProtected = 2;
    int InheritedMethodPublic = 2;
    int InheritedVariableProtected = 3;
    int InheritedVariablePublic = 3;
};

// What a browser shows and how.
struct BrowserOptions
{
    TShowFilter Filter = TShowFilter::sfAll;
    // The sfCurrent pair.
    QString CurrentHeader;
    QString CurrentSource;
    bool UseColors = true;
    bool ShowInheritedMembers = false;
    TImagesRecord Images;
};

// One node of the browser's tree: a folder (Folder >= 0) or a symbol, which carries a copy of
// its statement so the view never reads a list the parser is changing.
struct BrowserNode
{
    int Parent = -1; // -1 at the top level
    std::vector<int> Children;
    int Image = -1;
    QString Caption;
    QString Key;
    int Folder = -1;
    std::optional<TStatement> Symbol;
    bool Inherited = false;
};

// The symbol tree of one browser, built whole from the statement list.
class BrowserTree
{
public:
    std::vector<BrowserNode> Nodes;
    std::vector<int> Roots;

    // The children of node `n`, of the top level for -1.
    const std::vector<int> &ChildrenOf(int n) const;
    // Node indices in tree order (depth first).
    std::vector<int> TreeOrder() const;
    // The first node in tree order whose key is exactly `key`, or -1.
    int FindKey(const QString &key) const;
    // Sorts every level: by image index, then by name ignoring case.
    void Sort();

    // Dragging within the browser. `target` -1 is the empty area.
    bool MayDrop(int dragged, int target, const TImagesRecord &images) const;
    // Moves the node as the first child of the target and records the move in the folder
    // tables: a symbol leaves its folder and joins a target folder; a folder takes the target as
    // the place it sits under. The tree is sorted again.
    void Drop(int dragged, int target, const TImagesRecord &images, ClassFolders &folders);

private:
    std::vector<int> &childrenOf(int n);
    bool isInside(int node, int ancestor) const;
};

// The key that identifies a symbol's node across rebuilds: bare file name, line, declaration.
QString NodeKey(const TStatement &s);
// The sfCurrent (header, source) pair of a file: the first existing of .h, .hpp, .hh and of
// .c, .cpp, .cc beside it; when none exists, the last candidate.
std::pair<QString, QString> CurrentPair(const QString &currentFile);

// Builds the tree of the statements the options admit, structures with their members, the
// folders of `folders` in their places.
BrowserTree BuildBrowserTree(const QList<TStatement> &statements, const BrowserOptions &options,
                             const ClassFolders &folders);

} // namespace Quilor
