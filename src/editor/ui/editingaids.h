#pragma once

#include "editor/bookmarks.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace Quilor {

class EditControl;
class AidedEditors;
class TEditor;

// The main window's actions that the editing aids carry out or show in their menus.
struct EditAidActions
{
    QAction *Undo = nullptr;
    QAction *Redo = nullptr;
    QAction *Copy = nullptr;
    QAction *Cut = nullptr;
    QAction *Paste = nullptr;
    QAction *Delete = nullptr;
    QAction *SelectAll = nullptr;
    QAction *ColumnMode = nullptr;       // checkable: one state for every editor
    QAction *ShowSpecialChars = nullptr; // checkable
    QAction *CloseFile = nullptr;
};

// The aids around the editor tabs: the edit commands on the active editor, column mode and the
// special-characters switch (the editor option's face) for every editor, the numbered bookmarks
// with their keys and the gutter menu, the editor's context menu, and focus that follows the mouse.
class EditingAids : public QObject
{
    Q_OBJECT

public:
    // `window` holds the two menus.
    EditingAids(AidedEditors &tabs, const EditAidActions &actions, QWidget *window);

    // A new editor gets the mouse and gutter handling and the column mode of the others.
    void Attach(TEditor *editor);
    // The special-characters switch shows the editor option (at start-up, after the options
    // dialog).
    void ShowOptions();

    // True while the keyboard focus must stay where it is (a build's progress window or the find
    // window is open): the mouse over an editor does not take it then.
    std::function<bool()> FocusHeld;

    QMenu *GutterPopupMenu() const { return m_gutterMenu; }
    QMenu *EditorPopupMenu() const { return m_editorMenu; }

    // The Select All command: leaves column mode first.
    void SelectAll();
    // Ctrl+Shift+digit: bookmark n on the caret's line is cleared, else set at the caret.
    void ToggleBookmarkAtCaret(int number);
    // Ctrl+digit: the caret goes to bookmark n.
    void GotoBookmark(int number);

signals:
    // A menu with editing commands opens: their enabled states are to be brought up to date.
    void updateActionsRequested();

private:
    EditControl *activeControl() const;
    void mousePressed(EditControl *control, Qt::MouseButton button, QPoint position,
                      QPoint globalPosition);
    void gutterClicked(EditControl *control, int line, int x);
    void showGutterMenu(EditControl *control, QPoint globalPosition);
    void createMenus(QWidget *window);
    void createBookmarkKeys();
    void forEachControl(const std::function<void(EditControl &)> &apply) const;

    AidedEditors &m_tabs;
    EditAidActions m_actions;
    QMenu *m_gutterMenu = nullptr;
    QMenu *m_editorMenu = nullptr;
    std::array<QAction *, BookmarkCount> m_bookmarkEntries{};
    QAction *m_bookmarkSeparator = nullptr;
    QAction *m_removeBookmarks = nullptr;
    QPointer<EditControl> m_menuControl; // whose bookmarks the gutter menu shows
};

} // namespace Quilor
