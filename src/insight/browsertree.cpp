/*
 * Turns the parser's flat statement list into a tree of folders and symbols, and lets the user
 * rearrange it by dragging. Nodes live in one vector and refer to one another by index, so sorting
 * reorders index lists and never moves a node. The builder places folders before symbols at each
 * level, descends into structures, and the finished tree is sorted once. A drop changes both the
 * tree and the folder tables, which the next build reads to place nodes again.
 */
#include "insight/browsertree.h"

#include "insight/classfolders.h"
#include "shell/filenames.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace Quilor {

namespace {

bool isFunctionKind(TStatementKind kind)
{
    return kind == TStatementKind::Function || kind == TStatementKind::Constructor ||
           kind == TStatementKind::Destructor;
}

// Picks the picture from kind, visibility and inheritance. Private members have no inherited
// picture, and symbols without a visibility share the published one.
int imageOf(const TStatement &s, bool inherited, const TImagesRecord &im)
{
    using V = TStatementVisibility;
    if (s.Kind == TStatementKind::Class)
        return im.Classes;
    if (isFunctionKind(s.Kind)) {
        switch (s.Visibility) {
        case V::Public:
            return inherited ? im.InheritedMethodPublic : im.MethodPublic;
        case V::Published:
            return inherited ? im.InheritedMethodPublic : im.MethodPublished;
        case V::Private:
            return im.MethodPrivate;
        case V::Protected:
            return inherited ? im.InheritedMethodProtected : im.MethodProtected;
        case V::None:
            return im.MethodPublished;
        }
    }
    if (s.Kind == TStatementKind::Variable || s.Kind == TStatementKind::Enum) {
        switch (s.Visibility) {
        case V::Public:
            return inherited ? im.InheritedVariablePublic : im.VariablePublic;
        case V::Published:
            return inherited ? im.InheritedVariablePublic : im.VariablePublished;
        case V::Private:
            return im.VariablePrivate;
        case V::Protected:
            return inherited ? im.InheritedVariableProtected : im.VariableProtected;
        case V::None:
            return im.VariablePublished;
        }
    }
    // Kinds without a picture, such as typedefs, get -1, which Sort places ahead of the default
    // folder image 0.
    return -1;
}

// Outside ".c" files only types are listed at the top level. A function whose prototype and
// definition met is one statement, named after whichever file was parsed first; a refresh parses
// the header first, so the definition's ".c" file counts as well, or saving a source would drop
// its functions from the browser.
bool hiddenAtTopLevel(const TStatement &s)
{
    return !s.FileName.endsWith(u".c") && !s.OtherFile.endsWith(u".c") && s.ParentId == -1 &&
           s.Kind != TStatementKind::Class && s.Kind != TStatementKind::Typedef &&
           s.Kind != TStatementKind::Enum;
}

// Serves one build: it keeps references to its inputs, which must outlive it, and take() moves the
// tree out.
class Builder
{
public:
    Builder(const QList<TStatement> &statements, const BrowserOptions &options,
            const ClassFolders &folders)
        : m_statements(statements), m_options(options), m_folders(folders)
    {
        m_folderNode.assign(size_t(folders.Folders.size()), -1);
        if (options.ShowInheritedMembers) {
            // Walking backwards lets the first of several statements with the same Id win, because
            // a later insert replaces an earlier one.
            for (qsizetype i = statements.size() - 1; i >= 0; --i)
                m_indexOfId.insert(statements[i].Id, int(i));
        }
    }

    BrowserTree take() { return std::move(m_tree); }

