/*
 * Shows a preview of an edit control's text and lets the user page, zoom and print. Bind supplies
 * the text and settings before the dialog is shown; showing it refreshes the preview widget, whose
 * paintRequested signal leads to paint, which lays the text out on the shared printer. Tool bar,
 * keyboard and scrolling all act on the preview widget, and the page panel is updated from it.
 * While visible, the dialog filters the application's events to catch its keys.
 */
#include "tools/ui/printpreviewdialog.h"

#include "shell/pictures.h"
#include "shell/ui/pictureicons.h"
#include "shell/ui/scaling.h"
#include "tools/printsettings.h"
#include "tools/ui/sourceprinter.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quilor {

namespace {

// A command with a two-part hint "short|long": the short part is the tool tip, the long
// part the status-bar text.
QAction *command(QToolBar *bar, const QIcon &icon, const QString &hint, const QKeySequence &key)
{
    // "First|Go to first page" gives the tool tip "First" and the status text "Go to first page";
    // the latter arrives in event() as a StatusTip event.
    const QString shortHint = hint.section(u'|', 0, 0);
    QAction *action = bar->addAction(icon, shortHint);
    action->setToolTip(shortHint);
    action->setStatusTip(hint.section(u'|', 1));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

QIcon printIcon(const char *name)
{
    return QIcon(QStringLiteral(":/icons/print/%1.svg").arg(QLatin1StringView(name)));
}

} // namespace

TTestPrintPreviewDlg::TTestPrintPreviewDlg(SourcePrinter &printer, QWidget *parent)
    : QDialog(parent), m_printer(printer)
{
    setObjectName(QStringLiteral("TestPrintPreviewDlg"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    Tools = new QToolBar(this);
    FirstCmd = command(Tools, printIcon("first"), QStringLiteral("First|Go to first page"),
                       QKeySequence(Qt::ALT | Qt::Key_F));
    PriorCmd = command(Tools, printIcon("previous"), QStringLiteral("Previous|Go to previous page"),
                       QKeySequence(Qt::ALT | Qt::Key_P));
    NextCmd = command(Tools, printIcon("next"), QStringLiteral("Next|Go to next page"),
                      QKeySequence(Qt::ALT | Qt::Key_N));
    LastCmd = command(Tools, printIcon("last"), QStringLiteral("Last|Go to last page"),
                      QKeySequence(Qt::ALT | Qt::Key_L));
    Tools->addSeparator();
    ZoomCmd = command(Tools, printIcon("zoom"), QStringLiteral("Zoom|Zoom In/Out"),
                      QKeySequence(Qt::ALT | Qt::Key_Z));
    Tools->addSeparator();
    PrintCmd =
        command(Tools, PictureIcon(Picture::Print), QStringLiteral("Print|Print the document"),
                QKeySequence(Qt::CTRL | Qt::Key_P));
    Tools->addSeparator();
    CloseCmd = command(Tools, printIcon("close"), QStringLiteral("Close|Close Print Preview"),
                       QKeySequence(Qt::ALT | Qt::Key_C));

    Preview = new QPrintPreviewWidget(&m_printer, this);
    Preview->setZoomMode(QPrintPreviewWidget::FitInView);

    ZoomMenu = new QMenu(this);
    ZoomMenu->addAction(QStringLiteral("Whole page"), Preview, &QPrintPreviewWidget::fitInView);
    ZoomMenu->addAction(QStringLiteral("Page width"), Preview, &QPrintPreviewWidget::fitToWidth);
    ZoomMenu->addSeparator();
    for (int percent : {25, 50, 100, 200, 400}) {
        // Dividing by 100.0 keeps the fraction: 25 becomes 0.25, where an integer division would
        // give 0.
        ZoomMenu->addAction(QString::number(percent) + u'%', this,
                            [this, percent] { Preview->setZoomFactor(percent / 100.0); });
    }
    if (auto *zoomButton = qobject_cast<QToolButton *>(Tools->widgetForAction(ZoomCmd))) {
        zoomButton->setMenu(ZoomMenu);
        // With this mode only the arrow opens the menu; the button itself triggers ZoomCmd, which
        // fits the whole page.
        zoomButton->setPopupMode(QToolButton::MenuButtonPopup);
    }
    Preview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Preview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ZoomMenu->popup(Preview->mapToGlobal(pos)); });

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    HintPanel = new QLabel(StatusBar);
    HintPanel->setFixedWidth(Scaled(400, this));
    PagePanel = new QLabel(StatusBar);
    PagePanel->setFixedWidth(Scaled(100, this));
    StatusBar->addWidget(HintPanel);
    StatusBar->addWidget(PagePanel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Tools);
    layout->addWidget(Preview, 1);
    layout->addWidget(StatusBar);

    // Wraps a function that computes the target page. It is called at each click and not when
    // connecting, so Next on page 3 asks for page 4. The function is captured by value because the
    // parameter is gone once goTo returns.
    auto goTo = [this](auto page) {
        return [this, page] {
            Preview->setCurrentPage(page());
            updatePagePanel();
        };
    };
    connect(FirstCmd, &QAction::triggered, this, goTo([] { return 1; }));
    connect(PriorCmd, &QAction::triggered, this,
            goTo([this] { return Preview->currentPage() - 1; }));
    connect(NextCmd, &QAction::triggered, this,
            goTo([this] { return Preview->currentPage() + 1; }));
    connect(LastCmd, &QAction::triggered, this, goTo([this] { return Preview->pageCount(); }));
    // Scrolling moves the current page too; the preview follows the scroll bar first, as it
    // connected to it first.
    if (auto *view = Preview->findChild<QGraphicsView *>()) {
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &TTestPrintPreviewDlg::updatePagePanel);
    }
    connect(ZoomCmd, &QAction::triggered, Preview, &QPrintPreviewWidget::fitInView);
    connect(PrintCmd, &QAction::triggered, this, &TTestPrintPreviewDlg::printDocument);
    connect(CloseCmd, &QAction::triggered, this, &QDialog::accept);
    // The signal passes the printer as well; the slot drops it and uses m_printer, the same object
    // the widget was created with.
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, &TTestPrintPreviewDlg::paint);
    connect(Preview, &QPrintPreviewWidget::previewChanged, this,
            &TTestPrintPreviewDlg::updatePagePanel);
    resize(Scaled(800, this), Scaled(600, this));
}

