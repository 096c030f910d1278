/*
 * Lets some window commands share the key-binding editor and the stored bindings with the editing
 * control. Each action gets a number and its present key as default; the other functions work on
 * that list, to show it in the editor, put bindings on the actions and read their keys back.
 */
#include "app/navigationkeys.h"

#include "app/ui/mainactions.h"

#include <QAction>

namespace Quilor {

namespace {

// Above every Scintilla message number, and never renumbered: settings files keep them.
constexpr int kFirstWindowCommand = 0x40000;

} // namespace

QList<WindowKeyCommand> NavigationKeyCommands(const TMainActions &a)
{
    QList<WindowKeyCommand> commands;
    int command = kFirstWindowCommand;
    // The position sets the number: GoToDefinition is 0x40001, ToggleComment 0x40008. Add new
    // commands at the end, or stored bindings move to other actions.
    for (QAction *action : {a.GoToDefinition, a.GoToDeclaration, a.NavigateBack, a.NavigateForward,
                            a.SwitchHeaderSource, a.FindUsages, a.QuickOpen, a.ToggleComment}) {
        const QKeySequence key = action->shortcut();
        commands.append({++command, action, key.isEmpty() ? 0 : key[0].toCombined()});
    }
    return commands;
}

QList<EditCommandInfo> KeyEditorRows(const QList<WindowKeyCommand> &commands)
{
    QList<EditCommandInfo> rows;
    for (const WindowKeyCommand &c : commands)
        rows.append({c.command, c.action->text().remove(u'&').remove(QStringLiteral("...")),
                     c.defaultKey, 0});
    return rows;
}

void ApplyWindowKeys(const QList<WindowKeyCommand> &commands, const QList<KeyBinding> &bindings)
{
    for (const WindowKeyCommand &c : commands) {
        QList<QKeySequence> keys;
        const auto binding =
            std::find_if(bindings.begin(), bindings.end(),
                         [&](const KeyBinding &b) { return b.command == c.command; });
        // A binding replaces the default even when both its keys are 0, which leaves the action
        // without a shortcut.
        for (int key : binding == bindings.end()
                           ? QList<int>{c.defaultKey}
                           : QList<int>{binding->key, binding->alternateKey}) {
            if (key)
                keys << QKeySequence(QKeyCombination::fromCombined(key));
        }
        c.action->setShortcuts(keys);
    }
}

QList<int> WindowCommandKeys(const QList<WindowKeyCommand> &commands)
{
    QList<int> keys;
    for (const WindowKeyCommand &c : commands) {
        for (const QKeySequence &key : c.action->shortcuts())
            keys << key[0].toCombined();
    }
    return keys;
}

} // namespace Quilor
