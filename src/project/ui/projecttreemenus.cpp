/*
 * Builds the project tree's popup menus and keeps them in step with the project. The constructor
 * makes a menu of exclusive, checkable items for each listed choice model, then the file and
 * folder menu and the memory segment menu. A chosen item is reported through choiceItemClicked,
 * and syncChoice sets the check mark from the model afterwards. ApplyPlan must run before a
 * context menu is shown, as it supplies the captions and visibility that depend on the node.
 */
#include "project/ui/projecttreemenus.h"

#include "project/project.h"
#include "project/treeediting.h"
#include "shell/ui/pictureicons.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace Quilor {

namespace {

const char kPicture[] = "picture";

// A caption shown as it is: "&" in a name must not turn into a mnemonic.
QString literalText(const QString &text)
{
    // The replacement works on a copy. "R&D" becomes "R&&D", which Qt displays as "R&D".
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// A negative picture number means no icon. The number is also stored as a property, because a
// QIcon cannot be asked for it later.
QAction *addItem(QMenu *menu, const char *name, const QString &caption, int picture)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty(kPicture, picture);
    if (picture >= 0)
        action->setIcon(PictureIcon(picture));
    return action;
}

} // namespace

ProjectTreeMenus::ProjectTreeMenus(TProject &project, QWidget *parent)
    : QObject(parent), m_project(project)
{
    const std::pair<ChoiceMenu *, const char *> choices[] = {
        {&project.OptimMenu, "OptimMenu"},           {&project.CharSignedMenu, "CharSignedMenu"},
        {&project.BitfSignedMenu, "BitfSignedMenu"}, {&project.PrintfMenu, "PrintfMenu"},
        {&project.ScanfMenu, "ScanfMenu"},           {&project.OutFormatMenu, "OutFormatMenu"},
        {&project.DbgFormatMenu, "DbgFormatMenu"}};
    // The loop is bounded by m_choices, so the table above needs a row for each of its entries.
    for (size_t i = 0; i < m_choices.size(); ++i) {
        Choice &choice = m_choices[i];
        choice.model = choices[i].first;
        choice.menu = new QMenu(parent);
        choice.menu->setObjectName(QString::fromLatin1(choices[i].second));
        choice.group = new QActionGroup(choice.menu);
        choice.group->setExclusive(true);
        const QStringList texts = choice.model->itemTexts();
        for (int item = 0; item < texts.size(); ++item) {
            QAction *action = choice.menu->addAction(literalText(texts[item]));
            action->setObjectName(choice.model->itemNames()[item]);
            action->setCheckable(true);
            choice.group->addAction(action);
            // A local copy of the pointer is captured by value; `choice` is a reference that ends
            // with the loop pass.
            ChoiceMenu *model = choice.model;
            // Qt checks the clicked item before this runs. If the handler leaves the model
            // unchanged, syncChoice moves the mark back.
            connect(action, &QAction::triggered, this, [this, model, item] {
                emit choiceItemClicked(model, item);
                syncChoice(model); // the item shows the model's choice, whatever the handler did
            });
        }
        syncChoice(choice.model);
    }
    // Covers changes that do not come from these menus, such as a choice set by other code in the
    // project.
    connect(&project, &TProject::choiceChanged, this, &ProjectTreeMenus::syncChoice);

    AddRemMenu = new QMenu(parent);
    AddRemMenu->setObjectName(QStringLiteral("AddRemMenu"));
    // The caption stays empty until ApplyPlan fills it in, as with the two remove items below.
    RenameFolderMnu = addItem(AddRemMenu, "RenameFolderMnu", QString(), -1);
    AddRemMenu->addSeparator();
    NewFolderMnu = addItem(AddRemMenu, "NewFolderMnu", QStringLiteral("New Folder"), 54);
    AddFileMnu = addItem(AddRemMenu, "AddFileMnu", QStringLiteral("Add File to Project"), 51);
    AddRemMenu->addSeparator();
    RemoveFileMnu = addItem(AddRemMenu, "RemoveFileMnu", QString(), 52);

    MemSegmentMnu = new QMenu(parent);
    MemSegmentMnu->setObjectName(QStringLiteral("MemSegmentMnu"));
    NewFlashSegmentMnu =
        addItem(MemSegmentMnu, "NewFlashSegmentMnu", QStringLiteral("New Flash Segment"), 55);
    NewEepromSegmentMnu =
        addItem(MemSegmentMnu, "NewEepromSegmentMnu", QStringLiteral("New EEPROM Segment"), 56);
    NewRamSegmentMnu =
        addItem(MemSegmentMnu, "NewRamSegmentMnu", QStringLiteral("New RAM Segment"), 57);
    MemSegmentMnu->addSeparator();
    RemoveSegmentMnu = addItem(MemSegmentMnu, "RemoveSegmentMnu", QString(), 58);
    // The segment items start hidden; ApplyPlan shows those that suit the clicked node.
    for (QAction *item :
         {NewFlashSegmentMnu, NewEepromSegmentMnu, NewRamSegmentMnu, RemoveSegmentMnu})
        item->setVisible(false);
}

