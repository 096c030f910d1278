/*
 * Builds the main window and runs its life from construction to the saving of the settings.
 * FormCreate makes the project, the shared actions, the widgets and the compiler, then loads the
 * settings into Config. The first show lays out the splitters; the first activation searches for
 * the tool chain and may request the project named on the command line. Closing asks about
 * modified work first and then writes Config. Menus, toolbar and popups share the QAction objects
 * of Actions, so a change of state there shows in them together.
 */
#include "shell/ui/mainform.h"

#include "build/compiler.h"
#include "build/ui/bottompanelcontroller.h"
#include "build/ui/buildview.h"
#include "build/ui/messagegrid.h"
#include "project/project.h"
#include "shell/apppaths.h"
#include "shell/htmltext.h"
#include "shell/pictures.h"
#include "shell/ui/aboutform.h"
#include "shell/ui/asker.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/mainactions.h"
#include "shell/ui/pictureicons.h"
#include "shell/ui/scaling.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quilor {

namespace {

constexpr int kLeftPagesWidth = 229;
// One unscaled width for each of the six panels that createStatusBar makes; a further panel needs
// a further entry. The first value is only a start, as FormResize gives panel 0 the width left
// over.
constexpr int kPanelWidths[] = {50, 150, 250, 30, 30, 0};

// The page has no parent yet, so the caller must put it into a tab widget or layout, which then
// owns it. Callers add their content through page->layout(), and the zero margins let it fill the
// page.
QWidget *sheet(const char *name)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1StringView(name));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return page;
}

// The menu owns the new action. Picture numbers start at 0, which is a real picture, so -1 stands
// for no icon and the test is for 0 or more.
QAction *menuItem(QMenu *menu, const char *name, const QString &caption, int picture = -1)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1StringView(name));
    if (picture >= 0)
        action->setIcon(PictureIcon(picture));
    return action;
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    FormCreate();
}

// The signal goes out from the destructor's body, while the members and child widgets still exist,
// so receivers can still detach from them.
TMainForm::~TMainForm()
{
    emit formDestroying();
}

// Has to be called before the first activation, because FormActivate looks at the arguments only
// in the run that does the tool chain search.
void TMainForm::SetCommandLine(const QStringList &arguments)
{
    m_arguments = arguments;
}

// The order matters. The menus and toolbar need Actions, the pages and popups connect to Project,
// and the build view takes references to the message grid, the log and the panel controller that
// createPages makes.
void TMainForm::FormCreate()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quilor"));
    setWindowIcon(PictureIcon(0));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(220, 219, 223));
    setPalette(pal);

    Project = new TProject(this);
    Actions = new TMainActions(this);

    createActionsAndMenus();
    createToolBar();
    createPages();
    createStatusBar();
    createPopupMenus();

    // Compiler and Builds must come after createPages: the pointers dereferenced for BuildView are
    // set there.
    Compiler = new TCompiler(*Project, nullptr, this);
    Builds = new BuildView(*Compiler, *CompGridView, *Memo1, *BottomPanelCtl, this);
    const std::pair<QAction *, int> builds[] = {{Actions->Compile, BuildKind::Compile},
                                                {Actions->Make, BuildKind::Make},
                                                {Actions->Build, BuildKind::Build},
                                                {Actions->Clean, BuildKind::Clean}};
    // The kind is captured by value for each action, so the four connections share one lambda but
    // start different builds. With Compiler as the context object, Qt drops the connections when
    // it is destroyed.
    for (const auto &[action, kind] : builds)
        connect(action, &QAction::triggered, Compiler,
                [this, kind] { Compiler->StartBuild(kind); });
    // The grid gets functions rather than colours, so it reads Config at the time of the call.
    // That is why they can be set before the settings are loaded below.
    CompGridView->ErrorLineColor = [this] {
        return Config.ErrorLineColor;
    };
    CompGridView->WarningLineColor = [this] {
        return Config.WarningLineColor;
    };

    m_about = new TAboutForm(this);
    m_help = new THelpWindow(this);

    Config = ReadSettingsFile(SettingsFilePath());
    // The stored folder is only the fallback of the coming search, which prefers an avr-gcc on
    // PATH. Located stays false so that the first activation runs that search.
    WinAvr.Folder = Config.WinAVRDir;
    WinAvr.Located = false;
}

