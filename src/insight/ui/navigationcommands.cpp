/*
 * Turns a name, a history step or a picked entry into a caret position in an editor. A name comes
 * from the caret, a Ctrl+click or the context menu and goes through GoTo, which gathers targets
 * from the parser's statements and from macros, then jumps or shows a chooser. Jumps run inside
 * recorded(), which compares the place before and after and stores the one left; Back and Forward
 * call open() directly, so stepping through the history adds no jump to it. The chooser and Quick
 * Open do not block: their signals come back later and start the jump.
 */
#include "insight/ui/navigationcommands.h"

#include "editor/ui/commentcommand.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/navigatededitors.h"
#include "insight/parserengine.h"
#include "insight/partnerfile.h"
#include "insight/quickopenindex.h"
#include "insight/sourcetexts.h"
#include "insight/ui/quickopenwindow.h"
#include "insight/ui/symbolchooser.h"
#include "shell/filenames.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>

namespace Quilor {

namespace {

// Accepts what can be a C identifier: _x1 passes, while 1x, a+b and an empty word fail. Callers
// treat a failed word as no name at all.
bool isName(const QString &word)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(word).hasMatch();
}

// Qt reads a single & in an action's text as the mark of a shortcut letter, so it is doubled to be
// shown.
QString menuCaption(const char *command, const QString &name)
{
    return QString::fromLatin1(command) + QStringLiteral(" '") +
           QString(name).replace(u'&', QStringLiteral("&&")) + u'\'';
}

// The column of the name on the line, where it stands as a whole word; 1 when it does not.
int columnOf(const QString &line, const QString &name)
{
    // Word boundaries keep a longer name from matching: for foo in "int foobar, foo;" the match is
    // at index 12, giving column 13. The name is escaped so that it is matched literally.
    const QRegularExpression word(QStringLiteral("\\b") + QRegularExpression::escape(name) +
                                  QStringLiteral("\\b"));
    const qsizetype at = line.indexOf(word);
    return at < 0 ? 1 : int(at) + 1;
}

} // namespace

NavigationCommands::NavigationCommands(NavigatedEditors &editors, ParserEngine *insight,
                                       const NavigationActions &actions, QWidget *window)
    : QObject(window), m_editors(editors), m_insight(insight), m_actions(actions), m_window(window)
{
    // Pairs each action with the slot it triggers. Back and Forward must not be null, because
    // updateHistoryActions dereferences them without a check.
    const std::pair<QAction *, void (NavigationCommands::*)()> commands[] = {
        {actions.GoToDefinition, &NavigationCommands::GoToDefinitionExecute},
        {actions.GoToDeclaration, &NavigationCommands::GoToDeclarationExecute},
        {actions.Back, &NavigationCommands::BackExecute},
        {actions.Forward, &NavigationCommands::ForwardExecute},
        {actions.SwitchHeaderSource, &NavigationCommands::SwitchHeaderSourceExecute},
        {actions.FindUsages, &NavigationCommands::FindUsagesExecute},
        {actions.QuickOpen, &NavigationCommands::QuickOpenExecute},
        {actions.ToggleComment, &NavigationCommands::ToggleCommentExecute}};
    for (const auto &[action, command] : commands)
        connect(action, &QAction::triggered, this, command);
    updateHistoryActions();
}

NavigationCommands::~NavigationCommands() = default;

SymbolChooser *NavigationCommands::Chooser() const
{
    // A QPointer: it turns null by itself once the closed chooser, which has WA_DeleteOnClose, is
    // deleted.
    return m_chooser;
}

QuickOpenWindow *NavigationCommands::QuickOpen() const
{
    return m_quickOpen;
}

EditControl *NavigationCommands::activeControl() const
{
    const TEditor *active = m_editors.ActiveEditor();
    return active ? active->Edit : nullptr;
}

QString NavigationCommands::nameAtCaret() const
{
    const EditControl *edit = activeControl();
    if (!edit)
        return {};
    // A number or an operator under the caret gives an empty name, which the commands report as no
    // name.
    const QString word = edit->WordAt(edit->CaretXY());
    return isName(word) ? word : QString();
}

