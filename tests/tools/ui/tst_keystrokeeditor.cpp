/*
 * Tests the editor for key bindings: what its table lists, how a key is assigned, moved or
 * refused, and what the caller gets back. A test selects a command and assigns a key, directly or
 * by recording it, then compares the table and the list of bindings. That list holds the
 * departures from the default keys, so an empty list means that every command has its defaults.
 * Conflicts are put to a ScriptedAsker, whose answers have to be set before the key is assigned.
 */
#include "editor/ui/editcommands.h"
#include "support/ui/scriptedasker.h"
#include "tools/ui/keystrokeeditor.h"

#include <Qsci/qsciscintillabase.h>

#include <QKeySequenceEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

namespace {

using Sci = QsciScintillaBase;

// Packs modifiers and key into one int, the form in which a KeyBinding holds its keys; 0 there
// means no key.
int combined(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    return QKeyCombination(modifiers, key).toCombined();
}

// The table has its rows in the order of EditCommands, so the index in that list is also the row.
// An unknown command gives -1.
int rowOf(int command)
{
    const QList<EditCommandInfo> &commands = EditCommands();
    for (int row = 0; row < commands.size(); ++row) {
        if (commands[row].command == command)
            return row;
    }
    return -1;
}

struct Editor
{
    KeystrokeEditor editor;
    Editor(const QList<KeyBinding> &bindings = {}, const QList<int> &window = {})
        : editor(bindings, window)
    {
        editor.show();
    }
    // AssignKey works on the current row, so a command has to be selected before it is called.
    void select(int command) { editor.Table()->setCurrentCell(rowOf(command), 0); }
    // Column 0 holds the description, 1 the main key and 2 the alternate key.
    QString keyCell(int command, bool alternate = false) const
    {
        return editor.Table()->item(rowOf(command), alternate ? 2 : 1)->text();
    }
};

} // namespace

