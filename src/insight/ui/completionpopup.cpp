/*
 * Shows the completion entries that match the typed prefix and keeps track of the current one. The
 * matcher holds the entries and the indexes of those that match; the model reads straight from it,
 * and the delegate paints each display text as styled runs. Whenever the entries or the prefix
 * change, the matcher is updated first, then the model is reset and the first row made current.
 * ShowAt fixes the width and the anchor points, and later narrowing changes only height and
 * position.
 */
#include "insight/ui/completionpopup.h"

#include "shell/htmltext.h"
#include "shell/ui/scaling.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Quilor {

// The shown entries, in the matcher's order. Only the rows in view are ever asked for.
class CompletionModel : public QAbstractListModel
{
public:
    explicit CompletionModel(const CompletionMatcher &matcher, QObject *parent)
        : QAbstractListModel(parent), m_matcher(matcher)
    {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_matcher.Matches().size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_matcher.Matches().size())
            return {};
        // Matches holds indexes into Entries, so a row takes two lookups: with matches 4 and 9,
        // row 1 shows entry 9.
        const CompletionEntry &entry = m_matcher.Entries()[m_matcher.Matches()[index.row()]];
        if (role == Qt::DisplayRole)
            return entry.Display;
        if (role == Qt::EditRole)
            return entry.Insert;
        // Screen readers get the runs' plain text, without the markup that the display text
        // carries.
        if (role == Qt::AccessibleTextRole) {
            QString text;
            for (const DisplayRun &run : DisplayRuns(entry.Display))
                text += run.Text;
            return text.simplified();
        }
        return {};
    }
    // The model keeps no copy of the rows, so this must follow every change to the matcher. A
    // reset also makes the view forget its current row, which the callers then set again.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const CompletionMatcher &m_matcher;
};

namespace {

QFont runFont(QFont font, const DisplayRun &run)
{
    font.setBold(run.Bold);
    font.setItalic(run.Italic);
    font.setUnderline(run.Underline);
    return font;
}

// Each run is measured in its own style, since bold text is wider than plain; paint advances by
// the same measure.
int runsWidth(const QList<DisplayRun> &runs, const QFont &font)
{
    int width = 0;
    for (const DisplayRun &run : runs)
        width += QFontMetrics(runFont(font, run)).horizontalAdvance(run.Text);
    return width;
}

// Draws an entry's runs one after the other, each in its colour and weight. The current entry
// gets a light background, so the colours stay readable on it.
class CompletionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->save();
        const QRect rect = option.rect;
        if (option.state & QStyle::State_Selected) {
            QColor back = option.palette.color(QPalette::Highlight);
            back.setAlpha(60);
            painter->fillRect(rect, back);
            painter->setPen(option.palette.color(QPalette::Highlight));
            // An outline is drawn one pixel past the rectangle's width and height, so it is shrunk
            // by one to stay inside the row.
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
        }
        const int margin = Scaled(3, option.widget);
        int x = rect.left() + margin;
        const QList<DisplayRun> runs = DisplayRuns(index.data(Qt::DisplayRole).toString());
        for (const DisplayRun &run : runs) {
            const QFont font = runFont(option.font, run);
            const QColor colour = run.Colour.isEmpty()
                                      ? option.palette.color(QPalette::Text)
                                      : QColor::fromString(NamedColourHex(run.Colour));
            painter->setFont(font);
            // A colour name that gives no valid colour falls back to the palette's text colour, as
            // a run without a colour does.
            painter->setPen(colour.isValid() ? colour : option.palette.color(QPalette::Text));
            const int width = QFontMetrics(font).horizontalAdvance(run.Text);
            painter->drawText(QRect(x, rect.top(), width + 1, rect.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, run.Text);
            x += width;
            if (x > rect.right())
                break;
        }
        painter->restore();
    }

    // The height uses the same formula as CompletionPopup::rowHeight, which sizes the frame and
    // the page step. Change both together, or the frame no longer fits whole rows.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {runsWidth(DisplayRuns(index.data(Qt::DisplayRole).toString()), option.font),
                QFontMetrics(option.font).height() + Scaled(2, option.widget)};
    }
};

constexpr int kVisibleRows = 12;

} // namespace

CompletionPopup::CompletionPopup(QWidget *host)
    : QFrame(host), m_model(new CompletionModel(m_matcher, this)), m_view(new QListView(this))
{
    setObjectName(QStringLiteral("Compl"));
    hide();
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // Neither the frame nor the view takes focus, so the keyboard stays with the editor and a
    // click in the list does not take the focus from it.
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_view);
    m_view->setFrameStyle(QFrame::NoFrame);
    m_view->setAccessibleName(QStringLiteral("Completions"));
    m_view->setFocusPolicy(Qt::NoFocus);
    // Lets the view measure one row and use its size for all, which keeps long lists quick to lay
    // out.
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->setItemDelegate(new CompletionDelegate(m_view));
    m_view->setModel(m_model);
    QPalette colours = m_view->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    m_view->setPalette(colours);
    connect(m_view, &QAbstractItemView::doubleClicked, this, &CompletionPopup::chosen);
}

