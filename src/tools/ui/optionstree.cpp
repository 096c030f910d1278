/*
 * Builds the options tree once, shows the values its setters are given and reports the user's
 * clicks by signal. add() stores a role and an id in each item, and the mouse and key handlers
 * read them back to decide whether to toggle a check or to ask for a colour or caret shape. Check
 * rows keep their state in the item; colour and caret rows hold only a picture of the value. The
 * rectangles for the hit test and the chooser's place come from the style, through itemOption().
 */
#include "tools/ui/optionstree.h"

#include "shell/ui/colors.h"
#include "shell/ui/pictureicons.h"
#include "shell/ui/scaling.h"

#include <QFontComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>

namespace Quilor {

namespace {

constexpr int kRole = Qt::UserRole;
// What the id means depends on the role: a check's index, a ColorItem, or for the caret rows 0 for
// insert and 1 for overwrite.
constexpr int kId = Qt::UserRole + 1;
// A check item's state, in a role of its own: a real check box would draw a second box.
constexpr int kChecked = Qt::UserRole + 2;

constexpr int kPictureOff = 66;
constexpr int kPictureOn = 67;
// SetCaret() adds the shape's number to this, so CaretShape must keep the order given here: shape
// 2 shows picture 92.
constexpr int kCaretPictures = 90; // Vertical Line, Block, Horizontal Line, Half Block

// Far beyond any spacing anyone uses; the spacing has no other bound.
constexpr int kLineDistanceRange = 10000;

// The position is the check's id, which checkToggled() carries and IsChecked() takes, so captions
// and hints must keep the same order. Index 10 is Smart Tabs here and its hint in the next list.
const char *const kCheckCaptions[OptionsTree::CheckCount] = {"Show Tabs/Spaces/EOLs",
                                                             "Show Scroll Hint",
                                                             "Drop Files",
                                                             "Group Undo",
                                                             "Enhance Home Key",
                                                             "Half Page Scroll",
                                                             "Scroll By One Line Less",
                                                             "Scroll Past EOF",
                                                             "Scroll Past EOL",
                                                             "Auto Indent",
                                                             "Smart Tabs",
                                                             "Smart Tab Delete",
                                                             "Tab Indent",
                                                             "Tabs To Spaces",
                                                             "Trim Trailing Spaces",
                                                             "Highlight Inline Assembly"};

// What each check item switches, shown as its tooltip.
const char *const kCheckHints[OptionsTree::CheckCount] = {
    "Show tabs, spaces and line ends as symbols",
    "Show the top line's number while the scroll bar is dragged",
    "Open files dropped on the editor",
    "Undo a run of like changes at once",
    "Home goes to the first non-blank character first",
    "Page Up and Page Down scroll half a page",
    "Page Up and Page Down scroll one line less than a page",
    "The caret may go past the last line",
    "The caret may go past the end of a line",
    "A new line takes the indentation of the line before",
    "Tab goes to the next word start of the line above",
    "Backspace removes a whole indentation step",
    "Tab and Shift+Tab indent and unindent a selected block",
    "Tab inserts blanks",
    "Blanks at line ends are removed when the file is saved",
    "C and header files colour their inline assembler as assembler"};

// Leaves a clear margin of one pixel. At size 16 the fill covers pixels 1 to 14 each way. The
// frame is given 13, not 14, because drawRect() with a one-pixel pen covers one pixel more than
// its width, so it lands on the fill's edge.
QIcon swatch(const QColor &colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(1, 1, size - 2, size - 2, colour);
    painter.setPen(QColor(192, 192, 192));
    painter.drawRect(1, 1, size - 3, size - 3);
    return QIcon(pixmap);
}

} // namespace

OptionsTree::OptionsTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView1"));
    setAccessibleName(QStringLiteral("Options"));
    setColumnCount(2);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    header()->resizeSection(1, Scaled(56, this));
    setIconSize(QSize(Scaled(16, this), Scaled(16, this)));
    // Without tracking, moves arrive only while a button is down, and mouseMoveEvent() could not
    // show the hand on hovering.
    setMouseTracking(true);
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { setCurrentItem(item); });

    QTreeWidgetItem *font = add(nullptr, QStringLiteral("Editor Font"), Role::Group, 0, 37);
    QTreeWidgetItem *name = add(font, QString(), Role::FontName, 0, -1);
    QTreeWidgetItem *size = add(font, QString(), Role::FontSize, 0, -1);
    QTreeWidgetItem *discretes = add(nullptr, QStringLiteral("Discretes"), Role::Group, 0, 20);
    for (int i = 0; i < CheckCount; ++i) {
        m_checks << add(discretes, QString::fromLatin1(kCheckCaptions[i]), Role::Check, i,
                        kPictureOff);
        m_checks.back()->setToolTip(0, QString::fromLatin1(kCheckHints[i]));
    }
    QTreeWidgetItem *colors = add(nullptr, QStringLiteral("Colors"), Role::Group, 0, 86);
    // SetColor() uses ColorItem as an index into m_colors, so the rows must be appended in the
    // enum's order: these five, then the selected text's foreground and background.
    const std::pair<ColorItem, const char *> lineColors[] = {
        {ColorItem::Background, " Background"},
        {ColorItem::ActiveLine, " Active Line Background"},
        {ColorItem::JumpToLine, " Jump-to Line Background"},
        {ColorItem::ErrorLine, " Error Line Background"},
        {ColorItem::WarningLine, " Warning Line Background"}};
    for (const auto &[which, caption] : lineColors)
        m_colors << add(colors, QString::fromLatin1(caption), Role::Color, int(which), -1);
    QTreeWidgetItem *selected = add(colors, QStringLiteral("Selected Text"), Role::Group, 0, 87);
    selected->setForeground(0, QColor(0x00, 0x40, 0x80));
    m_colors << add(selected, QStringLiteral(" Foreground"), Role::Color,
                    int(ColorItem::SelectedForeground), -1);
    m_colors << add(selected, QStringLiteral(" Background"), Role::Color,
                    int(ColorItem::SelectedBackground), -1);
    QTreeWidgetItem *caret = add(nullptr, QStringLiteral("Caret"), Role::Group, 0, 92);
    m_carets << add(caret, QStringLiteral("Insert"), Role::Caret, 0, kCaretPictures);
    m_carets << add(caret, QStringLiteral("Overwrite"), Role::Caret, 1, kCaretPictures + 1);
    QTreeWidgetItem *distance = add(nullptr, QStringLiteral("Line Distance"), Role::Spin, 0, 88);
    QTreeWidgetItem *tab = add(nullptr, QStringLiteral("Tab Size"), Role::Spin, 1, 89);

    // Made without a parent, as are the spin boxes: setItemWidget() below hands them to the tree,
    // which then owns them.
    m_fontName = new QFontComboBox;
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontSize = new QSpinBox;
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setRange(EditorOptions::MinFontSize, EditorOptions::MaxFontSize);
    m_lineDistance = new QSpinBox;
    m_lineDistance->setObjectName(QStringLiteral("LineDistance"));
    m_lineDistance->setRange(-kLineDistanceRange, kLineDistanceRange);
    m_tabSize = new QSpinBox;
    m_tabSize->setObjectName(QStringLiteral("TabSize"));
    m_tabSize->setRange(EditorOptions::MinTabWidth, EditorOptions::MaxTabWidth);
    // Captions use the whole width; only the items with a number have a second column.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setFirstColumnSpanned(*it != size && *it != distance && *it != tab);
    setItemWidget(name, 0, m_fontName);
    setItemWidget(size, 1, m_fontSize);
    setItemWidget(distance, 1, m_lineDistance);
    setItemWidget(tab, 1, m_tabSize);
    expandAll();
    setCurrentItem(font);
}

