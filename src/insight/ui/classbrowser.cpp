/*
 * Shows the parser's statements as a tree and keeps the view in step with parser and options. The
 * option setters end in RebuildTree, which builds a BrowserTree from the statements, m_options and
 * m_folders and gives it to showTree; that swaps it into the model and restores open nodes,
 * selection and scroll position by node key. While the parser or a build is busy, the delegate's
 * own painting is off. A parser update just marks the tree stale, and a visible browser rebuilds
 * on the next turn of the event loop. A click ends in `select`, a drop in a changed tree that goes
 * through showTree as well.
 */
#include "insight/ui/classbrowser.h"

#include "insight/parserengine.h"
#include "shell/ui/scaling.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

namespace Quilor {

namespace {

// Only the symbol's name shows the selection; the platform would paint the row's branch area
// as well.
class BrowserStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_ItemView_ShowDecorationSelected)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

// The delegate is built on *m_model, so m_model has to stay declared before m_delegate.
TClassBrowser::TClassBrowser(QWidget *parent)
    : QTreeView(parent), m_model(new BrowserModel(this)),
      m_delegate(new BrowserDelegate(*m_model, *this, this))
{
    auto *style = new BrowserStyle;
    // setStyle does not take ownership, so the parent is what deletes the style with the browser.
    style->setParent(this);
    setStyle(style);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    // Without the stretch the column is as wide as its widest caption, so long captions scroll
    // sideways instead of being cut to the view.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIndentation(Scaled(19, this));
    QPalette white = palette();
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false);
}

TClassBrowser::~TClassBrowser() = default;

void TClassBrowser::SetShowFilter(TShowFilter filter)
{
    m_options.Filter = filter;
    RebuildTree();
}

void TClassBrowser::SetParser(ParserEngine *parser)
{
    // Otherwise signals from the parser followed before would go on marking this tree busy or
    // stale.
    if (m_parser)
        disconnect(m_parser, nullptr, this, nullptr);
    m_parser = parser;
    if (parser) {
        connect(parser, &ParserEngine::busy, this, &TClassBrowser::parserBusy);
        connect(parser, &ParserEngine::updated, this, &TClassBrowser::parserUpdated);
    }
    RebuildTree();
}

void TClassBrowser::SetItemImages(const TImagesRecord &images)
{
    m_options.Images = images;
    RebuildTree();
}

void TClassBrowser::SetCurrentFile(const QString &path)
{
    // With other filters the path is not even stored, so the filter must be set to sfCurrent
    // before the file is given.
    if (m_options.Filter != TShowFilter::sfCurrent)
        return;
    m_currentFile = path;
    std::tie(m_options.CurrentHeader, m_options.CurrentSource) = CurrentPair(path);
    RebuildTree();
}

void TClassBrowser::SetUseColors(bool on)
{
    m_options.UseColors = on;
    // Hints stand in for the coloured caption, so they are on just when colours are off and
    // nothing is busy. setBusy applies the same rule; keep the two alike.
    m_model->SetHoverHints(!on && !m_busy);
    RebuildTree();
}

void TClassBrowser::SetShowInheritedMembers(bool on)
{
    m_options.ShowInheritedMembers = on;
    // A call made during a build just stores the option, so builds do not nest.
    if (!m_rebuilding)
        RebuildTree();
}

QString TClassBrowser::foldersPath() const
{
    // An empty path tells RebuildTree and dropEvent to neither read nor write a folders file.
    if (ProjectDir.isEmpty())
        return {};
    return QDir(ProjectDir).filePath(ClassFoldersFile);
}

void TClassBrowser::RebuildTree()
{
    if (!m_parser)
        return;
    m_rebuilding = true;
    setBusy(true);
    // A rebuild still waiting in the event loop checks this mark and does nothing once the tree
    // has been built here.
    m_stale = false;
    const QString folders = foldersPath();
    // What m_folders held in memory is dropped before loading, so a change to the folders must
    // have been saved to outlive the next build.
    m_folders.Clear();
    if (!folders.isEmpty())
        m_folders.Load(folders);
    BrowserTree tree = BuildBrowserTree(m_parser->Statements(), m_options, m_folders);
    if (!folders.isEmpty())
        m_folders.Save(folders);
    showTree(std::move(tree));
    setBusy(false);
    m_rebuilding = false;
}

void TClassBrowser::ClearTree()
{
    // m_rememberedKey is kept, so the next tree shown can select the same symbol again.
    m_model->SetTree({});
    m_folders.Clear();
}

void TClassBrowser::showTree(BrowserTree tree)
{
    // Opened structures stay open and the view stays where it was, so a rebuild after a save
    // goes unnoticed.
    QSet<QString> expanded;
    // This refers to the model's own tree, so everything needed from it must be gathered before
    // SetTree replaces it. Node numbers may differ in the new tree, which is why the open nodes
    // are noted by key.
    const BrowserTree &old = m_model->Tree();
    for (size_t n = 0; n < old.Nodes.size(); ++n) {
        if (!old.Nodes[n].Children.empty() && isExpanded(m_model->IndexOf(int(n))))
            expanded.insert(old.Nodes[n].Key);
    }
    const int scrolled = verticalScrollBar()->value();
    m_model->SetTree(std::move(tree));
    const BrowserTree &now = m_model->Tree();
    for (size_t n = 0; n < now.Nodes.size(); ++n) {
        if (!now.Nodes[n].Children.empty() && expanded.contains(now.Nodes[n].Key))
            setExpanded(m_model->IndexOf(int(n)), true);
    }
    if (!m_rememberedKey.isEmpty()) {
        if (const int n = now.FindKey(m_rememberedKey); n >= 0) {
            // Opens each ancestor up to the root, whose Parent is negative, so that the selected
            // row is not hidden in a closed branch.
            for (int up = now.Nodes[size_t(n)].Parent; up >= 0; up = now.Nodes[size_t(up)].Parent)
                setExpanded(m_model->IndexOf(up), true);
            selectionModel()->setCurrentIndex(m_model->IndexOf(n),
                                              QItemSelectionModel::ClearAndSelect);
        }
    }
    // Comes last because making a node current can itself scroll the view.
    verticalScrollBar()->setValue(scrolled);
}

