/*
 * Shows variables in a tree whose children are loaded on demand, and turns the user's actions into
 * signals without changing any variable itself. SetNodes rebuilds the top level, and a row with
 * children gets a placeholder until SetChildren delivers the real ones for its id. The ids of
 * expanded rows outlive a rebuild, so rows can be reopened. While the pane writes to the tree
 * itself, m_filling is set so that the tree's own signals are not passed on as user actions.
 */
#include "debugger/ui/variablespane.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Quilor {

using namespace Qt::StringLiterals;

namespace {

constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kIdRole = Qt::UserRole;
constexpr int kPlaceholderRole = Qt::UserRole + 1;
// Item flags cover a whole row, not one column. This role records whether the value cell itself
// may be edited, since a watch row is editable for its name as well.
constexpr int kValueEditableRole = Qt::UserRole + 2;

} // namespace

VariablesPane::VariablesPane(Kind kind, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_tree(new QTreeWidget(this)), m_message(new QLabel(this))
{
    const QString title = kind == Kind::Locals ? u"Locals"_s : u"Watches"_s;
    setObjectName(kind == Kind::Locals ? u"LocalsPane"_s : u"WatchesPane"_s);
    setWindowTitle(title);
    setAccessibleName(title);
    m_tree->setAccessibleName(title);
    m_tree->setHeaderLabels({u"Name"_s, u"Value"_s, u"Type"_s});
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_tree->header()->setStretchLastSection(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (kind == Kind::Watches) {
        m_newWatch = new QLineEdit(this);
        m_newWatch->setPlaceholderText(u"Add a watch: type an expression and press Enter"_s);
        m_newWatch->setAccessibleName(u"New watch expression"_s);
        connect(m_newWatch, &QLineEdit::returnPressed, this, [this] {
            const QString expression = m_newWatch->text().trimmed();
            if (expression.isEmpty())
                return;
            m_newWatch->clear();
            emit watchAdded(expression);
        });
        layout->addWidget(m_newWatch);
        // Only the Watches pane filters the tree's keys, so Delete has no special meaning in
        // Locals.
        m_tree->installEventFilter(this);
    }
    layout->addWidget(m_tree);
    layout->addWidget(m_message);

    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        const QString id = item->data(kNameColumn, kIdRole).toString();
        // The id is recorded even while filling; only the request is held back then, so restoring
        // an expanded row asks for nothing.
        m_expanded.insert(id);
        if (!m_filling)
            emit expandRequested(id);
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        const QString id = item->data(kNameColumn, kIdRole).toString();
        m_expanded.remove(id);
        if (!m_filling)
            emit collapseRequested(id);
    });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Each setText or setData in fill raises this signal too. Without the guard, every refresh
        // would be reported as edits by the user.
        if (m_filling)
            return;
        // A name edit counts only for a top-level watch and is reported by its row index; a value
        // edit is reported by the variable's id.
        if (column == kValueColumn && item->data(kNameColumn, kValueEditableRole).toBool())
            emit editRequested(item->data(kNameColumn, kIdRole).toString(), item->text(column));
        else if (column == kNameColumn && m_kind == Kind::Watches && !item->parent())
            emit watchEdited(m_tree->indexOfTopLevelItem(item), item->text(column).trimmed());
    });
}

void VariablesPane::fill(QTreeWidgetItem *item, const VariableNode &node)
{
    item->setText(kNameColumn, node.Name);
    // An error takes the place of the value, and such a row cannot have its value edited.
    item->setText(kValueColumn, node.Error.isEmpty() ? node.Value : node.Error);
    item->setText(kTypeColumn, node.Type);
    item->setData(kNameColumn, kIdRole, node.Id);
    item->setForeground(kValueColumn, node.Changed           ? QBrush(Qt::red)
                                      : node.Error.isEmpty() ? QBrush()
                                                             : QBrush(Qt::gray));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool valueEditable = node.Editable && node.Error.isEmpty() && !node.Id.isEmpty();
    item->setData(kNameColumn, kValueEditableRole, valueEditable);
    if (valueEditable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    // takeChildren only detaches the rows, which leaves their deletion to the caller.
    qDeleteAll(item->takeChildren());
    if (node.ChildCount > 0) {
        // A placeholder gives the row its expander until the children are listed.
        auto *placeholder = new QTreeWidgetItem(item);
        placeholder->setData(kNameColumn, kPlaceholderRole, true);
        placeholder->setFlags(Qt::ItemIsEnabled);
    }
}

void VariablesPane::SetNodes(const QList<VariableNode> &nodes)
{
    m_filling = true;
    m_message->hide();
    // The set is copied before the tree is cleared and put back afterwards, so ids with no row at
    // this halt are still remembered for a later one.
    const QSet<QString> expanded = m_expanded;
    m_tree->clear();
    for (const VariableNode &node : nodes) {
        auto *item = new QTreeWidgetItem(m_tree);
        // fill sets the flags from scratch, so the watch's editable flag has to be added after it.
        fill(item, node);
        // A watch's expression is edited where it is shown; its value too, when gdb allows.
        if (m_kind == Kind::Watches)
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (node.ChildCount > 0 && expanded.contains(node.Id))
            item->setExpanded(true);
    }
    m_expanded = expanded;
    m_filling = false;
    m_tree->resizeColumnToContents(kNameColumn);
}

void VariablesPane::SetChildren(const QString &parentId, const QList<VariableNode> &children)
{
    QTreeWidgetItem *parent = itemOf(parentId);
    // An id that no longer has a row, for example after a rebuild, is ignored.
    if (!parent)
        return;
    m_filling = true;
    // This removes the placeholder, or the children from an earlier listing.
    qDeleteAll(parent->takeChildren());
    for (const VariableNode &node : children) {
        auto *item = new QTreeWidgetItem(parent);
        fill(item, node);
        // A nested row that reopens here shows its own placeholder until SetChildren is called
        // with its id.
        if (node.ChildCount > 0 && m_expanded.contains(node.Id))
            item->setExpanded(true);
    }
    m_filling = false;
}

QTreeWidgetItem *VariablesPane::itemOf(const QString &id) const
{
    // Placeholder rows carry no id and would read as an empty string, so an empty id must not
    // reach the search.
    if (id.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(kNameColumn, kIdRole).toString() == id)
            return *it;
    return nullptr;
}

void VariablesPane::ShowMessage(const QString &text)
{
    m_message->setText(text);
    // An empty text hides the label, which gives its space back to the tree.
    m_message->setVisible(!text.isEmpty());
}

bool VariablesPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        QTreeWidgetItem *item = m_tree->currentItem();
        // Only a top-level row is a watch. Delete on a member of a struct or array falls through
        // to the normal handling.
        if (item && !item->parent()) {
            emit watchRemoved(m_tree->indexOfTopLevelItem(item));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Quilor
