#pragma once

#include "editor/highlightattributes.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace Quilor {

class ColorChooser;

// The highlight attribute dialog: a small balloon that edits the look of one attribute, placed
// beside the word that was clicked. OK keeps the choice in Attribute(); Cancel, Escape and the
// close button drop it.
class THlAtr : public QDialog
{
    Q_OBJECT

public:
    explicit THlAtr(QWidget *parent = nullptr);

    // Shows `attribute`'s look, its name in the title strip.
    void Load(const HighlightAttribute &attribute);
    // The loaded attribute with the dialog's style and colours.
    HighlightAttribute Attribute() const;
    // Beside a word: the left edge at `left`; above `y` (screen coordinates) when the dialog fits
    // there, with the title strip at its top, else below it with the title strip at its bottom.
    void PlaceAt(int left, int y);
    bool TitleAtTop() const { return m_titleAtTop; }

    QLabel *Title() const { return m_title; }
    QToolButton *CloseButton() const { return m_close; }
    QCheckBox *Bold() const { return m_bold; }
    QCheckBox *Italic() const { return m_italic; }
    QCheckBox *Underline() const { return m_underline; }
    QCheckBox *Strikeout() const { return m_strikeout; }
    QToolButton *ForegroundButton() const { return m_foregroundButton; }
    QToolButton *BackgroundButton() const { return m_backgroundButton; }
    ColorChooser *Chooser() const { return m_chooser; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void chooseColor(QToolButton *button);
    void showColors();
    void arrange(bool titleAtTop);

    HighlightAttribute m_attribute;
    std::optional<int> m_foreground;
    std::optional<int> m_background;
    QToolButton *m_choosing = nullptr;
    bool m_titleAtTop = true;

    QWidget *m_strip;
    QLabel *m_title;
    QToolButton *m_close;
    QWidget *m_body;
    QCheckBox *m_bold;
    QCheckBox *m_italic;
    QCheckBox *m_underline;
    QCheckBox *m_strikeout;
    QToolButton *m_foregroundButton;
    QToolButton *m_backgroundButton;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    ColorChooser *m_chooser;
};

} // namespace Quilor
