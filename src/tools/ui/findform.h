#pragma once

#include "editor/ui/editcontrol.h"
#include "tools/projectsearch.h"
#include "tools/searchreplace.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QKeyEvent;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace Quilor {

class EditorList;
class TEditor;

// The one find and replace window of the editor tabs. It is made once, stays on top of the main
// window without being modal and is shown again and again: in find mode it hides on every search
// and comes back when one fails; in replace mode it stays open across Find Next and Replace. A
// third mode searches every file of the project; the program around it runs that search.
//
// The window searches the editor it was opened for (Target); when that editor's tab is closed
// while the window is open, the next search goes to the active editor.
// The histories of search and replacement texts (the two boxes' lists, newest first) last for the
// run.
class TFindForm : public QDialog
{
    Q_OBJECT

public:
    TFindForm(EditorList &editors, QWidget *mainWindow);
    ~TFindForm() override;

    // The main window's actions Find, Replace and Find Next; each does nothing while the window is
    // visible.
    void ShowFind();
    void ShowReplace();
    // Repeats the newest search without showing the window (or opens it when there is none).
    void FindAgain();
    // Opens the window for a search over the project's files, or turns the open window into it.
    void ShowFindInFiles();

    // One search-replace over the target with the window's options: the number of matches or
    // replacements, none when the pattern is not valid or the target cannot change (the user has
    // been told). The match is selected in the target and scrolled into view.
    std::optional<int> DoSearch();
    // The outcome of Replace All and Replace in Selection.
    void ReportReplace(int count);
    // Puts a pattern piece into the search box in place of its remembered selection.
    void InsertPattern(const QString &text, int caretOffset);

    // A search over the project's files: how far it got, and its end.
    void SetProjectSearchProgress(int done, int total);
    void ProjectSearchFinished(const ProjectSearchResult &result);
    bool ProjectSearchRunning() const { return m_projectSearchRunning; }

    bool ReplaceMode() const { return m_mode == Mode::Replace; }
    bool ProjectMode() const { return m_mode == Mode::ProjectFiles; }
    TEditor *Target() const { return m_target; }

    QLabel *Label1; // "Find what:"
    QComboBox *FindBox;
    QPushButton *RegExpBtn;
    QPushButton *NextBtn;
    QPushButton *CancelBtn;
    QCheckBox *WholeWordChk;
    QCheckBox *MatchCaseChk;
    QCheckBox *RegExpChk;
    QRadioButton *ForwardRad;
    QRadioButton *BackwardRad;
    QLabel *Label2; // "Replace with:"
    QComboBox *ReplaceBox;
    QPushButton *ReplaceBtn;
    QPushButton *ReplaceAllBtn;
    QPushButton *ReplaceInSelectionBtn;
    QMenu *RexExpMenu;
    QLabel *ProgressLabel; // the project search's progress

signals:
    // The project's files are to be searched for `pattern`.
    void projectSearchRequested(const Quilor::SearchPattern &pattern);
    void projectSearchCancelled();
    // A note for the main window's status bar after a search: that it went round the end of the
    // text, or empty.
    void statusMessage(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override; // Escape
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Mode
    {
        Find,
        Replace,
        ProjectFiles
    };

    void createControls();
    void layOut();
    void placeOnMainWindow();
    void open(Mode mode);
    void takeInitialSearchText();
    void applyRegExpState();
    void rememberFindSelection();
    static bool isNextKey(const QKeyEvent &key); // Ctrl+N
    // The button whose mnemonic the key is, if any.
    QAbstractButton *mnemonicButton(const QKeyEvent &key) const;

    void NextBtnClick();
    void ReplaceBtnClick();
    void ReplaceAllBtnClick();
    void ReplaceInSelectionBtnClick();
    void CancelBtnClick();
    void RegExpBtnClick();

    TEditor *currentTarget();
    SearchRequest searchRequest() const;
    SearchPattern searchPattern() const;
    // Applies a result's edit and selection to the target; false when the target is read-only.
    bool apply(EditControl &edit, const SearchReplaceResult &result);
    void showNotFound();
    // Shown and active again after a message.
    void comeBack();
    void showPatternError(const QString &error, qsizetype offset);

    EditorList &m_editors;
    int m_findSelLength = 0;
    int m_findSelStart = 0;
    Mode m_mode = Mode::Find;
    QPointer<TEditor> m_target;
    SearchOptions m_searchOptions;
    TextPosition m_savedCaret;
    bool m_placed = false;
    bool m_projectSearchRunning = false;
};

} // namespace Quilor
