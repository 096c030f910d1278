#pragma once

#include <QHash>

class QAction;
class QMenu;
class QWidget;

namespace Quilor {

class ChoiceMenu;
class TProject;
struct TreeMenuPlan;

// The project tree's pop-up menus. The tree editor makes them, owned by the window it is given,
// and shows them.
struct TreeMenus
{
    QHash<const ChoiceMenu *, QMenu *> choice; // radio items following the model's checked item
    QMenu *AddRemMenu = nullptr;
    QAction *RenameFolderMnu = nullptr;
    QAction *NewFolderMnu = nullptr;
    QAction *AddFileMnu = nullptr;
    QAction *RemoveFileMnu = nullptr;
    QMenu *MemSegmentMnu = nullptr;
    QAction *NewFlashSegmentMnu = nullptr;
    QAction *NewEepromSegmentMnu = nullptr;
    QAction *NewRamSegmentMnu = nullptr;
    QAction *RemoveSegmentMnu = nullptr;
};

// The menus, owned by `owner`; each choice menu's radio items follow the project's checked item.
TreeMenus CreateTreeMenus(TProject &project, QWidget *owner);

// Sets the run-time captions, pictures and visibility of the context menus' items.
void ApplyTreeMenuPlan(const TreeMenus &menus, const TreeMenuPlan &plan);

// The picture of the main image list an item shows, as ApplyTreeMenuPlan last set it (-1 when
// it has set none).
int TreeMenuPicture(const QAction *action);

} // namespace Quilor