// A null parent makes a top-level item, and a negative picture means no icon, as for rows that get
// a widget or a swatch later. Blue underlined text marks the two roles for which mouseMoveEvent()
// shows a hand.
QTreeWidgetItem *OptionsTree::add(QTreeWidgetItem *parent, const QString &caption, Role role,
                                  int id, int picture)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, caption);
    item->setData(0, kRole, int(role));
    item->setData(0, kId, id);
    if (picture >= 0)
        item->setIcon(0, PictureIcon(picture));
    QFont font = this->font();
    if (role == Role::Group) {
        font.setBold(true);
    } else if (role == Role::Color || role == Role::Caret) {
        font.setUnderline(true);
        item->setForeground(0, QColor(Qt::blue));
    }
    item->setFont(0, font);
    return item;
}

OptionsTree::Role OptionsTree::RoleOf(const QTreeWidgetItem *item)
{
    return Role(item->data(0, kRole).toInt());
}

// Goes from top to bottom, parents before children, and returns the first exact match, or null.
// The leading blank of a colour caption counts. " Background" occurs twice, and this finds the one
// directly under Colors, not the one under Selected Text.
QTreeWidgetItem *OptionsTree::ItemByCaption(const QString &caption) const
{
    for (QTreeWidgetItemIterator it(const_cast<OptionsTree *>(this)); *it; ++it) {
        if ((*it)->text(0) == caption)
            return *it;
    }
    return nullptr;
}

// A check that was never set has no value in this role and reads as false, which agrees with the
// picture it starts with.
bool OptionsTree::IsChecked(int index) const
{
    return m_checks[index]->data(0, kChecked).toBool();
}

