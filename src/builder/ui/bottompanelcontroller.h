#pragma once

#include "builder/buildoutcome.h"

#include <QObject>

class QSplitter;
class QTabWidget;
class QWidget;

namespace Quilor {

// The bottom panel's two states, laid over the main window's widgets. Collapsed: the " Close "
// tab is hidden and only the tab strip shows (24 px). Expanded: the " Close " tab is shown and
// the panel has the remembered height, never under 126 px. Heights are in pixels at 96 dpi.
class BottomPanelController : public QObject
{
    Q_OBJECT

public:
    static constexpr int CollapsedHeight = 24;
    static constexpr int MinimumHeight = 126;

    // `panel` is the lower widget of `splitter`; the three sheets are its pages. The panel
    // starts collapsed.
    BottomPanelController(QSplitter *splitter, QTabWidget *panel, QWidget *compileSheet,
                          QWidget *logSheet, QWidget *closeSheet);

    void ShowBottomPanel();
    void HideBottomPanel();
    // What a build's outcome asks for: collapse, or expand on the "Compile" or " Log " page.
    // While the panel is held open, an outcome does not collapse it.
    void ShowPage(BottomPage page);
    // A page of the panel shows a run the user watches (the simulator's output and its Stop
    // button): builds in the meantime leave the panel open. The " Close " tab still collapses it.
    void SetHeldOpen(bool held) { m_heldOpen = held; }

    bool IsExpanded() const;
    int RememberedHeight() const { return m_remembered; }
    void SetRememberedHeight(int pixels96);
    // The panel's height now, in 96-dpi pixels (a collapsed panel may need a few more pixels
    // than 24 for its tab strip on this platform).
    int PanelHeight() const;
    // The height a collapsed panel has on this platform, in 96-dpi pixels.
    int CollapsedPanelHeight() const;

    // Gives the panel its state's height again (the window's first showing lays it out).
    void Relayout();
    // The rule after the splitter was moved: a collapsed panel goes back to its strip, an
    // expanded one stays at least 126 px high and remembers its height.
    void SplitterMoved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPanelHeight(int pixels);
    int toPixels(int pixels96) const;
    int toPixels96(int pixels) const;
    int collapsedPixels() const;

    QSplitter *m_splitter;
    QTabWidget *m_panel;
    QWidget *m_compileSheet;
    QWidget *m_logSheet;
    QWidget *m_closeSheet;
    QObject *m_tabBar;
    int m_remembered = MinimumHeight;
    bool m_heldOpen = false;
};

} // namespace Quilor
