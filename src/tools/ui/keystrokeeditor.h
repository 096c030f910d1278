#pragma once

#include "editor/ui/editcommands.h"
#include "tools/editoroptions.h"

#include <QDialog>

class QKeySequenceEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace Quilor {

// The key-binding editor: every command of the editing control with its description, key and
// alternate key, sorted by description and narrowed by a filter. A key is recorded for the selected
// command; a key another command holds is given up only when the user agrees, and keys the main
// window uses are refused, since the window takes them before the editor sees them.
//
// The window's own commands listed beside them (`windowCommands`, numbered apart from the
// control's) take any key, function keys too; a key one of them holds is not the control's.
class KeystrokeEditor : public QDialog
{
    Q_OBJECT

public:
    KeystrokeEditor(const QList<KeyBinding> &bindings, const QList<int> &windowShortcuts,
                    const QList<EditCommandInfo> &windowCommands = {}, QWidget *parent = nullptr);
    ~KeystrokeEditor() override;

    // The commands whose keys differ from the control's own table.
    QList<KeyBinding> Bindings() const;
    // Binds `key` (0 for none) to the selected command; false when it was refused.
    bool AssignKey(bool alternate, int key);
    void ResetToDefaults();

    QLineEdit *Filter() const { return m_filter; }
    QTableWidget *Table() const { return m_table; }
    QKeySequenceEdit *KeyEdit(bool alternate) const { return alternate ? m_alternate : m_key; }
    QPushButton *ResetButton() const { return m_reset; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        int command;
        QString description;
        int key;
        int alternateKey;
        int defaultKey;
        int defaultAlternateKey;
        bool ofWindow; // one of the window's commands, not the control's
    };
    // The window takes its commands' keys first: the control's commands show them given up,
    // and with `defaultsToo` count that as their default.
    void yieldWindowKeys(bool defaultsToo);
    void showRow(int row);
    void showSelected();
    // Shows the rows whose command or keys hold the filter's text.
    void applyFilter();
    int &slot(int row, bool alternate);

    QList<Row> m_rows;
    QList<int> m_windowShortcuts;
    QList<EditCommandInfo> m_windowCommands;
    QLineEdit *m_filter;
    QTableWidget *m_table;
    QKeySequenceEdit *m_key;
    QKeySequenceEdit *m_alternate;
    QPushButton *m_reset;
    bool m_showing = false;
    bool m_recording = false; // a key field is handling a key press
};

// Options → Keyboard Shortcuts: the editor on a copy of `bindings`; on OK they take the edited
// ones and true is returned.
bool RunKeyBindingEditor(QWidget *parent, QList<KeyBinding> &bindings,
                         const QList<int> &windowShortcuts,
                         const QList<EditCommandInfo> &windowCommands = {});

} // namespace Quilor
