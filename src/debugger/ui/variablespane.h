#pragma once

#include "debugger/debugstate.h"

#include <QSet>
#include <QWidget>

class QLineEdit;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace Quilor {

// The "Locals" and "Watches" panes: variables as a tree (name, value, type). Structs, unions and
// arrays expand; a value that changed since the last halt is red; an editable value is edited in
// place. The Watches pane also takes new expressions, edits them in place and removes the selected
// one with Delete.
class VariablesPane : public QWidget
{
    Q_OBJECT

public:
    enum class Kind
    {
        Locals,
        Watches
    };
    explicit VariablesPane(Kind kind, QWidget *parent = nullptr);

    // The top-level rows anew; rows that were expanded stay so (their children come again).
    void SetNodes(const QList<VariableNode> &nodes);
    void SetChildren(const QString &parentId, const QList<VariableNode> &children);
    // Said under the tree until the next halt (a value gdb refused).
    void ShowMessage(const QString &text);

    QTreeWidget *Tree() const { return m_tree; }
    QLineEdit *NewWatchEdit() const { return m_newWatch; } // null in the Locals pane

signals:
    void expandRequested(const QString &id);
    void collapseRequested(const QString &id);
    void editRequested(const QString &id, const QString &value);
    void watchAdded(const QString &expression);
    void watchRemoved(int index);
    // A watch's expression edited in place (its name cell).
    void watchEdited(int index, const QString &expression);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(QTreeWidgetItem *item, const VariableNode &node);
    QTreeWidgetItem *itemOf(const QString &id) const;

    Kind m_kind;
    QTreeWidget *m_tree;
    QLineEdit *m_newWatch = nullptr;
    QLabel *m_message;
    QSet<QString> m_expanded;
    bool m_filling = false;
};

} // namespace Quilor
