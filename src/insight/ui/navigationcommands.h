#pragma once

#include "insight/navigationhistory.h"
#include "insight/symbollookup.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QColor;
class QMenu;
class QWidget;

namespace Quilor {

class EditControl;
class NavigatedEditors;
class ParserEngine;
class QuickOpenWindow;
class SymbolChooser;
class TEditor;
struct QuickOpenEntry;

// The main window's navigation actions.
struct NavigationActions
{
    QAction *GoToDefinition = nullptr;
    QAction *GoToDeclaration = nullptr;
    QAction *Back = nullptr;
    QAction *Forward = nullptr;
    QAction *SwitchHeaderSource = nullptr;
    QAction *FindUsages = nullptr;
    QAction *QuickOpen = nullptr;
    QAction *ToggleComment = nullptr;
};

// Going from the text to where its names are made: Go to Definition and Declaration (keys,
// Ctrl+click and the editor's menu), Back and Forward over the jumps, Switch Header/Source,
// Quick Open of files and symbols, Find Usages (handed on as a request) and Toggle Comment.
class NavigationCommands : public QObject
{
    Q_OBJECT

public:
    // `insight` may be null: then only macros and files are found.
    NavigationCommands(NavigatedEditors &editors, ParserEngine *insight,
                       const NavigationActions &actions, QWidget *window);
    ~NavigationCommands() override;

    // The project's files (full paths), its folder (empty without a project) and the colour a
    // jump marks its line in.
    std::function<QStringList()> ProjectFiles;
    std::function<QString()> ProjectFolder;
    std::function<QColor()> JumpColor;

    // Ctrl+click on a name in the editor goes to its definition.
    void Attach(TEditor *editor);
    // The word commands go to the top of the editor's context menu, captioned with the word
    // under the mouse.
    void AddToEditorMenu(QMenu *menu);

    void GoToDefinitionExecute();
    void GoToDeclarationExecute();
    void BackExecute();
    void ForwardExecute();
    void SwitchHeaderSourceExecute();
    void FindUsagesExecute();
    void QuickOpenExecute();
    void ToggleCommentExecute();

    // Looks the name up from the active editor's file: one place is jumped to, several are
    // offered in the chooser, none is said in the status bar.
    void GoTo(const QString &name, SymbolGoal goal);
    // Opens the file at the line (and column), recording the place left for Back.
    bool JumpTo(const QString &file, int line, int column = 1, bool readOnly = false);
    // Forgets the places jumped from (the project closed).
    void ForgetHistory();

    // The chooser or Quick Open while it is open, else null.
    SymbolChooser *Chooser() const;
    QuickOpenWindow *QuickOpen() const;

signals:
    // Find Usages: a whole-word, case-sensitive search of the project's files for the name.
    void findUsagesRequested(const QString &name);
    // A status-bar message (HTML).
    void statusMessage(const QString &html);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EditControl *activeControl() const;
    // The name at the caret of the active editor; empty when it is no C name.
    QString nameAtCaret() const;
    std::optional<NavigationPlace> here() const;
    // The open editors' texts by file: what the lookups read before the files on disk.
    QHash<QString, QString> openTexts() const;
    // Runs a jump; when it got somewhere, the place it left goes into the history.
    bool recorded(const std::function<bool()> &jump);
    bool open(const NavigationPlace &place, bool readOnly, bool mark);
    void jumpTo(const SymbolTarget &target);
    void openQuickOpenEntry(const QuickOpenEntry &entry, std::optional<int> line);
    void updateHistoryActions();
    void updateMenuWord();

    NavigatedEditors &m_editors;
    ParserEngine *m_insight;
    NavigationActions m_actions;
    QWidget *m_window;
    NavigationHistory m_history;
    QPointer<SymbolChooser> m_chooser;
    QPointer<QuickOpenWindow> m_quickOpen;
    // The editor's context menu: the word it acts on and its word entries.
    QString m_menuWord;
    QAction *m_menuDefinition = nullptr;
    QAction *m_menuDeclaration = nullptr;
    QAction *m_menuUsages = nullptr;
    // The name under a press of the left button with Ctrl, and where it was (in the viewport).
    QString m_pressedWord;
    QPoint m_pressedAt;
};

} // namespace Quilor
