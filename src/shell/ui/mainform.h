#pragma once

#include "shell/settings.h"
#include "shell/toolchain.h"
#include "shell/ui/closequery.h"
#include "shell/ui/mainactions.h"

#include <QHash>
#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class QsciScintilla;

namespace Quilor {

class BottomPanelController;
class BuildView;
class ChoiceMenu;
class MessageGrid;
class TAboutForm;
class THelpWindow;
class TCompiler;
class TProject;

// The main window. It owns the project, the action list, the menus and the window's parts, and
// runs start-up and shut-down; the commands themselves live with the subsystems that connect to
// its actions, menus and signals.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    // Creation: builds the window and reads the settings file.
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // The program's arguments after its name; exactly one names the project opened at the first
    // activation.
    void SetCommandLine(const QStringList &arguments);

    // --- owned objects and program-wide state
    TProject *Project;
    TMainActions *Actions;
    Settings Config;  // every setting, read at creation and written at close
    ToolChain WinAvr; // the tool-chain folder, include folders and the located flag
    bool HeaderScanInProgress = false;
    TCompiler *Compiler; // the build driver behind Compile, Make, Build and Clean

    // --- the window's parts
    QToolBar *ToolBarPanel;
    QToolButton *CompileBtn;
    QToolButton *MakeBtn;
    QToolButton *BuildBtn;
    QToolButton *ShowSpecialChar; // the show-special-characters switch
    QSplitter *Splitter2;         // left pages | editors
    QTabWidget *PageControl1;     // left pages, hidden until a project is open
    QWidget *ProjectSheet;        // holds the project tree
    QWidget *GlobalsSheet;
    QSplitter *GlobalsSplitter;
    QLabel *ProjectClbTitle;
    QWidget *ProjectClbHost; // holds the project symbol tree
    QLabel *FileClbTitle;
    QWidget *FileClbHost;    // holds the current-file symbol tree
    QSplitter *Splitter1;    // editors over the bottom panel
    QTabWidget *PageControl; // one tab per open file
    QTabWidget *BottomPanel;
    QWidget *CompileSheet;
    QTableWidget *CompGrid;
    QWidget *LogSheet;
    QsciScintilla *Memo1;
    QWidget *CloseSheet;
    MessageGrid *CompGridView;             // the message grid's rows, drawing and clicks
    BottomPanelController *BottomPanelCtl; // collapsed or expanded, the remembered height
    BuildView *Builds; // shows the builds: progress window, grid, log and bottom panel
    QStatusBar *MainStatusBar;
    QList<QLabel *> StatusPanels; // its six panels

    // --- menus
    QMenu *FileMnu;
    QMenu *NewMnu;
    QMenu *RecentMnu;
    QMenu *RecentFilesMnu;
    QMenu *RecentProjectsMnu;
    QMenu *EditMnu;
    QMenu *SearchMnu;
    QMenu *ProjectMnu;
    QMenu *OptionsMnu;
    QMenu *HelpMnu;
    QAction *Exit1;
    QAction *AboutMnu;
    QAction *EditorOptionsMnu;
    QAction *KeyboardShortcutsMnu;

    // --- pop-up menus
    QHash<const ChoiceMenu *, QMenu *> ChoiceMenus; // one per project setting with a choice
    QMenu *AddRemMenu;
    QAction *RenameFolderMnu;
    QAction *NewFolderMnu;
    QAction *AddFileMnu;
    QAction *RemoveFileMnu;
    QMenu *MemSegmentMnu;
    QAction *NewFlashSegmentMnu;
    QAction *NewEepromSegmentMnu;
    QAction *NewRamSegmentMnu;
    QAction *RemoveSegmentMnu;
    QMenu *EditorPopupMenu;
    QAction *EditorCloseFileMnu;
    QMenu *LogPopupMenu;
    QAction *LogCopyMnu;
    QAction *LogSelectAllMnu;
    QAction *LogColumnModeMnu;
    QAction *LogSaveMnu;
    QMenu *GutterPopupMenu;
    QList<QAction *> BookMnu; // BookMnu0 to BookMnu9
    QAction *GutterSeparator;
    QAction *RemoveAllBookmarksMnu;

    // --- hooks the editor tabs and project commands fill in
    // The state of the active editor, or none.
    std::function<std::optional<ActiveEditorState>()> ActiveEditor;
    CloseQueryHooks CloseHooks;

    // Enables the edit, print, search and build actions for the active editor's state, or none.
    void UpdateActions(const std::optional<ActiveEditorState> &editor);
    void UpdateActions();
    // "Save Modified Items"; true when the window or the project may close.
    bool FormCloseQuery();
    // Shows the left pages and the "Compile" tab while a project is open.
    void ShowProjectPages(bool shown);
    int CurrentBottomPanelHeight() const;
    // Status-bar panel text, as HTML.
    void SetStatusPanel(int panel, const QString &html);

    void FormHelp(int context);
    void HelpContentsExecute();
    void AboutClick();
    void Exit1Click();

signals:
    // The first activation has located the tool chain (the header-scan offer follows this).
    void toolChainLocated();
    // The project named on the command line, after the tool-chain search; its folder is already
    // the current directory.
    void openProjectRequested(const QString &path);
    // A choice-menu item was clicked: the menu's setting and the item's index.
    void choiceMenuItemClicked(const Quilor::ChoiceMenu *menu, int index);
    // Shut-down is about to write the settings: owners of object-valued settings store them.
    void settingsAboutToBeWritten(Quilor::Settings &settings);
    // The window is being destroyed, every part still alive: the project is closed here.
    void formDestroying();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void FormResize();

    void createActionsAndMenus();
    void createToolBar();
    void createPages();
    void createStatusBar();
    void createPopupMenus();
    void syncChoiceMenu(const ChoiceMenu *menu);

    QStringList m_arguments;
    bool m_shown = false;
    TAboutForm *m_about = nullptr;
    THelpWindow *m_help = nullptr;
};

} // namespace Quilor