// State and picture must change together, since the picture is all the user sees. checkToggled()
// is not emitted, so setting a check from code is not reported as a click.
void OptionsTree::SetChecked(int index, bool on)
{
    m_checks[index]->setData(0, kChecked, on);
    m_checks[index]->setIcon(0, PictureIcon(on ? kPictureOn : kPictureOff));
}

void OptionsTree::SetColor(ColorItem which, std::optional<int> colour, int noneShows)
{
    m_colors[int(which)]->setIcon(
        0, swatch(ColorFromValue(colour.value_or(noneShows)), iconSize().width()));
}

void OptionsTree::SetCaret(bool overwrite, CaretShape shape)
{
    CaretItem(overwrite)->setIcon(0, PictureIcon(kCaretPictures + int(shape)));
}

// Moves only the left edge, by one indentation for each parent and one more when root items are
// decorated. The Foreground row has two parents, Selected Text and Colors: with root decoration
// and 20 pixels a level it starts 60 pixels further in.
QRect OptionsTree::paintedRect(QTreeWidgetItem *item) const
{
    // The view leaves the indentation out of a spanned item's rectangle, though it paints the
    // item indented like any other.
    QRect rect = visualItemRect(item);
    if (item->isFirstColumnSpanned()) {
        int depth = rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem *up = item->parent(); up; up = up->parent())
            ++depth;
        rect.setLeft(rect.left() + depth * indentation());
    }
    return rect;
}

// Describes the row to the style as it is painted. Without the two feature flags the style would
// set aside no room for the text or the icon, and the rectangles asked for would be wrong.
QStyleOptionViewItem OptionsTree::itemOption(QTreeWidgetItem *item) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = paintedRect(item);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = item->text(0);
    option.icon = item->icon(0);
    option.decorationSize = iconSize();
    return option;
}

QRect OptionsTree::captionRect(QTreeWidgetItem *item) const
{
    QStyleOptionViewItem option = itemOption(item);
    option.font = item->font(0);
    return style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
}

QRect OptionsTree::BoxRect(QTreeWidgetItem *item) const
{
    const QStyleOptionViewItem option = itemOption(item);
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

// The result is in screen coordinates. With the caption at x 60, the row's top at 100 and Scaled()
// giving 18, the point is (42, 99) in the viewport before it is mapped.
QPoint OptionsTree::ChooserPlace(QTreeWidgetItem *item) const
{
    // The style insets the text from the top of the row; the caption stands for the whole row.
    const QRect caption = captionRect(item);
    return viewport()->mapToGlobal(
        QPoint(caption.left() - Scaled(18, this), paintedRect(item).top() - 1));
}

void OptionsTree::mousePressEvent(QMouseEvent *event)
{
    // Looked up before the base class handles the press, which may expand a group or scroll and so
    // bring another row under the pointer. The signals go out afterwards, when the clicked row is
    // already current.
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    QTreeWidget::mousePressEvent(event);
    if (!item || event->button() != Qt::LeftButton)
        return;
    const int id = item->data(0, kId).toInt();
    switch (RoleOf(item)) {
    case Role::Check: {
        // Only a click on the box toggles it.
        const QRect box = BoxRect(item);
        // The row is known by now, so x alone decides, both edges included: a box at 40 that is 16
        // wide takes 40 to 55.
        const int x = event->position().toPoint().x();
        if (x >= box.left() && x <= box.right())
            toggle(id);
        break;
    }
    case Role::Color:
        emit colorClicked(ColorItem(id), ChooserPlace(item));
        break;
    case Role::Caret:
        emit caretClicked(id == 1, event->globalPosition().toPoint());
        break;
    default:
        break;
    }
}

// The state changes before the signal, so a receiver that calls IsChecked() reads the new value.
// The box and the Space key both come through here.
void OptionsTree::toggle(int check)
{
    SetChecked(check, !IsChecked(check));
    emit checkToggled(check);
}

void OptionsTree::keyPressEvent(QKeyEvent *event)
{
    QTreeWidgetItem *item = currentItem();
    // The keyboard has no position to test, so Space toggles the current check directly, and the
    // base class does not see the key. With a modifier, or on another kind of row, it does.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && item &&
        RoleOf(item) == Role::Check) {
        toggle(item->data(0, kId).toInt());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void OptionsTree::mouseMoveEvent(QMouseEvent *event)
{
    const QTreeWidgetItem *item = itemAt(event->position().toPoint());
    // The cursor is set on the whole viewport, so it has to be taken back once the pointer is over
    // another kind of row or empty space.
    const bool hand = item && (RoleOf(item) == Role::Color || RoleOf(item) == Role::Caret);
    if (hand)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QTreeWidget::mouseMoveEvent(event);
}

} // namespace Quilor
