/*
 * Shows build messages as a table: the constructor sets up the view, a delegate and a header view
 * draw it, and an event filter handles the mouse. Drawing and clicks speak in grid rows, one above
 * the table's own, and RowAt and Message convert between the two. Column widths are kept apart
 * from the messages: AddMessage leaves them alone, while FitColumns works them out from the widest
 * texts. A left press goes from eventFilter through leftPress to jumpRequested, after gridPressed;
 * moving and scrolling both end in applyPointerRule.
 */
#include "builder/ui/messagegrid.h"

#include "builder/buildoutcome.h"
#include "builder/messagemodel.h"
#include "shell/pictures.h"
#include "shell/ui/pictureicons.h"
#include "shell/ui/scaling.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <vector>

namespace Quilor {

namespace {

constexpr int kColumns = MessageModel::ColumnCount;
constexpr int kKindColumn = MessageModel::KindColumn;
constexpr int kLineColumn = MessageModel::LineColumn;
constexpr int kFileColumn = MessageModel::FileColumn;
constexpr int kMessageColumn = MessageModel::MessageColumn;
constexpr int kRowHeight = 16;
constexpr int kTextLeft = 4;
constexpr int kTextTop = 1;
constexpr int kFitMargin = 8;
constexpr int kWheelStep = 120;

const QColor kEvenRowColour(255, 255, 215);
const QColor kFixedColour(128, 128, 128);

QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}

// Every cell is drawn here: alternating row colours, the kind's picture, the file in bold.
// Selection is not drawn.
class MessageCellDelegate : public QStyledItemDelegate
{
public:
    MessageCellDelegate(const MessageGrid *grid, QObject *parent)
        : QStyledItemDelegate(parent), m_grid(grid)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const auto *view = qobject_cast<const QWidget *>(option.widget);
        const QRect cell = option.rect;
        // Row 0 of the table is grid row 1: odd grid rows are white.
        painter->fillRect(cell, index.row() % 2 == 0 ? QColor(Qt::white) : kEvenRowColour);
        if (index.column() == kKindColumn) {
            // Row 0 of the table is grid row 1.
            const QIcon icon = m_grid->KindIcon(m_grid->Message(index.row() + 1).Kind);
            if (!icon.isNull()) {
                const int size = Scaled(16, view);
                icon.paint(painter, QRect(cell.left() + 1, cell.top(), size, size));
            }
            return;
        }
        const QString text = index.data().toString();
        painter->save();
        // The text is neither wrapped nor shortened, so without the clip a long one would run into
        // the next cell.
        painter->setClipRect(cell);
        painter->setFont(index.column() == kFileColumn ? boldFont(option.font) : option.font);
        painter->setPen(Qt::black);
        const QRect textRect = cell.adjusted(Scaled(kTextLeft, view), Scaled(kTextTop, view), 0, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    const MessageGrid *m_grid;
};

// The header row: the first cell in the colour of the page under it, the others grey with bold
// white text.
class MessageHeaderView : public QHeaderView
{
public:
    explicit MessageHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (logicalIndex == kKindColumn) {
            // The header's parent is the table and the table's parent is the page; without a page
            // the header's own palette is used.
            const QWidget *page = parentWidget() ? parentWidget()->parentWidget() : nullptr;
            painter->fillRect(rect, (page ? page : this)->palette().color(QPalette::Window));
            return;
        }
        painter->fillRect(rect, kFixedColour);
        painter->setPen(QColor(64, 64, 64));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->save();
        painter->setClipRect(rect);
        painter->setFont(boldFont(font()));
        painter->setPen(Qt::white);
        const QRect textRect = rect.adjusted(Scaled(kTextLeft, this), Scaled(kTextTop, this), 0, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          model()->headerData(logicalIndex, orientation()).toString());
        painter->restore();
    }
};

// Errors, warnings and found lines lead to their place in a file.
bool jumpsToFile(MessageKind kind)
{
    return kind != MessageKind::None;
}

// The advances of a font's characters, each looked up once: a text's width estimated without
// shaping it.
class CharacterAdvances
{
public:
    // Only a reference to the metrics is kept, so they must outlive this object.
    explicit CharacterAdvances(const QFontMetrics &metrics) : m_metrics(metrics)
    {
        // -1 marks an advance not looked up yet; 0 would not do, since a character can really have
        // no width.
        m_latin.fill(-1);
    }

    // Adds up single characters and so misses kerning and joined glyphs. That is good enough for
    // ranking texts, but widestCell measures the chosen ones properly before it returns a width.
    int Estimate(QStringView text)
    {
        int width = 0;
        for (const QChar c : text)
            width += advance(c);
        return width;
    }

private:
    int advance(QChar c)
    {
        const char16_t unit = c.unicode();
        if (unit < m_latin.size()) {
            int &known = m_latin[unit];
            if (known < 0)
                known = m_metrics.horizontalAdvance(c);
            return known;
        }
        auto known = m_other.constFind(unit);
        if (known == m_other.cend())
            known = m_other.insert(unit, m_metrics.horizontalAdvance(c));
        return *known;
    }

