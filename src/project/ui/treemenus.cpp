/*
 * Builds the pop-up menus of the project tree and keeps what they show in step with the project.
 * Choice menus follow their ChoiceMenu by themselves: each popup copies the checked index when it
 * is built, when it is about to show and when the project reports a change. Context menus are
 * passive, so ApplyTreeMenuPlan() has to run with a fresh plan before one is shown. A click
 * changes nothing in the project here; whoever holds the menus connects the actions.
 */
#include "project/ui/treemenus.h"

#include "project/project.h"
#include "project/treeediting.h"
#include "shell/ui/pictureicons.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace Quilor {

namespace {

// Dynamic property that remembers the picture number last set on an action, since a QIcon cannot
// be asked for it.
const char kPicture[] = "treePicture";

// A caption shown as it is: "&" in a name must not turn into a mnemonic.
QString literalText(const QString &text)
{
    // For example, "R&D" becomes "R&&D", which Qt draws as "R&D".
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

void setItem(QAction *item, bool visible, const QString &caption)
{
    item->setVisible(visible);
    item->setText(literalText(caption));
}

// The picture is shown but not recorded in the property, so TreeMenuPicture() returns -1 until
// ApplyTreeMenuPlan() sets one.
QAction *menuItem(QMenu *menu, const char *name, const QString &caption, int picture)
{
    QAction *action = menu->addAction(PictureIcon(picture), caption);
    action->setObjectName(QLatin1StringView(name));
    return action;
}

// Relies on the popup holding just the model's items in model order, as newChoiceMenu() adds them;
// a separator would shift the indexes. A checked index of -1 leaves no item checked.
void syncChoiceMenu(QMenu *popup, const ChoiceMenu &menu)
{
    const QList<QAction *> items = popup->actions();
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setChecked(i == menu.checkedIndex());
}

QMenu *newChoiceMenu(TProject &project, const ChoiceMenu &menu, QWidget *owner)
{
    auto *popup = new QMenu(owner);
    popup->setObjectName(menu.key() + QStringLiteral("Menu"));
    auto *group = new QActionGroup(popup);
    group->setExclusive(true);
    for (qsizetype i = 0; i < menu.itemTexts().size(); ++i) {
        QAction *item = popup->addAction(menu.itemTexts()[i]);
        item->setObjectName(menu.itemNames().value(i));
        item->setCheckable(true);
        group->addAction(item);
    }
    // Clicking a radio item checks it in Qt even if the model keeps its old choice, so the marks
    // are set again from the model before each showing. The lambdas hold a reference to menu, so
    // the project must outlive the popup.
    QObject::connect(popup, &QMenu::aboutToShow, popup,
                     [popup, &menu] { syncChoiceMenu(popup, menu); });
    QObject::connect(&project, &TProject::choiceChanged, popup,
                     [popup, &menu](const ChoiceMenu *changed) {
                         if (changed == &menu)
                             syncChoiceMenu(popup, menu);
                     });
    syncChoiceMenu(popup, menu);
    return popup;
}

} // namespace

TreeMenus CreateTreeMenus(TProject &project, QWidget *owner)
{
    TreeMenus menus;
    // The address of the project's ChoiceMenu is the key, so a popup is looked up with that same
    // object, not a copy.
    for (const ChoiceMenu *menu :
         {&project.OptimMenu, &project.CharSignedMenu, &project.BitfSignedMenu, &project.PrintfMenu,
          &project.ScanfMenu, &project.OutFormatMenu, &project.DbgFormatMenu})
        menus.choice.insert(menu, newChoiceMenu(project, *menu, owner));

    menus.AddRemMenu = new QMenu(owner);
    menus.AddRemMenu->setObjectName(QStringLiteral("AddRemMenu"));
    menus.RenameFolderMnu = menuItem(menus.AddRemMenu, "RenameFolderMnu", QString(), 26);
    menus.AddRemMenu->addSeparator();
    menus.NewFolderMnu =
        menuItem(menus.AddRemMenu, "NewFolderMnu", QStringLiteral("New Folder"), 54);
    menus.AddFileMnu =
        menuItem(menus.AddRemMenu, "AddFileMnu", QStringLiteral("Add File to Project"), 51);
    menus.AddRemMenu->addSeparator();
    menus.RemoveFileMnu = menuItem(menus.AddRemMenu, "RemoveFileMnu", QString(), 52);

    menus.MemSegmentMnu = new QMenu(owner);
    menus.MemSegmentMnu->setObjectName(QStringLiteral("MemSegmentMnu"));
    menus.NewFlashSegmentMnu = menuItem(menus.MemSegmentMnu, "NewFlashSegmentMnu",
                                        QStringLiteral("New Flash Segment"), 55);
    menus.NewEepromSegmentMnu = menuItem(menus.MemSegmentMnu, "NewEepromSegmentMnu",
                                         QStringLiteral("New EEPROM Segment"), 56);
    menus.NewRamSegmentMnu =
        menuItem(menus.MemSegmentMnu, "NewRamSegmentMnu", QStringLiteral("New RAM Segment"), 57);
    menus.MemSegmentMnu->addSeparator();
    menus.RemoveSegmentMnu = menuItem(menus.MemSegmentMnu, "RemoveSegmentMnu", QString(), 58);
    // These stay hidden until a plan turns them on, whereas New Folder and Add File are not
    // touched by a plan.
    for (QAction *item : {menus.NewFlashSegmentMnu, menus.NewEepromSegmentMnu,
                          menus.NewRamSegmentMnu, menus.RemoveSegmentMnu})
        item->setVisible(false);
    return menus;
}

void ApplyTreeMenuPlan(const TreeMenus &menus, const TreeMenuPlan &plan)
{
    setItem(menus.RenameFolderMnu, plan.renameFolderVisible, plan.renameFolderCaption);
    setItem(menus.RemoveFileMnu, plan.removeFileVisible, plan.removeFileCaption);
    // A hidden item keeps its old picture, and an unchanged picture number skips making the icon
    // again.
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