class TstKeystrokeEditor : public QObject
{
    Q_OBJECT

private slots:
    void listsEveryCommandWithItsKeys()
    {
        const int ctrlJ = combined(Qt::ControlModifier, Qt::Key_J);
        // A binding passed in overrides the defaults of its command; Undo, which has none here,
        // still shows its two default keys.
        Editor e({{Sci::SCI_LINEDOWN, ctrlJ, 0}});
        QCOMPARE(e.editor.Table()->rowCount(), int(EditCommands().size()));
        QVERIFY(EditCommands().size() > 90);
        const int row = rowOf(Sci::SCI_UNDO);
        QCOMPARE(e.editor.Table()->item(row, 0)->text(), QStringLiteral("Undo last command"));
        QCOMPARE(e.keyCell(Sci::SCI_UNDO),
                 QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText));
        QCOMPARE(e.keyCell(Sci::SCI_UNDO, true),
                 QKeySequence(Qt::ALT | Qt::Key_Backspace).toString(QKeySequence::NativeText));
        QCOMPARE(e.keyCell(Sci::SCI_LINEDOWN),
                 QKeySequence(ctrlJ).toString(QKeySequence::NativeText));
        e.select(Sci::SCI_LINEDOWN);
        QCOMPARE(e.editor.KeyEdit(false)->keySequence(), QKeySequence(ctrlJ));
        QCOMPARE(e.editor.Bindings(), (QList<KeyBinding>{{Sci::SCI_LINEDOWN, ctrlJ, 0}}));
    }

    void aFreeKeyIsBound()
    {
        ScriptedAsker asker;
        Editor e;
        e.select(Sci::SCI_LINEDUPLICATE);
        const int ctrlE = combined(Qt::ControlModifier, Qt::Key_E);
        // The first argument picks the alternate key, so the key comes last in the binding.
        QVERIFY(e.editor.AssignKey(true, ctrlE));
        QVERIFY(asker.questions.isEmpty());
        QCOMPARE(e.editor.Bindings(), (QList<KeyBinding>{{Sci::SCI_LINEDUPLICATE, 0, ctrlE}}));
    }

    void aTakenKeyMovesOnlyWhenTheUserAgrees()
    {
        ScriptedAsker asker;
        Editor e;
        const int ctrlL = combined(Qt::ControlModifier, Qt::Key_L); // cuts the line
        e.select(Sci::SCI_LINEDUPLICATE);
        asker.answers = {MsgResult::No};
        QVERIFY(!e.editor.AssignKey(false, ctrlL));
        QCOMPARE(asker.questions.size(), 1);
        QVERIFY(asker.questions[0].text.contains(QStringLiteral("Cut current line")));
        QVERIFY(e.editor.Bindings().isEmpty());

        asker.answers = {MsgResult::Yes};
        QVERIFY(e.editor.AssignKey(false, ctrlL));
        // The command that lost its key stays in the list with two zeros. If it were left out, it
        // would count as unchanged and get its default back.
        QCOMPARE(e.editor.Bindings(),
                 (QList<KeyBinding>{{Sci::SCI_LINECUT, 0, 0}, {Sci::SCI_LINEDUPLICATE, ctrlL, 0}}));
        QCOMPARE(e.keyCell(Sci::SCI_LINECUT), QString());

        e.editor.ResetToDefaults();
        QVERIFY(e.editor.Bindings().isEmpty());
    }

    void refusedKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("window shortcut")
            << combined(Qt::ControlModifier, Qt::Key_S) << "shortcut of the main window";
        QTest::newRow("function key") << combined(Qt::NoModifier, Qt::Key_F5) << "cannot be bound";
    }

    void refusedKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, message);
        ScriptedAsker asker;
        asker.answers = {MsgResult::Ok};
        // The second list holds the shortcuts of the main window. Ctrl+S is refused because it is
        // in there, F5 for being a key that cannot be bound.
        Editor e({}, {combined(Qt::ControlModifier, Qt::Key_S)});
        e.select(Sci::SCI_SELECTALL);
        QVERIFY(!e.editor.AssignKey(false, key));
        QCOMPARE(asker.questions.size(), 1);
        QVERIFY2(asker.questions[0].text.contains(message), qPrintable(asker.questions[0].text));
        QVERIFY(e.editor.Bindings().isEmpty());
        // After a refusal the key field shows the key still in force, not the one that was tried.
        QCOMPARE(e.editor.KeyEdit(false)->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_A));
    }

    void recordingAKeyBindsIt()
    {
        ScriptedAsker asker;
        Editor e;
        e.select(Sci::SCI_LINEDUPLICATE);
        QKeySequenceEdit *edit = e.editor.KeyEdit(false);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        // The recording ends a moment after the last key.
        QTRY_COMPARE_WITH_TIMEOUT(
            e.editor.Bindings(),
            (QList<KeyBinding>{{Sci::SCI_LINEDUPLICATE,
                                combined(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K), 0}}),
            5000);
        // Emptying the field unbinds the key. The command has no default key, so nothing is left
        // that departs from the defaults.
        edit->clear();
        QVERIFY(e.editor.Bindings().isEmpty());
    }

    void okGivesTheEditedBindings()
    {
        ScriptedAsker asker;
        QWidget window;
        // Qt's codes for letter keys equal the capital letters, so this is Ctrl+J.
        QList<KeyBinding> bindings = {{Sci::SCI_LINEDOWN, 'J' | int(Qt::CTRL), 0}};
        // Cancel comes first, because it must leave the binding in place for the second round,
        // where OK clears it.
        for (bool ok : {false, true}) {
            // RunKeyBindingEditor does not return until the dialog closes. The timer set
            // beforehand fires in the dialog's event loop, finds it as a child of the window and
            // ends it.
            QTimer::singleShot(0, &window, [&window, ok] {
                auto *editor = window.findChild<KeystrokeEditor *>();
                QVERIFY(editor);
                editor->ResetToDefaults();
                ok ? editor->accept() : editor->reject();
            });
            QCOMPARE(RunKeyBindingEditor(&window, bindings, {}), ok);
            QCOMPARE(bindings.isEmpty(), ok);
        }
    }
};

QTEST_MAIN(TstKeystrokeEditor)
#include "tst_keystrokeeditor.moc"
