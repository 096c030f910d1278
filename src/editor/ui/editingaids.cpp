/*
 * Connects the window's edit actions, pop-up menus and bookmark keys with the text controls of the
 * open editors. The constructor builds the menus and keys and links the actions once, while
 * Attach() has to be called for an editor before its mouse signals are handled here. Edit commands
 * and bookmark keys look up the active control at the moment they are triggered, so they follow a
 * change of tab. The gutter menu works differently: its entries act on the control it was last
 * opened for, which showGutterMenu() stores before the menu appears.
 */
#include "editor/ui/editingaids.h"

#include "editor/ui/aidededitors.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "shell/ui/pictureicons.h"
#include "tools/editoroptions.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>

namespace Quilor {

namespace {

// A line's text as a menu entry: '&' is no mnemonic and a tab no shortcut column.
QString entryText(QString caption)
{
    return caption.replace(u'&', QStringLiteral("&&")).replace(u'\t', u' ');
}

// Expects a digit from 0 to 9, whose key codes follow each other in Qt: 3 gives Key_3.
int keyCombination(Qt::KeyboardModifiers modifiers, int digit)
{
    return QKeyCombination(modifiers, Qt::Key(Qt::Key_0 + digit)).toCombined();
}

} // namespace

EditingAids::EditingAids(AidedEditors &tabs, const EditAidActions &actions, QWidget *window)
    : QObject(window), m_tabs(tabs), m_actions(actions)
{
    createMenus(window);
    createBookmarkKeys();
    // A key bound inside the control would beat the window's: Select All must leave column
    // mode first.
    m_tabs.ReserveWindowKey(QKeyCombination(Qt::ControlModifier, Qt::Key_A).toCombined());

    const std::pair<QAction *, void (EditControl::*)()> commands[] = {
        {actions.Undo, &EditControl::Undo},   {actions.Redo, &EditControl::Redo},
        {actions.Copy, &EditControl::Copy},   {actions.Cut, &EditControl::Cut},
        {actions.Paste, &EditControl::Paste}, {actions.Delete, &EditControl::DeleteSelection}};
    for (const auto &[action, command] : commands) {
        // The member pointer is copied into the lambda, as the loop's binding is gone by the time
        // the action fires. Without an active editor the command does nothing.
        connect(action, &QAction::triggered, this, [this, command = command] {
            if (EditControl *control = activeControl())
                (control->*command)();
        });
    }
    connect(actions.SelectAll, &QAction::triggered, this, &EditingAids::SelectAll);
    // Listens to toggled rather than triggered, so a change made by code reaches the controls too.
    connect(actions.ColumnMode, &QAction::toggled, this, [this](bool on) {
        forEachControl([on](EditControl &control) { control.SetColumnMode(on); });
    });
    // The switch is the editor option's face: a click sets the option for every editor, and
    // the switch follows the option wherever else it is set (start-up, the options dialog).
    connect(actions.ShowSpecialChars, &QAction::triggered, this, [this](bool on) {
        // Changes one switch in a copy of the current options, which leaves the others as they
        // are.
        EditorOptions options = m_tabs.Options();
        options.options.set(EditorOption::ShowSpecialChars, on);
        m_tabs.SetEditorOptions(options);
    });
    ShowOptions();
}

void EditingAids::ShowOptions()
{
    // setChecked() does not emit triggered, so the handler that writes the option back is not run
    // from here.
    m_actions.ShowSpecialChars->setChecked(m_tabs.Options().has(EditorOption::ShowSpecialChars));
}

void EditingAids::createMenus(QWidget *window)
{
    const EditAidActions &a = m_actions;
    m_editorMenu = new QMenu(window);
    m_editorMenu->setObjectName(QStringLiteral("EditorPopupMenu"));
    m_editorMenu->addActions({a.Undo, a.Redo});
    m_editorMenu->addSeparator();
    m_editorMenu->addActions({a.Copy, a.Cut, a.Paste, a.Delete});
    m_editorMenu->addSeparator();
    m_editorMenu->addAction(a.SelectAll);
    m_editorMenu->addSeparator();
    m_editorMenu->addAction(a.ColumnMode);
    m_editorMenu->addSeparator();
    m_editorMenu->addAction(a.CloseFile);

    m_gutterMenu = new QMenu(window);
    m_gutterMenu->setObjectName(QStringLiteral("GutterPopupMenu"));
    // The entries are made once, without text; showGutterMenu() fills and shows those whose
    // bookmark is set each time the menu opens.
    for (int n = 0; n < BookmarkCount; ++n) {
        QAction *entry = m_gutterMenu->addAction(BookmarkIcon(n), QString());
        entry->setObjectName(QStringLiteral("BookMnu%1").arg(n));
        // Reads the line from the entry's data at the click, since it differs from one opening to
        // the next.
        connect(entry, &QAction::triggered, this, [this, entry] {
            if (m_menuControl)
                m_menuControl->GotoLineAndCenter(entry->data().toInt());
        });
        m_bookmarkEntries[size_t(n)] = entry;
    }
    m_bookmarkSeparator = m_gutterMenu->addSeparator();
    m_removeBookmarks = m_gutterMenu->addAction(RemoveAllBookmarksCaption(false));
    m_removeBookmarks->setObjectName(QStringLiteral("RemoveBookmarksMnu"));
    connect(m_removeBookmarks, &QAction::triggered, this, [this] {
        for (int n = 0; m_menuControl && n < BookmarkCount; ++n)
            m_menuControl->ClearBookmark(n);
    });

    // aboutToShow comes before the menu is on screen, early enough for the actions' states to be
    // brought up to date.
    for (QMenu *menu : {m_editorMenu, m_gutterMenu})
        connect(menu, &QMenu::aboutToShow, this, &EditingAids::updateActionsRequested);
}

void EditingAids::createBookmarkKeys()
{
    QWidget *pages = m_tabs.PageControl();
    for (int n = 0; n < BookmarkCount; ++n) {
        auto *set = new QAction(this);
        set->setObjectName(QStringLiteral("SetBookmark%1").arg(n));
        // Ctrl+Shift with a digit sets or clears that bookmark; Ctrl with the digit alone jumps to
        // it.
        set->setShortcut(QKeySequence(keyCombination(Qt::ControlModifier | Qt::ShiftModifier, n)));
        connect(set, &QAction::triggered, this, [this, n] { ToggleBookmarkAtCaret(n); });
        auto *jump = new QAction(this);
        jump->setObjectName(QStringLiteral("GotoBookmark%1").arg(n));
        jump->setShortcut(QKeySequence(keyCombination(Qt::ControlModifier, n)));
        connect(jump, &QAction::triggered, this, [this, n] { GotoBookmark(n); });
        for (QAction *action : {set, jump}) {
            // The keys work only while the focus is in the page control or a widget inside it,
            // which is why the actions are added to that widget.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            pages->addAction(action);
            // Without this a binding of the control for the same key would win over the action
            // while the text has the focus.
            m_tabs.ReserveWindowKey(action->shortcut()[0].toCombined());
        }
    }
}

// Call it once for each editor: a second call would connect the signals again and handle every
// click twice.
void EditingAids::Attach(TEditor *editor)
{
    EditControl *control = editor->Edit;
    // The toggled handler reaches only editors that exist when the mode changes, so a new one
    // takes over the current state here.
    control->SetColumnMode(m_actions.ColumnMode->isChecked());
    connect(control, &EditControl::mousePressed, this,
            [this, control](Qt::MouseButton button, QPoint position, QPoint globalPosition) {
                mousePressed(control, button, position, globalPosition);
            });
    connect(control, &EditControl::gutterClicked, this,
            [this, control](int line, int x) { gutterClicked(control, line, x); });
    connect(control, &EditControl::mouseMoved, this, [this, control] {
        if (!FocusHeld || !FocusHeld())
            control->TakeFocus();
    });
}

// Null while no editor is active; callers have to check.
EditControl *EditingAids::activeControl() const
{
    TEditor *editor = m_tabs.ActiveEditor();
    return editor ? editor->Edit : nullptr;
}

void EditingAids::forEachControl(const std::function<void(EditControl &)> &apply) const
{
    for (int i = 0; i < m_tabs.Count(); ++i) {
        // Pages for which no editor is returned are skipped.
        if (TEditor *editor = m_tabs.EditorAt(i))
            apply(*editor->Edit);
    }
}

void EditingAids::SelectAll()
{
    // Triggering the checked action switches it off, and its toggled handler takes the controls
    // out of column mode before the selection is made.
    if (m_actions.ColumnMode->isChecked())
        m_actions.ColumnMode->trigger();
    if (EditControl *control = activeControl())
        control->SelectAll();
}

void EditingAids::ToggleBookmarkAtCaret(int number)
{
    EditControl *control = activeControl();
    if (!control)
        return;
    const TextPosition caret = control->CaretXY();
    const std::optional<TextPosition> mark = control->Bookmark(number);
    if (mark && mark->line == caret.line)
        control->ClearBookmark(number);
    else
        control->SetBookmark(number, caret);
}

void EditingAids::GotoBookmark(int number)
{
    EditControl *control = activeControl();
    if (!control)
        return;
    // A number that is not set leaves the caret where it is.
    if (const std::optional<TextPosition> mark = control->Bookmark(number))
        control->SetCaretXY(*mark);
}

void EditingAids::mousePressed(EditControl *control, Qt::MouseButton button, QPoint position,
                               QPoint globalPosition)
{
    if (button != Qt::RightButton)
        return;
    // TextLeft() includes the debug margin, unlike the GutterWidth() that gutterClicked() measures
    // against.
    if (ClickOpensGutterMenu(position.x(), control->TextLeft()))
        showGutterMenu(control, globalPosition);
    else
        m_editorMenu->popup(globalPosition);
}

void EditingAids::showGutterMenu(EditControl *control, QPoint globalPosition)
{
    // Each entry keeps the line its bookmark had now, wherever the bookmark moves later.
    m_menuControl = control;
    // Stays false when no bookmark is set; then the separator is hidden and the removal entry gets
    // its other caption.
    bool any = false;
    for (int n = 0; n < BookmarkCount; ++n) {
        QAction *entry = m_bookmarkEntries[size_t(n)];
        const std::optional<TextPosition> mark = control->Bookmark(n);
        entry->setVisible(mark.has_value());
        if (!mark)
            continue;
        any = true;
        entry->setData(mark->line);
        entry->setText(entryText(BookmarkCaption(control->Line(mark->line))));
    }
    m_bookmarkSeparator->setVisible(any);
    m_removeBookmarks->setText(RemoveAllBookmarksCaption(any));
    m_gutterMenu->popup(globalPosition);
}

void EditingAids::gutterClicked(EditControl *control, int line, int x)
{
    if (!ClickTogglesBookmark(x, control->GutterWidth()))
        return;
    // The choice of number is made from the control's current bookmarks; a result that is neither
    // Clear nor Set changes nothing.
    const BookmarkToggle toggle = ToggleBookmarkOnLine(control->BookmarkedLines(), line);
    // A gutter click has no text column, so a bookmark set this way stands at column 1 of the
    // line.
    if (toggle.kind == BookmarkToggle::Kind::Clear)
        control->ClearBookmark(toggle.number);
    else if (toggle.kind == BookmarkToggle::Kind::Set)
        control->SetBookmark(toggle.number, {1, line});
}

} // namespace Quilor
