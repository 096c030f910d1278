/*
 * Holds the editing rules of the project tree: which nodes a click, a menu, a dialog or a drag may
 * act on, and the change that follows. An edit first checks where the node lies, by walking up its
 * parents, or what its image tag says, and does nothing when the action does not apply. Changes go
 * through the project, not straight to the node, and mark it modified. File nodes point at entries
 * in the project's list, so an entry is added before its node and removed after it.
 */
#include "project/treeediting.h"

#include "project/captions.h"
#include "project/choicemenu.h"
#include "project/project.h"
#include "shell/filenames.h"
#include "shell/htmltext.h"

#include <algorithm>

namespace Quilor {

namespace {

// Only files of these two kinds take part in the check for used names in AddFiles.
bool isCompiledSource(const QString &path)
{
    return HasExtension(path, u".c") || HasExtension(path, u".s");
}

// FilesNode or a folder for itself, a file node's parent for a file; null outside Files.
ProjectNode *filesParentFor(const TProject &project, ProjectNode *node)
{
    if (!node || !IsInSubtree(project.FilesNode, node))
        return nullptr;
    if (node == project.FilesNode || IsFolderNode(node))
        return node;
    // A node inside the Files branch other than FilesNode itself, so it has a parent.
    return node->parent();
}

bool isSegmentList(const TProject &project, const ProjectNode *node)
{
    return node && (node == project.FlashSegmentsNode || node == project.EepromSegmentsNode ||
                    node == project.RamSegmentsNode);
}

// One past the last column: x 10 and width 20 give 30, where QRect::right() gives 29. The bottom
// helper does the same for rows.
int right(const QRect &r)
{
    return r.x() + r.width();
}

int bottom(const QRect &r)
{
    return r.y() + r.height();
}

} // namespace

// A key leads either to a menu or to a text field. The input rule and the current value are filled
// in only when the key has no menu, so callers should look at menu first.
AnchorClick AnchorClickAction(TProject &project, const ProjectNode *node, const QString &key)
{
    AnchorClick click;
    click.menu = project.MenuForKey(key);
    if (!click.menu) {
        click.rule = InputRuleForKey(key);
        click.text = TProject::GetAnchorValue(node, key);
    }
    return click;
}

// An empty text is refused, so an edit cannot blank a value. The rest is stored in the form that
// the key's rule gives it, inside the caption's anchor, which is where the writer reads it from.
bool ApplyValueEdit(TProject &project, ProjectNode *node, const QString &key, const QString &text)
{
    if (!node || text.isEmpty())
        return false;
    project.SetAnchorValue(node, key, StoredValue(InputRuleForKey(key), text));
    project.MarkModified();
    return true;
}

void ChooseMenuItem(TProject &project, ProjectNode *selected, const QString &lastAnchor,
                    ChoiceMenu &menu, int index)
{
    if (index < 0 || index >= menu.itemTexts().size())
        return;
    project.CheckMenuItem(menu, index);
    QString value = menu.itemTexts()[index];
    // In Qt menu texts '&' marks the shortcut letter. An item written "&Size" must reach the
    // caption as "Size", or the writer would not recognise it.
    value.remove(u'&');
    if (selected)
        project.SetAnchorValue(selected, lastAnchor, value);
    project.MarkModified();
}

// The image tag is the box's state and is what the writer saves; a node with any tag but these two
// is not a check box and is refused.
bool ToggleCheckBox(TProject &project, ProjectNode *node)
{
    if (!node || (node->ImageIndex != ImageTag::Checked && node->ImageIndex != ImageTag::Unchecked))
        return false;
    project.SetImageIndex(node, node->ImageIndex == ImageTag::Checked ? ImageTag::Unchecked
                                                                      : ImageTag::Checked);
    project.MarkModified();
    return true;
}

// Starts from a default plan and returns it unchanged for null and for nodes outside the Files and
// Memory branches. Within them it switches on only what fits the node.
TreeMenuPlan PlanTreeMenu(const TProject &project, const ProjectNode *node)
{
    TreeMenuPlan plan;
    if (!node)
        return plan;
    if (IsInSubtree(project.FilesNode, node)) {
        plan.menu = TreeMenu::AddRem;
        const QString label = TProject::GetNodeLabel(node);
        plan.renameFolderVisible = IsFolderNode(node);
        if (plan.renameFolderVisible)
            plan.renameFolderCaption = QStringLiteral("Rename \"") + label + u'"';
        plan.removeFileVisible = CanRemoveFromFiles(project, node);
        if (plan.removeFileVisible) {
            plan.removeFilePicture = IsFolderNode(node) ? 53 : 52;
            plan.removeFileCaption =
                QStringLiteral("Remove \"") + label + QStringLiteral("\" from Project");
        }
        return plan;
    }
    if (!IsInSubtree(project.MemoryNode, node))
        return plan;
    plan.menu = TreeMenu::MemSegment;
    if (node == project.MemoryNode) {
        // Returns before the climb below, which starts under MemoryNode and would run past the
        // root if it began at MemoryNode itself.
        plan.newFlashSegmentVisible = plan.newEepromSegmentVisible = plan.newRamSegmentVisible =
            true;
        return plan;
    }
    const ProjectNode *list = node;
    // Climbs to the direct child of MemoryNode. For a segment in the Flash list this stops at
    // FlashSegmentsNode, so only a new flash segment is offered; the loop ends because the node is
    // known to lie in this branch.
    while (list->parent() != project.MemoryNode)
        list = list->parent();
    plan.newFlashSegmentVisible = list == project.FlashSegmentsNode;
    plan.newEepromSegmentVisible = list == project.EepromSegmentsNode;
    plan.newRamSegmentVisible = list == project.RamSegmentsNode;
    if (IsSegmentNode(project, node)) {
        plan.removeSegmentVisible = true;
        plan.removeSegmentCaption =
            QStringLiteral("Remove ") + TProject::GetAnchorValue(node, QStringLiteral("name"));
    }
    return plan;
}

bool IsFolderNode(const ProjectNode *node)
{
    return node && node->ImageIndex == ImageTag::Folder;
}

// With a file as context the folder becomes its sibling, placed last in the same parent. Returns
// null when the context is outside Files.
ProjectNode *NewFolder(TProject &project, ProjectNode *context)
{
    ProjectNode *parent = filesParentFor(project, context);
    if (!parent)
        return nullptr;
    ProjectNode *folder =
        project.InsertNode(parent, parent->childCount(),
                           std::make_unique<ProjectNode>(
                               FolderCaptionHtml(QStringLiteral("New_Folder")), ImageTag::Folder));
    project.ExpandNode(parent);
    project.MarkModified();
    return folder;
}

bool RenameFolder(TProject &project, ProjectNode *folder, const QString &name)
{
    if (!IsFolderNode(folder) || name.isEmpty())
        return false;
    project.SetCaption(folder, FolderCaptionHtml(name));
    project.MarkModified();
    return true;
}

// Stops at the first source whose name is taken; files added before it stay in the project and are
// listed in the result. Names are compared without folder or case, so b/MAIN.c is refused after
// a/main.c, even when both come in the same call.
AddFilesResult AddFiles(TProject &project, ProjectNode *target, const QStringList &paths)
{
    AddFilesResult result;
    ProjectNode *parent = filesParentFor(project, target);
    if (!parent)
        return result;
    for (const QString &path : paths) {
        const QString base = FileBaseName(path);
        if (isCompiledSource(path)) {
            const bool taken =
                std::any_of(project.FileList.begin(), project.FileList.end(), [&](const auto &e) {
                    return isCompiledSource(e->Path) &&
                           FileBaseName(e->Path).compare(base, Qt::CaseInsensitive) == 0;
                });
            if (taken) {
                result.errorHtml = QStringLiteral("Name: ") + HtmlEscaped(base) +
                                   QStringLiteral("\n\ris already used by the project");
                return result;
            }
        }
        auto entry = std::make_unique<ProjectFileEntry>();
        entry->Path = path;
        ProjectFileEntry *added = entry.get();
        project.FileList.push_back(std::move(entry));
        project.InsertNode(
            parent, parent->childCount(),
            std::make_unique<ProjectNode>(FileCaptionHtml(path), ImageTag::Plain, added));
        project.MarkModified();
        project.ExpandNode(parent);
        result.added << path;
    }
    return result;
}

// A folder must be emptied first, and FilesNode itself cannot be removed.
bool CanRemoveFromFiles(const TProject &project, const ProjectNode *node)
{
    return node && node != project.FilesNode && IsInSubtree(project.FilesNode, node) &&
           !node->hasChildren();
}

QString RemoveFromFilesQuestionHtml(const ProjectNode *node)
{
    return QStringLiteral("Do you want to remove \"") + HtmlEscaped(TProject::GetNodeLabel(node)) +
           QStringLiteral("\" from the Project?");
}

bool RemoveFromFiles(TProject &project, ProjectNode *node)
{
    if (!CanRemoveFromFiles(project, node))
        return false;
    // Read now, because the node is destroyed when the result of TakeNode is dropped. A folder has
    // no entry, and the list then stays as it is.
    const ProjectFileEntry *entry = node->Entry;
    project.TakeNode(node); // the node goes before its entry, so nothing sees it dangle
    if (entry) {
        auto &list = project.FileList;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [entry](const auto &e) { return e.get() == entry; }),
                   list.end());
    }
    project.MarkModified();
    return true;
}