ProjectTreeMenus::~ProjectTreeMenus() = default;

QMenu *ProjectTreeMenus::MenuForKey(const QString &key) const
{
    for (const Choice &choice : m_choices) {
        if (choice.model->key() == key)
            return choice.menu;
    }
    return nullptr;
}

// The choice menus hold no separators, so an action's position equals its choice index. An unknown
// key or an index out of range gives null.
QAction *ProjectTreeMenus::ChoiceItem(const QString &key, int index) const
{
    const QMenu *menu = MenuForKey(key);
    if (!menu || index < 0 || index >= menu->actions().size())
        return nullptr;
    return menu->actions()[index];
}

void ProjectTreeMenus::ApplyPlan(const TreeMenuPlan &plan)
{
    RenameFolderMnu->setVisible(plan.renameFolderVisible);
    RenameFolderMnu->setText(literalText(plan.renameFolderCaption));
    RemoveFileMnu->setVisible(plan.removeFileVisible);
    RemoveFileMnu->setText(literalText(plan.removeFileCaption));
    // The icon is replaced when the number differs from the stored one. Property and icon change
    // together, or the next comparison would be wrong.
    if (plan.removeFileVisible && Picture(RemoveFileMnu) != plan.removeFilePicture) {
        RemoveFileMnu->setProperty(kPicture, plan.removeFilePicture);
        RemoveFileMnu->setIcon(PictureIcon(plan.removeFilePicture));
    }
    NewFlashSegmentMnu->setVisible(plan.newFlashSegmentVisible);
    NewEepromSegmentMnu->setVisible(plan.newEepromSegmentVisible);
    NewRamSegmentMnu->setVisible(plan.newRamSegmentVisible);
    RemoveSegmentMnu->setVisible(plan.removeSegmentVisible);
    RemoveSegmentMnu->setText(literalText(plan.removeSegmentCaption));
}

// Returns -1 for an action without the property, the same value that addItem stores for an item
// without a picture.
int ProjectTreeMenus::Picture(const QAction *action)
{
    const QVariant picture = action->property(kPicture);
    return picture.isValid() ? picture.toInt() : -1;
}

void ProjectTreeMenus::syncChoice(const ChoiceMenu *model)
{
    for (const Choice &choice : m_choices) {
        if (choice.model != model)
            continue;
        const QList<QAction *> items = choice.group->actions();
        // The group is exclusive, so checking one item unchecks the previous one. setChecked()
        // does not emit triggered(), so this cannot set off choiceItemClicked again. The model's
        // checked index must be a valid position in the group.
        items[model->checkedIndex()]->setChecked(true);
    }
}

} // namespace Quilor
