/*
 * Lays out the main window and passes what happens to it on to a host object. The constructor
 * builds menus, tool bar, pages and status bar in turn; menus and tool bar show the shared
 * actions, so a command has one enabled state wherever it appears. Showing, activating and closing
 * the window are reported to the host, which may refuse a close. Status tips are led into the
 * first status panel, and F1 on a widget with a help context is caught by an event filter.
 */
#include "app/ui/mainform.h"

#include "app/ui/mainactions.h"
#include "shell/htmltext.h"
#include "shell/pictures.h"
#include "shell/ui/aboutwindow.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/pictureicons.h"
#include "shell/ui/scaling.h"
#include "shell/ui/sheets.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace Quilor {

namespace {

// Width before scaling, used at the first show and again whenever ShowProjectPages shows the
// pages.
constexpr int kLeftPagesWidth = 229;
// The dynamic property that carries a widget's help number from SetHelpContext to eventFilter.
constexpr char kHelpContext[] = "QuilorHelpContext";
// Indexed by StatusPanel, before scaling. The first width is only a start value, as
// fitStatusPanels replaces it with the space the others leave. The two 30s are minimums that
// createStatusBar raises when the font needs more.
constexpr int kPanelWidths[kStatusPanelCount] = {50, 150, 250, 30, 30, 0};
// What a screen reader says a panel is, after reading its text.
constexpr const char *kPanelDescriptions[kStatusPanelCount] = {
    "Status", "Line and column", "File", "Caps Lock", "Insert or overwrite", ""};

QMenu *addMenu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1StringView(name));
    return menu;
}

void addItems(QMenu *menu, std::initializer_list<QAction *> actions)
{
    for (QAction *action : actions)
        menu->addAction(action);
}

} // namespace

// The action list is held by reference and must live as long as the window uses it. The about and
// help windows are children of this one, so Qt deletes them with it.
TMainForm::TMainForm(TMainActions &actions, MainFormHost &host, QWidget *parent)
    : QMainWindow(parent), m_actions(actions), m_host(host)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quilor"));
    setWindowIcon(PictureIcon(0));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(220, 219, 223));
    setPalette(pal);

    createMenus();
    createToolBar();
    createPages();
    createStatusBar();

    m_about = new TAboutForm(this);
    m_help = new THelpWindow(this);
}

TMainForm::~TMainForm() = default;

