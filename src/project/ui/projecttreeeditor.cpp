/*
 * Turns pointer and drag events of the tree's viewport into edits of the project. eventFilter
 * tells link clicks, check boxes, context menus and drags apart and calls the matching handler,
 * which passes the change on to functions working on m_project. ContextNode, m_addRemNode and
 * m_pressNode carry a target from one event to a later one, so forgetRemoved clears them when
 * their node leaves the tree. LastAnchor does the same for a link whose choice menu is answered
 * later.
 */
#include "project/ui/projecttreeeditor.h"

#include "project/project.h"
#include "project/treeediting.h"
#include "project/ui/captiondelegate.h"
#include "project/ui/memorysegmentdialog.h"
#include "project/ui/projecttreemodel.h"
#include "project/ui/projecttreeview.h"
#include "project/ui/valueeditor.h"
#include "shell/ui/scaling.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

namespace Quilor {

ProjectTreeEditor::ProjectTreeEditor(TProject &project, ProjectTreeView &tree,
                                     QWidget *dialogParent)
    : QObject(&tree),
      ValueEditorPopup(new ValueEditor(project, dialogParent ? dialogParent : &tree)),
      MemSegmentForm(new TMemSegmentForm(dialogParent ? dialogParent : &tree)), m_project(project),
      m_tree(tree), m_menus(CreateTreeMenus(project, dialogParent ? dialogParent : &tree))
{
    const TreeMenus &menus = m_menus;
    m_viewport = tree.viewport();
    m_viewport->installEventFilter(this);
    // Drag and drop events go to the viewport, not to the tree around it, so the viewport has to
    // accept them.
    m_viewport->setAcceptDrops(true);

    connect(&project, &TProject::nodeExpanded, this,
            [this](ProjectNode *node) { m_tree.expand(m_tree.projectModel()->indexOf(node)); });
    // The signal comes before the removal, while the subtree can still be searched for the held
    // nodes.
    connect(&project, &TProject::nodeAboutToBeRemoved, this, &ProjectTreeEditor::forgetRemoved);
    connect(&project, &TProject::treeAboutToBeReset, this, [this] { forgetRemoved(nullptr); });

    const std::pair<QAction *, void (ProjectTreeEditor::*)()> items[] = {
        {menus.NewFolderMnu, &ProjectTreeEditor::NewFolderMnuClick},
        {menus.RenameFolderMnu, &ProjectTreeEditor::RenameFolderMnuClick},
        {menus.AddFileMnu, &ProjectTreeEditor::AddFileMnuClick},
        {menus.RemoveFileMnu, &ProjectTreeEditor::RemoveFileMnuClick},
        {menus.NewFlashSegmentMnu, &ProjectTreeEditor::NewFlashSegmentMnuClick},
        {menus.NewEepromSegmentMnu, &ProjectTreeEditor::NewEepromSegmentMnuClick},
        {menus.NewRamSegmentMnu, &ProjectTreeEditor::NewRamSegmentMnuClick},
        {menus.RemoveSegmentMnu, &ProjectTreeEditor::RemoveSegmentMnuClick}};
    for (const auto &[item, handler] : items)
        connect(item, &QAction::triggered, this, handler);
    for (auto it = menus.choice.cbegin(); it != menus.choice.cend(); ++it) {
        const QList<QAction *> choices = it.value()->actions();
        // The action's position in its menu is what reaches ChooseMenuItem as the choice, so the
        // actions must keep the order of the model's choices. It is captured by value because the
        // loop is long over when a click comes.
        for (qsizetype i = 0; i < choices.size(); ++i)
            connect(choices[i], &QAction::triggered, this,
                    [this, menu = it.key(), i] { TreeItemClick(menu, int(i)); });
    }
}

ProjectTreeEditor::~ProjectTreeEditor() = default;

QString ProjectTreeEditor::DragFormat()
{
    return QStringLiteral("application/x-quilor-project-node");
}

QStyleOptionViewItem ProjectTreeEditor::itemOption(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    // initFrom sets the rectangle to the whole viewport, so the row's own rectangle has to be
    // assigned after it.
    option.initFrom(m_tree.viewport());
    option.widget = &m_tree;
    option.font = m_tree.font();
    option.rect = m_tree.visualRect(index);
    return option;
}

ProjectNode *ProjectTreeEditor::nodeAt(const QPoint &pos) const
{
    return m_tree.projectModel()->nodeAt(m_tree.indexAt(pos));
}

QPoint ProjectTreeEditor::clientOrigin() const
{
    // The viewport's corner is used and not the tree's, because node rectangles are in viewport
    // coordinates.
    return m_tree.viewport()->mapToGlobal(QPoint(0, 0));
}

QString ProjectTreeEditor::AnchorAt(const QPoint &pos, ProjectNode **node) const
{
    const QModelIndex index = m_tree.indexAt(pos);
    // The node is reported before the link test, so the caller gets it even when the point is on
    // no link. The press handling needs this to drag a node by its plain text.
    if (node)
        *node = m_tree.projectModel()->nodeAt(index);
    const auto *delegate = qobject_cast<const CaptionDelegate *>(m_tree.itemDelegate());
    if (!index.isValid() || !delegate)
        return {};
    const QStyleOptionViewItem option = itemOption(index);
    // The delegate takes a position relative to the row: with the row at (20, 40), the point (50,
    // 45) becomes (30, 5).
    return delegate->anchorAt(option, index, pos - option.rect.topLeft());
}

bool ProjectTreeEditor::IsOnCheckBox(const QPoint &pos) const
{
    const QModelIndex index = m_tree.indexAt(pos);
    const ProjectNode *node = m_tree.projectModel()->nodeAt(index);
    if (!node || (node->ImageIndex != ImageTag::Unchecked && node->ImageIndex != ImageTag::Checked))
        return false;
    const QRect area = m_tree.visualRect(index);
    // The check box covers the start of the row, right edge excluded: with the left edge at 40 and
    // a scaled width of 16, x from 40 to 55 hits and 56 does not. The height needs no test, since
    // indexAt has already picked the row.
    return pos.x() >= area.left() && pos.x() < area.left() + Scaled(16, &m_tree);
}

QRect ProjectTreeEditor::NodeTextRect(const ProjectNode *node) const
{
    const QModelIndex index = m_tree.projectModel()->indexOf(node);
    QRect rect = m_tree.visualRect(index);
    if (const QAbstractItemDelegate *delegate = m_tree.itemDelegate())
        rect.setWidth(std::min(rect.width(), delegate->sizeHint(itemOption(index), index).width()));
    return rect;
}

void ProjectTreeEditor::ProjectTreeViewAnchorClick(ProjectNode *node, const QString &key,
                                                   const QPoint &globalPos)
{
    // Kept for TreeItemClick: popup returns at once, and the user's choice arrives later as a
    // signal of its own.
    LastAnchor = key;
    const AnchorClick click = AnchorClickAction(m_project, node, key);
    if (click.menu) {
        if (QMenu *popup = m_menus.choice.value(click.menu))
            popup->popup(globalPos);
        return;
    }
    QStringList known;
    if (key == u"cpu" && KnownProcessors) {
        // The optional also remembers an empty answer, so the tool chain is not asked again when
        // it knew no names.
        if (!m_processors)
            m_processors = KnownProcessors();
        known = *m_processors;
    }
    const QPoint at =
        ValueEditorPosition(key, NodeTextRect(node), clientOrigin(), ValueEditorPopup->height());
    // The project is changed only when the value editor reports that the input was accepted.
    if (ValueEditorPopup->Execute(click.rule, click.text, at, known,
                                  QStringLiteral("Not a processor the installed avr-gcc knows")))
        ApplyValueEdit(m_project, node, key, ValueEditorPopup->text());
}

void ProjectTreeEditor::TreeItemClick(const ChoiceMenu *menu, int index)
{
    // The popup is tied to a const menu, so the project is asked for its own changeable one by
    // key. Nothing happens when it has none for that key.
    if (ChoiceMenu *model = m_project.MenuForKey(menu->key()))
        ChooseMenuItem(m_project, m_tree.SelectedNode(), LastAnchor, *model, index);
}

void ProjectTreeEditor::ProjectTreeViewCheckBoxClick(ProjectNode *node)
{
    ToggleCheckBox(m_project, node);
}

void ProjectTreeEditor::ProjectTreeViewMouseUp(Qt::MouseButton button, const QPoint &pos,
                                               const QPoint &globalPos)
{
    if (button == Qt::LeftButton)
        return;
    ProjectNode *node = nodeAt(pos);
    // Stored before the menu is planned, so a click that opens no menu still replaces the previous
    // target.
    ContextNode = node;
    const TreeMenuPlan plan = PlanTreeMenu(m_project, node);
    if (plan.menu == TreeMenu::None)
        return;
    m_tree.SelectNode(node);
    ApplyTreeMenuPlan(m_menus, plan);
    if (plan.menu == TreeMenu::AddRem) {
        // Kept apart from ContextNode, which a drag also sets. RemoveFileMnuClick works on this
        // node.
        m_addRemNode = node;
        m_menus.AddRemMenu->popup(globalPos);
    } else {
        m_menus.MemSegmentMnu->popup(globalPos);
    }
}

void ProjectTreeEditor::NewFolderMnuClick()
{
    NewFolder(m_project, ContextNode);
}

void ProjectTreeEditor::RenameFolderMnuClick()
{
    ProjectNode *folder = ContextNode;
    // The action can be triggered whatever the context node is, so anything but a folder is turned
    // away here.
    if (!IsFolderNode(folder))
        return;
    const QPoint at =
        RenameEditorPosition(NodeTextRect(folder), clientOrigin(), ValueEditorPopup->height());
    if (ValueEditorPopup->Execute(InputRule::AnyText, TProject::GetNodeLabel(folder), at))
        RenameFolder(m_project, folder, ValueEditorPopup->text());
}

void ProjectTreeEditor::AddFileMnuClick()
{
    AddFileCommand(m_project, ContextNode, FileServices);
}

void ProjectTreeEditor::RemoveFileMnuClick()
{
    RemoveFromFilesCommand(m_project, m_addRemNode);
}

void ProjectTreeEditor::NewFlashSegmentMnuClick()
{
    // The new segment goes to the list itself and not to ContextNode, so it does not matter which
    // row of the list was clicked. The EEPROM and RAM commands work the same way.
    AddNewSegment(m_project.FlashSegmentsNode,
                  NewSegmentTitle(m_project, m_project.FlashSegmentsNode));
}

void ProjectTreeEditor::NewEepromSegmentMnuClick()
{
    AddNewSegment(m_project.EepromSegmentsNode,
                  NewSegmentTitle(m_project, m_project.EepromSegmentsNode));
}

void ProjectTreeEditor::NewRamSegmentMnuClick()
{
    AddNewSegment(m_project.RamSegmentsNode, NewSegmentTitle(m_project, m_project.RamSegmentsNode));
}

void ProjectTreeEditor::RemoveSegmentMnuClick()
{
    RemoveSegmentCommand(m_project, ContextNode);
}

void ProjectTreeEditor::AddNewSegment(ProjectNode *listNode, const QString &title)
{
    if (!listNode)
        return;
    // The row must be visible before its rectangle is asked for, since a hidden row has an empty
    // one and the balloon would point at the wrong place.
    m_project.ExpandNode(m_project.MemoryNode);
    m_tree.scrollTo(m_tree.projectModel()->indexOf(listNode));
    // The form is reused, so the last segment's input has to be cleared before each showing.
    MemSegmentForm->Prepare(title);
    const QPoint at =
        SegmentDialogPosition(NodeTextRect(listNode), clientOrigin(), MemSegmentForm->height());
    if (MemSegmentForm->Execute(at))
        Quilor::AddNewSegment(m_project, listNode, MemSegmentForm->NameEdit->text(),
                              MemSegmentForm->AddrEdit->text());
}

void ProjectTreeEditor::ProjectTreeViewStartDrag(ProjectNode *node)
{
    ContextNode = node;
}

bool ProjectTreeEditor::ProjectTreeViewDragOver(const QPoint &pos)
{
    ProjectNode *node = nodeAt(pos);
    // ContextNode is the dragged node here, and it can become null during the drag when that node
    // is removed from the project.
    if (!ContextNode || !CanDropOn(m_project, node))
        return false;
    m_tree.SelectNode(node); // the selection follows the pointer
    return true;
}

void ProjectTreeEditor::ProjectTreeViewDragDrop(const QPoint &pos)
{
    if (!m_tree.SelectedNode())
        return;
    ProjectNode *dragged = ContextNode; // a move forgets it while the node is out of the tree
    if (DropNode(m_project, dragged, nodeAt(pos)))
        m_tree.SelectNode(dragged);
}

void ProjectTreeEditor::startDrag()
{
    ProjectTreeViewStartDrag(m_pressNode);
    // Cleared before exec, which returns only when the drag has ended. A press left standing could
    // start another drag or be taken for a link click.
    m_pressed = false;
    auto *drag = new QDrag(m_tree.viewport());
    auto *data = new QMimeData;
    // The data is empty because the format name alone marks the drag as the tree's own. The node
    // itself travels in ContextNode.
    data->setData(DragFormat(), QByteArray());
    // The drag takes ownership of the data, and Qt deletes the drag object itself after use.
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void ProjectTreeEditor::forgetRemoved(const ProjectNode *node)
{
    for (ProjectNode **held : {&ContextNode, &m_addRemNode, &m_pressNode}) {
        // A null node means the whole tree goes. Otherwise removing a folder also forgets a held
        // file inside it.
        if (!node || IsInSubtree(node, *held))
            *held = nullptr;
    }
}

bool ProjectTreeEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Compared with the pointer kept from the start: while the tree is destroyed its viewport
    // still gets events, and the tree may no longer be asked for it.
    if (watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const QPoint pos = mouse->position().toPoint();
        m_pressed = true;
        m_pressPos = pos;
        m_pressAnchor = AnchorAt(pos, &m_pressNode);
        // A check box acts on the press. Clearing the link key keeps the release from counting as
        // a link click as well.
        if (IsOnCheckBox(pos)) {
            ProjectTreeViewCheckBoxClick(m_pressNode);
            m_pressAnchor.clear();
        }
        // The event is not consumed, so the view still does its own work for the press, such as
        // moving the selection.
        break;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // manhattanLength adds both axes: with a start distance of 10, a move by (6, 4) starts the
        // drag and one by (6, 3) does not. Shorter moves leave the press alive, so a slightly
        // shaky click still works.
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton) ||
            !CanDrag(m_project, m_pressNode) ||
            (mouse->position().toPoint() - m_pressPos).manhattanLength() <
                QApplication::startDragDistance())
            break;
        startDrag();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        if (mouse->button() != Qt::LeftButton) {
            ProjectTreeViewMouseUp(mouse->button(), pos, mouse->globalPosition().toPoint());
            break;
        }
        // The release ends the press whether or not it becomes a click.
        const bool pressed = std::exchange(m_pressed, false);
        ProjectNode *node = nullptr;
        const QString key = AnchorAt(pos, &node);
        // A click needs the same link on the same node at press and release, so sliding off a link
        // before letting go cancels it.
        if (pressed && !key.isEmpty() && key == m_pressAnchor && node == m_pressNode)
            ProjectTreeViewAnchorClick(node, key, mouse->globalPosition().toPoint());
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so the cast holds for both event types.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // The format is tested first, so a drag from elsewhere does not move the selection.
        if (drag->mimeData()->hasFormat(DragFormat()) &&
            ProjectTreeViewDragOver(drag->position().toPoint()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Consumed even when refused, or the view would apply its own drag handling to the event.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A drop in another format changes nothing and is not accepted, but it is still kept from
        // the view.
        if (drop->mimeData()->hasFormat(DragFormat())) {
            ProjectTreeViewDragDrop(drop->position().toPoint());
            drop->acceptProposedAction();
        }
        return true;
    }
    default:
        break;
    }
    return false;
}

} // namespace Quilor
