/*
 * Keeps a project's tree, its file list and the checked items of its setting menus. The settings
 * live as anchor values in node captions, and the menus are brought into line with them by
 * separate calls. Changes to the tree are announced by signals: single nodes one at a time, whole
 * rebuilds between treeAboutToBeReset and treeReset. BuildProjectSkeleton has to run before
 * anything that uses the fixed nodes, and ApplyNewProjectDefaults then completes that fresh
 * skeleton.
 */
#include "project/project.h"

#include "project/captions.h"
#include "shell/filenames.h"
#include "shell/htmltext.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace Quilor {

namespace {

QString fullPath(const QString &path)
{
    // A relative path is resolved against the process's current directory, not the project folder.
    // Symbolic links are not followed, so the file need not exist.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

// Each menu key equals the anchor key in the matching node's caption, and the item texts are the
// values stored there. The first item doubles as the fallback: a caption without a known value
// selects None for optim and ELF/stabs for DbgFormat.
TProject::TProject(QObject *parent)
    : QObject(parent),
      OptimMenu(QStringLiteral("optim"),
                {QStringLiteral("None"), QStringLiteral("Size"), QStringLiteral("Level I"),
                 QStringLiteral("Level II"), QStringLiteral("Level III")},
                {QStringLiteral("None1"), QStringLiteral("Size1"), QStringLiteral("LevelI1"),
                 QStringLiteral("LevelII1"), QStringLiteral("LevelIII1")}),
      CharSignedMenu(QStringLiteral("schar"),
                     {QStringLiteral("Unsigned"), QStringLiteral("Signed")},
                     {QStringLiteral("Unsigned1"), QStringLiteral("Signed1")}),
      BitfSignedMenu(QStringLiteral("sbitf"),
                     {QStringLiteral("Unsigned"), QStringLiteral("Signed")},
                     {QStringLiteral("Unsigned2"), QStringLiteral("Signed2")}),
      PrintfMenu(QStringLiteral("printf"),
                 {QStringLiteral("Standard"), QStringLiteral("Minimalistic"),
                  QStringLiteral("Floating Point")},
                 {QStringLiteral("PrintfNone"), QStringLiteral("PrintfMin"),
                  QStringLiteral("PrintfFloat")}),
      ScanfMenu(
          QStringLiteral("scanf"),
          {QStringLiteral("Standard"), QStringLiteral("Minimalistic"),
           QStringLiteral("Floating Point")},
          {QStringLiteral("ScanfNone"), QStringLiteral("ScanfMin"), QStringLiteral("ScanfFloat")}),
      OutFormatMenu(
          QStringLiteral("OutFormat"),
          {QStringLiteral("ihex"), QStringLiteral("srec"), QStringLiteral("binary")},
          {QStringLiteral("ihexMnu"), QStringLiteral("srecMnu"), QStringLiteral("binaryMnu")}),
      DbgFormatMenu(QStringLiteral("DbgFormat"),
                    {QStringLiteral("ELF/stabs"), QStringLiteral("AVR-COFF"),
                     QStringLiteral("AVR-ext-COFF"), QStringLiteral("ELF/DWARF-2")},
                    {QStringLiteral("DbgElfStabsMnu"), QStringLiteral("DbgAvrCofMnu"),
                     QStringLiteral("DbgAvrExtCofMnu"), QStringLiteral("DbgElfDwarfMnu")})
{}

TProject::~TProject() = default;

// The match is case-sensitive. The keys "cpu" and "clock" have a node but no menu, so they give
// null here.
ChoiceMenu *TProject::MenuForKey(const QString &key)
{
    for (ChoiceMenu *menu : {&OptimMenu, &CharSignedMenu, &BitfSignedMenu, &PrintfMenu, &ScanfMenu,
                             &OutFormatMenu, &DbgFormatMenu}) {
        if (menu->key() == key)
            return menu;
    }
    return nullptr;
}

ProjectNode *TProject::NodeForKey(const QString &key) const
{
    // The table is filled from the members on each call, so even a known key gives null while
    // there is no tree.
    const std::pair<const char *, ProjectNode *> nodes[] = {
        {"cpu", CpuTypeNode}, {"clock", ClockNode},         {"optim", OptimNode},
        {"schar", CharNode},  {"sbitf", BitfieldsNode},     {"printf", PrintfNode},
        {"scanf", ScanfNode}, {"OutFormat", OutFormatNode}, {"DbgFormat", DbgFormatNode}};
    for (const auto &[name, node] : nodes) {
        if (key == QLatin1String(name))
            return node;
    }
    return nullptr;
}

// A null node reads as an empty value, which SyncChoiceMenu turns into the menu's first item.
QString TProject::GetAnchorValue(const ProjectNode *node, const QString &key)
{
    return node ? AnchorValue(node->CaptionHtml, key) : QString();
}

void TProject::SetAnchorValue(ProjectNode *node, const QString &key, const QString &value)
{
    // A caption without this anchor comes back unchanged, so SetCaption then signals nothing. The
    // node must not be null, and neither the menu nor the modified flag is touched here.
    SetCaption(node, WithAnchorValue(node->CaptionHtml, key, value));
}

QString TProject::GetNodeLabel(const ProjectNode *node)
{
    return CaptionLabel(node->CaptionHtml);
}

void TProject::SetCaption(ProjectNode *node, const QString &captionHtml)
{
    // An equal caption is dropped here so that the view gets no needless update.
    if (node->CaptionHtml == captionHtml)
        return;
    node->CaptionHtml = captionHtml;
    emit nodeChanged(node);
}

void TProject::SetImageIndex(ProjectNode *node, int imageTag)
{
    if (node->ImageIndex == imageTag)
        return;
    node->ImageIndex = imageTag;
    emit nodeChanged(node);
}

int TProject::IndexOfFile(const QString &path) const
{
    if (!IsOpen)
        return -1;
    const QString wanted = fullPath(path);
    for (size_t i = 0; i < FileList.size(); ++i) {
        // Both sides are made absolute and cleaned first, so "src/../main.c" finds an entry for
        // "main.c". With duplicates the first entry wins.
        if (SameFileName(fullPath(FileList[i]->Path), wanted))
            return int(i);
    }
    return -1;
}

ProjectNode *TProject::FindFileNode(int entryIndex) const
{
    if (!FilesNode || entryIndex < 0 || size_t(entryIndex) >= FileList.size())
        return nullptr;
    // Nodes are matched by the address of their entry, not by path, so two entries with the same
    // path stay apart.
    const ProjectFileEntry *entry = FileList[size_t(entryIndex)].get();
    // Depth first, children in order, without recursion.
    std::vector<const ProjectNode *> pending{FilesNode};
    while (!pending.empty()) {
        const ProjectNode *node = pending.back();
        pending.pop_back();
        if (node->Entry == entry)
            return const_cast<ProjectNode *>(node);
        // Children are pushed last to first because the stack pops from its end: for A and B, B
        // goes in first, and A with its whole subtree is visited before B.
        for (qsizetype row = node->childCount() - 1; row >= 0; --row)
            pending.push_back(node->child(row));
    }
    return nullptr;
}

void TProject::ForgetEditor(EditorId editor)
{
    // The loop does not stop at the first match, so no entry keeps the closed editor's id.
    for (auto &entry : FileList) {
        if (entry->OpenEditor == editor)
            entry->OpenEditor = kNoEditor;
    }
}

void TProject::SyncChoiceMenu(ChoiceMenu &menu, const ProjectNode *node, const QString &key)
{
    // Goes from caption to menu only; the caption is never written.
    if (menu.checkMatching(GetAnchorValue(node, key)))
        emit choiceChanged(&menu);
}

void TProject::CheckMenuItem(ChoiceMenu &menu, int index)
{
    // Changes the menu alone. A caller that wants the setting stored must also set the node's
    // anchor value.
    if (menu.check(index))
        emit choiceChanged(&menu);
}

void TProject::MarkModified()
{
    SetModified(true);
}

void TProject::SetModified(bool modified)
{
    IsModified = modified;
    // The marker is compared, not the flag: SetModifiedQuietly may have set the flag alone.
    if (m_markerShown != modified) {
        // After SetModifiedQuietly the flag is true and the marker false, so SetModified(true)
        // still signals, while SetModified(false) clears the flag without a signal.
        m_markerShown = modified;
        emit modifiedChanged(modified);
    }
}

void TProject::SetModifiedQuietly()
{
    IsModified = true;
}

void TProject::ResetFlags()
{
    IsOpen = false;
    IsNew = false;
    // Goes through SetModified so that a visible marker is hidden along with the flag. The name,
    // the file list and the tree stay.
    SetModified(false);
}

ProjectNode *TProject::InsertNode(ProjectNode *parent, qsizetype row,
                                  std::unique_ptr<ProjectNode> node)
{
    // Clamped before the first signal, so listeners hear the row really used: -1 becomes 0, and a
    // row past the end appends.
    row = std::clamp<qsizetype>(row, 0, parent->childCount());
    emit nodeAboutToBeInserted(parent, row);
    // The parent takes ownership; the returned pointer only refers to the node.
    ProjectNode *inserted = parent->insertChild(row, std::move(node));
    emit nodeInserted(inserted);
    return inserted;
}

std::unique_ptr<ProjectNode> TProject::TakeNode(ProjectNode *node)
{
    // Sent while the node is still in place, so listeners can ask for its parent and row. The node
    // must have a parent, which rules out RootNode.
    emit nodeAboutToBeRemoved(node);
    std::unique_ptr<ProjectNode> taken = node->parent()->takeChild(node->row());
    emit nodeRemoved();
    // The caller now owns the node and its subtree, and dropping the result deletes them. The
    // fixed-node members are not reset here.
    return taken;
}

void TProject::ExpandNode(ProjectNode *node)
{
    // Signalled even when the flag is already set: the view may have collapsed the node since.
    node->Expanded = true;
    emit nodeExpanded(node);
}

void TProject::ClearTree()
{
    emit treeAboutToBeReset();
    // Only the tree goes; FileList keeps its entries.
    dropTree();
    emit treeReset();
}

void TProject::dropTree()
{
    // Deleting the root deletes the nodes below it, so every fixed-node member must be in the list
    // that follows, or it would point to freed memory. This function sends no signals; its callers
    // wrap it in the reset pair.
    m_root.reset();
    for (ProjectNode **node : {&RootNode,        &FilesNode,         &SettingsNode,
                               &CpuNode,         &CpuTypeNode,       &ClockNode,
                               &MemoryNode,      &FlashSegmentsNode, &EepromSegmentsNode,
                               &RamSegmentsNode, &BuildFlagsNode,    &OptimNode,
                               &CharNode,        &BitfieldsNode,     &PrintfNode,
                               &ScanfNode,       &OutputFilesNode,   &OutFormatNode,
                               &DbgFormatNode,   &ListNode,          &MapNode,
                               &MakefileNode})
        *node = nullptr;
}

void TProject::BuildProjectSkeleton()
{
    emit treeAboutToBeReset();
    FileList.clear();
    dropTree();
    // Appends directly instead of through InsertNode, since the surrounding reset already covers
    // the new nodes. The parent owns the node and the returned pointer fills the member.
    auto add = [](ProjectNode *parent, const char *caption, int tag = ImageTag::Plain) {
        return parent->appendChild(std::make_unique<ProjectNode>(QString::fromUtf8(caption), tag));
    };
    m_root = std::make_unique<ProjectNode>(QStringLiteral("<IMG src=\"idx:0\">"));
    RootNode = m_root.get();
    FilesNode = add(RootNode, "<IMG src=\"idx:1\"><b> Files</b>");
    SettingsNode = add(RootNode, "<IMG src=\"idx:2\"><b> Settings</b>");
    CpuNode = add(SettingsNode, "<IMG src=\"idx:29\"><b> CPU</b> ");
    // The anchor is left open without a value, as for clock, optim, schar and sbitf. Until text is
    // added, AnchorValue returns an empty string for it.
    CpuTypeNode = add(CpuNode, "<IMG src=\"idx:30\"> <a href=\"cpu\">");
    ClockNode = add(CpuNode, "<IMG src=\"idx:31\"> <a href=\"clock\">");
    MemoryNode = add(SettingsNode, "<IMG src=\"idx:43\"><b> Memory</b> ");
    FlashSegmentsNode = add(MemoryNode, "<IMG src=\"idx:33\"> Flash Segments");
    EepromSegmentsNode = add(MemoryNode, "<IMG src=\"idx:34\"> EEPROM Segments");
    RamSegmentsNode = add(MemoryNode, "<IMG src=\"idx:32\"> RAM Segments");
    BuildFlagsNode = add(SettingsNode, "<IMG src=\"idx:35\"><b> Build Flags</b>");
    OptimNode = add(BuildFlagsNode, "<IMG src=\"idx:36\"> Optimization: <a href=\"optim\">");
    CharNode = add(BuildFlagsNode, "<IMG src=\"idx:37\"> char: <a href=\"schar\">");
    BitfieldsNode = add(BuildFlagsNode, "<IMG src=\"idx:38\"> Bitfields: <a href=\"sbitf\">");
    // This anchor is complete from the start. The blank before Standard is trimmed when the value
    // is read, so it matches the menu item.
    PrintfNode =
        add(BuildFlagsNode, "<IMG src=\"idx:75\"> printf: <a href=\"printf\"> Standard</A><BR>");
    ScanfNode =
        add(BuildFlagsNode, "<IMG src=\"idx:76\"> scanf: <a href=\"scanf\"> Standard</A><BR>");
    OutputFilesNode = add(SettingsNode, "<IMG src=\"idx:39\"> <b>Output Files</b>");
    OutFormatNode = add(OutputFilesNode,
                        "<IMG src=\"idx:79\"> Output Format: <a href=\"OutFormat\"> ihex</A><BR>");
    DbgFormatNode = add(OutputFilesNode, "<IMG src=\"idx:80\"> Debug Format: <a "
                                         "href=\"DbgFormat\"> ELF/DWARF-2</A><BR>");
    // The three boxes have no picture tag or anchor; their state is held in ImageIndex.
    ListNode = add(OutputFilesNode, " list", ImageTag::Checked);
    MapNode = add(OutputFilesNode, " map", ImageTag::Checked);
    MakefileNode = add(OutputFilesNode, " makefile", ImageTag::Checked);
    emit treeReset();
}

// Must run once, on a fresh skeleton: the captions are extended with +=, so a second run would add
// every value again. The captions are written directly, without nodeChanged, because the reset
// pair covers them.
void TProject::ApplyNewProjectDefaults()
{
    emit treeAboutToBeReset();
    Name = QStringLiteral("_NewProject");
    MakefileName = Name + QStringLiteral(".qlm");
    RootNode->CaptionHtml += QStringLiteral("<b> ") + HtmlEscaped(Name) + QStringLiteral("</b>");
    FilesNode->appendChild(std::make_unique<ProjectNode>(
        FolderCaptionHtml(QStringLiteral("Include")), ImageTag::Folder));
    CpuTypeNode->CaptionHtml += QStringLiteral("atmega128</A>");
    // The unit stands after the closing tag, so the value read back is just 8000000.
    ClockNode->CaptionHtml += QStringLiteral("8000000</A> Hz");
    OptimNode->CaptionHtml += QStringLiteral("Size</A><BR>");
    CharNode->CaptionHtml += QStringLiteral("Unsigned</A><BR>");
    BitfieldsNode->CaptionHtml += QStringLiteral("Unsigned</A><BR>");
    for (ProjectNode *box : {ListNode, MapNode, MakefileNode})
        box->ImageIndex = ImageTag::Checked;
    // The whole tree is expanded.
    std::vector<ProjectNode *> pending{RootNode};
    while (!pending.empty()) {
        ProjectNode *node = pending.back();
        pending.pop_back();
        // Set directly rather than through ExpandNode, which would signal for each node in the
        // middle of the reset.
        node->Expanded = true;
        for (qsizetype row = 0; row < node->childCount(); ++row)
            pending.push_back(node->child(row));
    }
    emit treeReset();
    // The menus follow treeReset, so a choiceChanged listener finds the finished tree. These three
    // calls do not read the captions, so their items must agree with the values added above: Size
    // is index 1, Unsigned index 0.
    CheckMenuItem(OptimMenu, OptimMenu.indexOf(QStringLiteral("Size")));
    CheckMenuItem(CharSignedMenu, 0);
    CheckMenuItem(BitfSignedMenu, 0);
    // These four take their values from the skeleton's captions; ELF/DWARF-2, for example, checks
    // index 3 of DbgFormatMenu.
    SyncChoiceMenu(PrintfMenu, PrintfNode, PrintfMenu.key());
    SyncChoiceMenu(ScanfMenu, ScanfNode, ScanfMenu.key());
    SyncChoiceMenu(OutFormatMenu, OutFormatNode, OutFormatMenu.key());
    SyncChoiceMenu(DbgFormatMenu, DbgFormatNode, DbgFormatMenu.key());
}

} // namespace Quilor
