#include "builder/ui/bottompanelcontroller.h"

#include "shell/ui/scaling.h"

#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>

namespace Quilor {

BottomPanelController::BottomPanelController(QSplitter *splitter, QTabWidget *panel,
                                             QWidget *compileSheet, QWidget *logSheet,
                                             QWidget *closeSheet)
    : QObject(panel), m_splitter(splitter), m_panel(panel), m_compileSheet(compileSheet),
      m_logSheet(logSheet), m_closeSheet(closeSheet)
{
    // The panel keeps its height when the window is resized; the editors take the rest.
    const int index = m_splitter->indexOf(m_panel);
    m_splitter->setStretchFactor(index, 0);
    if (index > 0)
        m_splitter->setStretchFactor(index - 1, 1);
    m_splitter->setChildrenCollapsible(false);
    // The rule applies once the drag has ended, not at every step of it.
    m_splitter->setOpaqueResize(false);
    m_panel->setMinimumHeight(collapsedPixels());
    connect(m_splitter, &QSplitter::splitterMoved, this, [this](int, int handle) {
        if (handle == m_splitter->indexOf(m_panel))
            SplitterMoved();
    });
    m_tabBar = m_panel->tabBar();
    m_tabBar->installEventFilter(this);
    // Start collapsed.
    m_panel->setTabVisible(m_panel->indexOf(m_closeSheet), false);
    setPanelHeight(collapsedPixels());
}

int BottomPanelController::toPixels(int pixels96) const
{
    return Scaled(pixels96, m_panel);
}

int BottomPanelController::toPixels96(int pixels) const
{
    // The inverse of Scaled, exact at 96 dpi.
    const int hundred = Scaled(100, m_panel);
    return int(std::lround(pixels * 100.0 / hundred));
}

int BottomPanelController::collapsedPixels() const
{
    // The tab strip must stay whole, also where the style draws it taller than 24 px.
    return qMax(toPixels(CollapsedHeight), m_panel->tabBar()->sizeHint().height());
}

int BottomPanelController::CollapsedPanelHeight() const
{
    return toPixels96(collapsedPixels());
}

bool BottomPanelController::IsExpanded() const
{
    return m_panel->isTabVisible(m_panel->indexOf(m_closeSheet));
}

int BottomPanelController::PanelHeight() const
{
    return toPixels96(m_panel->height());
}

void BottomPanelController::SetRememberedHeight(int pixels96)
{
    m_remembered = qMax(pixels96, int(MinimumHeight));
}

void BottomPanelController::setPanelHeight(int pixels)
{
    const int index = m_splitter->indexOf(m_panel);
    QList<int> sizes = m_splitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    if (index < 1)
        return;
    if (total <= 0) {
        // Not laid out yet: the splitter keeps the panel's share when it is first shown, since
        // only the editors stretch.
        sizes[index - 1] = 1;
        sizes[index] = qMax(collapsedPixels(), pixels);
        m_splitter->setSizes(sizes);
        return;
    }
    pixels = qBound(collapsedPixels(), pixels, total);
    // The room the panel gains or gives is taken from, or given to, the editors above it.
    sizes[index - 1] = qMax(0, sizes[index - 1] + sizes[index] - pixels);
    sizes[index] = pixels;
    m_splitter->setSizes(sizes);
}

void BottomPanelController::ShowBottomPanel()
{
    if (IsExpanded())
        return;
    m_panel->setTabVisible(m_panel->indexOf(m_closeSheet), true);
    setPanelHeight(toPixels(m_remembered));
}

void BottomPanelController::HideBottomPanel()
{
    if (!IsExpanded())
        return;
    setPanelHeight(collapsedPixels());
    m_panel->setTabVisible(m_panel->indexOf(m_closeSheet), false);
}

void BottomPanelController::ShowPage(BottomPage page)
{
    switch (page) {
    case BottomPage::Hidden:
        if (!m_heldOpen)
            HideBottomPanel();
        break;
    case BottomPage::Compile:
        ShowBottomPanel();
        m_panel->setCurrentWidget(m_compileSheet);
        break;
    case BottomPage::Log:
        ShowBottomPanel();
        m_panel->setCurrentWidget(m_logSheet);
        break;
    }
}

void BottomPanelController::Relayout()
{
    setPanelHeight(IsExpanded() ? toPixels(m_remembered) : collapsedPixels());
}

void BottomPanelController::SplitterMoved()
{
    if (!IsExpanded()) {
        setPanelHeight(collapsedPixels());
        return;
    }
    const int height = PanelHeight();
    if (height < MinimumHeight)
        setPanelHeight(toPixels(MinimumHeight));
    else
        m_remembered = height;
}

bool BottomPanelController::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by address only: the tab bar also sees events while the panel is destroyed.
    if (watched != m_tabBar || event->type() != QEvent::MouseButtonPress ||
        static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton) {
        return QObject::eventFilter(watched, event);
    }
    // The tab bar takes the press first (so the tab under the pointer becomes the active
    // page); then the active page decides.
    static_cast<QObject *>(m_tabBar)->event(event);
    if (m_panel->currentWidget() == m_closeSheet)
        HideBottomPanel();
    else
        ShowBottomPanel();
    return true;
}

} // namespace Quilor
