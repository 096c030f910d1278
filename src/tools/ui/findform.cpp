/*
 * A modeless search window serves three modes: find, replace and a search through project files.
 * Each opening goes through open(), which sets the mode, the layout and the first search text
 * before the window shows. In an editor the buttons end in DoSearch, which builds a request from
 * the controls, runs it on the target's text and lets apply() write the result back. A project
 * search is handed out by signal, and its owner must call ProjectSearchFinished to release the
 * window. m_searchOptions carries the replace-all flags from a button to the request and is
 * cleared straight after.
 */
#include "tools/ui/findform.h"

#include "editor/ui/editor.h"
#include "editor/ui/editorlist.h"
#include "shell/htmltext.h"
#include "shell/ui/asker.h"
#include "shell/ui/scaling.h"
#include "tools/patternmenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace Quilor {

namespace {

// Distances at 96 dpi.
constexpr int kEdge = 4;       // from the window's edges
constexpr int kBoxWidth = 220; // the search and replacement boxes at least
// Next has this width in the find and project modes; in replace mode its width follows from the
// button column.
constexpr int kFindButtonWidth = 55;

const QColor kBackground(250, 250, 252);

// The pattern is escaped, so a search for "<b>" is shown as typed and not taken as markup.
QString notFoundHtml(const QString &pattern)
{
    return QStringLiteral("Pattern: <FONT color=\"clRed\"><b>") + HtmlEscaped(pattern) +
           QStringLiteral("</b></FONT> not found.");
}

// The user's texts are joined with + and not passed through arg(), so a "%1" inside a pattern
// stays as it is. A count of 1 selects the singular wording in both sentences.
QString replacedHtml(int count, const QString &pattern, const QString &replacement)
{
    const QString lineBreak = QStringLiteral("\n\r");
    const QString head = count == 1 ? QStringLiteral("1 occurrence of the pattern:")
                                    : QStringLiteral("%1 occurrences of the pattern:").arg(count);
    const QString verb = count == 1 ? QStringLiteral("has been replaced with:")
                                    : QStringLiteral("have been replaced with:");
    return head + lineBreak + QStringLiteral("<FONT color=\"clMaroon\"><b>") +
           HtmlEscaped(pattern) + QStringLiteral("</b></FONT>") + lineBreak + verb + lineBreak +
           QStringLiteral("<FONT color=\"clGreen\"><b>") + HtmlEscaped(replacement) +
           QStringLiteral("</b></FONT>");
}

// The text goes to the top of the box's list: an equal entry gives way to it (with
// Qt::CaseInsensitive also one that differs only in letter case). The box keeps the text it
// shows.
void pushHistory(QComboBox *box, const QString &text, Qt::CaseSensitivity sameWhen)
{
    // An empty text is not recorded, so replacing with nothing leaves no entry in the replacement
    // list.
    if (text.isEmpty())
        return;
    // Removing and inserting items can change the edit text of a combo box, so it is saved here
    // and put back at the end.
    const QString shown = box->currentText();
    // Counting down keeps the indices still to be visited valid when an item is removed.
    for (int i = box->count() - 1; i >= 0; --i) {
        if (box->itemText(i).compare(text, sameWhen) == 0)
            box->removeItem(i);
    }
    box->insertItem(0, text);
    box->setEditText(shown);
}

bool withinOneLine(const QString &text)
{
    return !text.contains(u'\n') && !text.contains(u'\r');
}

// The box must be made editable before its completer is set, as Qt accepts a completer only on an
// editable box. Without a completer the typed pattern is not extended from the history.
QComboBox *historyBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1StringView(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert); // the window keeps the history itself
    box->setCompleter(nullptr);
    box->setMaxVisibleItems(16);
    return box;
}

// Works for widget classes whose constructor takes a caption and a parent, which labels, push
// buttons, check boxes and radio buttons share.
template <typename Widget>
Widget *control(QWidget *parent, const char *name, const QString &caption)
{
    auto *widget = new Widget(caption, parent);
    widget->setObjectName(QLatin1StringView(name));
    return widget;
}

} // namespace

