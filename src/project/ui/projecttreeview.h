#pragma once

#include <QTreeView>

namespace Quilor {

class CaptionDelegate;
class ProjectNode;
class ProjectTreeModel;
class TProject;

// The tree on the "Project" page: the project's nodes with their HTML captions, expanded as the
// nodes' Expanded flags say (and keeping those flags in step with the user's expanding).
class ProjectTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit ProjectTreeView(TProject &project, QWidget *parent = nullptr);

    ProjectTreeModel *projectModel() const { return m_model; }
    ProjectNode *SelectedNode() const;
    void SelectNode(const ProjectNode *node);
    QRect NodeRect(const ProjectNode *node) const;

signals:
    // A double click on the tree (the selected node is the one clicked).
    void nodeDoubleClicked(Quilor::ProjectNode *node);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void applyExpanded(const QModelIndex &from);

    TProject &m_project;
    ProjectTreeModel *m_model;
    CaptionDelegate *m_delegate;
};

} // namespace Quilor