QHash<QString, QString> NavigationCommands::openTexts() const
{
    QHash<QString, QString> texts;
    for (int i = 0; i < m_editors.Count(); ++i) {
        const TEditor *editor = m_editors.EditorAt(i);
        // Texts are keyed by path, so an editor that has no path yet is left out.
        if (editor && !editor->FullPath.isEmpty())
            texts.insert(editor->FullPath, editor->Edit->Text());
    }
    return texts;
}

bool NavigationCommands::recorded(const std::function<bool()> &jump)
{
    // Taken before the jump, since afterwards the active editor and its caret may be different
    // ones.
    const std::optional<NavigationPlace> from = here();
    if (!jump())
        return false;
    // A jump that ends where it began is not recorded, so Back never has to be pressed for a step
    // that moves nothing. With no starting place, as in an editor without a path, the jump still
    // counts as done but leaves no entry.
    if (from && from != here())
        m_history.Record(*from);
    updateHistoryActions();
    return true;
}

std::optional<NavigationPlace> NavigationCommands::here() const
{
    const TEditor *active = m_editors.ActiveEditor();
    // A place without a path could not be opened again by Back.
    if (!active || active->FullPath.isEmpty())
        return std::nullopt;
    const TextPosition caret = active->Edit->CaretXY();
    return NavigationPlace{active->FullPath, caret.line, caret.column};
}

void NavigationCommands::Attach(TEditor *editor)
{
    // A scroll area gets its mouse events through its viewport, so the filter has to sit there and
    // not on the text area.
    auto *area = qobject_cast<QAbstractScrollArea *>(editor->Edit->TextArea());
    if (area)
        area->viewport()->installEventFilter(this);
}

// Watches presses and releases to recognise a Ctrl+click. It returns false on every path, so the
// control still handles the mouse as usual.
bool NavigationCommands::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const bool ctrlClick = mouse->button() == Qt::LeftButton &&
                           (mouse->modifiers() & Qt::ControlModifier) &&
                           !(mouse->modifiers() & (Qt::ShiftModifier | Qt::AltModifier));
    const QPoint at = mouse->position().toPoint();
    EditControl *edit = activeControl();
    // Only the active editor's viewport counts, because the word is read from the active control.
    if (!edit || watched != static_cast<QAbstractScrollArea *>(edit->TextArea())->viewport())
        return false;
    if (type == QEvent::MouseButtonPress) {
        // The word is taken before the control handles the press: a press with Ctrl may
        // select or scroll.
        m_pressedWord.clear();
        // Kept in viewport coordinates, the same ones the release is measured in.
        m_pressedAt = at;
        // In column mode, or without a plain Ctrl+left press, the word stays empty and the release
        // that follows does nothing.
        if (!ctrlClick || edit->ColumnMode())
            return false;
        // PositionAtPixel is given text area coordinates here and in updateMenuWord, so the
        // viewport point is mapped first.
        const QPoint pixel = static_cast<QWidget *>(watched)->mapTo(edit->TextArea(), at);
        if (const std::optional<TextPosition> position = edit->PositionAtPixel(pixel)) {
            if (const QString word = edit->WordAt(*position); isName(word))
                m_pressedWord = word;
        }
        return false;
    }
    // A click, not the start of a drag (Ctrl with a drag selects a rectangle).
    const QString word = std::exchange(m_pressedWord, QString());
    // The word was emptied by the exchange, so one press gives at most one jump. With a drag
    // distance of 10, a release 3 pixels right and 4 down of the press adds up to 7 and still
    // counts as a click.
    if (ctrlClick && !word.isEmpty() &&
        (at - m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
        // After the control has finished with the click, so that Back returns to it.
        QMetaObject::invokeMethod(
            this, [this, word] { GoTo(word, SymbolGoal::Definition); }, Qt::QueuedConnection);
    }
    return false;
}