int TClassBrowser::SelectedNode() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : BrowserModel::NodeOf(selected.first());
}

void TClassBrowser::setBusy(bool busy)
{
    m_busy = busy;
    m_model->SetHoverHints(!m_options.UseColors && !busy);
    viewport()->update();
}

void TClassBrowser::parserBusy()
{
    setBusy(true);
}

// A hidden browser keeps the stale mark, and showEvent queues the rebuild when it appears.
void TClassBrowser::parserUpdated()
{
    setBusy(false);
    m_stale = true;
    if (isVisible())
        scheduleRebuild();
}

void TClassBrowser::scheduleRebuild()
{
    // Once control returns, unless someone has built the tree by then (the Globals page does
    // right after a parse); a hidden browser waits until it is shown.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before the build, so an update arriving during it can queue another. Several
        // updates before this point share one rebuild.
        m_rebuildQueued = false;
        if (m_stale && isVisible())
            RebuildTree();
    });
}

void TClassBrowser::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    if (m_stale)
        scheduleRebuild();
}

// indexAt also finds the row when the point is in the branch area left of the caption, so the left
// edge of the item decides `onItem`. With an indentation of 19 and no sideways scroll, a top-level
// item starts at x 19: a click at x 5 gives its node, but `onItem` false.
int TClassBrowser::nodeAt(const QPoint &pos, bool *onItem) const
{
    const QModelIndex index = indexAt(pos);
    if (onItem)
        *onItem = index.isValid() && pos.x() >= visualRect(index).left();
    return BrowserModel::NodeOf(index);
}

void TClassBrowser::mousePressEvent(QMouseEvent *event)
{
    bool onItem = false;
    // Looked up before the base class handles the press, which may open or close a branch and move
    // the rows under the pointer.
    const int n = nodeAt(event->position().toPoint(), &onItem);
    QTreeView::mousePressEvent(event);
    if (n < 0) {
        clearSelection();
        // clearSelection leaves the current item in place, so that is unset separately.
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
}

void TClassBrowser::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    bool onItem = false;
    const int n = nodeAt(event->position().toPoint(), &onItem);
    if (n >= 0 && !onItem)
        return; // the expand button
    if (n < 0) {
        m_rememberedKey.clear();
        return;
    }
    const BrowserNode &node = m_model->Tree().Nodes[size_t(n)];
    // A folder is remembered for the next build but has no place in a file to go to.
    if (node.Image == m_options.Images.Globals) {
        m_rememberedKey = node.Key;
        return;
    }
    if (!node.Symbol) {
        m_rememberedKey.clear();
        return;
    }
    // Any button remembers the symbol; only the left one goes on to `select`.
    m_rememberedKey = node.Key;
    if (event->button() != Qt::LeftButton)
        return;
    // A prototype leads to its definition; Shift leads the other way.
    const TStatement &s = *node.Symbol;
    // True when exactly one of the two holds: a declaration without Shift or a definition with
    // Shift uses the other place, a declaration with Shift or a definition without it uses its
    // own.
    const bool other = s.IsDeclaration != bool(event->modifiers() & Qt::ShiftModifier);
    const QString file = other ? s.OtherFile : s.FileName;
    const int line = other ? s.OtherLine : s.Line;
    emit select(file, line);
}

// The drag data is the node's number as text. Text that is no number, or a number outside the
// current tree, gives -1.
int TClassBrowser::draggedNode(const QMimeData *data) const
{
    const QString format = QString::fromLatin1(BrowserModel::MimeType);
    if (!data || !data->hasFormat(format))
        return -1;
    bool ok = false;
    const int n = data->data(format).toInt(&ok);
    return ok && n >= 0 && n < int(m_model->Tree().Nodes.size()) ? n : -1;
}

void TClassBrowser::dragEnterEvent(QDragEnterEvent *event)
{
    // A node number means something only in the tree it came from, so drags from other widgets are
    // refused.
    if (event->source() == this && draggedNode(event->mimeData()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TClassBrowser::dragMoveEvent(QDragMoveEvent *event)
{
    const int dragged = event->source() == this ? draggedNode(event->mimeData()) : -1;
    const int target = nodeAt(event->position().toPoint());
    if (dragged >= 0 && m_model->Tree().MayDrop(dragged, target, m_options.Images))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TClassBrowser::dropEvent(QDropEvent *event)
{
    const int dragged = event->source() == this ? draggedNode(event->mimeData()) : -1;
    const int target = nodeAt(event->position().toPoint());
    // Judged again at the point of release, with the same test as dragMoveEvent.
    if (dragged < 0 || !m_model->Tree().MayDrop(dragged, target, m_options.Images)) {
        event->ignore();
        return;
    }
    // Changed as a copy, because showTree still needs the model's old tree to see which nodes are
    // open.
    BrowserTree tree = m_model->Tree();
    tree.Drop(dragged, target, m_options.Images, m_folders);
    if (const QString folders = foldersPath(); !folders.isEmpty())
        m_folders.Save(folders);
    showTree(std::move(tree));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

} // namespace Quilor