// Fills the menu bar from the action list. A menu item is the action itself, not a copy, so
// enabling or disabling the action shows here with no further code.
void TMainForm::createMenus()
{
    TMainActions &a = m_actions;
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    QMenu *file = addMenu(bar, "FileMnu", QStringLiteral("&File"));
    QMenu *newMenu = file->addMenu(PictureIcon(Picture::NewSource), QStringLiteral("&New"));
    newMenu->setObjectName(QStringLiteral("NewMnu"));
    addItems(newMenu, {a.NewProject, a.NewSource});
    QMenu *recent = file->addMenu(QStringLiteral("&Recent"));
    recent->setObjectName(QStringLiteral("RecentMnu"));
    // Both recent menus are kept as members and start without items; nothing is added to them
    // here.
    m_recentFilesMenu = recent->addMenu(PictureIcon(8), QStringLiteral("Recent &Files"));
    m_recentFilesMenu->setObjectName(QStringLiteral("RecentFilesMnu"));
    m_recentProjectsMenu = recent->addMenu(PictureIcon(0), QStringLiteral("Recent &Projects"));
    m_recentProjectsMenu->setObjectName(QStringLiteral("RecentProjectsMnu"));
    file->addSeparator();
    addItems(file, {a.OpenFile, a.SaveFile, a.SaveFileAs, a.SaveAll, a.CloseFile});
    file->addSeparator();
    addItems(file, {a.OpenProject, a.SaveProject, a.SaveProjectAs, a.CloseProject});
    file->addSeparator();
    addItems(file, {a.FilePageSetup, a.FilePrinterSetupCmd, a.FilePrintPreviewCmd, a.FilePrintCmd});
    file->addSeparator();
    file->addAction(a.Exit);
    connect(a.Exit, &QAction::triggered, this, &TMainForm::ExitClick);

    QMenu *edit = addMenu(bar, "EditMnu", QStringLiteral("&Edit"));
    addItems(edit, {a.EditUndo, a.EditRedo});
    edit->addSeparator();
    addItems(edit, {a.EditCopy, a.EditCut, a.EditPaste, a.EditDelete});
    edit->addSeparator();
    edit->addAction(a.EditSelectAll);
    edit->addSeparator();
    edit->addAction(a.ColumnMode);
    edit->addAction(a.ToggleComment);
    // The host's update runs just before the menu appears, so an item that it enables or disables,
    // such as Paste after a change of the clipboard, is shown in its new state at once. The Search
    // menu does the same.
    connect(edit, &QMenu::aboutToShow, this, [this] { m_host.UpdateActions(); });

    QMenu *search = addMenu(bar, "SearchMnu", QStringLiteral("&Search"));
    addItems(search, {a.Find, a.FindNext, a.Replace});
    search->addSeparator();
    addItems(search, {a.FindInFiles, a.FindUsages});
    search->addSeparator();
    addItems(search, {a.GotoLine, a.QuickOpen});
    search->addSeparator();
    addItems(search, {a.GoToDefinition, a.GoToDeclaration, a.SwitchHeaderSource});
    search->addSeparator();
    addItems(search, {a.NavigateBack, a.NavigateForward});
    connect(search, &QMenu::aboutToShow, this, [this] { m_host.UpdateActions(); });

    QMenu *project = addMenu(bar, "ProjectMnu", QStringLiteral("&Project"));
    addItems(project, {a.Compile, a.Make, a.Build, a.Clean});
    project->addSeparator();
    addItems(project, {a.RunSimulator, a.ProgramDevice, a.SerialMonitor});
    QMenu *debug = project->addMenu(QStringLiteral("&Debug"));
    debug->setObjectName(QStringLiteral("DebugMnu"));
    // DebugCommands() fixes which commands appear and in what order; DebugWindows is not among
    // them and follows on its own.
    for (QAction *action : a.DebugCommands())
        debug->addAction(action);
    debug->addSeparator();
    debug->addAction(a.DebugWindows);
    project->addSeparator();
    addItems(project, {a.Backup, a.Restore});

    QMenu *options = addMenu(bar, "OptionsMnu", QStringLiteral("&Options"));
    addItems(options, {a.EditorOptions, a.KeyboardShortcuts, a.ProgrammerOptions});

    QMenu *help = addMenu(bar, "HelpMnu", QStringLiteral("&Help"));
    help->addAction(a.HelpContents);
    help->addSeparator();
    help->addAction(a.About);
    connect(a.HelpContents, &QAction::triggered, this, &TMainForm::HelpContentsExecute);
    connect(a.About, &QAction::triggered, this, &TMainForm::AboutClick);

    // The actions work wherever the focus is in the window, also without a menu open.
    QWidget::addActions(a.All());
    // Exit is not part of All(), so it has to be added by itself. ShortcutsAndMnemonics also
    // starts from the actions added here.
    QWidget::addAction(a.Exit);
}