void NavigationCommands::AddToEditorMenu(QMenu *menu)
{
    // The menu owns these three entries. They act on m_menuWord at the time they are triggered, so
    // one set serves every opening of the menu.
    m_menuDefinition = new QAction(menu);
    m_menuDefinition->setObjectName(QStringLiteral("GoToDefinitionOfWord"));
    m_menuDeclaration = new QAction(menu);
    m_menuDeclaration->setObjectName(QStringLiteral("GoToDeclarationOfWord"));
    m_menuUsages = new QAction(menu);
    m_menuUsages->setObjectName(QStringLiteral("FindUsagesOfWord"));
    connect(m_menuDefinition, &QAction::triggered, this,
            [this] { GoTo(m_menuWord, SymbolGoal::Definition); });
    connect(m_menuDeclaration, &QAction::triggered, this,
            [this] { GoTo(m_menuWord, SymbolGoal::Declaration); });
    connect(m_menuUsages, &QAction::triggered, this,
            [this] { emit findUsagesRequested(m_menuWord); });
    // Null for an empty menu, in which case the insert calls append. The order becomes the three
    // word entries, a separator, the two shared actions, a separator and then what the menu held
    // before.
    QAction *first = menu->actions().value(0);
    menu->insertActions(first, {m_menuDefinition, m_menuDeclaration, m_menuUsages});
    menu->insertSeparator(first);
    menu->insertActions(first, {m_actions.SwitchHeaderSource, m_actions.ToggleComment});
    menu->insertSeparator(first);
    // The word must be looked up each time the menu opens, as the mouse, caret and active editor
    // change in between.
    connect(menu, &QMenu::aboutToShow, this, &NavigationCommands::updateMenuWord);
}

void NavigationCommands::updateMenuWord()
{
    // Cleared first, so that without an editor or a name no word is left from the last opening.
    m_menuWord.clear();
    if (const EditControl *edit = activeControl()) {
        // The word under the mouse when the menu came from a click, else the caret's.
        QWidget *area = edit->TextArea();
        const QPoint pixel = area->mapFromGlobal(QCursor::pos());
        std::optional<TextPosition> position;
        if (area->rect().contains(pixel))
            position = edit->PositionAtPixel(pixel);
        const QString word = edit->WordAt(position ? *position : edit->CaretXY());
        if (isName(word))
            m_menuWord = word;
    }
    // Each entry takes its enabled state and key from the window action beside it; the captions
    // below follow the same order.
    const std::pair<QAction *, QAction *> entries[] = {
        {m_menuDefinition, m_actions.GoToDefinition},
        {m_menuDeclaration, m_actions.GoToDeclaration},
        {m_menuUsages, m_actions.FindUsages}};
    const char *captions[] = {"Go to Definition of", "Go to Declaration of", "Find Usages of"};
    for (int i = 0; i < 3; ++i) {
        QAction *entry = entries[i].first;
        entry->setText(menuCaption(captions[i], m_menuWord));
        // Without a name under the mouse or caret the word entries vanish and the rest of the menu
        // stays.
        entry->setVisible(!m_menuWord.isEmpty());
        entry->setEnabled(entries[i].second->isEnabled());
        // The key is shown, but belongs to the window's action alone.
        entry->setShortcut(entries[i].second->shortcut());
        // With a wider context the same key would belong to two actions, and Qt triggers neither
        // when a key is ambiguous.
        entry->setShortcutContext(Qt::WidgetShortcut);
    }
}

void NavigationCommands::GoToDefinitionExecute()
{
    GoTo(nameAtCaret(), SymbolGoal::Definition);
}

void NavigationCommands::GoToDeclarationExecute()
{
    GoTo(nameAtCaret(), SymbolGoal::Declaration);
}

