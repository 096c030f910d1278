/*
 * Keeps one table of the editing control's commands with their default keys, and lays a list of
 * overrides over it. The table is read from a freshly built control, and both the key lookup and
 * the binding fall back on it, so they agree on the keys of a command without an override. An
 * override replaces both keys of its command, so a 0 in it leaves that slot unbound.
 */
#include "editor/ui/editcommands.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

namespace Quilor {

namespace {

const KeyBinding *overrideFor(int command, const QList<KeyBinding> &overrides)
{
    for (const KeyBinding &b : overrides) {
        if (b.command == command)
            return &b;
    }
    return nullptr;
}

} // namespace

const QList<EditCommandInfo> &EditCommands()
{
    // Built on the first call, which needs a running QApplication because it constructs a widget;
    // later calls return the same list.
    static const QList<EditCommandInfo> table = [] {
        QsciScintilla fresh;
        QList<EditCommandInfo> commands;
        for (const QsciCommand *c : fresh.standardCommands()->commands())
            commands.append({int(c->command()), c->description(), c->key(), c->alternateKey()});
        return commands;
    }();
    return table;
}

bool IsBindableKey(int key)
{
    return QsciCommand::validKey(key);
}

int CommandBoundTo(int key, const QList<KeyBinding> &overrides)
{
    // 0 marks an empty key slot, so without this test it would match the first command lacking a
    // key.
    if (key == 0)
        return 0;
    for (const EditCommandInfo &info : EditCommands()) {
        const KeyBinding *o = overrideFor(info.command, overrides);
        const int primary = o ? o->key : info.key;
        const int alternate = o ? o->alternateKey : info.alternateKey;
        if (primary == key || alternate == key)
            return info.command;
    }
    return 0;
}

void BindKeys(QsciCommandSet &commands, const QList<KeyBinding> &overrides)
{
    // Every key comes off first: binding a key that another command still holds would leave
    // that command believing it has it, and unbinding it later would take it from both.
    commands.clearKeys();
    commands.clearAlternateKeys();
    for (QsciCommand *c : commands.commands()) {
        const int command = int(c->command());
        if (const KeyBinding *o = overrideFor(command, overrides)) {
            c->setKey(o->key);
            c->setAlternateKey(o->alternateKey);
            continue;
        }
        for (const EditCommandInfo &info : EditCommands()) {
            if (info.command == command) {
                c->setKey(info.key);
                c->setAlternateKey(info.alternateKey);
                break;
            }
        }
    }
}

} // namespace Quilor