// Puts the shared actions of TMainActions into the menus and makes separate items only for
// commands that belong to this window, such as Exit and About. Object names are set alongside so
// that items can be found by name.
void TMainForm::createActionsAndMenus()
{
    TMainActions &a = *Actions;
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    FileMnu = bar->addMenu(QStringLiteral("&File"));
    FileMnu->setObjectName(QStringLiteral("FileMnu"));
    NewMnu = FileMnu->addMenu(PictureIcon(Picture::NewSource), QStringLiteral("New"));
    NewMnu->setObjectName(QStringLiteral("NewMnu"));
    NewMnu->addAction(a.NewProject);
    NewMnu->addAction(a.NewSource);
    RecentMnu = FileMnu->addMenu(QStringLiteral("Recent"));
    RecentMnu->setObjectName(QStringLiteral("RecentMnu"));
    RecentFilesMnu = RecentMnu->addMenu(PictureIcon(8), QStringLiteral("Recent Files"));
    RecentFilesMnu->setObjectName(QStringLiteral("RecentFilesMnu"));
    RecentProjectsMnu = RecentMnu->addMenu(PictureIcon(0), QStringLiteral("Recent Projects"));
    RecentProjectsMnu->setObjectName(QStringLiteral("RecentProjectsMnu"));
    FileMnu->addSeparator();
    for (QAction *action : {a.OpenFile, a.SaveFile, a.SaveFileAs, a.SaveAll, a.CloseFile})
        FileMnu->addAction(action);
    FileMnu->addSeparator();
    for (QAction *action : {a.OpenProject, a.SaveProject, a.SaveProjectAs, a.CloseProject})
        FileMnu->addAction(action);
    FileMnu->addSeparator();
    for (QAction *action :
         {a.FilePageSetup, a.FilePrinterSetupCmd, a.FilePrintPreviewCmd, a.FilePrintCmd})
        FileMnu->addAction(action);
    FileMnu->addSeparator();
    Exit1 = menuItem(FileMnu, "Exit1", QStringLiteral("Exit"), Picture::Exit);
    connect(Exit1, &QAction::triggered, this, &TMainForm::Exit1Click);

    EditMnu = bar->addMenu(QStringLiteral("&Edit"));
    EditMnu->setObjectName(QStringLiteral("EditMnu"));
    EditMnu->addAction(a.EditUndo);
    EditMnu->addAction(a.EditRedo);
    EditMnu->addSeparator();
    for (QAction *action : {a.EditCopy, a.EditCut, a.EditPaste, a.EditDelete})
        EditMnu->addAction(action);
    EditMnu->addSeparator();
    EditMnu->addAction(a.EditSelectAll);
    EditMnu->addSeparator();
    EditMnu->addAction(a.ColumnMode);
    // Refreshes the enabled states just before the menu appears, so that they match the editor as
    // it is at that moment.
    connect(EditMnu, &QMenu::aboutToShow, this,
            [this] { UpdateActions(); });

    SearchMnu = bar->addMenu(QStringLiteral("&Search"));
    SearchMnu->setObjectName(QStringLiteral("SearchMnu"));
    for (QAction *action : {a.Find, a.FindNext, a.Replace})
        SearchMnu->addAction(action);

    ProjectMnu = bar->addMenu(QStringLiteral("&Project"));
    ProjectMnu->setObjectName(QStringLiteral("ProjectMnu"));
    for (QAction *action : {a.Compile, a.Make, a.Build, a.Clean})
        ProjectMnu->addAction(action);
    ProjectMnu->addSeparator();
    ProjectMnu->addAction(a.Backup);
    ProjectMnu->addAction(a.Restore);

    OptionsMnu = bar->addMenu(QStringLiteral("Options"));
    OptionsMnu->setObjectName(QStringLiteral("OptionsMnu"));
    EditorOptionsMnu =
        menuItem(OptionsMnu, "EditorOptionsMnu", QStringLiteral("Editor"), Picture::EditorOptions);
    KeyboardShortcutsMnu =
        menuItem(OptionsMnu, "KeyboardShortcutsMnu", QStringLiteral("Keyboard Shortcuts"),
                 Picture::KeyboardShortcuts);

    HelpMnu = bar->addMenu(QStringLiteral("Help"));
    HelpMnu->setObjectName(QStringLiteral("HelpMnu"));
    HelpMnu->addAction(a.HelpContents);
    HelpMnu->addSeparator();
    AboutMnu = menuItem(HelpMnu, "AboutMnu", QStringLiteral("About Quilor"), Picture::About);
    connect(a.HelpContents, &QAction::triggered, this, &TMainForm::HelpContentsExecute);
    connect(AboutMnu, &QAction::triggered, this, &TMainForm::AboutClick);

    // The actions work wherever the focus is in the window, also without a menu open.
    addActions(a.All());
}

