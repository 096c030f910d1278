/*
 * Edits the key bindings of the editor commands in a table with two recording fields below it. The
 * rows in m_rows are the working copy: they start from the command defaults with the caller's
 * bindings laid over them, and the table and fields merely show them. Changes made in a field go
 * through AssignKey, which checks the key, takes it from other holders and refreshes the display.
 * m_rows keeps the order of EditCommands(), which ResetToDefaults and Bindings rely on to compare
 * by index. RunKeyBindingEditor passes the result on when the dialog is accepted.
 */
#include "tools/ui/keystrokeeditor.h"

#include "editor/ui/editcommands.h"
#include "shell/ui/asker.h"
#include "shell/ui/scaling.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Quilor {

namespace {

// Key 0 stands for no binding and gives an empty cell.
QString keyText(int key)
{
    return key ? QKeySequence(key).toString(QKeySequence::NativeText) : QString();
}

// Escaping keeps a key or description that contains characters such as < or & from being read as
// markup in the message.
QString bold(const QString &text)
{
    return QStringLiteral("<b>") + text.toHtmlEscaped() + QStringLiteral("</b>");
}

} // namespace

KeystrokeEditor::KeystrokeEditor(const QList<KeyBinding> &bindings,
                                 const QList<int> &windowShortcuts, QWidget *parent)
    : QDialog(parent), m_windowShortcuts(windowShortcuts), m_table(new QTableWidget(this)),
      m_key(new QKeySequenceEdit(this)), m_alternate(new QKeySequenceEdit(this)),
      m_reset(new QPushButton(QStringLiteral("Reset to defaults"), this))
{
    setObjectName(QStringLiteral("KeystrokeEditor"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    resize(Scaled(620, this), Scaled(480, this));

    for (const EditCommandInfo &info : EditCommands()) {
        Row row{info.command, info.description, info.key, info.alternateKey};
        // A binding replaces both keys of its command, so a 0 in it removes a default. If a
        // command occurs twice the last binding wins, and a binding for an unknown command is
        // ignored.
        for (const KeyBinding &b : bindings) {
            if (b.command == info.command) {
                row.key = b.key;
                row.alternateKey = b.alternateKey;
            }
        }
        m_rows << row;
    }

    m_table->setObjectName(QStringLiteral("Commands"));
    m_table->setColumnCount(3);
    m_table->setRowCount(int(m_rows.size()));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Command"), QStringLiteral("Key"), QStringLiteral("Alternate Key")});
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + Scaled(6, this));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < m_rows.size(); ++row) {
        // The cells must exist before showRow, which writes to them without testing for null.
        m_table->setItem(row, 0, new QTableWidgetItem(m_rows[row].description));
        m_table->setItem(row, 1, new QTableWidgetItem);
        m_table->setItem(row, 2, new QTableWidgetItem);
        showRow(row);
    }
    m_table->resizeColumnToContents(1);
    m_table->resizeColumnToContents(2);
    connect(m_table, &QTableWidget::currentCellChanged, this, &KeystrokeEditor::showSelected);

    for (QKeySequenceEdit *edit : {m_key, m_alternate}) {
        edit->setClearButtonEnabled(true);
        const bool alternate = edit == m_alternate;
        // A recorded key is taken when recording ends, not at each change. Just the first chord of
        // the sequence is used, and the test for an empty sequence protects the access to it.
        connect(edit, &QKeySequenceEdit::editingFinished, this, [this, edit, alternate] {
            if (m_showing || edit->keySequence().isEmpty())
                return;
            AssignKey(alternate, edit->keySequence()[0].toCombined());
        });
        // Clearing a field is handled here, because the handler above skips empty sequences.
        // Changes to a non-empty sequence are left to that handler.
        connect(edit, &QKeySequenceEdit::keySequenceChanged, this,
                [this, alternate](const QKeySequence &sequence) {
                    if (!m_showing && sequence.isEmpty())
                        AssignKey(alternate, 0);
                });
    }
    m_key->setObjectName(QStringLiteral("Key"));
    m_alternate->setObjectName(QStringLiteral("AlternateKey"));
    m_reset->setObjectName(QStringLiteral("Reset"));
    connect(m_reset, &QPushButton::clicked, this, &KeystrokeEditor::ResetToDefaults);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &KeystrokeEditor::accept);
    connect(cancel, &QPushButton::clicked, this, &KeystrokeEditor::reject);

    auto *keys = new QFormLayout;
    keys->addRow(QStringLiteral("Key:"), m_key);
    keys->addRow(QStringLiteral("Alternate key:"), m_alternate);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_reset);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(keys);
    layout->addLayout(buttons);
    // Selecting the first row after the connections are made lets showSelected fill the key
    // fields.
    m_table->setCurrentCell(0, 0);
}