// Most commands go in as plain actions. The three build commands get buttons of their own through
// `wide`, with text beside the picture, and the special-characters switch gets one for its
// accessible name.
void TMainForm::createToolBar()
{
    TMainActions &a = m_actions;
    m_toolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBarPanel"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    // Without this a right click would reach the main window's own menu, which offers to hide tool
    // bars.
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolBar->setIconSize(QSize(Scaled(16, this), Scaled(16, this)));
    m_toolBar->setFixedHeight(Scaled(28, this));
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    m_toolBar->addAction(a.OpenProject);
    m_toolBar->addAction(a.SaveProject);
    m_toolBar->addSeparator();
    for (QAction *action : {a.NewSource, a.OpenFile, a.SaveFile, a.SaveAll})
        m_toolBar->addAction(action);
    m_toolBar->addSeparator();
    for (QAction *action : {a.Find, a.FindNext, a.Replace})
        m_toolBar->addAction(action);
    m_toolBar->addSeparator();

    // Ties a separate button to an action by hand. Icon and tips are copied once, so a later
    // change of them on the action does not reach the button; only the enabled state is kept in
    // step.
    auto wide = [this](QAction *action, const char *name, const char *text) {
        auto *button = new QToolButton(m_toolBar);
        button->setObjectName(QLatin1StringView(name));
        button->setText(QString::fromLatin1(text));
        button->setIcon(action->icon());
        button->setToolTip(action->toolTip());
        button->setStatusTip(action->statusTip());
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // 70 pixels at 96 dpi fit the caption in a narrow UI font; a wider system font must not
        // cut it.
        button->setFixedWidth(std::max(Scaled(70, this), button->sizeHint().width()));
        button->setAutoRaise(true);
        // enabledChanged reports changes only, so the present state must be copied once by hand.
        button->setEnabled(action->isEnabled());
        // The click goes through the action, so whatever is connected to its `triggered` signal
        // runs as it does from the menu.
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
        m_toolBar->addWidget(button);
    };
    wide(a.Compile, "CompileBtn", "Compile");
    wide(a.Make, "MakeBtn", " Make");
    wide(a.Build, "BuildBtn", " Build");
    m_toolBar->addSeparator();
    m_toolBar->addAction(a.Clean);
    m_toolBar->addAction(a.RunSimulator);
    m_toolBar->addAction(a.ProgramDevice);
    m_toolBar->addSeparator();

    m_showSpecialChar = new QToolButton(m_toolBar);
    m_showSpecialChar->setObjectName(QStringLiteral("ShowSpecialChar"));
    m_showSpecialChar->setDefaultAction(a.ShowSpecialChars);
    m_showSpecialChar->setAutoRaise(true);
    // The action has a picture and a rich-text hint, no caption.
    m_showSpecialChar->setAccessibleName(QStringLiteral("Show special characters"));
    m_toolBar->addWidget(m_showSpecialChar);
}

// Nests two splitters: the side pages stand left of the editor splitter, which stacks its children
// vertically and gets the editor tabs as its first child.
void TMainForm::createPages()
{
    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setObjectName(QStringLiteral("Splitter2"));
    m_mainSplitter->setHandleWidth(Scaled(4, this));
    m_mainSplitter->setChildrenCollapsible(false);

    m_leftPages = new QTabWidget(m_mainSplitter);
    m_leftPages->setObjectName(QStringLiteral("PageControl1"));
    m_projectSheet = NewSheet("ProjectSheet");
    m_globalsSheet = NewSheet("GlobalsSheet");
    m_leftPages->addTab(m_projectSheet, QStringLiteral("Project"));
    AddPaddedTab(*m_leftPages, m_globalsSheet, QStringLiteral(" Globals"));
    // The tab stays hidden until ShowGlobalsTab is called. It keeps index 1 meanwhile, which the
    // button code below relies on.
    m_leftPages->setTabVisible(1, false);
    // The project page's close button only marks a modified project; it never closes the page.
    m_leftPages->setTabsClosable(true);
    // The style decides whether close buttons sit left or right of the caption, so the side is
    // asked for and used for both tabs. A fixed side could miss the button.
    const auto closeSide = QTabBar::ButtonPosition(
        style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, m_leftPages->tabBar()));
    m_leftPages->tabBar()->setTabButton(1, closeSide, nullptr);
    // Takes over the button that setTabsClosable made, so the lookup must follow that call. It can
    // be null, and the uses of the mark test for that.
    m_projectModifiedMark = m_leftPages->tabBar()->tabButton(0, closeSide);
    if (m_projectModifiedMark)
        m_projectModifiedMark->hide();
    // The pages appear once ShowProjectPages(true) is called.
    m_leftPages->hide();

    m_editorSplitter = new QSplitter(Qt::Vertical, m_mainSplitter);
    m_editorSplitter->setObjectName(QStringLiteral("Splitter1"));
    m_editorSplitter->setHandleWidth(Scaled(4, this));
    m_editorSplitter->setChildrenCollapsible(false);

    m_editorPages = new QTabWidget(m_editorSplitter);
    m_editorPages->setObjectName(QStringLiteral("PageControl"));
    m_editorPages->setTabsClosable(true);
    m_editorPages->setMovable(false);
    m_editorPages->setDocumentMode(true);

    // When the window grows, the editor side takes the extra width and the side pages keep theirs.
    m_mainSplitter->setStretchFactor(0, 0);
    m_mainSplitter->setStretchFactor(1, 1);
    setCentralWidget(m_mainSplitter);
}