void TMainForm::createToolBar()
{
    TMainActions &a = *Actions;
    ToolBarPanel = new QToolBar(QStringLiteral("Toolbar"), this);
    ToolBarPanel->setObjectName(QStringLiteral("ToolBarPanel"));
    ToolBarPanel->setMovable(false);
    ToolBarPanel->setFloatable(false);
    // Keeps the main window from offering its own context menu here, through which the user could
    // hide the toolbar.
    ToolBarPanel->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBarPanel->setIconSize(QSize(Scaled(16, this), Scaled(16, this)));
    ToolBarPanel->setFixedHeight(Scaled(28, this));
    addToolBar(Qt::TopToolBarArea, ToolBarPanel);

    ToolBarPanel->addAction(a.OpenProject);
    ToolBarPanel->addAction(a.SaveProject);
    ToolBarPanel->addSeparator();
    for (QAction *action : {a.NewSource, a.OpenFile, a.SaveFile, a.SaveAll})
        ToolBarPanel->addAction(action);
    ToolBarPanel->addSeparator();
    for (QAction *action : {a.Find, a.FindNext, a.Replace})
        ToolBarPanel->addAction(action);
    ToolBarPanel->addSeparator();

    // Makes a button with its caption beside the icon. It is a separate widget and not the
    // action's own button, so icon, tool tip and status tip are copied once and later changes to
    // them on the action do not reach it.
    auto wide = [this](QAction *action, const char *name, const char *text) {
        auto *button = new QToolButton(ToolBarPanel);
        button->setObjectName(QLatin1StringView(name));
        button->setText(QString::fromLatin1(text));
        button->setIcon(action->icon());
        button->setToolTip(action->toolTip());
        button->setStatusTip(action->statusTip());
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // 70 pixels held the caption in the original font; a wider system font must not cut it.
        button->setFixedWidth(std::max(Scaled(70, this), button->sizeHint().width()));
        button->setAutoRaise(true);
        button->setEnabled(action->isEnabled());
        // A click goes through the action, so button, menu and shortcut start the same handlers.
        // The enabled state follows in the other direction, from action to button, with the line
        // above supplying its first value.
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
        ToolBarPanel->addWidget(button);
        return button;
    };
    CompileBtn = wide(a.Compile, "CompileBtn", "Compile");
    MakeBtn = wide(a.Make, "MakeBtn", " Make");
    BuildBtn = wide(a.Build, "BuildBtn", " Build");
    ToolBarPanel->addSeparator();
    ToolBarPanel->addAction(a.Clean);
    ToolBarPanel->addSeparator();

    ShowSpecialChar = new QToolButton(ToolBarPanel);
    ShowSpecialChar->setObjectName(QStringLiteral("ShowSpecialChar"));
    ShowSpecialChar->setCheckable(true);
    ShowSpecialChar->setAutoRaise(true);
    ShowSpecialChar->setIcon(PictureIcon(Picture::SpecialChars));
    ShowSpecialChar->setToolTip(QStringLiteral("Show/hide <b>TAB</b>s, <b>EOL</b>s, etc."));
    ToolBarPanel->addWidget(ShowSpecialChar);
}