QString NewSegmentTitle(const TProject &project, const ProjectNode *listNode)
{
    if (!listNode)
        return {};
    if (listNode == project.FlashSegmentsNode)
        return QStringLiteral("New Flash Segment");
    if (listNode == project.EepromSegmentsNode)
        return QStringLiteral("New EEPROM Segment");
    if (listNode == project.RamSegmentsNode)
        return QStringLiteral("New RAM Segment");
    return {};
}

// Appends to one of the three segment lists and returns null for any other node, an empty field or
// a refused character. The address is stored in the form of the hexadecimal rule.
ProjectNode *AddNewSegment(TProject &project, ProjectNode *listNode, const QString &name,
                           const QString &address)
{
    // A character outside the fields' rules could break the caption's anchors.
    if (!isSegmentList(project, listNode) || name.isEmpty() || address.isEmpty() ||
        !IsAcceptedText(InputRule::LettersAndDigits, name) ||
        !IsAcceptedText(InputRule::Hexadecimal, address))
        return nullptr;
    ProjectNode *segment =
        project.InsertNode(listNode, listNode->childCount(),
                           std::make_unique<ProjectNode>(SegmentCaptionHtml(
                               name, StoredValue(InputRule::Hexadecimal, address))));
    project.ExpandNode(listNode);
    project.MarkModified();
    return segment;
}

