#pragma once

#include "tools/editoroptions.h"

#include <QList>
#include <QString>

class QsciCommandSet;

namespace Quilor {

// One command of the editing control with the keys a fresh control binds to it.
struct EditCommandInfo
{
    int command = 0;
    QString description;
    int key = 0;
    int alternateKey = 0;
};

// Every command of the editing control, in the control's order.
const QList<EditCommandInfo> &EditCommands();
// Whether the editing control can bind `key` (a Qt key combination) at all.
bool IsBindableKey(int key);
// The command bound to `key` in the full table (`overrides` over the defaults), 0 when none.
int CommandBoundTo(int key, const QList<KeyBinding> &overrides);
// Binds every command to its keys: the override's when it has one, else its default.
void BindKeys(QsciCommandSet &commands, const QList<KeyBinding> &overrides);

} // namespace Quilor