// Nests two splitters: Splitter2 has the project pages on the left and Splitter1 on the right, and
// Splitter1 has the file tabs above the bottom panel. The widgets join a splitter by being created
// as its children, so the order of creation is their order on screen.
void TMainForm::createPages()
{
    Splitter2 = new QSplitter(Qt::Horizontal, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(Scaled(4, this));
    Splitter2->setChildrenCollapsible(false);

    PageControl1 = new QTabWidget(Splitter2);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ProjectSheet = sheet("ProjectSheet");
    GlobalsSheet = sheet("GlobalsSheet");
    GlobalsSplitter = new QSplitter(Qt::Vertical, GlobalsSheet);
    GlobalsSplitter->setObjectName(QStringLiteral("GlobalsSplitter"));
    GlobalsSplitter->setHandleWidth(Scaled(2, this));
    // Adds a titled box to GlobalsSplitter and stores the new label and host through the
    // references, so each call fills two member pointers. The stretch of 1 gives spare height to
    // the host and leaves the title at its natural size.
    auto titled = [this](QLabel *&title, QWidget *&host, const char *hostName,
                         const QString &caption) {
        auto *box = new QWidget(GlobalsSplitter);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        title = new QLabel(caption, box);
        title->setContentsMargins(Scaled(4, this), Scaled(2, this), 0, Scaled(2, this));
        host = sheet(hostName);
        layout->addWidget(title);
        layout->addWidget(host, 1);
    };
    titled(ProjectClbTitle, ProjectClbHost, "ProjectClbHost", QStringLiteral("Project"));
    titled(FileClbTitle, FileClbHost, "FileClbHost", QString());
    GlobalsSheet->layout()->addWidget(GlobalsSplitter);
    PageControl1->addTab(ProjectSheet, QStringLiteral("Project"));
    PageControl1->addTab(GlobalsSheet, QStringLiteral(" Globals"));
    // Tab 1 is the Globals page, which starts hidden. The indexes 0 and 1 used here and below
    // depend on the order of the two addTab calls above.
    PageControl1->setTabVisible(1, false);
    // The project page's close button only marks a modified project; it never closes the page.
    PageControl1->setTabsClosable(true);
    // The style decides which side of a tab has the close button, and asking for the button on the
    // other side would give null.
    const auto closeSide = QTabBar::ButtonPosition(
        style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, PageControl1->tabBar()));
    // Takes the close button off the Globals tab, so that only the project tab has one to use as a
    // mark.
    PageControl1->tabBar()->setTabButton(1, closeSide, nullptr);
    // The mark starts hidden and then follows the project's modified state. No handler for a close
    // request is connected here, so in this code a click on it closes nothing.
    if (QWidget *mark = PageControl1->tabBar()->tabButton(0, closeSide)) {
        mark->hide();
        connect(Project, &TProject::modifiedChanged, mark, &QWidget::setVisible);
    }
    // Stays hidden until ShowProjectPages is called with true.
    PageControl1->hide();

    Splitter1 = new QSplitter(Qt::Vertical, Splitter2);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(Scaled(4, this));
    Splitter1->setChildrenCollapsible(false);

    PageControl = new QTabWidget(Splitter1);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setTabsClosable(true);
    PageControl->setMovable(false);
    PageControl->setDocumentMode(true);

    BottomPanel = new QTabWidget(Splitter1);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    CompileSheet = sheet("CompileSheet");
    CompGrid = new QTableWidget(0, 4, CompileSheet);
    CompGrid->setObjectName(QStringLiteral("CompGrid"));
    CompGrid->verticalHeader()->hide();
    CompGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CompGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CompileSheet->layout()->addWidget(CompGrid);
    LogSheet = sheet("LogSheet");
    Memo1 = new QsciScintilla(LogSheet);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    Memo1->setFont(fixed);
    // Sets the five margins to zero width, so the log shows text only, with no line numbers or
    // symbols beside it.
    for (int margin = 0; margin < 5; ++margin)
        Memo1->setMarginWidth(margin, 0);
    // The horizontal scroll bar appears only once a line is wider than the pane.
    Memo1->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    // Tracking widens the scroll range from that one pixel as longer lines are displayed.
    Memo1->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    LogSheet->layout()->addWidget(Memo1);
    CloseSheet = sheet("CloseSheet");
    BottomPanel->addTab(CompileSheet, QStringLiteral("Compile"));
    BottomPanel->addTab(LogSheet, QStringLiteral(" Log "));
    BottomPanel->addTab(CloseSheet, QStringLiteral(" Close "));
    // The Compile tab belongs to an open project and is shown by ShowProjectPages. Until then Log
    // is made the current page, so that no hidden tab is selected.
    BottomPanel->setTabVisible(0, false);
    BottomPanel->setCurrentWidget(LogSheet);
    CompGridView = new MessageGrid(CompGrid);
    // The controller receives the three sheets themselves, so they must exist and be in the tab
    // widget by now.
    BottomPanelCtl =
        new BottomPanelController(Splitter1, BottomPanel, CompileSheet, LogSheet, CloseSheet);

    // When the window changes width, the left pages keep theirs and the right side takes the
    // difference.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    setCentralWidget(Splitter2);
}

