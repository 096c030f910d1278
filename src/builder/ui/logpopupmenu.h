#pragma once

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QsciScintilla;

namespace Quilor {

class ColumnSelection;

// The build log's context menu: copy the selection, select all, column mode, and saving the
// whole log to a file.
class LogPopupMenu : public QObject
{
    Q_OBJECT

public:
    // Lives as long as the log.
    explicit LogPopupMenu(QsciScintilla &log);

    // Where the save dialog starts (the open project's folder); none leaves it to the dialog.
    std::function<QString()> SaveFolder;

    QMenu *Menu() const { return m_menu; }
    bool ColumnMode() const;

    // Leaves column mode first.
    void SelectAll();
    // Asks for a file and writes the log's text to it as it stands, or nothing at all.
    void SaveToFile();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QsciScintilla &m_log;
    ColumnSelection *m_columns;
    QMenu *m_menu;
    QAction *m_copy;
    QAction *m_selectAll;
    QAction *m_columnMode;
    QAction *m_save;
};

} // namespace Quilor
