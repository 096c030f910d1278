/*
 * Assembles the tabbed panel under the editors and hands its widgets to the objects that drive
 * them: a MessageGrid for the table, a LogPopupMenu for the log and a BottomPanelController for
 * the height. The constructor makes them all in one pass. Pages added afterwards are wrapped in a
 * sheet recorded in m_pages, which is how ShowPage gets from a page to its tab.
 */
#include "builder/ui/buildpanel.h"

#include "builder/ui/bottompanelcontroller.h"
#include "builder/ui/logpopupmenu.h"
#include "builder/ui/messagegrid.h"
#include "shell/ui/sheets.h"

#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>

namespace Quilor {

namespace {

QsciScintilla *newBuildLog(QWidget *parent)
{
    auto *log = new QsciScintilla(parent);
    // A document without style bytes: the log is drawn in one style, and a run's output would
    // otherwise take as much again.
    const long document =
        log->SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0UL,
                           long(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE));
    log->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document);
    // SCI_SETDOCPOINTER took a reference of its own, so the one from creation is given back here;
    // otherwise the document would outlive the control.
    log->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
    log->setObjectName(QStringLiteral("Memo1"));
    log->setAccessibleName(QStringLiteral("Build log"));
    // Read-only is kept in the document, not the view, so it must be set after the documents were
    // swapped.
    log->setReadOnly(true);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    log->setFont(fixed);
    for (int margin = 0; margin < 5; ++margin)
        log->setMarginWidth(margin, 0);
    // The horizontal scroll bar appears only once a line is wider than the pane.
    log->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    log->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    return log;
}

} // namespace

BuildPanel::BuildPanel(QSplitter *editorSplitter) : QObject(editorSplitter)
{
    m_panel = new QTabWidget(editorSplitter);
    m_panel->setObjectName(QStringLiteral("BottomPanel"));
    m_compileSheet = NewSheet("CompileSheet");
    auto *table = new QTableView(m_compileSheet);
    table->setObjectName(QStringLiteral("CompGrid"));
    table->setAccessibleName(QStringLiteral("Messages"));
    m_compileSheet->layout()->addWidget(table);
    m_logSheet = NewSheet("LogSheet");
    m_log = newBuildLog(m_logSheet);
    m_logMenu = new LogPopupMenu(*m_log);
    m_logSheet->layout()->addWidget(m_log);
    m_closeSheet = NewSheet("CloseSheet");
    m_panel->addTab(m_compileSheet, QStringLiteral("Compile"));
    AddPaddedTab(*m_panel, m_logSheet, QStringLiteral(" Log "));
    AddPaddedTab(*m_panel, m_closeSheet, QStringLiteral(" Close "));
    // Tab 0 is "Compile", hidden until ShowCompilePage(true).
    m_panel->setTabVisible(0, false);
    m_panel->setCurrentWidget(m_logSheet);
    m_grid = new MessageGrid(table);
    // Comes after the tabs were added: the controller's constructor looks up the close sheet's tab
    // to hide it and measures the tab strip.
    m_controller = new BottomPanelController(editorSplitter, m_panel, m_compileSheet, m_logSheet,
                                             m_closeSheet);
}

void BuildPanel::ShowCompilePage(bool shown)
{
    m_panel->setTabVisible(m_panel->indexOf(m_compileSheet), shown);
}

void BuildPanel::AddPage(QWidget *page, const QString &caption)
{
    QWidget *sheet = NewSheet(qPrintable(page->objectName() + QStringLiteral("Sheet")));
    sheet->layout()->addWidget(page);
    const int index = m_panel->insertTab(m_panel->indexOf(m_closeSheet), sheet, caption);
    m_panel->setTabVisible(index, false);
    m_pages.insert(page, sheet);
}

void BuildPanel::ShowPage(QWidget *page)
{
    QWidget *sheet = m_pages.value(page);
    // A page that never went through AddPage has no sheet, and the panel stays as it is.
    if (!sheet)
        return;
    m_panel->setTabVisible(m_panel->indexOf(sheet), true);
    m_controller->ShowBottomPanel();
    m_panel->setCurrentWidget(sheet);
}

} // namespace Quilor