// The controls must exist before layOut(), which reads their size hints. A tool window stays above
// its parent, and the customize hint limits the title bar to the caption and the close box.
TFindForm::TFindForm(EditorList &editors, QWidget *mainWindow)
    : QDialog(mainWindow,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_editors(editors)
{
    setObjectName(QStringLiteral("FindForm"));
    setModal(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    setPalette(colours);
    setAutoFillBackground(true);
    createControls();
    layOut();
}

TFindForm::~TFindForm() = default;

void TFindForm::createControls()
{
    Label1 = control<QLabel>(this, "Label1", QStringLiteral("Find what:"));
    FindBox = historyBox(this, "FindBox");
    Label1->setBuddy(FindBox);
    RegExpBtn = control<QPushButton>(this, "RegExpBtn", QStringLiteral("?"));
    // The search box keeps the focus (and its selection) while the pattern menu is opened.
    RegExpBtn->setFocusPolicy(Qt::NoFocus);
    NextBtn = control<QPushButton>(this, "NextBtn", QStringLiteral("&Find"));
    NextBtn->setDefault(true);
    CancelBtn = control<QPushButton>(this, "CancelBtn", QStringLiteral(" Cancel"));
    WholeWordChk = control<QCheckBox>(this, "WholeWordChk", QStringLiteral("Match whole word"));
    MatchCaseChk = control<QCheckBox>(this, "MatchCaseChk", QStringLiteral("Mach case"));
    RegExpChk = control<QCheckBox>(this, "RegExpChk", QStringLiteral("Regular Expression"));
    ForwardRad = control<QRadioButton>(this, "ForwardRad", QStringLiteral("Forwar&d"));
    BackwardRad = control<QRadioButton>(this, "BackwardRad", QStringLiteral("&Backward"));
    ForwardRad->setChecked(true);
    Label2 = control<QLabel>(this, "Label2", QStringLiteral("Replace with:"));
    ReplaceBox = historyBox(this, "ReplaceBox");
    Label2->setBuddy(ReplaceBox);
    ReplaceBtn = control<QPushButton>(this, "ReplaceBtn", QStringLiteral("Replace"));
    ReplaceAllBtn = control<QPushButton>(this, "ReplaceAllBtn", QStringLiteral("Replace All"));
    ReplaceInSelectionBtn =
        control<QPushButton>(this, "ReplaceInSelectionBtn", QStringLiteral("Replace in Selection"));
    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setTextFormat(Qt::PlainText);
    ProgressLabel->setWordWrap(true);
    ProgressLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With auto-default on, whichever of these buttons has the focus would answer Enter. Off,
    // Enter stays with NextBtn, the default button.
    for (QPushButton *button :
         {NextBtn, CancelBtn, ReplaceBtn, ReplaceAllBtn, ReplaceInSelectionBtn})
        button->setAutoDefault(false);

    // Tab goes through the boxes and options before the buttons.
    QWidget *tabOrder[] = {FindBox,    ReplaceBox,    WholeWordChk,          MatchCaseChk,
                           RegExpChk,  ForwardRad,    BackwardRad,           NextBtn,
                           ReplaceBtn, ReplaceAllBtn, ReplaceInSelectionBtn, CancelBtn};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    RexExpMenu = new QMenu(this);
    RexExpMenu->setObjectName(QStringLiteral("RexExpMenu"));
    for (const PatternMenuEntry &entry : PatternMenuEntries()) {
        QAction *item = RexExpMenu->addAction(entry.caption);
        // The lambda holds its own copy of the entry, so it does not depend on the list still
        // existing when the item is chosen.
        connect(item, &QAction::triggered, this,
                [this, entry] { InsertPattern(entry.text, entry.caretOffset); });
    }

    connect(NextBtn, &QPushButton::clicked, this, &TFindForm::NextBtnClick);
    connect(ReplaceBtn, &QPushButton::clicked, this, &TFindForm::ReplaceBtnClick);
    connect(ReplaceAllBtn, &QPushButton::clicked, this, &TFindForm::ReplaceAllBtnClick);
    connect(ReplaceInSelectionBtn, &QPushButton::clicked, this,
            &TFindForm::ReplaceInSelectionBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TFindForm::CancelBtnClick);
    connect(RegExpBtn, &QPushButton::clicked, this, &TFindForm::RegExpBtnClick);
    // toggled also fires when code changes the box, as takeInitialSearchText does, so the
    // dependent controls follow in that case too.
    connect(RegExpChk, &QCheckBox::toggled, this, &TFindForm::applyRegExpState);

    // Keys and mouse anywhere in the window are seen here first, so the search box's selection
    // is remembered before a click elsewhere takes it away.
    installEventFilter(this);
    // findChildren sees only what exists now, the line edits inside the combo boxes included. A
    // control created after this loop would not be filtered, so this has to stay last.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

// Computes every position from the current mode and size hints, so it can be run again at any time
// and has to be after m_mode changes. In find and project modes Label1 is hidden, and the search
// box therefore starts at the left edge.
void TFindForm::layOut()
{
    const auto px = [this](int pixels96) {
        return Scaled(pixels96, this);
    };
    const bool replace = m_mode == Mode::Replace;
    const bool files = m_mode == Mode::ProjectFiles;
    const QList<QWidget *> replaceControls{Label1,     Label2,        ReplaceBox,
                                           ReplaceBtn, ReplaceAllBtn, ReplaceInSelectionBtn};
    for (QWidget *widget : replaceControls)
        widget->setVisible(replace);
    ForwardRad->setVisible(!files);
    BackwardRad->setVisible(!files);
    ProgressLabel->setVisible(files);
    // The caption also decides the shortcut: "&Find" gives mnemonicButton Alt+F, while "Find Next"
    // has no mnemonic.
    NextBtn->setText(replace ? QStringLiteral("Find Next") : QStringLiteral("&Find"));
    setWindowTitle(files     ? QStringLiteral("Find in Project Files")
                   : replace ? QStringLiteral("Replace")
                             : QStringLiteral("Find"));

    const int edge = px(kEdge);
    const int boxHeight = FindBox->sizeHint().height();
    const int buttonHeight = std::max(NextBtn->sizeHint().height(), boxHeight);
    const int boxLeft = replace ? edge + Label2->sizeHint().width() + px(1) : edge;
    // The check boxes start below one box row, or below two in replace mode. With an edge of 4,
    // boxes 22 high and gaps of 3 that is 4 + 22 + 3 = 29, or 54 for replace.
    const int checksTop = edge + boxHeight + px(3) + (replace ? boxHeight + px(3) : 0);

    // The check boxes in one column, the direction buttons in a second one beside it.
    int checkWidth = 0;
    for (QCheckBox *box : {WholeWordChk, MatchCaseChk, RegExpChk})
        checkWidth = std::max(checkWidth, box->sizeHint().width());
    int top = checksTop;
    for (QCheckBox *box : {WholeWordChk, MatchCaseChk, RegExpChk}) {
        box->setGeometry(edge, top, checkWidth, box->sizeHint().height());
        top += box->height() + px(1);
    }
    const int radioLeft = edge + checkWidth + px(8);
    const int radioWidth =
        std::max(ForwardRad->sizeHint().width(), BackwardRad->sizeHint().width());
    ForwardRad->setGeometry(radioLeft, checksTop, radioWidth, ForwardRad->sizeHint().height());
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the first free
    // one. The same holds for right() further down.
    BackwardRad->setGeometry(radioLeft, ForwardRad->geometry().bottom() + 1 + px(2), radioWidth,
                             BackwardRad->sizeHint().height());
    const int columnsRight = radioLeft + radioWidth;

    // The boxes are wide enough for "?" and the buttons under it to start right of the columns.
    const int boxWidth = std::max(px(kBoxWidth), columnsRight + px(2) - boxLeft);
    FindBox->setGeometry(boxLeft, edge, boxWidth, boxHeight);
    ReplaceBox->setGeometry(boxLeft, edge + boxHeight + px(3), boxWidth, boxHeight);
    Label1->setGeometry(edge, edge + (boxHeight - Label1->sizeHint().height()) / 2,
                        Label1->sizeHint().width(), Label1->sizeHint().height());
    Label2->setGeometry(edge, ReplaceBox->y() + (boxHeight - Label2->sizeHint().height()) / 2,
                        Label2->sizeHint().width(), Label2->sizeHint().height());

    // For example, in find mode with an edge of 4 and a box 220 wide and 22 high, "?" starts at 4
    // + 220 + 2 = 226 and Next at 226 + 22 + 2 = 250. Next ends at 250 + 55 = 305, which makes the
    // window 309 wide.
    const int regExpLeft = boxLeft + boxWidth + px(2);
    RegExpBtn->setGeometry(regExpLeft, edge, boxHeight, boxHeight);
    const int nextLeft = regExpLeft + boxHeight + px(2);
    int bottom = 0;
    if (replace) {
        // A column of equal buttons under Next, as wide as "Replace in Selection".
        const int columnWidth = ReplaceInSelectionBtn->sizeHint().width();
        // Next fills what "?" leaves of the column's width, so both end at the same right edge as
        // the buttons below.
        NextBtn->setGeometry(nextLeft, edge, regExpLeft + columnWidth - nextLeft, boxHeight);
        top = edge + boxHeight + px(3);
        for (QPushButton *button : {ReplaceBtn, ReplaceAllBtn, ReplaceInSelectionBtn, CancelBtn}) {
            button->setGeometry(regExpLeft, top, columnWidth, buttonHeight);
            top += buttonHeight + px(3);
        }
        bottom = std::max(CancelBtn->geometry().bottom() + 1, RegExpChk->geometry().bottom() + 1);
    } else {
        NextBtn->setGeometry(nextLeft, edge, px(kFindButtonWidth), boxHeight);
        CancelBtn->setGeometry(regExpLeft, edge + boxHeight + px(3),
                               NextBtn->geometry().right() + 1 - regExpLeft, buttonHeight);
        bottom = RegExpChk->geometry().bottom() + 1;
    }
    // The project search's progress takes the place of the direction buttons.
    ProgressLabel->setGeometry(radioLeft, checksTop, boxLeft + boxWidth - radioLeft,
                               bottom - checksTop);
    // NextBtn marks the right edge of the content in both layouts, so one expression gives the
    // width for all modes.
    setFixedSize(NextBtn->geometry().right() + 1 + edge, bottom + edge);
}

void TFindForm::placeOnMainWindow()
{
    // The first showing: near the top of the main window, on its monitor. Later the window
    // stays wherever the user moved it.
    QWidget *main = parentWidget();
    if (m_placed || !main)
        return;
    // Set only once there is a main window to place against; without one a later showing tries
    // again.
    m_placed = true;
    const QRect frame = main->frameGeometry();
    // Centred across and a quarter of the way down: a frame with its top at 100 and a height of
    // 800 puts the window at 300.
    move(frame.center().x() - width() / 2, frame.top() + frame.height() / 4);
}

// Runs on each change from hidden to shown, also when comeBack() brings the window back after a
// search. layOut() comes before placeOnMainWindow(), which needs the final width. Resetting
// m_searchOptions here means a button must set its flags after hiding the window and clear them
// before showing it.
void TFindForm::showEvent(QShowEvent *event)
{
    layOut();
    placeOnMainWindow();
    applyRegExpState();
    m_searchOptions = {};
    emit statusMessage(QString()); // an old search's note is stale now
    QDialog::showEvent(event);
    activateWindow();
    FindBox->setFocus(Qt::ActiveWindowFocusReason);
    FindBox->lineEdit()->selectAll();
}

// QDialog::closeEvent is bypassed because it calls reject(), which here leads to CancelBtnClick
// and would empty the box or cancel a running project search.
void TFindForm::closeEvent(QCloseEvent *event)
{
    // The title bar's close box only hides the window; Cancel and Escape also empty the box.
    QWidget::closeEvent(event);
}

// QDialog calls this for Escape, so that key acts exactly like the Cancel button, a running
// project search included.
void TFindForm::reject()
{
    CancelBtnClick();
}

// The target has to be chosen before takeInitialSearchText, which reads its selection, and the
// text has to be in the box before show(), which selects it. A project search leaves the target
// alone. The caret saved for replace mode is where ReportReplace returns to.
void TFindForm::open(Mode mode)
{
    m_mode = mode;
    if (mode != Mode::ProjectFiles)
        m_target = m_editors.ActiveEditor();
    if (mode == Mode::Replace && m_target)
        m_savedCaret = m_target->Edit->CaretXY();
    layOut();
    takeInitialSearchText();
    show();
}

void TFindForm::ShowFind()
{
    if (!isVisible())
        open(Mode::Find);
}

void TFindForm::ShowReplace()
{
    if (!isVisible())
        open(Mode::Replace);
}

void TFindForm::ShowFindInFiles()
{
    // A visible window already in project mode, or one with a project search under way, is left as
    // it is. Otherwise it is hidden first, since show() on a visible window would not run
    // showEvent again.
    if (isVisible() && (m_mode == Mode::ProjectFiles || m_projectSearchRunning))
        return;
    hide();
    open(Mode::ProjectFiles);
}

// Repeats the newest search without showing the window, with the direction and options still set
// in the controls. The mode is forced to Find so that NextBtnClick searches the editor and not the
// project. With no history there is nothing to repeat, and the window opens instead.
void TFindForm::FindAgain()
{
    if (isVisible())
        return;
    m_mode = Mode::Find;
    m_target = m_editors.ActiveEditor();
    if (FindBox->count() == 0) {
        ShowFind();
        return;
    }
    // pushHistory keeps the latest pattern at index 0. The box itself may be empty after Cancel.
    FindBox->setEditText(FindBox->itemText(0));
    NextBtnClick();
}

// A selection within one line becomes the pattern. Otherwise the newest history entry is used, and
// with no history the box keeps its text.
void TFindForm::takeInitialSearchText()
{
    const EditControl *edit = m_target ? m_target->Edit : nullptr;
    const QString selected = edit && edit->HasSelection() ? edit->SelText() : QString();
    if (!selected.isEmpty() && withinOneLine(selected)) {
        FindBox->setEditText(selected);
        // Selected text is meant literally: with the option left on, "a.b" would also match "axb".
        RegExpChk->setChecked(false);
    } else if (FindBox->count() > 0) {
        FindBox->setEditText(FindBox->itemText(0));
    }
}

void TFindForm::applyRegExpState()
{
    const bool on = RegExpChk->isChecked();
    WholeWordChk->setEnabled(!on);
    RegExpBtn->setEnabled(on);
}

// Records the selection only while the search box has the focus, so the last values survive when
// the focus moves elsewhere. InsertPattern uses them to know what to replace.
void TFindForm::rememberFindSelection()
{
    const QLineEdit *edit = FindBox->lineEdit();
    if (!edit->hasFocus())
        return;
    // Without a selection selectionStart() is -1, so the cursor position stands in, with a length
    // of 0.
    m_findSelStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    m_findSelLength = int(edit->selectedText().size());
}

// The whole combination is compared, so Ctrl+Shift+N does not count.
bool TFindForm::isNextKey(const QKeyEvent &key)
{
    return key.keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_N);
}

// Finds the button whose underlined letter was pressed with Alt, or null. Hidden and disabled
// buttons are passed over: in project mode the direction buttons do not answer, nor does Find
// while its search runs.
QAbstractButton *TFindForm::mnemonicButton(const QKeyEvent &key) const
{
    const QKeySequence pressed(key.keyCombination());
    QAbstractButton *const buttons[] = {NextBtn, ForwardRad, BackwardRad};
    for (QAbstractButton *button : buttons) {
        if (button->isVisible() && button->isEnabled() &&
            QKeySequence::mnemonic(button->text()) == pressed)
            return button;
    }
    return nullptr;
}

bool TFindForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // While a tool window is active the main window's shortcuts work too, and its menu bar
        // would take Alt+F: the window's own keys come first.
        if (isNextKey(*static_cast<QKeyEvent *>(event)) ||
            mnemonicButton(*static_cast<QKeyEvent *>(event))) {
            // Accepting this event makes Qt deliver the key as an ordinary key press instead of a
            // shortcut, and the KeyPress case below then acts on it.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (isNextKey(*static_cast<QKeyEvent *>(event))) {
            NextBtnClick();
            return true;
        }
        if (QAbstractButton *button = mnemonicButton(*static_cast<QKeyEvent *>(event))) {
            button->setFocus(Qt::ShortcutFocusReason);
            button->click();
            return true;
        }
        // The filter runs before the line edit handles the key, so this stores the state before
        // the key takes effect; the release stores the state after it.
        if (watched == FindBox->lineEdit())
            rememberFindSelection();
        break;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        rememberFindSelection();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Puts the text in place of the remembered selection, then remembers the new caret with length 0,
// so a second insertion continues from there.
void TFindForm::InsertPattern(const QString &text, int caretOffset)
{
    // The namespace has to be named, as the member of the same name hides the free function.
    const SearchBoxText inserted = Quilor::InsertPattern(FindBox->currentText(), m_findSelStart,
                                                         m_findSelLength, text, caretOffset);
    FindBox->setEditText(inserted.text);
    m_findSelLength = 0;
    m_findSelStart = int(inserted.caret);
    FindBox->setFocus(Qt::OtherFocusReason);
    // setEditText moves the cursor, so it is placed last.
    FindBox->lineEdit()->setCursorPosition(m_findSelStart);
}

void TFindForm::RegExpBtnClick()
{
    RexExpMenu->popup(RegExpBtn->mapToGlobal(QPoint(RegExpBtn->width() + 1, 0)));
}

// Falls back to the active editor when no target is set, and keeps that one for later calls. The
// result can still be null.
TEditor *TFindForm::currentTarget()
{
    if (!m_target)
        m_target = m_editors.ActiveEditor();
    return m_target;
}

SearchPattern TFindForm::searchPattern() const
{
    return {FindBox->currentText(),
            RegExpChk->isChecked() ? SearchEngine::RegularExpression : SearchEngine::Plain,
            MatchCaseChk->isChecked(), WholeWordChk->isChecked()};
}

// Starts from m_searchOptions, which holds the flags of the pressed button, and adds what the
// controls say.
SearchRequest TFindForm::searchRequest() const
{
    const SearchPattern pattern = searchPattern();
    SearchRequest request{pattern.text, ReplaceBox->currentText(), pattern.engine, m_searchOptions};
    request.options.backwards = BackwardRad->isChecked();
    request.options.wholeWord = pattern.wholeWord;
    request.options.matchCase = pattern.matchCase;
    return request;
}

// Carries a result into the editor and returns false, after telling the user, if a replacement
// meets a read-only file. A result without an edit just moves the selection, so plain searching
// works in read-only files. The selection is set after the text changes, so its indices must fit
// the new text.
bool TFindForm::apply(EditControl &edit, const SearchReplaceResult &result)
{
    if (result.edit) {
        if (edit.ReadOnly()) {
            asker().ShowBox(QStringLiteral("The file is read-only: nothing has been replaced."),
                            MsgKind::Warning, MsgButton::Ok);
            return false;
        }
        edit.ReplaceIndexRange(result.edit->start, result.edit->end, result.edit->text);
    }
    edit.SetSelectionIndices(result.selection.anchor, result.selection.caret);
    return true;
}

// Returns the number of hits, 0 also when there is no editor, or nothing when the pattern is
// invalid or the file read-only. In that last case the user has already seen a message, so callers
// must not add "not found".
std::optional<int> TFindForm::DoSearch()
{
    TEditor *target = currentTarget();
    if (!target)
        return 0;
    EditControl &edit = *target->Edit;
    const QString text = edit.Text();
    const auto [anchor, caret] = edit.SelectionIndices();
    const SearchRequest request = searchRequest();
    const SearchReplaceResult result = SearchWithWrap(text, {anchor, caret}, request);
    if (result.invalidPattern()) {
        showPatternError(result.patternError, result.patternErrorOffset);
        return std::nullopt;
    }
    if (result.count > 0 && !apply(edit, result))
        return std::nullopt;
    if (!request.options.replaceAll) {
        const QString wrapped = request.options.backwards
                                    ? QStringLiteral("Search wrapped to the bottom")
                                    : QStringLiteral("Search wrapped to the top");
        // An empty message clears the note of an earlier search that wrapped.
        emit statusMessage(result.wrapped ? wrapped : QString());
    }
    // Reached with no hits too, so a pattern that found nothing is still kept; an invalid one has
    // returned earlier.
    pushHistory(FindBox, request.pattern, Qt::CaseInsensitive);
    return result.count;
}

void TFindForm::showNotFound()
{
    asker().ShowBox(notFoundHtml(FindBox->currentText()), MsgKind::Information, MsgButton::Ok);
}

void TFindForm::showPatternError(const QString &error, qsizetype offset)
{
    QString html = QStringLiteral("The regular expression <b>") +
                   HtmlEscaped(FindBox->currentText()) + QStringLiteral("</b> is not valid:\r\n") +
                   HtmlEscaped(error);
    // Offsets count from 0 and the message from 1, so offset 4 reads "at character 5". A negative
    // offset means the position is unknown and adds nothing.
    if (offset >= 0)
        html += QStringLiteral(" (at character %1)").arg(offset + 1);
    asker().ShowBox(html, MsgKind::Error, MsgButton::Ok);
}

// If the window was hidden, show() also runs showEvent, which selects the search text again; if it
// was visible, it is just raised and activated.
void TFindForm::comeBack()
{
    // A message box hands the activation back to the main window; the user goes on here.
    show();
    raise();
    activateWindow();
}

void TFindForm::NextBtnClick()
{
    if (m_mode == Mode::ProjectFiles) {
        // Ctrl+N calls this method directly, past the disabled button, so the flag has to stop a
        // second search here.
        if (m_projectSearchRunning)
            return;
        m_projectSearchRunning = true;
        NextBtn->setEnabled(false);
        ProgressLabel->setText(QStringLiteral("Searching..."));
        emit projectSearchRequested(searchPattern());
        return;
    }
    if (m_mode == Mode::Find)
        hide();
    const std::optional<int> count = DoSearch();
    // An empty optional compares less than any number and unequal to 0. So 3 hits return here, 0
    // shows "not found" and comes back, and a failure already reported just comes back.
    if (count > 0)
        return;
    if (count == 0)
        showNotFound();
    comeBack();
}

// Replaces through the current selection, if there is one, and goes on to the next hit. With
// nothing selected the first press therefore only searches. Each failure ends before the next
// search, so its message is not followed by a moved selection.
void TFindForm::ReplaceBtnClick()
{
    TEditor *target = currentTarget();
    if (target && target->Edit->HasSelection()) {
        EditControl &edit = *target->Edit;
        const auto [anchor, caret] = edit.SelectionIndices();
        const SearchReplaceResult result =
            ReplaceSelection(edit.Text(), {anchor, caret}, searchRequest());
        if (result.invalidPattern()) {
            showPatternError(result.patternError, result.patternErrorOffset);
            comeBack();
            return;
        }
        if (!apply(edit, result)) {
            comeBack();
            return;
        }
    }
    // This tests whether there is a count, not its value: 0 hits pass without a message.
    if (!DoSearch())
        comeBack();
}

void TFindForm::ReplaceAllBtnClick()
{
    hide();
    // The flags must be cleared right after DoSearch, because the next request copies
    // m_searchOptions and a plain Next would otherwise replace everything.
    m_searchOptions.replaceAll = m_searchOptions.wholeText = true;
    const std::optional<int> count = DoSearch();
    m_searchOptions.replaceAll = m_searchOptions.wholeText = false;
    if (count)
        ReportReplace(*count);
    else
        comeBack();
}

void TFindForm::ReplaceInSelectionBtnClick()
{
    hide();
    // A QPointer turns null if the editor is destroyed while a message box is open, hence the
    // second check before the selection is restored.
    const QPointer<TEditor> target = currentTarget();
    // Read before DoSearch, since apply() sets a new selection. Without an editor both are 0 and
    // go unused.
    const auto [anchor, caret] =
        target ? target->Edit->SelectionIndices() : std::pair<qsizetype, qsizetype>();
    m_searchOptions.replaceAll = m_searchOptions.selectionOnly = true;
    const std::optional<int> count = DoSearch();
    m_searchOptions.replaceAll = m_searchOptions.selectionOnly = false;
    if (!count) {
        comeBack();
        return;
    }
    ReportReplace(*count);
    // The old offsets, though the replacements may have changed the length of what they cover.
    if (target)
        target->Edit->SetSelectionIndices(anchor, caret);
}

// Ends both replace-all commands. After replacements the caret returns to where it was when the
// window opened, before the message appears; with none the window comes back for another try.
void TFindForm::ReportReplace(int count)
{
    if (count > 0) {
        if (TEditor *target = currentTarget())
            target->Edit->SetCaretXY(m_savedCaret);
        asker().ShowBox(replacedHtml(count, FindBox->currentText(), ReplaceBox->currentText()),
                        MsgKind::Information, MsgButton::Ok);
    } else {
        showNotFound();
        comeBack();
    }
    // A replacement is written as typed: one that differs in letter case is another one.
    pushHistory(ReplaceBox, ReplaceBox->currentText(), Qt::CaseSensitive);
}

// While a project search runs this just asks for it to stop; the window stays until
// ProjectSearchFinished is called. Otherwise the box is emptied, and the next opening fills it
// again from the selection or the history.
void TFindForm::CancelBtnClick()
{
    if (m_projectSearchRunning) {
        emit projectSearchCancelled();
        return;
    }
    FindBox->setEditText(QString());
    hide();
}

void TFindForm::SetProjectSearchProgress(int done, int total)
{
    ProgressLabel->setText(QStringLiteral("Searching: %1 of %2 files").arg(done).arg(total));
}

// Must be called after a cancelled search as well, since only here are the running flag cleared
// and the button enabled again. Both happen before any message, so the window is usable when it
// comes back.
void TFindForm::ProjectSearchFinished(const ProjectSearchResult &result)
{
    m_projectSearchRunning = false;
    NextBtn->setEnabled(true);
    ProgressLabel->clear();
    if (!result.patternError.isEmpty()) {
        // No position is passed on here, and -1 leaves it out of the message.
        showPatternError(result.patternError, -1);
        comeBack();
        return;
    }
    pushHistory(FindBox, FindBox->currentText(), Qt::CaseInsensitive);
    // A cancelled search with no hits proves nothing about the pattern, so it closes the window
    // without "not found".
    if (result.hits.isEmpty() && !result.cancelled) {
        showNotFound();
        comeBack();
        return;
    }
    hide();
}

} // namespace Quilor