void TMainForm::createStatusBar()
{
    MainStatusBar = statusBar();
    MainStatusBar->setObjectName(QStringLiteral("MainStatusBar"));
    MainStatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 6; ++i) {
        auto *panel = new QLabel(MainStatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setTextFormat(Qt::RichText);
        // Panels 1 to 4 get a sunken frame; the first and the last stay flat.
        const bool bevel = i != 0 && i != 5;
        if (bevel)
            panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        if (i == 3)
            panel->setAlignment(Qt::AlignCenter);
        panel->setFixedWidth(Scaled(kPanelWidths[i], this));
        MainStatusBar->addWidget(panel);
        StatusPanels << panel;
    }
    // The bar grows with the font so that text is not cut: where Scaled leaves numbers unchanged,
    // a font height of 17 gives max(19, 21), so 21 pixels.
    MainStatusBar->setFixedHeight(
        std::max(Scaled(19, this), MainStatusBar->fontMetrics().height() + Scaled(4, this)));
}

// Creates the popup menus once, as children of the window. Choice menus take their items from the
// project's ChoiceMenu objects and are kept in ChoiceMenus, keyed by the address of each; the
// others are reached through member pointers.
void TMainForm::createPopupMenus()
{
    // The project settings' choice menus: radio items that follow the project's checked item.
    for (const ChoiceMenu *menu :
         {&Project->OptimMenu, &Project->CharSignedMenu, &Project->BitfSignedMenu,
          &Project->PrintfMenu, &Project->ScanfMenu, &Project->OutFormatMenu,
          &Project->DbgFormatMenu}) {
        auto *popup = new QMenu(this);
        popup->setObjectName(menu->key() + QStringLiteral("Menu"));
        auto *group = new QActionGroup(popup);
        group->setExclusive(true);
        for (qsizetype i = 0; i < menu->itemTexts().size(); ++i) {
            QAction *item = popup->addAction(menu->itemTexts()[i]);
            // value(i) gives an empty name when there are fewer names than texts, where indexing
            // would go out of range.
            item->setObjectName(menu->itemNames().value(i));
            item->setCheckable(true);
            group->addAction(item);
            // Qt has already checked the clicked item when this runs. The signal lets a receiver
            // change the project, and the sync afterwards sets the ticks from the project's state,
            // so a choice that was not taken over does not stay ticked.
            connect(item, &QAction::triggered, this, [this, menu, i] {
                emit choiceMenuItemClicked(menu, int(i));
                syncChoiceMenu(menu);
            });
        }
        connect(popup, &QMenu::aboutToShow, this, [this, menu] { syncChoiceMenu(menu); });
        // The popup must be in the map before the sync, which looks it up there and does nothing
        // when it finds none.
        ChoiceMenus.insert(menu, popup);
        syncChoiceMenu(menu);
    }
    connect(Project, &TProject::choiceChanged, this, &TMainForm::syncChoiceMenu);

    AddRemMenu = new QMenu(this);
    AddRemMenu->setObjectName(QStringLiteral("AddRemMenu"));
    RenameFolderMnu = menuItem(AddRemMenu, "RenameFolderMnu", QString(), 26);
    AddRemMenu->addSeparator();
    NewFolderMnu = menuItem(AddRemMenu, "NewFolderMnu", QStringLiteral("New Folder"), 54);
    AddFileMnu = menuItem(AddRemMenu, "AddFileMnu", QStringLiteral("Add File to Project"), 51);
    AddRemMenu->addSeparator();
    RemoveFileMnu = menuItem(AddRemMenu, "RemoveFileMnu", QString(), 52);

    MemSegmentMnu = new QMenu(this);
    MemSegmentMnu->setObjectName(QStringLiteral("MemSegmentMnu"));
    NewFlashSegmentMnu =
        menuItem(MemSegmentMnu, "NewFlashSegmentMnu", QStringLiteral("New Flash Segment"), 55);
    NewEepromSegmentMnu =
        menuItem(MemSegmentMnu, "NewEepromSegmentMnu", QStringLiteral("New EEPROM Segment"), 56);
    NewRamSegmentMnu =
        menuItem(MemSegmentMnu, "NewRamSegmentMnu", QStringLiteral("New RAM Segment"), 57);
    MemSegmentMnu->addSeparator();
    RemoveSegmentMnu = menuItem(MemSegmentMnu, "RemoveSegmentMnu", QString(), 58);
    // The segment items start hidden and have to be made visible before the menu offers them.
    for (QAction *item :
         {NewFlashSegmentMnu, NewEepromSegmentMnu, NewRamSegmentMnu, RemoveSegmentMnu})
        item->setVisible(false);

    TMainActions &a = *Actions;
    // Gives a popup the same refresh on opening that the Edit menu has.
    auto refreshing = [this](QMenu *menu) {
        connect(menu, &QMenu::aboutToShow, this,
                [this] { UpdateActions(); });
    };
    EditorPopupMenu = new QMenu(this);
    EditorPopupMenu->setObjectName(QStringLiteral("EditorPopupMenu"));
    EditorPopupMenu->addAction(a.EditUndo);
    EditorPopupMenu->addAction(a.EditRedo);
    EditorPopupMenu->addSeparator();
    for (QAction *action : {a.EditCopy, a.EditCut, a.EditPaste, a.EditDelete})
        EditorPopupMenu->addAction(action);
    EditorPopupMenu->addSeparator();
    EditorPopupMenu->addAction(a.EditSelectAll);
    EditorPopupMenu->addSeparator();
    EditorPopupMenu->addAction(a.ColumnMode);
    EditorPopupMenu->addSeparator();
    EditorPopupMenu->addAction(a.CloseFile);
    // This is the shared CloseFile action and not an item of its own, so a new caption or state
    // set through it also shows in the File menu.
    EditorCloseFileMnu = a.CloseFile;
    refreshing(EditorPopupMenu);

    LogPopupMenu = new QMenu(this);
    LogPopupMenu->setObjectName(QStringLiteral("LogPopupMenu"));
    LogCopyMnu = menuItem(LogPopupMenu, "LogCopyMnu", QStringLiteral("&Copy"), Picture::EditCopy);
    LogSelectAllMnu = menuItem(LogPopupMenu, "LogSelectAllMnu", QStringLiteral("Select &All"),
                               Picture::EditSelectAll);
    LogColumnModeMnu = menuItem(LogPopupMenu, "LogColumnModeMnu", QStringLiteral("Column Mode"),
                                Picture::ColumnMode);
    LogColumnModeMnu->setCheckable(true);
    // The picture after ColumnMode is the one for the checked state, so the icon number moves by
    // one with the tick.
    connect(LogColumnModeMnu, &QAction::toggled, this, [this](bool checked) {
        LogColumnModeMnu->setIcon(PictureIcon(Picture::ColumnMode + (checked ? 1 : 0)));
    });
    LogPopupMenu->addSeparator();
    LogSaveMnu =
        menuItem(LogPopupMenu, "LogSaveMnu", QStringLiteral("Save to File"), Picture::SaveLog);

    GutterPopupMenu = new QMenu(this);
    GutterPopupMenu->setObjectName(QStringLiteral("GutterPopupMenu"));
    // The entry at position n of BookMnu belongs to bookmark n, from 0 to 9. They start hidden, as
    // does the separator below them, which would otherwise stand at the top of the menu with
    // nothing above it.
    for (int n = 0; n < 10; ++n) {
        QAction *entry = GutterPopupMenu->addAction(BookmarkIcon(n), QString());
        entry->setObjectName(QStringLiteral("BookMnu%1").arg(n));
        entry->setVisible(false);
        BookMnu << entry;
    }
    GutterSeparator = GutterPopupMenu->addSeparator();
    GutterSeparator->setVisible(false);
    RemoveAllBookmarksMnu = menuItem(GutterPopupMenu, "RemoveAllBookmarksMnu",
                                     QStringLiteral("Remove All Bookmarks"), Picture::EditDelete);
    refreshing(GutterPopupMenu);
}