// Looks in two passes: first the parser's statements with the macros of the project and the
// current file, then, only if that finds nothing, the statements with the macros of library
// headers.
void NavigationCommands::GoTo(const QString &name, SymbolGoal goal)
{
    const TEditor *active = m_editors.ActiveEditor();
    if (!active)
        return;
    if (name.isEmpty()) {
        emit statusMessage(QStringLiteral("No name at the caret"));
        return;
    }
    SourceTexts texts(openTexts());
    QStringList files = ProjectFiles ? ProjectFiles() : QStringList();
    const QString current = active->FullPath;
    // A file outside the project still has its own macros searched; one already listed is not read
    // twice.
    if (!current.isEmpty() && !files.contains(current))
        files << current;
    QList<MacroDefinition> macros = texts.Macros(files, false);
    const TStatementList empty;
    const TStatementList &statements = m_insight ? m_insight->Statements() : empty;
    // Holds texts by reference, so it must not be kept beyond this call.
    const SourceLineReader lines = [&texts](const QString &file, int line) {
        return texts.Line(file, line);
    };
    QList<SymbolTarget> targets = FindSymbolTargets(statements, name, goal, current, macros, lines);
    if (targets.isEmpty() && m_insight && !current.isEmpty()) {
        // The parser keeps no macros: the library headers the file includes itself are read
        // for them. Not those they include in turn: <avr/io.h> leads to every device's header.
        QStringList headers;
        const QStringList &cached = m_insight->Parser().CacheContents();
        for (const QString &included : DirectIncludes(m_insight->Parser().Includes(), current)) {
            // The leading slash makes the match start at a whole folder name: avr/io.h becomes
            // /avr/io.h, which fits a path ending in include/avr/io.h but not one ending in
            // myavr/io.h. The first cached header that fits is taken.
            const QString suffix = u'/' + included;
            const auto header = std::find_if(cached.begin(), cached.end(), [&](const QString &c) {
                return SameFileName(c, included) || c.endsWith(suffix);
            });
            if (header != cached.end())
                headers << *header;
        }
        // Replaces the project's macros, which have already given no target.
        macros = texts.Macros(headers, true);
        targets = FindSymbolTargets(statements, name, goal, current, macros, lines);
    }
    const QString kind = goal == SymbolGoal::Definition ? QStringLiteral("definition")
                                                        : QStringLiteral("declaration");
    if (targets.isEmpty()) {
        // The message is HTML, so the name is escaped before it goes between the tags.
        emit statusMessage(QStringLiteral("No ") + kind + QStringLiteral(" of <b>") +
                           name.toHtmlEscaped() + QStringLiteral("</b> found"));
        return;
    }
    if (targets.size() == 1) {
        jumpTo(targets.constFirst());
        return;
    }
    // At most one chooser is kept: a new lookup closes the one still open.
    if (m_chooser)
        m_chooser->close();
    const QString caption =
        (goal == SymbolGoal::Definition ? QStringLiteral("Go to Definition of '")
                                        : QStringLiteral("Go to Declaration of '")) +
        name + u'\'';
    m_chooser =
        new SymbolChooser(caption, targets, ProjectFolder ? ProjectFolder() : QString(), m_window);
    // GoTo returns while the chooser is still open; the pick arrives later through this signal and
    // is recorded from wherever the caret is by then.
    connect(m_chooser, &SymbolChooser::chosen, this, &NavigationCommands::jumpTo);
    m_chooser->show();
}

void NavigationCommands::jumpTo(const SymbolTarget &target)
{
    recorded([&] {
        // Opened at column 1 first, because the line's text can be read only once the file is in
        // an editor. Then the caret moves to the name: for foo in "  int foo;" that is column 7.
        // Both steps are within recorded(), so it compares the final position. Library files are
        // opened read-only.
        if (!open({target.file, target.line, 1}, target.fromLibrary, true))
            return false;
        EditControl *edit = activeControl();
        edit->SetCaretXY({columnOf(edit->Line(target.line), target.name), target.line});
        return true;
    });
}

bool NavigationCommands::JumpTo(const QString &file, int line, int column, bool readOnly)
{
    return recorded([&] { return open({file, line, column}, readOnly, true); });
}

bool NavigationCommands::open(const NavigationPlace &place, bool readOnly, bool mark)
{
    TEditor *editor = m_editors.OpenForNavigation(place.file, readOnly);
    if (!editor)
        return false;
    const int line = std::clamp(place.line, 1, std::max(1, editor->Edit->LineCount()));
    // Jumps ask for the mark, Back and Forward do not. If JumpColor is not set, a jump is centred
    // like them.
    if (mark && JumpColor)
        editor->MarkLine(line, JumpColor());
    else
        editor->Edit->GotoLineAndCenter(line);
    // TextPosition takes the column first, NavigationPlace the line first: mind the order when
    // passing one to the other.
    editor->Edit->SetCaretXY({place.column, line});
    return true;
}

