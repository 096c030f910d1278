#pragma once

#include "shell/statuspanel.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>

class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace Quilor {

class TAboutForm;
class THelpWindow;
class TMainActions;

// What the main window asks of the program around it at start-up and shut-down.
class MainFormHost
{
public:
    virtual ~MainFormHost() = default;
    // The window is shown for the first time and laid out.
    virtual void FormShown() = 0;
    // The window was activated (without a window manager: it was shown).
    virtual void FormActivated() = 0;
    // "Save Modified Items"; true when the window may close.
    virtual bool QueryClose() = 0;
    // The window closes: the settings are written.
    virtual void FormClosing() = 0;
    // A menu that shows editing commands is about to open.
    virtual void UpdateActions() = 0;
};

// The main window as a frame: the menus and tool bar over the action list, the left pages, the
// editor pages over the bottom panel, the status bar, help and about. The subsystems' panes are
// placed into it by the program's composition root; it holds no logic of theirs.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    TMainForm(TMainActions &actions, MainFormHost &host, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The panes the subsystems contribute. The window takes ownership.
    void SetProjectPage(QWidget *tree);
    void SetGlobalsPage(QWidget *browsers);
    // The bottom panel goes under the editor pages, in this splitter.
    QSplitter *EditorSplitter() const { return m_editorSplitter; }
    QTabWidget *EditorPages() const { return m_editorPages; }
    QMenu *RecentFilesMenu() const { return m_recentFilesMenu; }
    QMenu *RecentProjectsMenu() const { return m_recentProjectsMenu; }

    // Every key the window answers: the shortcuts of its actions and menu items and the
    // Alt+letter mnemonics of its menu bar.
    QList<QKeySequence> ShortcutsAndMnemonics() const;

    // The left pages are shown while a project is open.
    void ShowProjectPages(bool shown);
    void RaiseProjectPage();
    // The " Globals" tab is hidden until the symbols are first shown.
    void ShowGlobalsTab();
    // The project page's tab shows whether the project is modified.
    void SetProjectModifiedMark(bool modified);
    void SetStatusPanel(StatusPanel panel, const QString &html);

    void FormHelp(int context);
    // F1 while the focus is in `widget` (or inside it) opens the help at `context`.
    void SetHelpContext(QWidget *widget, int context);
    void HelpContentsExecute();
    void AboutClick();
    void ExitClick();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createMenus();
    void createToolBar();
    void createPages();
    void createStatusBar();
    void fitStatusPanels();

    TMainActions &m_actions;
    MainFormHost &m_host;
    QMenu *m_recentFilesMenu = nullptr;
    QMenu *m_recentProjectsMenu = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_showSpecialChar = nullptr;
    QSplitter *m_mainSplitter = nullptr; // left pages | editors
    QTabWidget *m_leftPages = nullptr;   // Project and Globals, while a project is open
    QWidget *m_projectSheet = nullptr;
    QWidget *m_globalsSheet = nullptr;
    QSplitter *m_editorSplitter = nullptr; // editor pages over the bottom panel
    QTabWidget *m_editorPages = nullptr;   // one tab per open file
    QWidget *m_projectModifiedMark = nullptr;
    QList<QLabel *> m_statusPanels;
    TAboutForm *m_about = nullptr;
    THelpWindow *m_help = nullptr;
    bool m_shown = false;
};

} // namespace Quilor
