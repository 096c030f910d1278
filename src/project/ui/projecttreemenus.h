#pragma once

#include <QObject>

#include <array>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace Quilor {

class ChoiceMenu;
class TProject;
struct TreeMenuPlan;

// The pop-up menus of the project tree: the seven choice menus, whose radio items always show
// the model's checked item, and the two context menus. The menus only report clicks; the tree
// editor acts on them.
class ProjectTreeMenus : public QObject
{
    Q_OBJECT

public:
    ProjectTreeMenus(TProject &project, QWidget *parent);
    ~ProjectTreeMenus() override;

    // The menu of a choice key ("optim", "printf", ...), or null.
    QMenu *MenuForKey(const QString &key) const;
    // The radio item `index` of the choice menu with that key, or null.
    QAction *ChoiceItem(const QString &key, int index) const;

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

    // Sets the run-time captions, pictures and visibility of the context menus' items.
    void ApplyPlan(const TreeMenuPlan &plan);

    // The picture of the main image list an item shows (-1 for none).
    static int Picture(const QAction *action);

signals:
    void choiceItemClicked(Quilor::ChoiceMenu *menu, int index);

private:
    struct Choice
    {
        ChoiceMenu *model = nullptr;
        QMenu *menu = nullptr;
        QActionGroup *group = nullptr;
    };
    void syncChoice(const ChoiceMenu *model);

    TProject &m_project;
    std::array<Choice, 7> m_choices;
};

} // namespace Quilor