// Copies the checked index of a choice menu to its popup. Items are matched by position, which
// works because the popup has just the choice items in their order; a separator added to it would
// shift the ticks. With index 2, the third item is ticked and the others are cleared.
void TMainForm::syncChoiceMenu(const ChoiceMenu *menu)
{
    QMenu *popup = ChoiceMenus.value(menu);
    // The project can report a menu for which no popup was made; there is then nothing to tick.
    if (!popup)
        return;
    const QList<QAction *> items = popup->actions();
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setChecked(i == menu->checkedIndex());
}

// Asks the ActiveEditor callback for the editor's state. While no callback is set, the actions are
// updated as if no editor were open.
void TMainForm::UpdateActions()
{
    UpdateActions(ActiveEditor ? ActiveEditor() : std::nullopt);
}

void TMainForm::UpdateActions(const std::optional<ActiveEditorState> &editor)
{
    Actions->UpdateActions(editor, Project->IsOpen);
}

// False means that the window must stay open; closeEvent acts on it.
bool TMainForm::FormCloseQuery()
{
    return QueryCloseModified(*Project, CloseHooks);
}

void TMainForm::ShowProjectPages(bool shown)
{
    // The project pages and the Compile tab appear and vanish together. The tab is found through
    // its sheet, so this does not depend on its position.
    PageControl1->setVisible(shown);
    BottomPanel->setTabVisible(BottomPanel->indexOf(CompileSheet), shown);
    // Gives the left pages their standard width again and the rest to the right side. Where Scaled
    // leaves numbers unchanged, a splitter 1000 wide is divided into 229 and 771. The max keeps
    // the second size from going below zero in a narrow window.
    if (shown)
        Splitter2->setSizes({Scaled(kLeftPagesWidth, this),
                             std::max(0, Splitter2->width() - Scaled(kLeftPagesWidth, this))});
}

