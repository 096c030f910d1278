/*
 * Merges the given bindings into the command tables and lets the user change keys row by row. The
 * constructor builds m_rows, whose index is also the table's row number, so neither may be
 * reordered afterwards; the filter hides rows and removes none. A recorded key goes from
 * eventFilter() to AssignKey(), which checks it, settles conflicts and stores it; showRow() and
 * showSelected() then copy it to the table and the key fields. The caller's list changes only when
 * RunKeyBindingEditor() sees OK and takes Bindings().
 */
#include "tools/ui/keystrokeeditor.h"

#include "editor/ui/editcommands.h"
#include "shell/ui/asker.h"
#include "shell/ui/scaling.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Quilor {

namespace {

QString keyText(int key)
{
    return key ? QKeySequence(key).toString(QKeySequence::NativeText) : QString();
}

// The messages are HTML, so a description or a key name holding a less-than sign must be escaped,
// or it would be read as a tag.
QString bold(const QString &text)
{
    return QStringLiteral("<b>") + text.toHtmlEscaped() + QStringLiteral("</b>");
}

} // namespace

KeystrokeEditor::KeystrokeEditor(const QList<KeyBinding> &bindings,
                                 const QList<int> &windowShortcuts,
                                 const QList<EditCommandInfo> &windowCommands, QWidget *parent)
    : QDialog(parent), m_windowShortcuts(windowShortcuts), m_windowCommands(windowCommands),
      m_filter(new QLineEdit(this)), m_table(new QTableWidget(this)),
      m_key(new QKeySequenceEdit(this)), m_alternate(new QKeySequenceEdit(this)),
      m_reset(new QPushButton(QStringLiteral("Reset to defaults"), this))
{
    setObjectName(QStringLiteral("KeystrokeEditor"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    resize(Scaled(620, this), Scaled(480, this));

    const auto addRows = [&](const QList<EditCommandInfo> &commands, bool ofWindow) {
        for (const EditCommandInfo &info : commands) {
            // The table's keys go in twice, as current and as default, and a binding overwrites
            // only the current pair. With a default of K and a binding to L, the row holds key L
            // and default K, which Bindings() reports as a change. If a command is bound twice in
            // the list, the last entry wins.
            Row row{info.command, info.description,  info.key, info.alternateKey,
                    info.key,     info.alternateKey, ofWindow};
            for (const KeyBinding &b : bindings) {
                if (b.command == info.command) {
                    row.key = b.key;
                    row.alternateKey = b.alternateKey;
                }
            }
            m_rows << row;
        }
    };
    addRows(EditCommands(), false);
    addRows(windowCommands, true);
    // Needs both command tables in m_rows, since it compares the control's keys with the window's.
    yieldWindowKeys(true);
    // Sorted before the table is filled, because one index serves both from then on. Commands with
    // equal descriptions keep their order, the control's ahead of the window's.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row &a, const Row &b) {
        return a.description.compare(b.description, Qt::CaseInsensitive) < 0;
    });

    m_filter->setObjectName(QStringLiteral("Filter"));
    m_filter->setAccessibleName(QStringLiteral("Filter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, &KeystrokeEditor::applyFilter);

    m_table->setObjectName(QStringLiteral("Commands"));
    m_table->setAccessibleName(QStringLiteral("Commands"));
    // The arrow keys move between the rows; Tab goes on to the key fields.
    m_table->setTabKeyNavigation(false);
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
        // The clear button; a key press that starts a new recording clears the field too.
        connect(edit, &QKeySequenceEdit::keySequenceChanged, this,
                [this, alternate](const QKeySequence &sequence) {
                    // showSelected() also empties the field, for a command without a key. Only
                    // when neither flag is set was it the user who cleared it, and then the
                    // binding goes too.
                    if (!m_showing && !m_recording && sequence.isEmpty())
                        AssignKey(alternate, 0);
                });
        edit->installEventFilter(this);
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
    layout->addWidget(m_filter);
    layout->addWidget(m_table, 1);
    layout->addLayout(keys);
    layout->addLayout(buttons);
    m_table->setCurrentCell(0, 0);
}

// The base destructor deletes the key fields after m_rows is gone, so their lambdas must be cut
// off while this object is still whole.
KeystrokeEditor::~KeystrokeEditor()
{
    // The key fields report changes while they are taken down with the dialog.
    m_key->disconnect(this);
    m_alternate->disconnect(this);
}

int &KeystrokeEditor::slot(int row, bool alternate)
{
    return alternate ? m_rows[row].alternateKey : m_rows[row].key;
}

void KeystrokeEditor::showRow(int row)
{
    m_table->item(row, 1)->setText(keyText(m_rows[row].key));
    m_table->item(row, 2)->setText(keyText(m_rows[row].alternateKey));
}

// Reads from m_rows, not from what was typed, so it also puts a field back after a refused key.
// With no current row both fields are emptied. m_showing keeps these changes from being taken for
// the user's.
void KeystrokeEditor::showSelected()
{
    const int row = m_table->currentRow();
    m_showing = true;
    m_key->setKeySequence(row >= 0 ? QKeySequence(m_rows[row].key) : QKeySequence());
    m_alternate->setKeySequence(row >= 0 ? QKeySequence(m_rows[row].alternateKey) : QKeySequence());
    m_showing = false;
}

bool KeystrokeEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || (watched != m_key && watched != m_alternate))
        return QDialog::eventFilter(watched, event);
    // One key is all a command takes: it is bound as soon as the field has recorded it, not
    // after the field has waited a second for more. Showing the binding ends the recording, so
    // the next key starts a new one.
    auto *edit = static_cast<QKeySequenceEdit *>(watched);
    const bool alternate = edit == m_alternate;
    // The field handles the press inside this call, so its result can be read right after. The
    // cast is needed because event() is protected in the widget class.
    m_recording = true;
    static_cast<QObject *>(edit)->event(event);
    m_recording = false;
    const QKeySequence recorded = edit->keySequence();
    const int row = m_table->currentRow();
    // A press that leaves the field empty, or repeats the key the slot already has, binds nothing
    // and so raises no question.
    if (!recorded.isEmpty() && row >= 0 && recorded[0].toCombined() != slot(row, alternate))
        AssignKey(alternate, recorded[0].toCombined());
    return true;
}

