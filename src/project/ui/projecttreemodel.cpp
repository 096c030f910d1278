/*
 * Presents the project's node tree to Qt views, with each index carrying its ProjectNode pointer
 * so that no second structure has to be kept in step. nodeAt() and indexOf() translate between the
 * two sides, and the overrides build on them. Structural changes arrive as TProject signals in
 * before and after pairs, which become the begin and end calls Qt requires around a change.
 */
#include "project/ui/projecttreemodel.h"

#include "project/project.h"
#include "shell/htmltext.h"

namespace Quilor {

ProjectTreeModel::ProjectTreeModel(TProject &project, QObject *parent)
    : QAbstractItemModel(parent), m_project(project)
{
    connect(&project, &TProject::treeAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&project, &TProject::treeReset, this, [this] { endResetModel(); });
    connect(&project, &TProject::nodeChanged, this, [this](ProjectNode *node) {
        const QModelIndex at = indexOf(node);
        emit dataChanged(at, at);
    });
    connect(&project, &TProject::nodeAboutToBeInserted, this,
            [this](ProjectNode *parentNode, qsizetype row) {
                beginInsertRows(indexOf(parentNode), int(row), int(row));
            });
    connect(&project, &TProject::nodeInserted, this, [this] { endInsertRows(); });
    // The parent and row are read from the node itself, so the project has to send this signal
    // while the node is still linked to its parent.
    connect(&project, &TProject::nodeAboutToBeRemoved, this, [this](ProjectNode *node) {
        beginRemoveRows(indexOf(node->parent()), int(node->row()), int(node->row()));
    });
    connect(&project, &TProject::nodeRemoved, this, [this] { endRemoveRows(); });
}

ProjectNode *ProjectTreeModel::nodeAt(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<ProjectNode *>(index.internalPointer()) : nullptr;
}

// Null gives the invalid index, which Qt reads as the level above the root. The root's row is
// fixed at 0 instead of being asked of the node.
QModelIndex ProjectTreeModel::indexOf(const ProjectNode *node) const
{
    if (!node)
        return {};
    const int row = node == m_project.RootNode ? 0 : int(node->row());
    return createIndex(row, 0, const_cast<ProjectNode *>(node));
}

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // At the top level only row 0 exists, and only while there is a root; row 1 gives an invalid
    // index.
    if (!parent.isValid())
        return row == 0 && m_project.RootNode ? createIndex(0, 0, m_project.RootNode)
                                              : QModelIndex();
    const ProjectNode *node = nodeAt(parent);
    if (row >= node->childCount())
        return {};
    return createIndex(row, 0, node->child(row));
}

QModelIndex ProjectTreeModel::parent(const QModelIndex &child) const
{
    const ProjectNode *node = nodeAt(child);
    if (!node || node == m_project.RootNode || !node->parent())
        return {};
    return indexOf(node->parent());
}

int ProjectTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_project.RootNode ? 1 : 0;
    // By Qt's convention only column 0 has children.
    if (parent.column() != 0)
        return 0;
    return int(nodeAt(parent)->childCount());
}

int ProjectTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ProjectTreeModel::data(const QModelIndex &index, int role) const
{
    const ProjectNode *node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case CaptionRole:
        return node->CaptionHtml;
    case ImageTagRole:
        return node->ImageIndex;
    case Qt::ToolTipRole:
        // A node without an entry returns an empty variant, so no tooltip appears.
        return node->Entry ? QVariant(node->Entry->Path) : QVariant();
    case Qt::AccessibleTextRole:
    case Qt::DisplayRole:
        return HtmlToPlainText(node->CaptionHtml);
    default:
        return {};
    }
}

} // namespace Quilor