// Told by the parent alone: a direct child of one of the three lists is a segment.
bool IsSegmentNode(const TProject &project, const ProjectNode *node)
{
    return node && isSegmentList(project, node->parent());
}

QString RemoveSegmentQuestionHtml(const ProjectNode *segment)
{
    return QStringLiteral("Do you want to remove segment \"") +
           HtmlEscaped(TProject::GetAnchorValue(segment, QStringLiteral("name"))) +
           QStringLiteral("\" from the Project?");
}

bool RemoveSegment(TProject &project, ProjectNode *segment)
{
    if (!IsSegmentNode(project, segment))
        return false;
    project.TakeNode(segment);
    project.MarkModified();
    return true;
}

bool CanDrag(const TProject &project, const ProjectNode *node)
{
    return node && node != project.FilesNode && IsInSubtree(project.FilesNode, node);
}

bool CanDropOn(const TProject &project, const ProjectNode *target)
{
    return target && IsInSubtree(project.FilesNode, target);
}

// A file as target means "insert before it", a folder or FilesNode means "append inside". Dropping
// a node on itself or on its own descendant moves nothing, since the node would end up inside
// itself.
bool DropNode(TProject &project, ProjectNode *dragged, ProjectNode *target)
{
    if (!CanDrag(project, dragged) || !CanDropOn(project, target))
        return false;
    bool moved = false;
    if (!IsInSubtree(dragged, target)) {
        std::unique_ptr<ProjectNode> node = project.TakeNode(dragged);
        // The target's row is read after the take, which may have shifted it.
        if (target == project.FilesNode || IsFolderNode(target))
            project.InsertNode(target, target->childCount(), std::move(node));
        else
            project.InsertNode(target->parent(), target->row(), std::move(node));
        moved = true;
    }
    project.MarkModified();
    return moved;
}

// A name's editor starts at the middle of the text, any other 8 pixels right of it. With origin
// 0,0, a text at 10,20 sized 100 by 16 and an editor 24 high, left is 60 or 118 and the top is 36
// - 12 - 4 = 20.
QPoint ValueEditorPosition(const QString &key, const QRect &textRect, const QPoint &origin,
                           int editorHeight)
{
    const int left = key == u"name" ? (textRect.x() + right(textRect)) / 2 : right(textRect) + 8;
    return {origin.x() + left, origin.y() + bottom(textRect) - editorHeight / 2 - 4};
}

// Same height rule as the value editor, but it starts 12 pixels before the text's right edge: 98
// for that text.
QPoint RenameEditorPosition(const QRect &textRect, const QPoint &origin, int editorHeight)
{
    return {origin.x() + right(textRect) - 12,
            origin.y() + bottom(textRect) - editorHeight / 2 - 4};
}

// Places the dialog above the text, with its lower edge 4 pixels below the text's top: a top of
// 220 and a height of 100 give y 124.
QPoint SegmentDialogPosition(const QRect &textRect, const QPoint &origin, int dialogHeight)
{
    return {origin.x() + textRect.x() + 2, origin.y() + textRect.y() - dialogHeight + 4};
}

} // namespace Quilor
