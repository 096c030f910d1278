#pragma once

#include "tools/headerfooter.h"

#include <QToolButton>
#include <QWidget>

class QCheckBox;
class QTabWidget;

namespace Quilor {

class HeaderFooterBox;
struct PageSetupChoosers;

// A button showing a colour; a click offers the colour dialog.
class ColorButton : public QToolButton
{
    Q_OBJECT

public:
    ColorButton(const QString &hint, const PageSetupChoosers &choosers, QWidget *parent = nullptr);
    int Value() const { return m_value; }
    void SetValue(int value);

private:
    const PageSetupChoosers &m_choosers;
    int m_value = 0;
};

// The header or the footer half of the " Header & Footer " page: the three boxes on the pages
// "Left", "Center" and "Right", the frame check boxes and the two colour buttons.
class HeaderFooterPanel : public QWidget
{
    Q_OBJECT

public:
    HeaderFooterPanel(bool isHeader, const PageSetupChoosers &choosers, QWidget *parent = nullptr);

    HeaderFooterBox *LeftBox;
    HeaderFooterBox *CenterBox;
    HeaderFooterBox *RightBox;
    QTabWidget *Pages;
    QCheckBox *LineCheck; // "Line under" for the header, "Line above" for the footer
    QCheckBox *BoxCheck;
    QCheckBox *ShadowCheck;
    QCheckBox *MirrorCheck;
    ColorButton *LineColor;
    ColorButton *ShadowColor;

    // Boxes emptied and filled with the items by alignment, in line order; frames, colours and
    // mirror flag into the check boxes and buttons.
    void Load(const HeaderFooter &hf);
    // The items rebuilt from the boxes (left, centre, right; a line each, numbered from 1 in its
    // box), and frames, colours and mirror flag.
    void Store(HeaderFooter &hf) const;

    QList<HeaderFooterBox *> Boxes() const { return {LeftBox, CenterBox, RightBox}; }
};

} // namespace Quilor