    // Fills one level and recurses into structures. At the top level all three arguments are -1,
    // which is also the ParentId of top-level statements.
    void addChildren(int parentNode, int parentIndex, int parentId)
    {
        // Folders must be placed first, because the loop below finds a symbol's folder node
        // through m_folderNode.
        addFolders(parentNode, parentIndex >= 0 ? NodeKey(m_statements[parentIndex]) : QString(),
                   parentIndex >= 0);
        const QSet<int> chain = baseChain(parentIndex);
        // Own members are looked for from the structure onwards, but a base's members may stand
        // earlier in the list, so showing inherited members needs a full scan.
        const bool fromStart = m_options.ShowInheritedMembers || parentIndex < 0;
        for (qsizetype i = fromStart ? 0 : parentIndex; i < m_statements.size(); ++i) {
            const TStatement &s = m_statements[i];
            if (!s.InBrowser)
                continue;
            bool inheritedMember = false;
            if (s.ParentId != parentId) {
                if (!m_options.ShowInheritedMembers || !chain.contains(s.ParentId))
                    continue;
                inheritedMember = true;
            }
            if (!admitted(s, inheritedMember) || hiddenAtTopLevel(s))
                continue;
            const QString key = NodeKey(s);
            int parent = parentNode;
            // An assigned symbol moves into its folder if that folder already has a node;
            // otherwise it stays directly under its structure.
            if (const int folder = m_folders.FolderOf(key);
                folder >= 0 && folder < int(m_folderNode.size()) && m_folderNode[folder] >= 0)
                parent = m_folderNode[folder];
            BrowserNode node;
            node.Key = key;
            node.Caption = m_options.UseColors
                               ? QStringLiteral("  ") + s.DeclText + QStringLiteral("  ")
                               : s.Name;
            // This points into Nodes, so it must not be used after append, which can reallocate
            // the vector.
            const BrowserNode *up = parent >= 0 ? &m_tree.Nodes[size_t(parent)] : nullptr;
            // A member with ParentId 5 shown under a structure with Id 9 is inherited. Under a
            // folder there is no parent symbol to compare with, so the mark stays off even for a
            // base's member.
            node.Inherited =
                m_options.ShowInheritedMembers && up && up->Symbol && up->Symbol->Id != s.ParentId;
            node.Image = imageOf(s, node.Inherited, m_options.Images);
            node.Symbol = s;
            const int n = append(std::move(node), parent);
            // A structure's members follow it; a loop of base links or aliases could lead back
            // to a structure being filled, which stops there.
            if (s.Kind == TStatementKind::Class && i != parentIndex &&
                !m_filling.contains(int(i))) {
                m_filling.insert(int(i));
                addChildren(n, int(i), s.Id);
                m_filling.remove(int(i));
            }
        }
    }

private:
    // Links both directions, Parent and Children, which Drop relies on. The returned index stays
    // valid as Nodes grows; references into Nodes do not.
    int append(BrowserNode &&node, int parent)
    {
        node.Parent = parent;
        const int n = int(m_tree.Nodes.size());
        m_tree.Nodes.push_back(std::move(node));
        (parent >= 0 ? m_tree.Nodes[size_t(parent)].Children : m_tree.Roots).push_back(n);
        return n;
    }

    // The folders that sit under `key` (a structure's node key, or the top level), each with its
    // own sub-folders.
    void addFolders(int parentNode, const QString &key, bool underSymbol)
    {
        // Symbol keys are compared ignoring case; an empty Under means the top level.
        for (const TClassFolder &folder : m_folders.Folders) {
            const bool here = underSymbol ? folder.Under.compare(key, Qt::CaseInsensitive) == 0
                                          : folder.Under.isEmpty();
            if (here)
                addFolder(parentNode, folder);
        }
    }

    void addFolder(int parentNode, const TClassFolder &folder)
    {
        if (folder.Index < 0 || folder.Index >= int(m_folderNode.size()) ||
            m_folderNode[size_t(folder.Index)] >= 0)
            return; // placed already: a folder inside itself
        BrowserNode node;
        node.Key = folder.Under;
        node.Caption = folder.Name;
        node.Image = m_options.Images.Globals;
        node.Folder = folder.Index;
        const int n = append(std::move(node), parentNode);
        // Recorded before the sub-folders are visited, so a folder that leads back to itself is
        // recognised as placed and the recursion ends.
        m_folderNode[size_t(folder.Index)] = n;
        const QString subUnder = ClassFolders::SubFolderUnder(folder.Index);
        for (const TClassFolder &sub : m_folders.Folders) {
            if (sub.Under == subUnder)
                addFolder(n, sub);
        }
    }

