#pragma once

#include <QHash>
#include <QObject>

class QsciScintilla;
class QSplitter;
class QTabWidget;
class QString;
class QWidget;

namespace Quilor {

class BottomPanelController;
class LogPopupMenu;
class MessageGrid;

// The bottom panel under the editor pages: the "Compile" page with the message grid, the " Log "
// page with the build log, the pages other parts add (such as "Terminal") and the " Close " page
// that collapses the panel.
class BuildPanel : public QObject
{
    Q_OBJECT

public:
    // Puts the panel into `editorSplitter`, under the editor pages.
    explicit BuildPanel(QSplitter *editorSplitter);

    QTabWidget *Panel() const { return m_panel; }
    MessageGrid &Grid() const { return *m_grid; }
    QsciScintilla &Log() const { return *m_log; }
    LogPopupMenu &LogMenu() const { return *m_logMenu; }
    BottomPanelController &Controller() const { return *m_controller; }

    // The "Compile" page is there while a project is open.
    void ShowCompilePage(bool shown);
    // A page of another part, before " Close "; its tab is hidden until ShowPage. The panel
    // takes ownership of `page`.
    void AddPage(QWidget *page, const QString &caption);
    // Expands the panel on a page that AddPage added and shows its tab.
    void ShowPage(QWidget *page);

private:
    QTabWidget *m_panel;
    QWidget *m_compileSheet;
    QWidget *m_logSheet;
    QWidget *m_closeSheet;
    MessageGrid *m_grid;
    QsciScintilla *m_log;
    QHash<QWidget *, QWidget *> m_pages; // an added page -> the sheet that holds it
    LogPopupMenu *m_logMenu;
    BottomPanelController *m_controller;
};

} // namespace Quilor
