/*
 * Builds the window's commands from one table and decides which of them may be used at a given
 * moment. The constructor walks the table once, makes an action per row, stores it through a
 * pointer to member and in a list, and then adds a few menu items that stay outside that list.
 * Afterwards two update methods take plain state (editor, project, build, debug session) and
 * switch actions on or off. They remember nothing between calls, so they have to be called again
 * when that state changes.
 */
#include "app/ui/mainactions.h"

#include "shell/pictures.h"
#include "shell/ui/pictureicons.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

namespace Quilor {

namespace {

// An action whose picture is not in the main image list: it sets its own.
constexpr int kCommandPicture = -1;

// One row per action of the main list. The texts are read as Latin-1, so a character outside it
// cannot be written here. An empty string means none; a null pointer is not allowed, since the
// constructor reads the first character of the shortcut.
struct ActionRow
{
    // Names the field of TMainActions that receives the action, so one loop can fill them all. Two
    // rows with the same member would leave the field on the later action, while the list would
    // keep both.
    QAction *TMainActions::*member;
    const char *name;
    const char *category;
    const char *caption; // what menus and buttons show
    const char *hint;
    const char *longHint;
    const char *shortcut;
    bool enabled;
    int picture;
};

// clang-format off
const ActionRow kRows[] = {
    {&TMainActions::OpenProject, "OpenProject", "File", "Open Pro&ject", "Open Project", "", "", true, Picture::OpenProject},
    {&TMainActions::SaveProject, "SaveProject", "File", "Save Projec&t", "Save Project", "", "", false, Picture::SaveProject},
    {&TMainActions::SaveFile, "SaveFile", "File", "Sa&ve File", "Save File", "", "Ctrl+S", false, Picture::SaveFile},
    {&TMainActions::NewProject, "NewProject", "File", "New &Project", "New Project", "", "", true, Picture::NewProject},
    {&TMainActions::NewSource, "NewSource", "File", "New &File", "New File", "", "Ctrl+N", true, Picture::NewSource},
    {&TMainActions::SaveAll, "SaveAll", "File", "Save A&ll", "Save All Files", "", "Ctrl+Shift+S", false, Picture::SaveAll},
    {&TMainActions::SaveFileAs, "SaveFileAs", "File", "Save File &As ...", "Save File  As ...", "", "", false, Picture::SaveFileAs},
    {&TMainActions::OpenFile, "OpenFile", "File", "&Open File", "Open File", "", "Ctrl+O", true, Picture::OpenFile},
    {&TMainActions::SaveProjectAs, "SaveProjectAs", "File", "Sav&e Project As ...", "Save Project As ...", "", "", false, Picture::SaveProjectAs},
    {&TMainActions::EditCut, "EditCut", "Edit", "Cu&t", "Cut", "Cuts the selection and puts it on the Clipboard", "Ctrl+X", true, Picture::EditCut},
    {&TMainActions::EditCopy, "EditCopy", "Edit", "&Copy", "Copy", "Copies the selection and puts it on the Clipboard", "Ctrl+C", true, Picture::EditCopy},
    {&TMainActions::EditPaste, "EditPaste", "Edit", "&Paste", "Paste", "Inserts Clipboard contents", "Ctrl+V", true, Picture::EditPaste},
    {&TMainActions::EditSelectAll, "EditSelectAll", "Edit", "Select &All", "Select All", "Selects the entire document", "Ctrl+A", true, Picture::EditSelectAll},
    {&TMainActions::EditUndo, "EditUndo", "Edit", "&Undo", "Undo", "Reverts the last action", "Ctrl+Z", true, Picture::EditUndo},
    {&TMainActions::EditDelete, "EditDelete", "Edit", "&Delete", "Delete", "Erases the selection", "", true, Picture::EditDelete},
    {&TMainActions::EditRedo, "EditRedo", "Edit", "&Redo", "Redo", "", "Ctrl+Y", true, Picture::EditRedo},
    {&TMainActions::Find, "Find", "Search", "&Find...", "Find", "Finds the specified text", "Ctrl+F", false, Picture::Find},
    {&TMainActions::FindNext, "FindNext", "Search", "Find &Next", "Find Next", "Repeats the last find", "F3", false, Picture::FindNext},
    {&TMainActions::Replace, "Replace", "Search", "&Replace", "Replace", "Replaces specific text with different text", "Ctrl+H", false, Picture::Replace},
    {&TMainActions::FindInFiles, "FindInFiles", "Search", "Find in &Project Files...", "Find in Project Files", "Searches every file of the project", "Ctrl+Shift+F", false, Picture::FoundText},
    {&TMainActions::GotoLine, "GotoLine", "Search", "&Go to Line...", "Go to Line", "Moves the caret to a line of the file", "Ctrl+G", false, kCommandPicture},
    {&TMainActions::GoToDefinition, "GoToDefinition", "Search", "Go to &Definition", "Go to Definition", "Jumps to where the name at the caret is defined", "F2", false, kCommandPicture},
    {&TMainActions::GoToDeclaration, "GoToDeclaration", "Search", "Go to D&eclaration", "Go to Declaration", "Jumps to where the name at the caret is declared", "Shift+F2", false, kCommandPicture},
    {&TMainActions::NavigateBack, "NavigateBack", "Search", "&Back", "Back", "Returns to the place the last jump left", "Alt+Left", false, kCommandPicture},
    {&TMainActions::NavigateForward, "NavigateForward", "Search", "F&orward", "Forward", "Goes again where Back came from", "Alt+Right", false, kCommandPicture},
    {&TMainActions::SwitchHeaderSource, "SwitchHeaderSource", "Search", "&Switch Header/Source", "Switch Header/Source", "Opens the header of a source file, or the source of a header", "F4", false, kCommandPicture},
    {&TMainActions::FindUsages, "FindUsages", "Search", "Find &Usages", "Find Usages", "Searches the project's files for the name at the caret", "Ctrl+Shift+U", false, kCommandPicture},
    {&TMainActions::QuickOpen, "QuickOpen", "Search", "&Quick Open...", "Quick Open", "Opens a project file, or jumps to a symbol, by a few of its letters", "Ctrl+K", false, kCommandPicture},
    {&TMainActions::ToggleComment, "ToggleComment", "Edit", "T&oggle Comment", "Toggle Comment", "Comments out the selected lines, or uncomments them", "Ctrl+/", false, kCommandPicture},
    {&TMainActions::ColumnMode, "ColumnMode", "Edit", "Column Mode", "", "", "", true, Picture::ColumnMode},
    {&TMainActions::Compile, "Compile", "Build", "Compile", "Compile File", "", "Ctrl+F7", true, Picture::Compile},
    {&TMainActions::Make, "Make", "Build", "Make", "Make (make all)", "", "F7", true, Picture::Make},
    {&TMainActions::Build, "Build", "Build", "Build", "Build (make clean all)", "", "Ctrl+Alt+F7", true, Picture::Build},
    {&TMainActions::Clean, "Clean", "Build", "Clean", "Clean (make clean)", "", "", true, Picture::Clean},
    {&TMainActions::RunSimulator, "RunSimulator", "Build", "Run in Simulator", "Run in Simulator (make all, then quilor-sim)", "", "Ctrl+F5", true, kCommandPicture},
    {&TMainActions::ProgramDevice, "ProgramDevice", "Build", "Program &Device", "Program Device (make all, then avrdude)", "", "Ctrl+U", true, kCommandPicture},
    {&TMainActions::SerialMonitor, "SerialMonitor", "Build", "&Serial Monitor", "Serial Monitor (the Terminal page on a serial port)", "", "Ctrl+Shift+M", true, kCommandPicture},
    {&TMainActions::DebugStart, "DebugStart", "Debug", "Start/&Continue", "Start or Continue Debugging (make all, then quilor-sim and avr-gdb)", "", "F5", false, kCommandPicture},
    {&TMainActions::DebugStop, "DebugStop", "Debug", "S&top Debugging", "Stop Debugging", "", "Shift+F5", false, kCommandPicture},
    {&TMainActions::DebugPause, "DebugPause", "Debug", "&Pause", "Pause the Firmware", "", "", false, kCommandPicture},
    {&TMainActions::DebugStepOver, "DebugStepOver", "Debug", "Step &Over", "Step Over", "", "F10", false, kCommandPicture},
    {&TMainActions::DebugStepInto, "DebugStepInto", "Debug", "Step &Into", "Step Into (with no session: start one and stop at main)", "", "F11", false, kCommandPicture},
    {&TMainActions::DebugStepOut, "DebugStepOut", "Debug", "Step O&ut", "Step Out", "", "Shift+F11", false, kCommandPicture},
    {&TMainActions::DebugRunToCursor, "DebugRunToCursor", "Debug", "&Run to Cursor", "Run to Cursor", "", "Ctrl+F10", false, kCommandPicture},
    {&TMainActions::ToggleBreakpoint, "ToggleBreakpoint", "Debug", "Toggle &Breakpoint", "Toggle Breakpoint", "", "F9", false, kCommandPicture},
    {&TMainActions::DebugWindows, "DebugWindows", "Debug", "Debug &Windows", "Debug Windows", "Shows the Call Stack, Locals, Watches, Registers, I/O Registers and Memory panes again", "", true, kCommandPicture},
    {&TMainActions::CloseProject, "CloseProject", "File", "&Close Project", "Close Project", "", "", false, Picture::CloseProject},
    {&TMainActions::CloseFile, "CloseFile", "File", "Close F&ile", "Close File", "", "Ctrl+W", false, Picture::CloseFile},
    {&TMainActions::FilePageSetup, "FilePageSetup", "", "Pa&ge Setup", "Page setup", "", "", true, Picture::PageSetup},
    {&TMainActions::FilePrinterSetupCmd, "FilePrinterSetupCmd", "", "Printer &Setup", "Printer setup", "", "", true, Picture::PrinterSetup},
    {&TMainActions::FilePrintPreviewCmd, "FilePrintPreviewCmd", "", "Print Previe&w", "Print preview", "", "", false, Picture::PrintPreview},
    {&TMainActions::FilePrintCmd, "FilePrintCmd", "", "&Print", "Print", "", "Ctrl+P", false, Picture::Print},
    {&TMainActions::Backup, "Backup", "", "Backup Project", "", "", "", true, Picture::Backup},
    {&TMainActions::Restore, "Restore", "", "Restore Project", "", "", "", true, Picture::Restore},
    {&TMainActions::HelpContents, "HelpContents", "Help", "Quilor &Help", "Quilor Help", "", "F1", true, Picture::Help},
};
// clang-format on

const char kCategory[] = "category";

} // namespace

// Table first, extras second: the lines after the loop use fields such as RunSimulator and
// ColumnMode, which the loop fills. The actions have this object as their parent and are deleted
// with it, so the pointers must not be used after it is gone.
TMainActions::TMainActions(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ActionList1"));
    for (const ActionRow &row : kRows) {
        auto *action = new QAction(QString::fromLatin1(row.caption), this);
        // ByName looks for this name and stops at the first match, so names must be unique within
        // the table.
        action->setObjectName(QLatin1StringView(row.name));
        action->setProperty(kCategory, QString::fromLatin1(row.category));
        // A hint with a long part is "short|long": the short part is the tool tip, the long part
        // goes to the status bar.
        const QString hint = QString::fromLatin1(row.hint);
        const QString longHint = QString::fromLatin1(row.longHint);
        // text() returns a copy, so removing the & leaves the caption and its mnemonic intact.
        // Backup has no hint and gets the tool tip "Backup Project" from its caption; SaveFile has
        // one and shows "Save File".
        action->setToolTip(hint.isEmpty() ? action->text().remove(u'&') : hint);
        // EditCut has both parts: "Cut" is the tool tip and the sentence about the Clipboard goes
        // here. SaveFile has no long part, so its hint serves twice. ColumnMode has neither, so
        // its status tip is empty although its tool tip is not.
        action->setStatusTip(longHint.isEmpty() ? hint : longHint);
        // An empty string starts with its terminating zero, so the test fails and the action gets
        // no shortcut.
        if (*row.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        // A start value that holds until the first update: Make starts enabled, and UpdateActions
        // turns it off when no project is open.
        action->setEnabled(row.enabled);
        action->setIcon(PictureIcon(row.picture));
        // The header gives these pointers no initial value, so an action field added there needs a
        // row in the table, or an assignment below, before anything reads it.
        this->*row.member = action;
        // All() hands out this list, so its order is the order of the table rows.
        m_all << action;
    }
    // These rows carry kCommandPicture, so their icons come from CommandIcon instead. This has to
    // follow the loop, which creates the actions and would otherwise overwrite the icon.
    RunSimulator->setIcon(CommandIcon(CommandPicture::RunSimulator));
    ProgramDevice->setIcon(CommandIcon(CommandPicture::ProgramDevice));
    SerialMonitor->setIcon(CommandIcon(CommandPicture::SerialMonitor));

    // Makes an action that stays out of m_all: All() and ByName() do not return it, and it has no
    // category property. It starts enabled, as a new QAction does, and the update methods below
    // leave it alone.
    auto item = [this](const char *name, const char *caption, int picture) {
        auto *action = new QAction(PictureIcon(picture), QString::fromLatin1(caption), this);
        action->setObjectName(QLatin1StringView(name));
        return action;
    };
    Exit = item("Exit1", "E&xit", Picture::Exit);
    Exit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    About = item("AboutMnu", "&About Quilor", Picture::About);
    EditorOptions = item("EditorOptionsMnu", "&Editor", Picture::EditorOptions);
    KeyboardShortcuts =
        item("KeyboardShortcutsMnu", "&Keyboard Shortcuts", Picture::KeyboardShortcuts);
    ProgrammerOptions = item("ProgrammerOptionsMnu", "", kCommandPicture);
    // The caption ends in the ellipsis character U+2026, which Latin-1 does not have. item() reads
    // its caption as Latin-1, so the text is set here from a UTF-16 literal.
    ProgrammerOptions->setText(QStringLiteral("&Programmer\u2026"));
    ProgrammerOptions->setIcon(CommandIcon(CommandPicture::ProgramDevice));
    ShowSpecialChars = item("ShowSpecialChars", "", Picture::SpecialChars);
    ShowSpecialChars->setCheckable(true);
    ShowSpecialChars->setToolTip(QStringLiteral("Show/hide <b>TAB</b>s, <b>EOL</b>s, etc."));

    // Column mode is one state for all editors; its picture follows the state.
    ColumnMode->setCheckable(true);
    // `toggled` comes only when the state really changes, so the picture from the table stands
    // until then. The checked picture must directly follow Picture::ColumnMode in the image list:
    // unchecked adds 0, checked adds 1.
    connect(ColumnMode, &QAction::toggled, this, [this](bool checked) {
        ColumnMode->setIcon(PictureIcon(Picture::ColumnMode + (checked ? 1 : 0)));
    });
}

// A linear search for the exact, case-sensitive object name. The result is null when no table
// action has it, also for the extra items such as "Exit1", so a caller has to test it.
QAction *TMainActions::ByName(const QString &name) const
{
    for (QAction *action : m_all) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// DebugWindows has the category "Debug" but is not in this list; the main window adds it to the
// submenu after a separator.
QList<QAction *> TMainActions::DebugCommands() const
{
    return {DebugStart,    DebugStop,    DebugPause,       DebugStepOver,
            DebugStepInto, DebugStepOut, DebugRunToCursor, ToggleBreakpoint};
}

// With a project open, no build and no session, Start and Step Into are on while Stop and Pause
// are off. Once the firmware runs, sessionActive makes mayStart false, so the first two go off and
// Stop and Pause come on. At a halt Start and Step Into return through `halted`, now to continue
// and to step.
void TMainActions::UpdateDebugActions(const DebugActionState &s)
{
    const bool mayStart = s.projectOpen && !s.buildRunning && !s.sessionActive;
    DebugStart->setEnabled(mayStart || s.halted);
    DebugStepInto->setEnabled(mayStart || s.halted);
    DebugStop->setEnabled(s.sessionActive);
    DebugPause->setEnabled(s.running);
    for (QAction *action : {DebugStepOver, DebugStepOut, DebugRunToCursor})
        action->setEnabled(s.halted);
    // Narrows what the loop above has just set, so it must come after it. Halted with no editor
    // open, the loop enables the action and this line disables it again, as there is no cursor to
    // run to.
    DebugRunToCursor->setEnabled(s.halted && s.editorOpen);
    // Depends on the editor alone, so a breakpoint can be toggled before a session exists.
    ToggleBreakpoint->setEnabled(s.editorOpen);
}

// An action without the property gives an invalid QVariant, which turns into an empty string. The
// pointer itself must not be null.
QString TMainActions::Category(const QAction *action)
{
    return action->property(kCategory).toString();
}

// The two branches settle what depends on the active editor; the lines after them settle what
// depends on project and build, or follows an action just set. NavigateBack, NavigateForward and
// SerialMonitor are not touched here.
void TMainActions::UpdateActions(const std::optional<ActiveEditorState> &editor, bool projectOpen,
                                 bool buildRunning)
{
    if (editor) {
        for (QAction *action : {FilePrintCmd, FilePrintPreviewCmd, Find, FindNext, Replace,
                                GotoLine, GoToDefinition, GoToDeclaration, SwitchHeaderSource})
            action->setEnabled(true);
        const bool writable = !editor->readOnly;
        ToggleComment->setEnabled(writable);
        // Searching changes no text, so a read-only file does not matter here, but there must be a
        // project to search.
        FindUsages->setEnabled(projectOpen);
        // A file can have undo steps and still be read-only: canUndo true with readOnly true
        // leaves Undo off.
        EditUndo->setEnabled(editor->canUndo && writable);
        EditRedo->setEnabled(editor->canRedo && writable);
        EditCopy->setEnabled(editor->hasSelection);
        // Builds on EditCopy, which must therefore be set first. A selection in a read-only file
        // can be copied but not cut.
        EditCut->setEnabled(EditCopy->isEnabled() && writable);
        const QClipboard *clipboard = QGuiApplication::clipboard();
        // text() is empty when the clipboard holds no text, for instance only an image, and Paste
        // is then off. The answer is a snapshot that grows old when the clipboard changes before
        // the next call.
        EditPaste->setEnabled(clipboard && !clipboard->text().isEmpty() && writable);
        // Compile needs an active editor as well as a project, so it is set inside the branches;
        // Make, Build and Clean further down do without the editor.
        Compile->setEnabled(projectOpen && !buildRunning);
    } else {
        for (QAction *action :
             {FilePrintCmd, FilePrintPreviewCmd, Find, FindNext, Replace, GotoLine, EditUndo,
              EditRedo, EditCopy, EditCut, EditPaste, Compile, SaveFileAs, CloseFile,
              GoToDefinition, GoToDeclaration, SwitchHeaderSource, FindUsages, ToggleComment})
            action->setEnabled(false);
    }
    // Both branches have set EditCut and Find by now, so Delete follows Cut and Select All follows
    // Find, with or without an editor. Moved above the branches, these lines would copy the states
    // of the previous call.
    EditDelete->setEnabled(EditCut->isEnabled());
    EditSelectAll->setEnabled(Find->isEnabled());
    for (QAction *action : {Build, Make, Clean, RunSimulator, ProgramDevice})
        action->setEnabled(projectOpen && !buildRunning);
    for (QAction *action : {Backup, Restore, FindInFiles})
        action->setEnabled(projectOpen);
    // An open editor is enough without a project. The optional counts as true when it holds a
    // value, whatever its fields say.
    QuickOpen->setEnabled(projectOpen || editor);
    // A project is not opened, closed or replaced under a running build.
    OpenProject->setEnabled(!buildRunning);
    NewProject->setEnabled(!buildRunning);
    CloseProject->setEnabled(projectOpen && !buildRunning);
}

} // namespace Quilor