    // The Ids of the structure's ancestors, while each has a single base.
    QSet<int> baseChain(int parentIndex) const
    {
        // BaseIds is text, and the walk continues while it parses as one integer. Bases "7", then
        // "3" for statement 7, then empty for statement 3, give the set {7, 3}. Text holding
        // several ids fails to parse and ends the walk.
        QSet<int> chain;
        if (!m_options.ShowInheritedMembers || parentIndex < 0 ||
            m_statements[parentIndex].Kind != TStatementKind::Class)
            return chain;
        QString bases = m_statements[parentIndex].BaseIds;
        for (;;) {
            bool ok = false;
            const int id = bases.toInt(&ok);
            // The contains test stops a cycle in which two structures name each other as base.
            if (!ok || chain.contains(id))
                break;
            chain.insert(id);
            const auto found = m_indexOfId.constFind(id);
            if (found == m_indexOfId.cend())
                break;
            bases = m_statements[*found].BaseIds;
        }
        return chain;
    }

    // Inherited members pass both narrower filters, so a structure shows what it takes from a base
    // declared in another file.
    bool admitted(const TStatement &s, bool inheritedMember) const
    {
        switch (m_options.Filter) {
        case TShowFilter::sfAll:
            return true;
        case TShowFilter::sfProject:
            return s.InProjectFile || inheritedMember;
        case TShowFilter::sfCurrent:
            return inheritedMember || SameFileName(s.FileName, m_options.CurrentHeader) ||
                   SameFileName(s.FileName, m_options.CurrentSource);
        }
        return false;
    }

    const QList<TStatement> &m_statements;
    const BrowserOptions &m_options;
    const ClassFolders &m_folders;
    QHash<int, int> m_indexOfId;
    std::vector<int> m_folderNode; // folder index -> its node, -1 until placed
    QSet<int> m_filling;
    BrowserTree m_tree;
};

// A dot counts only after the last slash: "/a.b/main" has no extension and becomes "/a.b/main.h",
// while "/a/main.c" becomes "/a/main.h".
QString withExtension(const QString &path, const char *ext)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString stem = dot > slash ? path.left(dot) : path;
    return stem + QLatin1StringView(ext);
}

QString firstExisting(const QString &path, std::initializer_list<const char *> exts)
{
    QString candidate;
    for (const char *ext : exts) {
        candidate = withExtension(path, ext);
        if (QFileInfo::exists(candidate))
            break;
    }
    return candidate;
}

} // namespace

QString NodeKey(const TStatement &s)
{
    return FileNamePart(s.FileName) + u':' + QString::number(s.Line) + u':' + s.DeclText;
}

// Either half of the pair may be passed in, since the extension is replaced before each lookup.
std::pair<QString, QString> CurrentPair(const QString &currentFile)
{
    return {firstExisting(currentFile, {".h", ".hpp", ".hh"}),
            firstExisting(currentFile, {".c", ".cpp", ".cc"})};
}

BrowserTree BuildBrowserTree(const QList<TStatement> &statements, const BrowserOptions &options,
                             const ClassFolders &folders)
{
    Builder builder(statements, options, folders);
    builder.addChildren(-1, -1, -1);
    BrowserTree tree = builder.take();
    tree.Sort();
    return tree;
}

const std::vector<int> &BrowserTree::ChildrenOf(int n) const
{
    return n >= 0 ? Nodes[size_t(n)].Children : Roots;
}

std::vector<int> &BrowserTree::childrenOf(int n)
{
    return n >= 0 ? Nodes[size_t(n)].Children : Roots;
}

// Uses an explicit stack instead of recursion. Children are pushed in reverse so the first one is
// popped first: roots {0, 3} with 1 and 2 under 0 give 0, 1, 2, 3.
std::vector<int> BrowserTree::TreeOrder() const
{
    std::vector<int> order;
    order.reserve(Nodes.size());
    std::vector<int> stack(Roots.rbegin(), Roots.rend());
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        order.push_back(n);
        const std::vector<int> &children = Nodes[size_t(n)].Children;
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return order;
}