    const QFontMetrics &m_metrics;
    std::array<int, 256> m_latin;
    QHash<char16_t, int> m_other;
};

// Measuring every text of a flood of messages takes seconds, so a column's texts are ranked by
// their estimated width and only this many distinct ones, the widest, are measured. A column
// with no more distinct texts than that is measured in full.
constexpr qsizetype kMeasuredTexts = 256;
// A flood of few distinct texts (the same line found in every file) would have every one of its
// rows looked at for them: the distinct texts are taken from this many of the widest rows.
constexpr qsizetype kExaminedRows = 16 * kMeasuredTexts;

// Works in two passes: a cheap estimate ranks the rows, then real measuring covers the top of the
// ranking. With 10000 rows of different texts, 10000 are estimated, the widest 4096 are sorted and
// the first 256 of those are measured. No messages gives 0, which leaves the column to its title.
int widestCell(const QList<BuildMessage> &messages, int column, const QFontMetrics &metrics)
{
    CharacterAdvances advances(metrics);
    std::vector<std::pair<int, qsizetype>> ranked; // estimated width, row
    ranked.reserve(messages.size());
    QString previous;
    for (qsizetype row = 0; row < messages.size(); ++row) {
        // The previous text starts out empty, so the row > 0 test keeps an empty text in the first
        // row from passing for a repeat.
        QString text = MessageCellText(messages[row], column);
        // Rows next to each other often say the same (a file's name): ranked once.
        if (row > 0 && text == previous)
            continue;
        ranked.emplace_back(advances.Estimate(text), row);
        previous = std::move(text);
    }
    const auto examined =
        ranked.begin() + std::min<qsizetype>(qsizetype(ranked.size()), kExaminedRows);
    // Only the part before examined ends up in order, widest first; the rest is in no particular
    // order, so the loop below must not go past it.
    std::partial_sort(ranked.begin(), examined, ranked.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });
    QSet<QString> measured;
    int widest = 0;
    for (auto entry = ranked.begin(); entry != examined; ++entry) {
        const QString text = MessageCellText(messages[entry->second], column);
        // Catches equal texts that were not on neighbouring rows, so that repeats do not use up
        // the places for distinct texts.
        if (measured.contains(text))
            continue;
        measured.insert(text);
        widest = qMax(widest, metrics.horizontalAdvance(text));
        if (measured.size() == kMeasuredTexts)
            break;
    }
    return widest;
}

} // namespace