TTestPrintPreviewDlg::~TTestPrintPreviewDlg()
{
    // For a dialog destroyed while visible: this class's hideEvent is no longer reached once the
    // base destructor runs.
    qApp->removeEventFilter(this);
}

// Keeps both pointers without owning them, so the caller must keep the objects alive until it
// binds null again. The preview is not refreshed here; showEvent does that.
void TTestPrintPreviewDlg::Bind(const EditControl *edit, const PrintSettings *settings)
{
    m_edit = edit;
    m_settings = settings;
}

int TTestPrintPreviewDlg::PageCount() const
{
    return Preview->pageCount();
}

// Runs while the preview widget has the printer in preview mode, so the same PrintText call that
// prints elsewhere only records pages here. The copy count is left at its default. Without a
// binding nothing is drawn.
void TTestPrintPreviewDlg::paint()
{
    if (m_edit && m_settings) {
        PrintRequest request;
        request.Title = m_settings->Title;
        m_printer.PrintText(*m_edit, *m_settings, request);
    }
}

// Called outside paintRequested, so the pages go to the printer's real output. No dialog is shown
// and no range is set; the number of copies is the one in the settings.
void TTestPrintPreviewDlg::printDocument()
{
    if (!m_edit || !m_settings)
        return;
    PrintRequest request;
    request.Title = m_settings->Title;
    request.Copies = m_settings->Copies;
    m_printer.PrintText(*m_edit, *m_settings, request);
}

void TTestPrintPreviewDlg::updatePagePanel()
{
    PagePanel->setText(QStringLiteral(" Page: ") + QString::number(Preview->currentPage()));
}