// Folders can match too, as their key is their Under text. Parents come before children, so a
// structure is met before the folders built beneath it.
int BrowserTree::FindKey(const QString &key) const
{
    for (int n : TreeOrder()) {
        if (Nodes[size_t(n)].Key == key)
            return n;
    }
    return -1;
}

void BrowserTree::Sort()
{
    auto nameOf = [this](int n) -> const QString & {
        const BrowserNode &node = Nodes[size_t(n)];
        // Symbols sort by name rather than caption, because a coloured caption starts with spaces
        // and the whole declaration.
        return node.Symbol ? node.Symbol->Name : node.Caption;
    };
    auto less = [&](int a, int b) {
        const int ia = Nodes[size_t(a)].Image;
        const int ib = Nodes[size_t(b)].Image;
        if (ia != ib)
            return ia < ib;
        return nameOf(a).compare(nameOf(b), Qt::CaseInsensitive) < 0;
    };
    // Stable sorting keeps nodes with equal image and name in their previous order.
    std::stable_sort(Roots.begin(), Roots.end(), less);
    for (BrowserNode &node : Nodes)
        std::stable_sort(node.Children.begin(), node.Children.end(), less);
}

// Follows Parent links up to the top level; a node counts as inside itself.
bool BrowserTree::isInside(int node, int ancestor) const
{
    for (int n = node; n >= 0; n = Nodes[size_t(n)].Parent) {
        if (n == ancestor)
            return true;
    }
    return false;
}

// Folders are recognised by image, so the images must be the ones the tree was built with.
bool BrowserTree::MayDrop(int dragged, int target, const TImagesRecord &images) const
{
    // A negative target is legal here, since it stands for the empty area.
    if (dragged < 0 || dragged >= int(Nodes.size()) || target >= int(Nodes.size()))
        return false;
    if (target < 0)
        return true;
    if (isInside(target, dragged))
        return false; // onto itself or into its own branch
    const BrowserNode &to = Nodes[size_t(target)];
    if (to.Image == images.Globals)
        return true;
    // Besides folders, a target may be a node that already has children, and then only for a
    // dragged folder; a symbol cannot be dropped onto another symbol.
    return Nodes[size_t(dragged)].Image == images.Globals && !to.Children.empty();
}

void BrowserTree::Drop(int dragged, int target, const TImagesRecord &images, ClassFolders &folders)
{
    if (!MayDrop(dragged, target, images))
        return;
    // Nothing below adds to Nodes, so this reference and the target pointer stay valid throughout.
    BrowserNode &node = Nodes[size_t(dragged)];
    const BrowserNode *to = target >= 0 ? &Nodes[size_t(target)] : nullptr;
    const bool ontoFolder = to && to->Image == images.Globals;
    if (node.Image != images.Globals) {
        // Cleared from every folder first, so a symbol dropped on the empty area simply loses its
        // assignments.
        folders.RemoveAssignments(std::nullopt, node.Key);
        if (ontoFolder && to->Folder >= 0 && to->Folder < folders.Folders.size())
            folders.Assign(folders.Folders[to->Folder].Name, node.Key);
    } else if (node.Folder >= 0 && node.Folder < folders.Folders.size()) {
        // Stays empty for the empty area, which addFolders reads as top level; a folder target
        // gives its marker text and a structure its node key.
        QString under;
        if (ontoFolder)
            under = ClassFolders::SubFolderUnder(to->Folder);
        else if (to)
            under = to->Key;
        folders.Folders[node.Folder].Under = under.left(ClassFolders::UnderCapacity);
    }
    // The node must be in its parent's list, as append guarantees; erasing at end() would be
    // undefined. Erasing before inserting also keeps a drop onto the current parent correct.
    std::vector<int> &from = childrenOf(node.Parent);
    from.erase(std::find(from.begin(), from.end(), dragged));
    std::vector<int> &into = childrenOf(target);
    // Being first lasts only among nodes with equal image and name, as the sort below decides the
    // rest.
    into.insert(into.begin(), dragged);
    node.Parent = target;
    Sort();
}

} // namespace Quilor
