#pragma once

#include <Qsci/qsciscintilla.h>

#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace Quilor::Test {

// The part of the main window the build shows itself in: editors over the bottom panel with its
// "Compile", " Log " and " Close " pages, the grid and the log on the first two.
struct PanelWidgets
{
    PanelWidgets()
    {
        window.resize(800, 600);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        splitter = new QSplitter(Qt::Vertical, &window);
        layout->addWidget(splitter);
        editors = new QPlainTextEdit(splitter);
        panel = new QTabWidget(splitter);
        compileSheet = sheet();
        grid = new QTableView(compileSheet);
        compileSheet->layout()->addWidget(grid);
        logSheet = sheet();
        log = new QsciScintilla(logSheet);
        log->setReadOnly(true);
        logSheet->layout()->addWidget(log);
        closeSheet = sheet();
        panel->addTab(compileSheet, QStringLiteral("Compile"));
        panel->addTab(logSheet, QStringLiteral(" Log "));
        panel->addTab(closeSheet, QStringLiteral(" Close "));
        panel->setTabVisible(2, false);
        panel->setCurrentWidget(logSheet);
        splitter->setHandleWidth(4);
    }

    QWidget *sheet()
    {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        return page;
    }

    QWidget window;
    QSplitter *splitter;
    QPlainTextEdit *editors;
    QTabWidget *panel;
    QWidget *compileSheet;
    QTableView *grid;
    QWidget *logSheet;
    QsciScintilla *log;
    QWidget *closeSheet;
};

} // namespace Quilor::Test
