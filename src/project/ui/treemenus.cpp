#include "project/ui/treemenus.h"

#include "project/treeediting.h"
#include "shell/ui/mainform.h"
#include "shell/ui/pictureicons.h"

#include <QAction>
#include <QMenu>

namespace Quilor {

namespace {

const char kPicture[] = "treePicture";

// A caption shown as it is: "&" in a name must not turn into a mnemonic.
QString literalText(const QString &text)
{
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

void setItem(QAction *item, bool visible, const QString &caption)
{
    item->setVisible(visible);
    item->setText(literalText(caption));
}

} // namespace

TreeMenus TreeMenusOf(const TMainForm &form)
{
    TreeMenus menus;
    menus.choice = form.ChoiceMenus;
    menus.AddRemMenu = form.AddRemMenu;
    menus.RenameFolderMnu = form.RenameFolderMnu;
    menus.NewFolderMnu = form.NewFolderMnu;
    menus.AddFileMnu = form.AddFileMnu;
    menus.RemoveFileMnu = form.RemoveFileMnu;
    menus.MemSegmentMnu = form.MemSegmentMnu;
    menus.NewFlashSegmentMnu = form.NewFlashSegmentMnu;
    menus.NewEepromSegmentMnu = form.NewEepromSegmentMnu;
    menus.NewRamSegmentMnu = form.NewRamSegmentMnu;
    menus.RemoveSegmentMnu = form.RemoveSegmentMnu;
    return menus;
}

void ApplyTreeMenuPlan(const TreeMenus &menus, const TreeMenuPlan &plan)
{
    setItem(menus.RenameFolderMnu, plan.renameFolderVisible, plan.renameFolderCaption);
    setItem(menus.RemoveFileMnu, plan.removeFileVisible, plan.removeFileCaption);
    if (plan.removeFileVisible && TreeMenuPicture(menus.RemoveFileMnu) != plan.removeFilePicture) {
        menus.RemoveFileMnu->setProperty(kPicture, plan.removeFilePicture);
        menus.RemoveFileMnu->setIcon(PictureIcon(plan.removeFilePicture));
    }
    menus.NewFlashSegmentMnu->setVisible(plan.newFlashSegmentVisible);
    menus.NewEepromSegmentMnu->setVisible(plan.newEepromSegmentVisible);
    menus.NewRamSegmentMnu->setVisible(plan.newRamSegmentVisible);
    setItem(menus.RemoveSegmentMnu, plan.removeSegmentVisible, plan.removeSegmentCaption);
}

int TreeMenuPicture(const QAction *action)
{
    const QVariant picture = action->property(kPicture);
    return picture.isValid() ? picture.toInt() : -1;
}

} // namespace Quilor