// Makes one label per StatusPanel value, in that order, so a panel's number is also its index in
// m_statusPanels.
void TMainForm::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("MainStatusBar"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < kStatusPanelCount; ++i) {
        const auto role = StatusPanel(i);
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setTextFormat(Qt::RichText);
        panel->setAccessibleDescription(QString::fromLatin1(kPanelDescriptions[i]));
        const bool bevel = role != StatusPanel::Hint && role != StatusPanel::Spare;
        if (bevel)
            panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        if (role == StatusPanel::CapsLock)
            panel->setAlignment(Qt::AlignCenter);
        int width = Scaled(kPanelWidths[i], this);
        if (role == StatusPanel::CapsLock || role == StatusPanel::InsertMode) {
            // "CAP" and a bold " OVR" show whole in any font: text, the label's indent, frame.
            QFont bold = panel->font();
            bold.setBold(true);
            // The frame style is set above, so frameWidth() already counts the bevel. If " OVR"
            // takes 34 pixels, an x 7 and the frame 1 on each side, the sum is 34 + 7 + 2 = 43,
            // which wins over an unscaled 30.
            width = std::max(width, QFontMetrics(bold).horizontalAdvance(QStringLiteral(" OVR")) +
                                        panel->fontMetrics().horizontalAdvance(u'x') +
                                        2 * panel->frameWidth());
        }
        panel->setFixedWidth(width);
        bar->addWidget(panel);
        m_statusPanels << panel;
    }
    // With no scaling, a font 17 pixels high needs 17 + 4 = 21 and wins over 19; a font of 14
    // needs 18, and the bar stays at 19.
    bar->setFixedHeight(std::max(Scaled(19, this), bar->fontMetrics().height() + Scaled(4, this)));
}

// Collects the keys the window already uses, each one once. Actions wait in a list that is taken
// from the back, and a submenu adds its own actions to it, so menus of any depth are reached. The
// result does not follow the order of the menus.
QList<QKeySequence> TMainForm::ShortcutsAndMnemonics() const
{
    QList<QKeySequence> keys;
    QList<QAction *> pending = actions() + menuBar()->actions();
    QSet<QAction *> seen;
    while (!pending.isEmpty()) {
        QAction *action = pending.takeLast();
        // The same action is usually found twice, through the window and through a menu; the set
        // keeps it from being handled again.
        if (seen.contains(action))
            continue;
        seen.insert(action);
        if (QMenu *menu = action->menu())
            pending += menu->actions();
        for (const QKeySequence &shortcut : action->shortcuts()) {
            if (!shortcut.isEmpty() && !keys.contains(shortcut))
                keys << shortcut;
        }
    }
    // Adds the Alt keys of the menu bar's own titles: "&File" gives Alt+F. Letters marked inside
    // the menus are left out, as they count only while their menu is open.
    for (const QAction *item : menuBar()->actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(item->text());
        if (!mnemonic.isEmpty() && !keys.contains(mnemonic))
            keys << mnemonic;
    }
    return keys;
}

// The layout makes the sheet the parent of the widget, so Qt deletes it with the window. A second
// call would add another widget beside the first, not replace it.
void TMainForm::SetProjectPage(QWidget *tree)
{
    m_projectSheet->layout()->addWidget(tree);
}

void TMainForm::SetGlobalsPage(QWidget *browsers)
{
    m_globalsSheet->layout()->addWidget(browsers);
}

// Each call that shows the pages sets the split anew, also over a width the user has dragged.
// Unscaled, a splitter 1000 wide is divided into 229 and 771; one narrower than 229 gives the
// editor side 0, not a negative size.
void TMainForm::ShowProjectPages(bool shown)
{
    m_leftPages->setVisible(shown);
    if (shown)
        m_mainSplitter->setSizes(
            {Scaled(kLeftPagesWidth, this),
             std::max(0, m_mainSplitter->width() - Scaled(kLeftPagesWidth, this))});
}

void TMainForm::RaiseProjectPage()
{
    m_leftPages->setCurrentWidget(m_projectSheet);
}

void TMainForm::ShowGlobalsTab()
{
    m_leftPages->setTabVisible(m_leftPages->indexOf(m_globalsSheet), true);
}

void TMainForm::SetProjectModifiedMark(bool modified)
{
    if (m_projectModifiedMark)
        m_projectModifiedMark->setVisible(modified);
}

