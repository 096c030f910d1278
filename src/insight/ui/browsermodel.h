#pragma once

#include "insight/browsertree.h"

#include <QAbstractItemModel>
#include <QStyledItemDelegate>

#include <vector>

namespace Quilor {

// The symbol tree as an item model: one column, each item one BrowserNode (its index in the tree
// is the item's internal id).
class BrowserModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr const char *MimeType = "application/x-quilor-browser-node";

    explicit BrowserModel(QObject *parent = nullptr);

    const BrowserTree &Tree() const { return m_tree; }
    // Replaces the whole tree (a model reset).
    void SetTree(BrowserTree tree);

    // The node of an item, -1 for none.
    static int NodeOf(const QModelIndex &index);
    QModelIndex IndexOf(int node) const;

    // The declaration as a hover hint, while `on`.
    void SetHoverHints(bool on) { m_hoverHints = on; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

private:
    void computeRows();

    BrowserTree m_tree;
    std::vector<int> m_row; // each node's row under its parent
    bool m_hoverHints = false;
};

// What the painting needs to know of its browser.
class BrowserLook
{
public:
    virtual ~BrowserLook() = default;
    virtual bool OwnPainting() const = 0; // colours on and not busy
    virtual int FolderImage() const = 0;
};

// Paints a symbol as its short name in bold, its arguments in maroon and ": " and its type in
// grey; a folder as its name in bold navy.
class BrowserDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    BrowserDelegate(const BrowserModel &model, const BrowserLook &look, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The pieces of a symbol's caption after the bold name: the arguments, then the type part.
    static QString TypePart(const TStatement &s);

private:
    const BrowserModel &m_model;
    const BrowserLook &m_look;
};

} // namespace Quilor
