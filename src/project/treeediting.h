#pragma once

#include "project/valueinput.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace Quilor {

class ChoiceMenu;
class ProjectNode;
class TProject;

// The edits the user makes in the project tree. Each one changes the model through TProject (so
// the view follows its signals) and marks the project modified; none asks the user anything:
// questions are returned as texts for the caller to put through the asker.

// ---- Links in captions ------------------------------------------------------------------------

// What a click on the link `key` of `node` opens: the choice menu of a choice key, else the value
// editor with its input rule and the value it starts with.
struct AnchorClick
{
    ChoiceMenu *menu = nullptr;
    InputRule rule = InputRule::LettersAndDigits;
    QString text;
};
AnchorClick AnchorClickAction(TProject &project, const ProjectNode *node, const QString &key);

// The value editor closed with OK on `text` (already trimmed by FinishValueEdit): an empty text
// changes nothing; else the value goes into the anchor (hexadecimal in upper case). True when
// the caption was set.
bool ApplyValueEdit(TProject &project, ProjectNode *node, const QString &key, const QString &text);

// Item `index` of `menu` clicked: the item is checked (radio) and its text becomes the value of
// the anchor `lastAnchor` of the selected node, so the menu and the caption agree.
void ChooseMenuItem(TProject &project, ProjectNode *selected, const QString &lastAnchor,
                    ChoiceMenu &menu, int index);

// Switches a check-box node between unchecked and checked; false for a node that is no check box.
bool ToggleCheckBox(TProject &project, ProjectNode *node);

// ---- Context menus ----------------------------------------------------------------------------

enum class TreeMenu
{
    None,
    AddRem,
    MemSegment
};

// Which context menu a right click on a node opens and how its run-time items look. The fixed
// items ("New Folder", "Add File to Project") are always shown in the Files menu.
struct TreeMenuPlan
{
    TreeMenu menu = TreeMenu::None;
    // AddRemMenu
    bool renameFolderVisible = false;
    QString renameFolderCaption;
    bool removeFileVisible = false;
    QString removeFileCaption;
    int removeFilePicture = 0;
    // MemSegmentMnu
    bool newFlashSegmentVisible = false;
    bool newEepromSegmentVisible = false;
    bool newRamSegmentVisible = false;
    bool removeSegmentVisible = false;
    QString removeSegmentCaption;
};
TreeMenuPlan PlanTreeMenu(const TProject &project, const ProjectNode *node);

// ---- Files subtree ----------------------------------------------------------------------------

bool IsFolderNode(const ProjectNode *node);

// Adds a folder "New_Folder" as the last child of `context` (FilesNode or a folder) or of a file
// node's parent, and expands that parent. Null when `context` is outside the Files subtree.
ProjectNode *NewFolder(TProject &project, ProjectNode *context);
// Renames a folder; an empty name changes nothing. Names need not be unique.
bool RenameFolder(TProject &project, ProjectNode *folder, const QString &name);

struct AddFilesResult
{
    QStringList added; // the paths added, in order; each is to be handed to the parser
    QString errorHtml; // the name message when a compiled source's base name was taken, else ""
};
// Adds the chosen files, in order, under `target` (FilesNode or a folder) or under a file node's
// parent. Two compiled sources (".c", ".s") may not share a base name; the first file that
// would stops the command and the files after it are not added.
AddFilesResult AddFiles(TProject &project, ProjectNode *target, const QStringList &paths);

// The Files menu's removal rule: a file, or a folder without children.
bool CanRemoveFromFiles(const TProject &project, const ProjectNode *node);
QString RemoveFromFilesQuestionHtml(const ProjectNode *node);
// Deletes the node and, for a file, its FileList entry; the file on disk is not touched.
bool RemoveFromFiles(TProject &project, ProjectNode *node);

// ---- Memory segments --------------------------------------------------------------------------

// "New Flash Segment", "New EEPROM Segment" or "New RAM Segment" for the three segment lists,
// "" for any other node.
QString NewSegmentTitle(const TProject &project, const ProjectNode *listNode);
// Adds a segment as the list's last child (address in upper case) and expands the list; null
// when a field is empty, holds a character its field refuses, or `listNode` is no segment list.
ProjectNode *AddNewSegment(TProject &project, ProjectNode *listNode, const QString &name,
                           const QString &address);
bool IsSegmentNode(const TProject &project, const ProjectNode *node);
QString RemoveSegmentQuestionHtml(const ProjectNode *segment);
bool RemoveSegment(TProject &project, ProjectNode *segment);

// ---- Drag and drop ----------------------------------------------------------------------------

// A drag starts from any node of the Files subtree except FilesNode itself.
bool CanDrag(const TProject &project, const ProjectNode *node);
// A drop is accepted over FilesNode and anything inside it.
bool CanDropOn(const TProject &project, const ProjectNode *target);
// Moves `dragged` onto `target`: into FilesNode or a folder as its last child, else just before
// target under target's parent. A drop onto the dragged node or into its own subtree moves
// nothing but, like every accepted drop, marks the project modified. True when it moved.
bool DropNode(TProject &project, ProjectNode *dragged, ProjectNode *target);

// ---- Placement of the popups ------------------------------------------------------------------
// `textRect` is the node's text rectangle in tree coordinates, its right and bottom edges
// exclusive (x + width, y + height); `origin` is the tree's client origin on the screen.

QPoint ValueEditorPosition(const QString &key, const QRect &textRect, const QPoint &origin,
                           int editorHeight);
QPoint RenameEditorPosition(const QRect &textRect, const QPoint &origin, int editorHeight);
// The segment dialog's pointer, at its bottom left, points at the list node.
QPoint SegmentDialogPosition(const QRect &textRect, const QPoint &origin, int dialogHeight);

} // namespace Quilor