// Child widgets are deleted by the QObject base after m_rows is gone, so a late signal from a key
// field would reach AssignKey on a half-destroyed dialog.
KeystrokeEditor::~KeystrokeEditor()
{
    // The key fields report changes while they are taken down with the dialog.
    m_key->disconnect(this);
    m_alternate->disconnect(this);
}

// The reference points into m_rows and is valid as long as no rows are added or removed.
int &KeystrokeEditor::slot(int row, bool alternate)
{
    return alternate ? m_rows[row].alternateKey : m_rows[row].key;
}

void KeystrokeEditor::showRow(int row)
{
    m_table->item(row, 1)->setText(keyText(m_rows[row].key));
    m_table->item(row, 2)->setText(keyText(m_rows[row].alternateKey));
}

void KeystrokeEditor::showSelected()
{
    const int row = m_table->currentRow();
    // Setting a sequence emits keySequenceChanged at once. Without this flag, showing a command
    // that has no key would count as the user clearing it and call AssignKey.
    m_showing = true;
    m_key->setKeySequence(row >= 0 ? QKeySequence(m_rows[row].key) : QKeySequence());
    m_alternate->setKeySequence(row >= 0 ? QKeySequence(m_rows[row].alternateKey) : QKeySequence());
    m_showing = false;
}

// Works on the table's current row. A refusal changes no binding and puts the old keys back into
// the fields, which still show what the user typed. Key 0 skips the checks and simply clears the
// slot.
bool KeystrokeEditor::AssignKey(bool alternate, int key)
{
    const int row = m_table->currentRow();
    if (row < 0)
        return false;
    const QString command = m_rows[row].description;
    const auto refuse = [this](const QString &html) {
        asker().ShowBox(html, MsgKind::Warning, MsgButton::Ok);
        showSelected();
        return false;
    };
    if (key != 0 && !IsBindableKey(key))
        return refuse(bold(keyText(key)) + QStringLiteral(" cannot be bound in the editor."));
    if (key != 0 && m_windowShortcuts.contains(key))
        return refuse(bold(keyText(key)) +
                      QStringLiteral(" is a shortcut of the main window.\r\nThe window takes it "
                                     "before the editor would see it."));
    if (key != 0) {
        for (int other = 0; other < m_rows.size(); ++other) {
            for (bool otherAlternate : {false, true}) {
                // The slot being set is skipped, so entering the key it already holds raises no
                // question.
                if ((other == row && otherAlternate == alternate) ||
                    slot(other, otherAlternate) != key)
                    continue;
                // Moving a key between the two slots of one command needs no consent: if Ctrl+K is
                // the alternate key and is now entered as the key, the alternate slot is just
                // emptied.
                if (other != row &&
                    asker().ShowBox(
                        bold(keyText(key)) + QStringLiteral(" is bound to ") +
                            bold(m_rows[other].description) + QStringLiteral(".\r\nBind it to ") +
                            bold(command) + QStringLiteral(" instead?"),
                        MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) != MsgResult::Yes) {
                    showSelected();
                    return false;
                }
                // The old holder is emptied before the new slot is set, so that the key does not
                // stay bound in both places.
                slot(other, otherAlternate) = 0;
                showRow(other);
            }
        }
    }
    slot(row, alternate) = key;
    showRow(row);
    showSelected();
    return true;
}

void KeystrokeEditor::ResetToDefaults()
{
    const QList<EditCommandInfo> &defaults = EditCommands();
    for (int row = 0; row < m_rows.size(); ++row) {
        // Row and default share an index because the constructor built the rows from the same
        // list.
        m_rows[row].key = defaults[row].key;
        m_rows[row].alternateKey = defaults[row].alternateKey;
        showRow(row);
    }
    // The fields are refreshed as well, since showRow updates the table alone.
    showSelected();
}

QList<KeyBinding> KeystrokeEditor::Bindings() const
{
    QList<KeyBinding> changed;
    const QList<EditCommandInfo> &defaults = EditCommands();
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row &r = m_rows[row];
        // One changed key is enough to list the command, and both of its keys are then written. A
        // command whose alternate key was cleared is returned with its default key and 0.
        if (r.key != defaults[row].key || r.alternateKey != defaults[row].alternateKey)
            changed.append({r.command, r.key, r.alternateKey});
    }
    return changed;
}

bool RunKeyBindingEditor(QWidget *parent, QList<KeyBinding> &bindings,
                         const QList<int> &windowShortcuts)
{
    KeystrokeEditor editor(bindings, windowShortcuts, parent);
    // A cancelled dialog leaves the caller's bindings untouched, because the editor worked on its
    // own rows.
    if (editor.exec() != QDialog::Accepted)
        return false;
    bindings = editor.Bindings();
    return true;
}

} // namespace Quilor