// Scrolls by sending the viewport a made-up wheel event at its centre, so the view reacts as it
// does to the mouse. The unit is that of wheel angles: 120 is one notch, positive towards the top.
// sendEvent delivers at once, which allows the event to live on the stack.
void TTestPrintPreviewDlg::scrollBy(int delta)
{
    auto *view = Preview->findChild<QGraphicsView *>();
    if (!view)
        return;
    QWidget *target = view->viewport();
    const QPointF centre = QRectF(target->rect()).center();
    QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
}

// Opens the menu below the Zoom button, or at the dialog's top left corner if the action has no
// widget.
void TTestPrintPreviewDlg::popUpZoomMenu()
{
    QWidget *anchor = Tools->widgetForAction(ZoomCmd);
    ZoomMenu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height()))
                           : mapToGlobal(QPoint(0, 0)));
}

// Returns true when the key was used, which makes eventFilter stop it. Escape, Cancel and
// Ctrl+Pause close the dialog; the other keys count only without modifiers, so Ctrl+Home passes on
// to the focused widget.
bool TTestPrintPreviewDlg::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys of the numeric keypad carry this modifier; removing it lets Home or Page Down there
    // work like the others.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Escape && mods == Qt::NoModifier) || key == Qt::Key_Cancel ||
        (key == Qt::Key_Pause && mods == Qt::ControlModifier)) {
        accept();
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_PageUp:
        PriorCmd->trigger();
        return true;
    case Qt::Key_PageDown:
        NextCmd->trigger();
        return true;
    case Qt::Key_Home:
        FirstCmd->trigger();
        return true;
    case Qt::Key_End:
        LastCmd->trigger();
        return true;
    case Qt::Key_Up:
        scrollBy(120);
        return true;
    case Qt::Key_Down:
        scrollBy(-120);
        return true;
    default:
        return false;
    }
}

bool TTestPrintPreviewDlg::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter is installed on the application and sees events for every object. Those for
    // non-widgets or other windows pass through, and while the zoom menu is open the arrow keys
    // belong to it.
    if (!widget || widget->window() != this || ZoomMenu->isVisible())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // True only if the last key press seen here was Alt, so that the release below can open
        // the zoom menu for Alt pressed by itself.
        m_altAlone = key->key() == Qt::Key_Alt;
        if (handleKey(key->key(), key->modifiers()))
            return true;
    } else if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeated releases are ignored, otherwise holding Alt down could open the menu.
        if (key->key() == Qt::Key_Alt && m_altAlone && !key->isAutoRepeat()) {
            m_altAlone = false;
            popUpZoomMenu();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Shows status tips in the dialog's own hint panel; a QDialog has no status bar that would do it.
// An empty tip clears the hint, and returning true keeps the event from going further.
bool TTestPrintPreviewDlg::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        HintPanel->setText(QStringLiteral("  ") + static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

void TTestPrintPreviewDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Keys reach the focused child first; the window's keys are looked at on the way.
    qApp->installEventFilter(this);
    // Only native output has a printer worth naming; for output to a PDF file the name stays empty
    // and the plain texts are used.
    const QString name =
        m_printer.outputFormat() == QPrinter::NativeFormat ? m_printer.printerName() : QString();
    if (name.isEmpty()) {
        PrintCmd->setToolTip(QStringLiteral("Print"));
        PrintCmd->setStatusTip(QStringLiteral("Print the document"));
    } else {
        PrintCmd->setToolTip(QStringLiteral("Print (") + name + u')');
        PrintCmd->setStatusTip(QStringLiteral("Print the document on ") + name);
    }
    // The pages are generated first, since fitting and choosing a page work on them. The dialog is
    // reused, so the zoom and page left from the previous showing are reset.
    Preview->updatePreview();
    Preview->fitInView();
    Preview->setCurrentPage(1);
    updatePagePanel();
}

void TTestPrintPreviewDlg::hideEvent(QHideEvent *event)
{
    // The dialog object stays alive after closing; without this it would go on examining the
    // application's events while hidden.
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

} // namespace Quilor