CompletionPopup::~CompletionPopup() = default;

void CompletionPopup::SetEntries(QList<CompletionEntry> entries)
{
    m_matcher.SetEntries(std::move(entries));
    m_model->Reset();
    if (ShownCount() > 0)
        m_view->setCurrentIndex(m_model->index(0));
}

// The current row goes back to the first even if the old one still matches, so callers should pass
// only a changed prefix. A visible list is resized at once; a hidden one waits for ShowAt.
void CompletionPopup::SetPrefix(const QString &prefix)
{
    m_matcher.SetPrefix(prefix);
    m_model->Reset();
    if (ShownCount() > 0)
        m_view->setCurrentIndex(m_model->index(0));
    if (isVisible())
        placeForEntries();
}

int CompletionPopup::ShownCount() const
{
    return int(m_matcher.Matches().size());
}

int CompletionPopup::rowHeight() const
{
    return QFontMetrics(m_view->font()).height() + Scaled(2, this);
}

void CompletionPopup::sizeToEntries()
{
    // The width is set once when shown, from the entries on the first pages, so narrowing does
    // not make the list jump sideways.
    int widest = 0;
    const QList<int> &shown = m_matcher.Matches();
    // Only the first 200 matches are measured, to bound the cost of a long list; a wider entry
    // further down is elided or cut off.
    for (qsizetype row = 0; row < std::min<qsizetype>(shown.size(), 200); ++row) {
        widest = std::max(widest, runsWidth(DisplayRuns(m_matcher.Entries()[shown[row]].Display),
                                            m_view->font()));
    }
    const int scrollBar = m_view->verticalScrollBar()->sizeHint().width();
    const QWidget *host = parentWidget();
    // The upper bound is never below the lower one, as std::clamp requires. At a scale of 1, a
    // host 1000 wide allows 260 to 500, while one 400 wide would give 200, which is raised to 260.
    const int most =
        std::max(Scaled(260, this),
                 host ? std::min(host->width() / 2, Scaled(640, this)) : Scaled(640, this));
    const int width = std::clamp(widest + Scaled(8, this) + scrollBar, Scaled(260, this), most);
    resize(width, height());
}

void CompletionPopup::placeForEntries()
{
    // As tall as the entries left, up to a page; below the line, or above it when the editor
    // has no room below, touching the line either way.
    const int rows = std::clamp(ShownCount(), 1, kVisibleRows);
    // The last 2 is the layout's one-pixel margin at top and bottom. With rows 18 high and a frame
    // of 1, 30 matches give 12 * 18 + 2 + 2 = 220, and 3 matches give 58.
    resize(width(), rows * rowHeight() + 2 * frameWidth() + 2);
    // Starts from the stored anchor each time, so a list placed above the line can drop below it
    // once narrowing has made it short enough.
    QPoint at = m_below;
    if (const QWidget *host = parentWidget()) {
        // Shifts the list left to stay in the host: at x 600 in a host 800 wide, a list 300 wide
        // moves to 500.
        at.setX(std::max(0, std::min(at.x(), host->width() - width())));
        // The list goes above only if it fits there whole; otherwise it stays below, even where
        // the host cuts it off.
        if (at.y() + height() > host->height() && m_lineTop - height() >= 0)
            at.setY(m_lineTop - height());
    }
    move(at);
}

void CompletionPopup::ShowAt(QPoint below, int lineTop)
{
    m_below = below;
    m_lineTop = lineTop;
    // The width has to be set first, because placing the list uses it to keep the right edge
    // inside the host.
    sizeToEntries();
    placeForEntries();
    show();
    raise();
}

bool CompletionPopup::MoveCurrent(int key)
{
    const int count = ShownCount();
    // An empty list still claims the four movement keys, so they do not reach the editor.
    if (count == 0)
        return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
               key == Qt::Key_PageDown;
    // A page is one row less than fits, so one row stays in view as context: 216 / 18 - 1 = 11. It
    // is at least 1, so the key still moves in a very low list.
    const int page = std::max(1, m_view->viewport()->height() / rowHeight() - 1);
    int row = std::max(0, CurrentRow());
    switch (key) {
    case Qt::Key_Up:
        // Up and Down wrap round at the ends, while the page keys stop there.
        row = row > 0 ? row - 1 : count - 1;
        break;
    case Qt::Key_Down:
        row = row + 1 < count ? row + 1 : 0;
        break;
    case Qt::Key_PageUp:
        row = std::max(0, row - page);
        break;
    case Qt::Key_PageDown:
        row = std::min(count - 1, row + page);
        break;
    default:
        return false;
    }
    m_view->setCurrentIndex(m_model->index(row));
    return true;
}

int CompletionPopup::CurrentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

std::optional<QString> CompletionPopup::CurrentInsertText() const
{
    const int row = CurrentRow();
    if (row < 0 || row >= ShownCount())
        return std::nullopt;
    return m_matcher.Entries()[m_matcher.Matches()[row]].Insert;
}

} // namespace Quilor
