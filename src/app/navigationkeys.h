#pragma once

#include "editor/ui/editcommands.h"
#include "tools/editoroptions.h"

#include <QList>

class QAction;

namespace Quilor {

class TMainActions;

// A window command whose keys the key-binding editor edits beside the editing control's. Its
// keys are kept among the control's bindings, under a command number of its own.
struct WindowKeyCommand
{
    int command = 0;
    QAction *action = nullptr;
    int defaultKey = 0; // the action's key as the program made it
};

// The navigation commands, numbered apart from every command of the editing control; their
// default keys are what the actions hold now, so call this before ApplyWindowKeys.
QList<WindowKeyCommand> NavigationKeyCommands(const TMainActions &actions);
// Their rows in the key-binding editor.
QList<EditCommandInfo> KeyEditorRows(const QList<WindowKeyCommand> &commands);
// Gives each action the keys of its binding, or its default key when it has none.
void ApplyWindowKeys(const QList<WindowKeyCommand> &commands, const QList<KeyBinding> &bindings);
// The keys the commands' actions hold now.
QList<int> WindowCommandKeys(const QList<WindowKeyCommand> &commands);

} // namespace Quilor
