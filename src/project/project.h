#pragma once

#include "project/choicemenu.h"
#include "project/projectnode.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Quilor {

// The open project: its name and file, its file list, its state flags, the tree whose captions
// hold every target setting, and the checked item of each setting's choice menu.
class TProject : public QObject
{
    Q_OBJECT

public:
    explicit TProject(QObject *parent = nullptr);
    ~TProject() override;

    int IndentLevel = 0;
    bool IsOpen = false;
    bool IsModified = false;
    bool IsNew = false;
    QString Name;
    QString FileName;
    QString Folder;
    std::vector<std::unique_ptr<ProjectFileEntry>> FileList;
    QString MakefileName;

    // The fixed nodes, valid from BuildProjectSkeleton until the tree is cleared.
    ProjectNode *RootNode = nullptr;
    ProjectNode *FilesNode = nullptr;
    ProjectNode *SettingsNode = nullptr;
    ProjectNode *CpuNode = nullptr;
    ProjectNode *CpuTypeNode = nullptr;
    ProjectNode *ClockNode = nullptr;
    ProjectNode *MemoryNode = nullptr;
    ProjectNode *FlashSegmentsNode = nullptr;
    ProjectNode *EepromSegmentsNode = nullptr;
    ProjectNode *RamSegmentsNode = nullptr;
    ProjectNode *BuildFlagsNode = nullptr;
    ProjectNode *OptimNode = nullptr;
    ProjectNode *CharNode = nullptr;
    ProjectNode *BitfieldsNode = nullptr;
    ProjectNode *PrintfNode = nullptr;
    ProjectNode *ScanfNode = nullptr;
    ProjectNode *OutputFilesNode = nullptr;
    ProjectNode *OutFormatNode = nullptr;
    ProjectNode *DbgFormatNode = nullptr;
    ProjectNode *ListNode = nullptr;
    ProjectNode *MapNode = nullptr;
    ProjectNode *MakefileNode = nullptr;

    ChoiceMenu OptimMenu;
    ChoiceMenu CharSignedMenu;
    ChoiceMenu BitfSignedMenu;
    ChoiceMenu PrintfMenu;
    ChoiceMenu ScanfMenu;
    ChoiceMenu OutFormatMenu;
    ChoiceMenu DbgFormatMenu;

    // The menu whose anchor key is `key` ("optim", "printf", ...), or null.
    ChoiceMenu *MenuForKey(const QString &key);
    // The fixed node that carries the setting `key` ("cpu", "clock", "optim", ...), or null.
    ProjectNode *NodeForKey(const QString &key) const;

    static QString GetAnchorValue(const ProjectNode *node, const QString &key);
    void SetAnchorValue(ProjectNode *node, const QString &key, const QString &value);
    static QString GetNodeLabel(const ProjectNode *node);
    void SetCaption(ProjectNode *node, const QString &captionHtml);
    void SetImageIndex(ProjectNode *node, int imageTag);

    int IndexOfFile(const QString &path) const;
    ProjectNode *FindFileNode(int entryIndex) const;
    void ForgetEditor(EditorId editor);
    void SyncChoiceMenu(ChoiceMenu &menu, const ProjectNode *node, const QString &key);
    void CheckMenuItem(ChoiceMenu &menu, int index);

    void MarkModified();
    void SetModified(bool modified); // shows or hides the modified marker with the flag
    // Sets IsModified and leaves the marker as it is: a later MarkModified still shows it.
    void SetModifiedQuietly();
    bool ModifiedMarkerShown() const { return m_markerShown; }
    void ResetFlags();
    void BuildProjectSkeleton();
    void ApplyNewProjectDefaults();

    // Tree changes that the view follows.
    ProjectNode *InsertNode(ProjectNode *parent, qsizetype row, std::unique_ptr<ProjectNode> node);
    std::unique_ptr<ProjectNode> TakeNode(ProjectNode *node);
    void ExpandNode(ProjectNode *node);
    void ClearTree();

    // Writes the project file at FileName atomically. On failure returns false with a message in
    // `error`, and leaves the old file and the flags as they were.
    bool SaveToFile(QString *error = nullptr);
    // Reads a project file into the skeleton; returns the entries whose editors are to reopen.
    QList<ProjectFileEntry *> LoadFromFile(const QString &path);

    // The project file's text as SaveToFile writes it.
    QByteArray ProjectFileText();

signals:
    void modifiedChanged(bool modified);
    void treeAboutToBeReset();
    void treeReset();
    void nodeChanged(Quilor::ProjectNode *node);
    void nodeAboutToBeInserted(Quilor::ProjectNode *parent, qsizetype row);
    void nodeInserted(Quilor::ProjectNode *node);
    void nodeAboutToBeRemoved(Quilor::ProjectNode *node);
    void nodeRemoved();
    void choiceChanged(const Quilor::ChoiceMenu *menu);
    void nodeExpanded(Quilor::ProjectNode *node);

private:
    void dropTree();

    std::unique_ptr<ProjectNode> m_root;
    bool m_markerShown = false;
};

} // namespace Quilor