void NavigationCommands::BackExecute()
{
    const std::optional<NavigationPlace> current = here();
    // The history is given the current place along with the request; without a file in front that
    // is a default one.
    std::optional<NavigationPlace> place = m_history.Back(current ? *current : NavigationPlace{});
    if (place)
        open(*place, false, false);
    updateHistoryActions();
}

void NavigationCommands::ForwardExecute()
{
    const std::optional<NavigationPlace> current = here();
    std::optional<NavigationPlace> place =
        m_history.Forward(current ? *current : NavigationPlace{});
    if (place)
        open(*place, false, false);
    updateHistoryActions();
}

void NavigationCommands::ForgetHistory()
{
    m_history.Clear();
    updateHistoryActions();
}

void NavigationCommands::updateHistoryActions()
{
    // Has to run after each change to the history, or the two actions keep a stale state.
    m_actions.Back->setEnabled(m_history.CanGoBack());
    m_actions.Forward->setEnabled(m_history.CanGoForward());
}

void NavigationCommands::SwitchHeaderSourceExecute()
{
    const TEditor *active = m_editors.ActiveEditor();
    if (!active || active->FullPath.isEmpty())
        return;
    const QString partner =
        PartnerFile(active->FullPath, ProjectFiles ? ProjectFiles() : QStringList());
    if (partner.isEmpty()) {
        emit statusMessage(QStringLiteral("No header or source for <b>") +
                           FileNamePart(active->FullPath).toHtmlEscaped() +
                           QStringLiteral("</b> found"));
        return;
    }
    // OpenForNavigation is called without open(), so no line is set here and the partner keeps the
    // caret its editor has.
    recorded([&] { return m_editors.OpenForNavigation(partner, false) != nullptr; });
}

void NavigationCommands::FindUsagesExecute()
{
    const QString name = nameAtCaret();
    if (name.isEmpty()) {
        emit statusMessage(QStringLiteral("No name at the caret"));
        return;
    }
    // The search itself is left to whoever is connected to the signal.
    emit findUsagesRequested(name);
}

void NavigationCommands::QuickOpenExecute()
{
    // Built anew for each opening from the project files, statements and macros, with unsaved text
    // included; the window works on this snapshot and does not see later edits.
    QuickOpenIndex index;
    const QStringList files = ProjectFiles ? ProjectFiles() : QStringList();
    index.AddFiles(files, ProjectFolder ? ProjectFolder() : QString());
    if (m_insight)
        index.AddStatements(m_insight->Statements());
    index.AddMacros(SourceTexts(openTexts()).Macros(files, false));
    if (m_quickOpen)
        m_quickOpen->close();
    m_quickOpen = new QuickOpenWindow(std::move(index), m_window);
    connect(m_quickOpen, &QuickOpenWindow::entryChosen, this,
            &NavigationCommands::openQuickOpenEntry);
    connect(m_quickOpen, &QuickOpenWindow::lineChosen, this, [this](int line) {
        // The file in front is asked for when the line is chosen, not when the window opens.
        // Without a path there, nothing happens.
        if (const std::optional<NavigationPlace> place = here())
            JumpTo(place->file, line);
    });
    m_quickOpen->show();
    m_quickOpen->activateWindow();
}

void NavigationCommands::openQuickOpenEntry(const QuickOpenEntry &entry, std::optional<int> line)
{
    if (entry.kind == QuickOpenEntry::Kind::Symbol && !line) {
        jumpTo({entry.name, entry.file, entry.line, entry.detail, entry.fromLibrary});
        return;
    }
    if (line) {
        JumpTo(entry.file, *line, 1, entry.fromLibrary);
        return;
    }
    recorded([&] { return m_editors.OpenForNavigation(entry.file, false) != nullptr; });
}

void NavigationCommands::ToggleCommentExecute()
{
    if (TEditor *active = m_editors.ActiveEditor())
        ToggleComment(*active->Edit, active->FileName);
}

} // namespace Quilor
