/*
 * Runs a BottomPanelController on real, shown widgets and checks that the panel's height, its
 * current page and the closing tab change together. Each test builds its own Panel, which adds the
 * controller and mouse input to the common widgets, so nothing carries over from one test to the
 * next. Input goes in as page calls, drags of the splitter handle or clicks on tabs, and the
 * results are read back through the controller's getters and the tab widget.
 */
#include "builder/ui/bottompanelcontroller.h"
#include "builder/ui/panelwidgets.h"

#include <QMouseEvent>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTest>

using namespace Quilor;

namespace {

struct Panel : Test::PanelWidgets
{
    // The base with its splitter and pages is complete before the controller member is built, so
    // the pointers passed here are already set.
    Panel() : controller(splitter, panel, compileSheet, logSheet, closeSheet)
    {
        window.show();
        // A failed QVERIFY would merely return from this constructor and let the test go on
        // without a shown window, so the program is ended instead.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not shown");
    }

    bool closeTabShown() const { return panel->isTabVisible(panel->indexOf(closeSheet)); }

    // Drags the handle above the panel with the mouse so the panel would be `height` px high.
    void dragPanelTo(int height)
    {
        QSplitterHandle *handle = splitter->handle(1);
        const QPoint grab(handle->width() / 2, 1);
        // The panel takes what lies below the handle. With a splitter 600 px high and a handle of
        // 4 px, a wanted height of 180 puts the handle's top at 600 - 180 - 4 = 416.
        const int handleTop = splitter->height() - height - splitter->handleWidth();
        const QPoint target(grab.x(), handleTop + grab.y());
        send(handle, QEvent::MouseButtonPress, grab, handle->mapToGlobal(grab), Qt::LeftButton);
        const QPoint global = splitter->mapToGlobal(target);
        send(handle, QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::LeftButton);
        // The move may have shifted the handle, so its local point is worked out again from the
        // global one, which stays the same.
        send(handle, QEvent::MouseButtonRelease, handle->mapFromGlobal(global), global,
             Qt::NoButton);
    }

    static void send(QWidget *to, QEvent::Type type, QPoint local, QPoint global,
                     Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }

    void clickTab(QWidget *page, Qt::MouseButton button = Qt::LeftButton)
    {
        QTabBar *bar = panel->tabBar();
        // The page's tab must be visible, because Qt gives an empty rectangle for a hidden one.
        // For " Close " this means that the panel has to be expanded first.
        QTest::mouseClick(bar, button, {}, bar->tabRect(panel->indexOf(page)).center());
    }

    BottomPanelController controller;
};

} // namespace

class TestBottomPanelController : public QObject
{
    Q_OBJECT

private slots:
    void expandAndCollapse();
    void splitterRule_data();
    void splitterRule();
    void tabClicks();
};

void TestBottomPanelController::expandAndCollapse()
{
    Panel p;
    QVERIFY(!p.controller.IsExpanded());
    QVERIFY(!p.closeTabShown());
    QCOMPARE(p.controller.PanelHeight(), p.controller.CollapsedPanelHeight());
    QVERIFY(p.controller.CollapsedPanelHeight() >= BottomPanelController::CollapsedHeight);
    QVERIFY(p.controller.CollapsedPanelHeight() < 40);

    p.controller.ShowPage(BottomPage::Compile);
    QVERIFY(p.controller.IsExpanded());
    QVERIFY(p.closeTabShown());
    QCOMPARE(p.controller.PanelHeight(), 126);
    QCOMPARE(p.panel->currentWidget(), p.compileSheet);
    // Expanding an expanded panel keeps its height; the page still changes.
    p.dragPanelTo(180);
    p.controller.ShowPage(BottomPage::Log);
    QCOMPARE(p.controller.PanelHeight(), 180);
    QCOMPARE(p.panel->currentWidget(), p.logSheet);

    p.controller.ShowPage(BottomPage::Hidden);
    QVERIFY(!p.closeTabShown());
    QCOMPARE(p.controller.PanelHeight(), p.controller.CollapsedPanelHeight());
    // The height the user chose comes back with the next expansion.
    p.controller.ShowBottomPanel();
    QCOMPARE(p.controller.PanelHeight(), 180);
}

void TestBottomPanelController::splitterRule_data()
{
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<int>("dragTo");
    QTest::addColumn<int>("height"); // 0: collapsed
    QTest::addColumn<int>("remembered");
    QTest::newRow("expanded, dragged to 60") << true << 60 << 126 << 126;
    QTest::newRow("expanded, dragged to 250") << true << 250 << 250 << 250;
    // A collapsed panel does not follow the handle: it stays collapsed, and the dragged 250 does
    // not replace the remembered 126.
    QTest::newRow("collapsed, dragged to 250") << false << 250 << 0 << 126;
}

void TestBottomPanelController::splitterRule()
{
    QFETCH(bool, expanded);
    QFETCH(int, dragTo);
    QFETCH(int, height);
    QFETCH(int, remembered);
    Panel p;
    if (expanded)
        p.controller.ShowBottomPanel();
    p.dragPanelTo(dragTo);
    QCOMPARE(p.controller.PanelHeight(), height ? height : p.controller.CollapsedPanelHeight());
    QCOMPARE(p.controller.RememberedHeight(), remembered);
    QCOMPARE(p.controller.IsExpanded(), expanded);
}

void TestBottomPanelController::tabClicks()
{
    Panel p;
    // The active page's tab expands a collapsed panel, as does any other but " Close ".
    p.clickTab(p.logSheet);
    QVERIFY(p.controller.IsExpanded());
    QCOMPARE(p.controller.PanelHeight(), 126);
    p.clickTab(p.closeSheet);
    QVERIFY(!p.controller.IsExpanded());
    QCOMPARE(p.controller.PanelHeight(), p.controller.CollapsedPanelHeight());
    // The closing tab acts as a button: a click collapses the panel without leaving its empty page
    // as the current one.
    QVERIFY(p.panel->currentWidget() != p.closeSheet);
    p.clickTab(p.compileSheet);
    QVERIFY(p.controller.IsExpanded());
    QCOMPARE(p.panel->currentWidget(), p.compileSheet);
    // Only the left button acts.
    p.clickTab(p.closeSheet, Qt::RightButton);
    QVERIFY(p.controller.IsExpanded());
}

QTEST_MAIN(TestBottomPanelController)

#include "tst_bottompanelcontroller.moc"
