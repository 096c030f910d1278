/*
 * Presents a BrowserTree to Qt's views as a one-column model and paints its items in several fonts
 * and colours. A node's number travels as the internal id of its index, so NodeOf and IndexOf
 * translate between the two, and the rows that parent() needs come from a table rebuilt with each
 * new tree. The delegate takes the node number from the index and reads the node from the model's
 * current tree. Its paint and sizeHint must agree on fonts, pieces and gaps, or captions would be
 * cut off or leave wasted space.
 */
#include "insight/ui/browsermodel.h"

#include "shell/ui/pictureicons.h"

#include <QApplication>
#include <QMimeData>
#include <QPainter>

namespace Quilor {

namespace {

const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kNavy(0x00, 0x00, 0x80);
// Space between the pieces of a caption, and around a highlighted one.
constexpr int kGap = 2;

QFont boldOf(const QFont &font)
{
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

} // namespace

BrowserModel::BrowserModel(QObject *parent) : QAbstractItemModel(parent)
{}

// The row table is rebuilt before the reset ends, because views may ask for indexes as soon as it
// does. Node numbers and indexes taken from the old tree mean nothing afterwards.
void BrowserModel::SetTree(BrowserTree tree)
{
    beginResetModel();
    m_tree = std::move(tree);
    computeRows();
    endResetModel();
}

// Inverts the child lists so that a node's row is found without a search. Roots {0, 3} with node 0
// holding {1, 2} give rows {0, 0, 1, 1}. A node must stand in one list only, since a later entry
// overwrites the earlier.
void BrowserModel::computeRows()
{
    m_row.assign(m_tree.Nodes.size(), 0);
    for (size_t r = 0; r < m_tree.Roots.size(); ++r)
        m_row[size_t(m_tree.Roots[r])] = int(r);
    for (const BrowserNode &node : m_tree.Nodes) {
        for (size_t r = 0; r < node.Children.size(); ++r)
            m_row[size_t(node.Children[r])] = int(r);
    }
}

int BrowserModel::NodeOf(const QModelIndex &index)
{
    return index.isValid() ? int(index.internalId()) : -1;
}

// A number outside the tree gives the invalid index, which is how parent() reports that an item is
// at the top level.
QModelIndex BrowserModel::IndexOf(int node) const
{
    if (node < 0 || node >= int(m_tree.Nodes.size()))
        return {};
    return createIndex(m_row[size_t(node)], 0, quintptr(node));
}

QModelIndex BrowserModel::index(int row, int column, const QModelIndex &parent) const
{
    const std::vector<int> &children = m_tree.ChildrenOf(NodeOf(parent));
    if (column != 0 || row < 0 || row >= int(children.size()))
        return {};
    return createIndex(row, 0, quintptr(children[size_t(row)]));
}

QModelIndex BrowserModel::parent(const QModelIndex &child) const
{
    const int n = NodeOf(child);
    return n >= 0 ? IndexOf(m_tree.Nodes[size_t(n)].Parent) : QModelIndex();
}

int BrowserModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(m_tree.ChildrenOf(NodeOf(parent)).size());
}

int BrowserModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant BrowserModel::data(const QModelIndex &index, int role) const
{
    const int n = NodeOf(index);
    if (n < 0)
        return {};
    const BrowserNode &node = m_tree.Nodes[size_t(n)];
    switch (role) {
    case Qt::DisplayRole:
        return node.Caption;
    case Qt::AccessibleTextRole:
        // The declaration says name, arguments and type even where the caption shows the name
        // alone.
        return node.Symbol ? node.Symbol->DeclText.simplified() : node.Caption.simplified();
    case Qt::DecorationRole:
        return ClassIcon(node.Image);
    case Qt::ToolTipRole:
        if (m_hoverHints && node.Symbol)
            return node.Symbol->DeclText;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags BrowserModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the empty area of the view, so a drop there is possible too.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList BrowserModel::mimeTypes() const
{
    return {QString::fromLatin1(MimeType)};
}

// The payload is the first item's node number in decimal, such as "12", so it has meaning only
// while the same tree is set. The caller owns the returned object; for null, Qt's views start no
// drag.
QMimeData *BrowserModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(MimeType), QByteArray::number(NodeOf(indexes.first())));
    return data;
}

// Model and look are kept by reference and must outlive the delegate.
BrowserDelegate::BrowserDelegate(const BrowserModel &model, const BrowserLook &look,
                                 QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_look(look)
{}

QString BrowserDelegate::TypePart(const TStatement &s)
{
    if (!s.TypeText.isEmpty())
        return QStringLiteral(": ") + s.TypeText;
    // These have no type text of their own, so the name of their kind takes its place.
    if (s.Kind == TStatementKind::Constructor || s.Kind == TStatementKind::Destructor)
        return QStringLiteral(": ") + TCppParser::KindName(s.Kind);
    return {};
}

void BrowserDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const int n = BrowserModel::NodeOf(index);
    if (!m_look.OwnPainting() || n < 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const BrowserNode &node = m_model.Tree().Nodes[size_t(n)];
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Selection and text rectangle are read before the option is changed below: the state loses
    // its selected flag, and a style may size the rectangle by the text.
    const bool selected = opt.state & QStyle::State_Selected;
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // The platform paints the picture; the caption is ours.
    opt.text.clear();
    // Without these flags the style draws no highlight or focus of its own; the selection is shown
    // only behind the folder's or symbol's name.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QPalette &pal = option.palette;
    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(textRect, pal.base());
    const QFont bold = boldOf(option.font);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (node.Image == m_look.FolderImage()) {
        painter->setFont(bold);
        const int width = QFontMetrics(bold).horizontalAdvance(node.Caption) + 2 * kGap;
        if (selected) {
            painter->fillRect(QRect(textRect.left(), textRect.top(), width, textRect.height()),
                              pal.highlight());
            painter->setPen(pal.highlightedText().color());
        } else {
            painter->setPen(kNavy);
        }
        painter->drawText(textRect.adjusted(kGap, 1, 0, 1), flags, node.Caption);
    } else if (node.Symbol) {
        const TStatement &s = *node.Symbol;
        int x = textRect.left();
        painter->setFont(bold);
        const int nameWidth = QFontMetrics(bold).horizontalAdvance(s.ShortName);
        if (selected) {
            painter->fillRect(QRect(x, textRect.top(), nameWidth + 2 * kGap, textRect.height()),
                              pal.highlight());
            painter->setPen(pal.highlightedText().color());
        } else {
            painter->setPen(node.Inherited ? kGrey : pal.text().color());
        }
        // With the text at 20 and a name 30 wide, the highlight covers 34 pixels from 20, the name
        // starts at 22 and the next piece at 54, just past the highlight.
        x += kGap;
        painter->drawText(QRect(x, textRect.top(), textRect.right() - x + 1, textRect.height()),
                          flags, s.ShortName);
        x += nameWidth + kGap;
        painter->setFont(option.font);
        const QFontMetrics fm(option.font);
        const QString typePart = TypePart(s);
        // The pairs hold references to the texts, so the type part needs a named variable that
        // lives as long as the loop.
        const std::pair<const QString &, QColor> pieces[] = {
            {s.Args, node.Inherited ? kGrey : kMaroon}, {typePart, kGrey}};
        for (const auto &[text, colour] : pieces) {
            // An empty piece takes no gap either.
            if (text.isEmpty())
                continue;
            painter->setPen(colour);
            painter->drawText(QRect(x, textRect.top(), textRect.right() - x + 1, textRect.height()),
                              flags, text);
            x += fm.horizontalAdvance(text) + kGap;
        }
    }
    painter->restore();
}

QSize BrowserDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int n = BrowserModel::NodeOf(index);
    if (!m_look.OwnPainting() || n < 0)
        return size;
    const BrowserNode &node = m_model.Tree().Nodes[size_t(n)];
    const QFontMetrics fm(option.font);
    const QFontMetrics boldMetrics(boldOf(option.font));
    int ours = 2 * kGap;
    if (node.Symbol) {
        const TStatement &s = *node.Symbol;
        // Four gaps in all match paint: before the name and after each of the three pieces. Widths
        // of 30, 20 and 25 make 75 + 8 = 83.
        ours += boldMetrics.horizontalAdvance(s.ShortName) + fm.horizontalAdvance(s.Args) +
                fm.horizontalAdvance(TypePart(s)) + 2 * kGap;
    } else {
        ours += boldMetrics.horizontalAdvance(node.Caption);
    }
    // The platform's size holds the caption as plain text; ours replaces that part.
    size.setWidth(size.width() - fm.horizontalAdvance(node.Caption) + ours);
    return size;
}

} // namespace Quilor
