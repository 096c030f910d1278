#pragma once

#include "tools/editoroptions.h"

#include <QTreeWidget>

#include <optional>

class QFontComboBox;
class QSpinBox;

namespace Quilor {

// The colour items of the options tree.
enum class ColorItem
{
    Background,
    ActiveLine,
    JumpToLine,
    ErrorLine,
    WarningLine,
    SelectedForeground,
    SelectedBackground,
};

// The options tree of the editor options dialog. Each item has a role that decides its look and
// what a click on it does; the tree shows the values it is given and reports clicks, the dialog
// keeps the values.
class OptionsTree : public QTreeWidget
{
    Q_OBJECT

public:
    enum class Role
    {
        Group,
        FontName,
        FontSize,
        Check,
        Color,
        Caret,
        Spin,
    };
    // The check items: the options in their order, then "Highlight Inline Assembly".
    static constexpr int CheckCount = EditorOptionCount + 1;
    static constexpr int InlineAsmCheck = EditorOptionCount;

    explicit OptionsTree(QWidget *parent = nullptr);

    static Role RoleOf(const QTreeWidgetItem *item);
    QTreeWidgetItem *CheckItem(int index) const { return m_checks[index]; }
    QTreeWidgetItem *ColorItemOf(ColorItem which) const { return m_colors[int(which)]; }
    QTreeWidgetItem *CaretItem(bool overwrite) const { return m_carets[overwrite ? 1 : 0]; }
    // The first item with this caption, searched in tree order.
    QTreeWidgetItem *ItemByCaption(const QString &caption) const;

    QFontComboBox *FontName() const { return m_fontName; }
    QSpinBox *FontSize() const { return m_fontSize; }
    QSpinBox *LineDistance() const { return m_lineDistance; }
    QSpinBox *TabSize() const { return m_tabSize; }

    bool IsChecked(int index) const;
    void SetChecked(int index, bool on);
    // A colour item's swatch; no colour shows `noneShows`.
    void SetColor(ColorItem which, std::optional<int> colour, int noneShows);
    void SetCaret(bool overwrite, CaretShape shape);

    // The box of a check item and the swatch of a colour item: where a click does something.
    QRect BoxRect(QTreeWidgetItem *item) const;
    // Where a colour item's chooser opens: 18 pixels left of its caption, 1 pixel above it.
    QPoint ChooserPlace(QTreeWidgetItem *item) const;

signals:
    void checkToggled(int index);
    void colorClicked(Quilor::ColorItem which, QPoint globalTopLeft);
    void caretClicked(bool overwrite, QPoint globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Space toggles the current check item.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTreeWidgetItem *add(QTreeWidgetItem *parent, const QString &caption, Role role, int id,
                         int picture);
    void toggle(int check);
    // Where the item is painted: the whole row right of its indentation.
    QRect paintedRect(QTreeWidgetItem *item) const;
    QStyleOptionViewItem itemOption(QTreeWidgetItem *item) const;
    QRect captionRect(QTreeWidgetItem *item) const;

    QList<QTreeWidgetItem *> m_checks;
    QList<QTreeWidgetItem *> m_colors;
    QList<QTreeWidgetItem *> m_carets;
    QFontComboBox *m_fontName;
    QSpinBox *m_fontSize;
    QSpinBox *m_lineDistance;
    QSpinBox *m_tabSize;
};

} // namespace Quilor