void KeystrokeEditor::applyFilter()
{
    const QString text = m_filter->text().trimmed();
    int firstShown = -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row &r = m_rows[row];
        const bool shown = text.isEmpty() || r.description.contains(text, Qt::CaseInsensitive) ||
                           keyText(r.key).contains(text, Qt::CaseInsensitive) ||
                           keyText(r.alternateKey).contains(text, Qt::CaseInsensitive);
        m_table->setRowHidden(row, !shown);
        if (shown && firstShown < 0)
            firstShown = row;
    }
    // A key is recorded for the selected command only while the user can see it.
    const int current = m_table->currentRow();
    // Moving the current cell runs showSelected() for the new row. When no row matches, the
    // current row becomes -1, the fields go empty and AssignKey() returns false.
    if (current < 0 || m_table->isRowHidden(current)) {
        if (firstShown >= 0)
            m_table->setCurrentCell(firstShown, 0);
        else
            m_table->setCurrentCell(-1, -1);
    }
}

// Key 0 skips the checks and just empties the slot. Any other key must first pass IsBindableKey()
// if the command is the control's, and must not be in m_windowShortcuts whichever command it is
// for; then its other holders are asked to give it up. The field may already show the typed key,
// so once a row is known each way out goes through showSelected().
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
    if (key != 0 && !m_rows[row].ofWindow && !IsBindableKey(key))
        return refuse(bold(keyText(key)) + QStringLiteral(" cannot be bound in the editor."));
    if (key != 0 && m_windowShortcuts.contains(key))
        return refuse(bold(keyText(key)) +
                      QStringLiteral(" is a shortcut of the main window.\r\nThe window takes it "
                                     "before the editor would see it."));
    if (key != 0) {
        for (int other = 0; other < m_rows.size(); ++other) {
            for (bool otherAlternate : {false, true}) {
                // A holder in the same row is cleared without a question: giving the alternate
                // slot Ctrl+K when the key slot has it leaves key 0 and alternate Ctrl+K.
                if ((other == row && otherAlternate == alternate) ||
                    slot(other, otherAlternate) != key)
                    continue;
                if (other != row &&
                    asker().ShowBox(
                        bold(keyText(key)) + QStringLiteral(" is bound to ") +
                            bold(m_rows[other].description) + QStringLiteral(".\r\nBind it to ") +
                            bold(command) + QStringLiteral(" instead?"),
                        MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) != MsgResult::Yes) {
                    showSelected();
                    return false;
                }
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

// Collects the window commands' current keys, then clears each match in the control's rows. If the
// window holds F5 and a control command has F5 and Ctrl+R, also by default, that command is left
// with 0 and Ctrl+R. When its defaults are cleared too, they still agree and Bindings() leaves it
// out.
void KeystrokeEditor::yieldWindowKeys(bool defaultsToo)
{
    QList<int> windowKeys;
    for (const Row &window : m_rows) {
        if (window.ofWindow)
            windowKeys << window.key << window.alternateKey;
    }
    windowKeys.removeAll(0);
    for (Row &row : m_rows) {
        if (row.ofWindow)
            continue;
        QList<int *> keys{&row.key, &row.alternateKey};
        // A default given up is no change of the user's: the control gets its key back once
        // the window's command lets it go.
        if (defaultsToo)
            keys << &row.defaultKey << &row.defaultAlternateKey;
        for (int *key : keys) {
            if (windowKeys.contains(*key))
                *key = 0;
        }
    }
}

// Asks nothing and touches only the dialog's rows. The window's rows must be back on their
// defaults before yieldWindowKeys() runs, since it goes by the keys they hold at that moment.
void KeystrokeEditor::ResetToDefaults()
{
    for (Row &row : m_rows) {
        row.key = row.defaultKey;
        row.alternateKey = row.defaultAlternateKey;
    }
    yieldWindowKeys(false);
    for (int row = 0; row < m_rows.size(); ++row)
        showRow(row);
    showSelected();
}

// A changed row is given with both keys, even if one is still the default. A command whose only
// key was removed comes out with 0 and 0, which overrides its default when the list is passed to
// the constructor again.
QList<KeyBinding> KeystrokeEditor::Bindings() const
{
    // In the control's command order, whatever order the list shows.
    QList<KeyBinding> changed;
    for (const QList<EditCommandInfo> *commands : {&EditCommands(), &m_windowCommands}) {
        for (const EditCommandInfo &info : *commands) {
            const auto r = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row &row) {
                return row.command == info.command;
            });
            if (r != m_rows.end() &&
                (r->key != r->defaultKey || r->alternateKey != r->defaultAlternateKey))
                changed.append({r->command, r->key, r->alternateKey});
        }
    }
    return changed;
}

// Cancel leaves `bindings` untouched. OK replaces the whole list, so an entry for a command in
// neither table is dropped, and a command back on its defaults has no entry.
bool RunKeyBindingEditor(QWidget *parent, QList<KeyBinding> &bindings,
                         const QList<int> &windowShortcuts,
                         const QList<EditCommandInfo> &windowCommands)
{
    KeystrokeEditor editor(bindings, windowShortcuts, windowCommands, parent);
    if (editor.exec() != QDialog::Accepted)
        return false;
    bindings = editor.Bindings();
    return true;
}

} // namespace Quilor