// The text is taken as HTML, so plain text must be escaped by the caller, as event() does. An
// index past the last label is ignored, which also covers a call made before the labels exist.
void TMainForm::SetStatusPanel(StatusPanel panel, const QString &html)
{
    if (const int index = int(panel); index < m_statusPanels.size())
        m_statusPanels[index]->setText(HtmlToRichText(html));
}

void TMainForm::FormHelp(int context)
{
    m_help->ShowContext(context);
}

// Remembers the number on the widget and watches its keys. A second call just changes the number,
// since Qt keeps one entry for the same filter object. Numbers of 0 or below give no help of their
// own.
void TMainForm::SetHelpContext(QWidget *widget, int context)
{
    widget->setProperty(kHelpContext, context);
    widget->installEventFilter(this);
}

bool TMainForm::event(QEvent *event)
{
    // A hint goes to the first panel. As the status bar's message it would hide the caret and path
    // panels for as long as the pointer rests on the button, a whole build long.
    if (event->type() == QEvent::StatusTip) {
        // Tips are plain text and the panel shows rich text, so "a < b" must go in as "a &lt; b".
        // When the pointer leaves, Qt sends an empty tip, which clears the panel. Returning true
        // keeps QMainWindow from showing the tip as a message as well.
        SetStatusPanel(StatusPanel::Hint,
                       static_cast<QStatusTipEvent *>(event)->tip().toHtmlEscaped());
        return true;
    }
    return QMainWindow::event(event);
}

// F1 is also the shortcut of HelpContents, which would open context 1. Accepting ShortcutOverride
// tells Qt to send the key to the widget as a KeyPress instead, and that second event opens the
// widget's own page. With context 7, one press passes here twice and calls FormHelp(7) once.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The widget's F1 comes before the window's: the shortcut map asks first, the key follows.
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A widget without the property gives 0, which the test below rejects. The key must be F1
        // with no modifier; Shift+F1 goes on as usual.
        const int context = watched->property(kHelpContext).toInt();
        if (context > 0 && key->keyCombination() == QKeyCombination(Qt::Key_F1)) {
            event->accept();
            if (type == QEvent::KeyPress)
                FormHelp(context);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::HelpContentsExecute()
{
    FormHelp(1);
}

void TMainForm::AboutClick()
{
    m_about->exec();
}

// close() leads to closeEvent, so Exit asks the host the same question as the window's close
// button.
void TMainForm::ExitClick()
{
    close();
}

// Qt sends this event again after each hide, so m_shown limits the start-up part to the first
// time. The default split is set before FormShown, so that sizes the host may set there are not
// overwritten.
void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_mainSplitter->setSizes(
        {Scaled(kLeftPagesWidth, this), std::max(0, width() - Scaled(kLeftPagesWidth, this))});
    m_host.FormShown();
    fitStatusPanels();
    // Without a window manager the window may never be activated; the start-up work of the first
    // activation must still run once.
    QTimer::singleShot(0, this, [this] { m_host.FormActivated(); });
}

// Runs at each activation, and the timer in showEvent adds one more call, so FormActivated comes
// many times; doing start-up work once is up to the host.
void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_host.FormActivated();
}

// The host is asked before anything is changed, so a refused close leaves the help window open and
// FormClosing uncalled.
void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!m_host.QueryClose()) {
        event->ignore();
        return;
    }
    m_help->hide();
    m_host.FormClosing();
    event->accept();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitStatusPanels();
}

// Gives the first panel the width the others leave. Unscaled, with the widths in the table, the
// others take 40 + 150 + 250 + 30 + 30 + 0 = 500, so a window of 1200 leaves 700 for the hint, and
// one of 500 or less leaves 0.
void TMainForm::fitStatusPanels()
{
    // A resize can arrive before the labels exist, and the index below needs at least one.
    if (m_statusPanels.isEmpty())
        return;
    int others = Scaled(40, this);
    for (int i = int(StatusPanel::Hint) + 1; i < m_statusPanels.size(); ++i)
        others += m_statusPanels[i]->width();
    const int client = width();
    m_statusPanels[int(StatusPanel::Hint)]->setFixedWidth(others >= client ? 0 : client - others);
}

} // namespace Quilor
