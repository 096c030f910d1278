#pragma once

#include <QObject>

class QsciScintilla;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace Quilor {

class BottomPanelController;
class MessageGrid;
class TerminalPage;

// The bottom panel under the editor pages: the "Compile" page with the message grid, the " Log "
// page with the build log, the "Terminal" page with a running firmware's output and the " Close "
// page that collapses the panel.
class BuildPanel : public QObject
{
    Q_OBJECT

public:
    // Puts the panel into `editorSplitter`, under the editor pages.
    explicit BuildPanel(QSplitter *editorSplitter);

    QTabWidget *Panel() const { return m_panel; }
    MessageGrid &Grid() const { return *m_grid; }
    QsciScintilla &Log() const { return *m_log; }
    TerminalPage &Terminal() const { return *m_terminal; }
    BottomPanelController &Controller() const { return *m_controller; }

    // The "Compile" page is there while a project is open.
    void ShowCompilePage(bool shown);
    // Expands the panel on the "Terminal" page, which is hidden until then.
    void ShowTerminalPage();

private:
    QTabWidget *m_panel;
    QWidget *m_compileSheet;
    QWidget *m_logSheet;
    QWidget *m_terminalSheet;
    QWidget *m_closeSheet;
    MessageGrid *m_grid;
    QsciScintilla *m_log;
    TerminalPage *m_terminal;
    BottomPanelController *m_controller;
};

} // namespace Quilor
