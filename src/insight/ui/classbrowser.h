#pragma once

#include "insight/browsertree.h"
#include "insight/classfolders.h"
#include "insight/parserengine.h"
#include "insight/ui/browsermodel.h"

#include <QPointer>
#include <QTreeView>

namespace Quilor {

// A tree of the parser's statements: structures with their members, then the file-level
// functions and variables of the C files, filtered by project or by the current file. A click on
// a symbol asks for its file and line (`select`); the symbol last clicked stays selected when the
// tree is built again.
class TClassBrowser : public QTreeView, private BrowserLook
{
    Q_OBJECT

public:
    explicit TClassBrowser(QWidget *parent = nullptr);
    ~TClassBrowser() override;

    TShowFilter ShowFilter() const { return m_options.Filter; }
    void SetShowFilter(TShowFilter filter);
    ParserEngine *Parser() const { return m_parser; }
    // Follows the parser: painting pauses while it changes its list, and the tree is built
    // again once it has.
    void SetParser(ParserEngine *parser);
    const TImagesRecord &ItemImages() const { return m_options.Images; }
    void SetItemImages(const TImagesRecord &images);
    QString CurrentFile() const { return m_currentFile; }
    // sfCurrent only: the file whose symbols (with its header or source partner's) are shown.
    void SetCurrentFile(const QString &path);
    QString CurrentHeader() const { return m_options.CurrentHeader; }
    QString CurrentSource() const { return m_options.CurrentSource; }
    // The folder of the class-folders file, and its name; without both no such file is used.
    QString ProjectDir;
    QString ClassFoldersFile;
    bool UseColors() const { return m_options.UseColors; }
    void SetUseColors(bool on);
    bool ShowInheritedMembers() const { return m_options.ShowInheritedMembers; }
    void SetShowInheritedMembers(bool on);

    void RebuildTree();
    void ClearTree();

    const BrowserTree &Tree() const { return m_model->Tree(); }
    const ClassFolders &Folders() const { return m_folders; }
    ClassFolders &Folders() { return m_folders; }
    // The key of the node last clicked, empty when none.
    QString RememberedKey() const { return m_rememberedKey; }
    // The selected node, -1 for none.
    int SelectedNode() const;
    QModelIndex IndexOfNode(int node) const { return m_model->IndexOf(node); }
    bool Busy() const { return m_busy; }

signals:
    // A symbol was clicked: show `fileName` at `line`.
    void select(const QString &fileName, int line);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool OwnPainting() const override { return m_options.UseColors && !m_busy; }
    int FolderImage() const override { return m_options.Images.Globals; }

    // The node under a point, -1 for none; `onItem` false over an expand button.
    int nodeAt(const QPoint &pos, bool *onItem = nullptr) const;
    int draggedNode(const QMimeData *data) const;
    QString foldersPath() const;
    void parserBusy();
    void parserUpdated();
    void scheduleRebuild();
    void setBusy(bool busy);
    void showTree(BrowserTree tree);

    BrowserModel *m_model;
    BrowserDelegate *m_delegate;
    QPointer<ParserEngine> m_parser;
    BrowserOptions m_options;
    QString m_currentFile;
    ClassFolders m_folders;
    QString m_rememberedKey;
    bool m_busy = false;
    bool m_rebuilding = false;
    // The parser changed its list since the last build.
    bool m_stale = false;
    bool m_rebuildQueued = false;
};

} // namespace Quilor