int TMainForm::CurrentBottomPanelHeight() const
{
    return BottomPanel->height();
}

void TMainForm::SetStatusPanel(int panel, const QString &html)
{
    // A panel number outside the list is ignored. The labels are set to rich text, so the HTML is
    // converted to what they can show first.
    if (panel >= 0 && panel < StatusPanels.size())
        StatusPanels[panel]->setText(HtmlToRichText(html));
}

void TMainForm::FormHelp(int context)
{
    m_help->ShowContext(context);
}

void TMainForm::HelpContentsExecute()
{
    FormHelp(1);
}

void TMainForm::AboutClick()
{
    // Returns only when the dialog is closed; the same dialog object is used each time.
    m_about->exec();
}

void TMainForm::Exit1Click()
{
    // Goes through closeEvent, so Exit asks about modified files just as the window's close button
    // does.
    close();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events come again when a window is hidden and shown, but the start-up layout must not
    // undo the user's splitter positions.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TMainForm::FormShow()
{
    // Gives the actions their first states, then divides the window as in ShowProjectPages, but
    // from the window's width. The status panels are fitted last.
    UpdateActions();
    Splitter2->setSizes(
        {Scaled(kLeftPagesWidth, this), std::max(0, width() - Scaled(kLeftPagesWidth, this))});
    BottomPanelCtl->Relayout();
    FormResize();

    // Without a window manager the window may never be activated; the start-up work of the first
    // activation must still run once.
    QTimer::singleShot(0, this, &TMainForm::FormActivate);
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The event comes when the window loses activation as well as when it gains it; only the gain
    // counts here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// Runs its work once, although the timer in FormShow and later activations call it again.
// LocateToolChain sets Located before it asks anything, so an activation caused by its dialogs
// returns here while the outer call goes on to the command line.
void TMainForm::FormActivate()
{
    if (WinAvr.Located)
        return;
    ToolChainQuestions questions;
    questions.askForFolder = [this](const QString &html) -> std::optional<QString> {
        const QString folder = asker().ChooseFolder(html, WinAvr.Folder);
        // ChooseFolder reports a cancelled dialog as an empty string, while the search expects no
        // value for it.
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    };
    questions.warn = [](const QString &html) {
        asker().ShowBox(html, MsgKind::Warning, MsgButton::Ok);
    };
    LocateToolChain(WinAvr, questions);
    // Sent after the search whatever its outcome, so receivers cannot take it to mean that the
    // tools were found. It comes before the project request, which lets them have the include
    // folders by then.
    emit toolChainLocated();

    // A project is opened only for exactly one argument; with none or several the list is ignored
    // without a message.
    if (m_arguments.size() != 1)
        return;
    const QFileInfo file(m_arguments.constFirst());
    if (file.isFile()) {
        // The project's folder becomes the current one, so relative paths used afterwards start
        // there: for "/work/blink/blink.qlr" that is "/work/blink".
        QDir::setCurrent(file.absolutePath());
        emit openProjectRequested(file.absoluteFilePath());
    } else {
        // A folder given as the argument ends up here too, since isFile is false for it. The name
        // is escaped so that a "<" or "&" in it is shown as typed.
        asker().ShowBox(QStringLiteral("File: <b>") + m_arguments.constFirst().toHtmlEscaped() +
                            QStringLiteral("</b> not found!"),
                        MsgKind::Error, MsgButton::Ok);
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open, and nothing has been saved or hidden at that
    // point.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMainForm::FormClose()
{
    // The signal must come before the write: whatever changes Config after WriteSettingsFile does
    // not reach the file. The tool chain folder is set after the signal, so the one in use now is
    // what gets stored.
    emit settingsAboutToBeWritten(Config);
    Config.WinAVRDir = WinAvr.Folder;
    m_help->hide();
    QString error;
    const QString path = SettingsFilePath();
    // A failed write is reported but does not stop the closing; closeEvent accepts the event in
    // either case.
    if (!WriteSettingsFile(path, Config, &error)) {
        asker().ShowBox(QStringLiteral("<p>Unable to write the settings file <b>") +
                            path.toHtmlEscaped() + QStringLiteral("</b></p><p>") +
                            error.toHtmlEscaped() + QStringLiteral("</p>"),
                        MsgKind::Error, MsgButton::Ok);
    }
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize()
{
    // A resize can arrive before createStatusBar has filled the list, and StatusPanels[0] would
    // then be out of range.
    if (StatusPanels.isEmpty())
        return;
    // Panel 0 gets what the other panels and a reserve of 40 leave over. Where Scaled leaves
    // numbers unchanged, the others take 150 + 250 + 30 + 30 + 0 = 460, so 500 with the reserve. A
    // window 1200 wide then gives panel 0 a width of 700, and one of 500 or less gives it 0.
    int others = Scaled(40, this);
    for (int i = 1; i < StatusPanels.size(); ++i)
        others += StatusPanels[i]->width();
    const int client = width();
    StatusPanels[0]->setFixedWidth(others >= client ? 0 : client - others);
}

} // namespace Quilor