MessageGrid::MessageGrid(QTableView *table)
    : QObject(table), m_table(table), m_model(new MessageModel(table)),
      m_errorIcon(PictureIcon(Picture::Error)), m_warningIcon(PictureIcon(Picture::Warning)),
      m_foundIcon(PictureIcon(Picture::FoundText))
{
    table->setModel(m_model);
    table->setHorizontalHeader(new MessageHeaderView(table));
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(1);
    header->setFixedHeight(Scaled(kRowHeight, table));
    QHeaderView *rows = table->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(Scaled(kRowHeight, table));

    table->setItemDelegate(new MessageCellDelegate(this, table));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setShowGrid(true);
    table->setWordWrap(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view fills the area its cells leave free with the Base colour; taking the page's window
    // colour makes that area blend into the page.
    if (QWidget *page = table->parentWidget()) {
        QPalette colours = table->palette();
        colours.setColor(QPalette::Base, page->palette().color(QPalette::Window));
        table->setPalette(colours);
    }
    // Set after the new header is in place, because the widths belong to the header. ClearMessages
    // below refits the columns from kLineColumn on, so the first column is the one that keeps its
    // width from here.
    const int widths[kColumns] = {19, 48, 124, 475};
    for (int column = 0; column < kColumns; ++column)
        table->setColumnWidth(column, Scaled(widths[column], table));

    m_viewport = table->viewport();
    // Without tracking, moves arrive only while a button is held, and the cursor would not follow
    // the pointer over the rows.
    m_viewport->setMouseTracking(true);
    m_viewport->installEventFilter(this);
    header->installEventFilter(this);
    ClearMessages();
}

void MessageGrid::SetKindIcons(const QIcon &error, const QIcon &warning)
{
    m_errorIcon = error;
    m_warningIcon = warning;
    // The delegate asks KindIcon at each paint and the model has not changed, so the repaint has
    // to be requested here.
    m_table->viewport()->update();
}

QIcon MessageGrid::KindIcon(MessageKind kind) const
{
    switch (kind) {
    case MessageKind::Error:
        return m_errorIcon;
    case MessageKind::Warning:
        return m_warningIcon;
    case MessageKind::Found:
        return m_foundIcon;
    case MessageKind::None:
        break;
    }
    return {};
}

void MessageGrid::ClearMessages()
{
    m_model->Clear();
    FitColumns();
}

// Leaves the column widths as they are, because FitColumns goes through all messages and would be
// costly for each one added. Call FitColumns once the messages are in.
void MessageGrid::AddMessage(const BuildMessage &message)
{
    m_model->Append(message);
}

void MessageGrid::SetMessages(const QList<BuildMessage> &messages)
{
    m_table->setUpdatesEnabled(false);
    m_model->SetMessages(messages);
    FitColumns();
    m_table->setUpdatesEnabled(true);
}

// The fonts must match the drawing code: titles are bold in every column, cells only in the file
// column. Before scaling, a widest text of 100 px gives a column of 108: the text starts 4 px in
// and 4 px stay free on its right.
void MessageGrid::FitColumns()
{
    const QFontMetrics bold(boldFont(m_table->font()));
    const QFontMetrics normal(m_table->font());
    const int margin = Scaled(kFitMargin, m_table);
    for (int column = kLineColumn; column <= kMessageColumn; ++column) {
        const QString title = m_model->headerData(column, Qt::Horizontal).toString();
        const QFontMetrics &metrics = column == kFileColumn ? bold : normal;
        const int width =
            qMax(bold.horizontalAdvance(title), widestCell(m_model->Messages(), column, metrics));
        m_table->setColumnWidth(column, width + margin);
    }
}

int MessageGrid::RowCount() const
{
    // The model counts its empty last row but not the header: three messages make 4 model rows and
    // 5 grid rows.
    return m_model->rowCount() + 1;
}

// Rows start at 1 here; the header's row 0 would reach the model as -1.
BuildMessage MessageGrid::Message(int row) const
{
    return m_model->MessageAt(row - 1);
}

// Only the height of the point counts, so a point to the right of the last column still hits its
// row. The result is never 0.
int MessageGrid::RowAt(const QPoint &viewportPos) const
{
    const int row = m_table->rowAt(viewportPos.y());
    return row < 0 ? -1 : row + 1;
}

void MessageGrid::applyPointerRule(const QPoint &viewportPos)
{
    QWidget *viewport = m_table->viewport();
    const int row = RowAt(viewportPos);
    if (row < 0) {
        viewport->setCursor(Qt::ArrowCursor);
        return;
    }
    // Merely moving over a row gives the table the keyboard focus; the area below the rows does
    // not.
    m_table->setFocus(Qt::MouseFocusReason);
    const MessageKind kind = Message(row).Kind;
    viewport->setCursor(jumpsToFile(kind) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MessageGrid::leftPress(int row)
{
    // A copy, so the message stays valid even if a receiver of the signal clears or refills the
    // grid.
    const BuildMessage message = Message(row);
    if (message.Line && jumpsToFile(message.Kind))
        emit jumpRequested(message);
}

void MessageGrid::wheelSteps(int steps)
{
    // One row per wheel step, and no further than the last row at the bottom of the view.
    QScrollBar *bar = m_table->verticalScrollBar();
    // Positive steps scroll up. Steps left over at either end are dropped: from value 2 with a
    // minimum of 0, three steps stop at 0 after two.
    for (; steps > 0 && bar->value() > bar->minimum(); --steps)
        bar->setValue(bar->value() - 1);
    for (; steps < 0 && bar->value() < bar->maximum(); ++steps)
        bar->setValue(bar->value() + 1);
}

bool MessageGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by address only: the viewport also sees events while the table is destroyed.
    const bool onViewport = watched == m_viewport;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Sent before the row is looked up, so a receiver that changes the grid affects which
        // message the click finds.
        emit gridPressed();
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A double click arrives after an ordinary press that has already asked for the jump, so
        // it does not ask again.
        if (onViewport && event->type() == QEvent::MouseButtonPress &&
            mouse->button() == Qt::LeftButton) {
            const int row = RowAt(mouse->position().toPoint());
            if (row > 0)
                leftPress(row);
        }
        break;
    }
    case QEvent::MouseMove:
        if (onViewport)
            applyPointerRule(static_cast<QMouseEvent *>(event)->position().toPoint());
        break;
    case QEvent::Wheel:
        if (onViewport) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // Fine-grained wheels and touchpads send less than a full step at a time, so the rest
            // is carried over: three deltas of 50 make 150, which is one step with 30 kept.
            // Division rounds toward zero, so -150 gives -1 and keeps -30.
            m_wheelRemainder += wheel->angleDelta().y();
            const int steps = m_wheelRemainder / kWheelStep;
            m_wheelRemainder -= steps * kWheelStep;
            wheelSteps(steps);
            // Scrolling puts another row under a pointer that has not moved, and no move event
            // need follow, so the cursor is set again here.
            applyPointerRule(wheel->position().toPoint());
            // Keeps the event from the table, which would otherwise scroll a second time by its
            // own step.
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Quilor
