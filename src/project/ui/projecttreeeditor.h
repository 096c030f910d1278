#pragma once

#include "project/ui/treeeditcommands.h"
#include "project/ui/treemenus.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QModelIndex;
class QStyleOptionViewItem;

namespace Quilor {

class ChoiceMenu;
class ProjectNode;
class ProjectTreeView;
class ValueEditor;
class TMemSegmentForm;
class TProject;

// The user's edits in the project tree: link clicks with their choice menus and value editor,
// check boxes, the context menus of files, folders and memory segments, and drag and drop of
// files and folders (the double click is the project commands'). It watches the tree view's
// pointer and drag events; every change goes through the project model, which the view follows.
class ProjectTreeEditor : public QObject
{
    Q_OBJECT

public:
    // The context menus and dialogs belong to `dialogParent` (the tree when none is given).
    ProjectTreeEditor(TProject &project, ProjectTreeView &tree, QWidget *dialogParent = nullptr);
    ~ProjectTreeEditor() override;

    // The key of the link clicked last; the node of the last right click, or the dragged node.
    QString LastAnchor;
    ProjectNode *ContextNode = nullptr;

    ValueEditor *ValueEditorPopup;
    TMemSegmentForm *MemSegmentForm;
    AddFileServices FileServices;
    // The processor names the tool chain knows, asked for once when the processor is first
    // edited; without it the processor has no completions.
    std::function<QStringList()> KnownProcessors;

    const TreeMenus &Menus() const { return m_menus; }

    // The link key under a point of the viewport, with its node; "" when there is none.
    QString AnchorAt(const QPoint &pos, ProjectNode **node = nullptr) const;
    // True when a left click at this viewport point toggles a check box.
    bool IsOnCheckBox(const QPoint &pos) const;
    // The node's text rectangle in viewport coordinates (as wide as its caption).
    QRect NodeTextRect(const ProjectNode *node) const;

    // Handlers.
    void ProjectTreeViewAnchorClick(ProjectNode *node, const QString &key, const QPoint &globalPos);
    void TreeItemClick(const ChoiceMenu *menu, int index);
    void ProjectTreeViewCheckBoxClick(ProjectNode *node);
    void ProjectTreeViewMouseUp(Qt::MouseButton button, const QPoint &pos, const QPoint &globalPos);
    void NewFolderMnuClick();
    void RenameFolderMnuClick();
    void AddFileMnuClick();
    void RemoveFileMnuClick();
    void NewFlashSegmentMnuClick();
    void NewEepromSegmentMnuClick();
    void NewRamSegmentMnuClick();
    void RemoveSegmentMnuClick();
    void AddNewSegment(ProjectNode *listNode, const QString &title);
    void ProjectTreeViewStartDrag(ProjectNode *node);
    bool ProjectTreeViewDragOver(const QPoint &pos);
    void ProjectTreeViewDragDrop(const QPoint &pos);

    // The drag's data format: the tree moves its own nodes only.
    static QString DragFormat();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStyleOptionViewItem itemOption(const QModelIndex &index) const;
    ProjectNode *nodeAt(const QPoint &pos) const;
    QPoint clientOrigin() const;
    void forgetRemoved(const ProjectNode *node);
    void startDrag();

    TProject &m_project;
    ProjectTreeView &m_tree;
    QWidget *m_viewport;
    TreeMenus m_menus;
    ProjectNode *m_addRemNode = nullptr; // the node AddRemMenu was opened for
    // The left button's press: where, on which node and link.
    QPoint m_pressPos;
    ProjectNode *m_pressNode = nullptr;
    QString m_pressAnchor;
    bool m_pressed = false;
    std::optional<QStringList> m_processors;
};

} // namespace Quilor
