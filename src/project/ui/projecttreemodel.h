#pragma once

#include <QAbstractItemModel>

namespace Quilor {

class ProjectNode;
class TProject;

// The project tree as an item model: one column, the root node as the only top-level row. It
// follows the project's tree signals, so every change of the tree reaches the views.
class ProjectTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role
    {
        CaptionRole = Qt::UserRole + 1,
        ImageTagRole
    };

    explicit ProjectTreeModel(TProject &project, QObject *parent = nullptr);

    ProjectNode *nodeAt(const QModelIndex &index) const;
    QModelIndex indexOf(const ProjectNode *node) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    TProject &m_project;
};

} // namespace Quilor
