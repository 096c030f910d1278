/*
 * Shows the project model in a tree view and keeps the open or closed state of branches in the
 * nodes themselves. After a reset or an insertion applyExpanded() opens branches from the nodes'
 * flags, and the expanded and collapsed signals write changes back to them. The flags therefore
 * outlast the view's own state, which a model reset discards.
 */
#include "project/ui/projecttreeview.h"

#include "project/project.h"
#include "project/ui/captiondelegate.h"
#include "project/ui/projecttreemodel.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace Quilor {

ProjectTreeView::ProjectTreeView(TProject &project, QWidget *parent)
    : QTreeView(parent), m_project(project), m_model(new ProjectTreeModel(project, this)),
      m_delegate(new CaptionDelegate(this))
{
    setObjectName(QStringLiteral("ProjectTreeView"));
    setAccessibleName(QStringLiteral("Project"));
    // Must come before the section mode below, which needs column 0 to exist, and before the model
    // connections, so that the view has handled a reset or insertion before applyExpanded() runs.
    setModel(m_model);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { applyExpanded({}); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parentIndex, int first, int last) {
                for (int row = first; row <= last; ++row)
                    applyExpanded(m_model->index(row, 0, parentIndex));
            });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (ProjectNode *node = m_model->nodeAt(index))
            node->Expanded = true;
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (ProjectNode *node = m_model->nodeAt(index))
            node->Expanded = false;
    });
    applyExpanded({});
}

void ProjectTreeView::applyExpanded(const QModelIndex &from)
{
    // Expanding bottom-up keeps the view from laying out the tree once per node.
    const int rows = m_model->rowCount(from);
    for (int row = 0; row < rows; ++row)
        applyExpanded(m_model->index(row, 0, from));
    // The invalid index has no node, so the call for the top level only recurses. With an open
    // root holding an open folder, the folder is expanded first and the root last.
    if (const ProjectNode *node = m_model->nodeAt(from); node && node->Expanded)
        expand(from);
}

ProjectNode *ProjectTreeView::SelectedNode() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : m_model->nodeAt(selected.first());
}

void ProjectTreeView::SelectNode(const ProjectNode *node)
{
    if (!node) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = m_model->indexOf(node);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // Also opens collapsed ancestors, which sets their Expanded flags through the expanded signal.
    scrollTo(index);
}

// The rectangle is in viewport coordinates and is empty for a node inside a collapsed branch.
QRect ProjectTreeView::NodeRect(const ProjectNode *node) const
{
    return visualRect(m_model->indexOf(node));
}

void ProjectTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit nodeDoubleClicked(SelectedNode());
}

} // namespace Quilor
