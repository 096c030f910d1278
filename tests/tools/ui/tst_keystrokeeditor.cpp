/*
 * Exercises the key binding editor by assigning keys, typing into its key field and filtering its
 * table, then comparing the table cells with the list from Bindings(). A key goes to the command
 * on the table's current row, so tests select a row before assigning. Questions to the user are
 * met by a ScriptedAsker, which gives the prepared answers and records what was asked. The last
 * test runs the editor as a modal dialog and checks what reaches the caller's list.
 */
#include "editor/ui/editcommands.h"
#include "support/ui/scriptedasker.h"
#include "tools/ui/keystrokeeditor.h"

#include <Qsci/qsciscintillabase.h>

#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

namespace {

using Sci = QsciScintillaBase;

// Packs modifiers and key into the single int that bindings hold: Ctrl+J is 0x04000000 | 0x4A =
// 0x0400004A. An int of 0 therefore stands for no key.
int combined(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    return QKeyCombination(modifiers, key).toCombined();
}

// Wraps a shown editor and finds its rows by command number. The editor is shown at once because a
// hidden widget can't take the keyboard focus that the recording test gives to the key field.
struct Editor
{
    KeystrokeEditor editor;
    Editor(const QList<KeyBinding> &bindings = {}, const QList<int> &window = {},
           const QList<EditCommandInfo> &windowCommands = {})
        : editor(bindings, window, windowCommands)
    {
        editor.show();
    }
    // The table's row of a command, found by its description.
    int row(int command) const
    {
        // The table is searched by text, so the number is first turned into its description. An
        // unknown command or one without a row gives -1, and of two equal descriptions the first
        // row wins.
        const QList<EditCommandInfo> &commands = EditCommands();
        const auto info =
            std::find_if(commands.begin(), commands.end(),
                         [&](const EditCommandInfo &c) { return c.command == command; });
        // The check against end() is in the loop condition so that info is dereferenced only when
        // the command was found.
        for (int row = 0; info != commands.end() && row < editor.Table()->rowCount(); ++row) {
            if (editor.Table()->item(row, 0)->text() == info->description)
                return row;
        }
        return -1;
    }
    void select(int command) { editor.Table()->setCurrentCell(row(command), 0); }
    // Column 0 has the description, 1 the first key and 2 the alternate. The item is used without
    // a null check, so the command must have a row.
    QString keyCell(int command, bool alternate = false) const
    {
        return editor.Table()->item(row(command), alternate ? 2 : 1)->text();
    }
    // Filtering hides rows instead of removing them, so rowCount() still counts the whole list and
    // hidden rows have to be skipped here.
    QStringList shownCommands() const
    {
        QStringList shown;
        for (int row = 0; row < editor.Table()->rowCount(); ++row) {
            if (!editor.Table()->isRowHidden(row))
                shown << editor.Table()->item(row, 0)->text();
        }
        return shown;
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
        // A binding is command, first key, alternate key. Line down starts with Ctrl+J and no
        // alternate.
        Editor e({{Sci::SCI_LINEDOWN, ctrlJ, 0}});
        QCOMPARE(e.editor.Table()->rowCount(), int(EditCommands().size()));
        QVERIFY(EditCommands().size() > 90);
        QVERIFY(e.row(Sci::SCI_UNDO) >= 0);
        // Sorted by name, whatever order the control keeps its commands in.
        const QStringList names = e.shownCommands();
        QCOMPARE(names.size(), e.editor.Table()->rowCount());
        QVERIFY(std::is_sorted(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }));
        QCOMPARE(e.keyCell(Sci::SCI_UNDO),
                 QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText));
        QCOMPARE(e.keyCell(Sci::SCI_UNDO, true),
                 QKeySequence(Qt::ALT | Qt::Key_Backspace).toString(QKeySequence::NativeText));
        QCOMPARE(e.keyCell(Sci::SCI_LINEDOWN),
                 QKeySequence(ctrlJ).toString(QKeySequence::NativeText));
        e.select(Sci::SCI_LINEDOWN);
        QCOMPARE(e.editor.KeyEdit(false)->keySequence(), QKeySequence(ctrlJ));
        // Only departures from the defaults are listed: the table shows two keys for undo, yet
        // undo has no entry here.
        QCOMPARE(e.editor.Bindings(), (QList<KeyBinding>{{Sci::SCI_LINEDOWN, ctrlJ, 0}}));
    }

    void aFreeKeyIsBound()
    {
        ScriptedAsker asker;
        Editor e;
        e.select(Sci::SCI_LINEDUPLICATE);
        const int ctrlE = combined(Qt::ControlModifier, Qt::Key_E);
        // The first argument picks the key slot: true is the alternate, so Ctrl+E lands in the
        // third field of the binding and the first key stays 0.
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
        // The answer has to be in place before AssignKey, which asks during the call and returns
        // false when the user declines.
        asker.answers = {MsgResult::No};
        QVERIFY(!e.editor.AssignKey(false, ctrlL));
        QCOMPARE(asker.questions.size(), 1);
        QVERIFY(asker.questions[0].text.contains(QStringLiteral("Cut current line")));
        QVERIFY(e.editor.Bindings().isEmpty());

        asker.answers = {MsgResult::Yes};
        QVERIFY(e.editor.AssignKey(false, ctrlL));
        // Moving one key changes two commands. Line cut loses its default key, which is itself a
        // departure from the defaults, so it is listed with 0 for both keys. The lists are
        // compared in order, line cut first.
        QCOMPARE(e.editor.Bindings(),
                 (QList<KeyBinding>{{Sci::SCI_LINECUT, 0, 0}, {Sci::SCI_LINEDUPLICATE, ctrlL, 0}}));
        QCOMPARE(e.keyCell(Sci::SCI_LINECUT), QString());

        e.editor.ResetToDefaults();
        QVERIFY(e.editor.Bindings().isEmpty());
    }

    // Qt Test pairs this with refusedKeys by name and runs that test once for each row, fetching
    // the columns by the names given here.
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
        // The second argument lists keys the main window uses. Ctrl+S is refused because it is in
        // that list, while F5 is refused without being there.
        Editor e({}, {combined(Qt::ControlModifier, Qt::Key_S)});
        e.select(Sci::SCI_SELECTALL);
        QVERIFY(!e.editor.AssignKey(false, key));
        QCOMPARE(asker.questions.size(), 1);
        QVERIFY2(asker.questions[0].text.contains(message), qPrintable(asker.questions[0].text));
        QVERIFY(e.editor.Bindings().isEmpty());
        // After a refusal the key field must go back to the command's present key, here the
        // default Ctrl+A, and not keep showing the refused one.
        QCOMPARE(e.editor.KeyEdit(false)->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_A));
    }

    void recordingAKeyBindsIt()
    {
        ScriptedAsker asker;
        Editor e;
        e.select(Sci::SCI_LINEDUPLICATE);
        QKeySequenceEdit *edit = e.editor.KeyEdit(false);
        edit->setFocus();
        // A command takes one key: it is bound as soon as it is pressed, and the next key
        // pressed replaces it instead of making a sequence.
        const std::pair<Qt::KeyboardModifiers, Qt::Key> keys[] = {
            {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K}, {Qt::ControlModifier, Qt::Key_E}};
        // The first pass binds Ctrl+Shift+K and the second must leave Ctrl+E alone. The list holds
        // one entry each time, so the earlier key has been replaced, not moved to the alternate
        // slot.
        for (const auto &[modifiers, key] : keys) {
            const int pressed = combined(modifiers, key);
            QTest::keyClick(edit, key, modifiers);
            QCOMPARE(e.editor.Bindings(),
                     (QList<KeyBinding>{{Sci::SCI_LINEDUPLICATE, pressed, 0}}));
            QCOMPARE(edit->keySequence(), QKeySequence(pressed));
            QCOMPARE(e.keyCell(Sci::SCI_LINEDUPLICATE),
                     QKeySequence(pressed).toString(QKeySequence::NativeText));
        }
        QVERIFY(asker.questions.isEmpty());
        // A taken key refused: the command keeps the key it had.
        asker.answers = {MsgResult::No};
        QTest::keyClick(edit, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(asker.questions.size(), 1);
        QCOMPARE(e.editor.Bindings(),
                 (QList<KeyBinding>{
                     {Sci::SCI_LINEDUPLICATE, combined(Qt::ControlModifier, Qt::Key_E), 0}}));
        QCOMPARE(edit->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_E));
        // Clearing the field takes the key away. Line duplicate has no key by default here, so
        // having none again is no departure and the list becomes empty.
        edit->clear();
        QVERIFY(e.editor.Bindings().isEmpty());
    }

    void filterNarrowsTheList()
    {
        ScriptedAsker asker;
        Editor e;
        // Starts on a command that the filter will hide, so the selection has to move for the
        // checks below to pass. The filter is typed in capitals to show that case doesn't matter.
        e.select(Sci::SCI_LINECUT);
        QTest::keyClicks(e.editor.Filter(), QStringLiteral("UNDO"));
        const QStringList shown = e.shownCommands();
        QVERIFY(shown.contains(QStringLiteral("Undo last command")));
        for (const QString &name : shown)
            QVERIFY2(name.contains(QStringLiteral("undo"), Qt::CaseInsensitive), qPrintable(name));
        // The selection goes to a command that is shown; keys go to it.
        QVERIFY(!e.editor.Table()->isRowHidden(e.editor.Table()->currentRow()));
        QCOMPARE(e.editor.Table()->item(e.editor.Table()->currentRow(), 0)->text(), shown[0]);

        // A key's name finds its command too.
        e.editor.Filter()->setText(
            QKeySequence(Qt::CTRL | Qt::Key_L).toString(QKeySequence::NativeText));
        QVERIFY(e.shownCommands().contains(QStringLiteral("Cut current line")));
        e.editor.Filter()->clear();
        QCOMPARE(e.shownCommands().size(), e.editor.Table()->rowCount());
    }

    void windowCommandsTakeAnyKeyAndTheirsFirst()
    {
        ScriptedAsker asker;
        const int ctrlShiftU = combined(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_U);
        const int f2 = combined(Qt::NoModifier, Qt::Key_F2);
        const int f12 = combined(Qt::NoModifier, Qt::Key_F12);
        constexpr int findUsages = 0x40006;
        constexpr int definition = 0x40001;
        // The third argument adds the window's own commands with their default keys, here F2 and
        // Ctrl+Shift+U. They get rows in the same table, hence the two extra rows counted below.
        Editor e({}, {},
                 {{definition, QStringLiteral("Go to Definition"), f2, 0},
                  {findUsages, QStringLiteral("Find Usages"), ctrlShiftU, 0}});
        // Editor::row looks only through EditCommands(), so window commands are found by their
        // text in the table. The description must exist, as the item is dereferenced at once.
        const auto rowOf = [&](const QString &description) {
            return e.editor.Table()->findItems(description, Qt::MatchExactly).value(0)->row();
        };
        QCOMPARE(e.editor.Table()->rowCount(), int(EditCommands().size()) + 2);
        // The window's key is not the control's: upper case shows it given up, and is still
        // there to be given another.
        QCOMPARE(e.keyCell(Sci::SCI_UPPERCASE), QString());
        QCOMPARE(e.editor.Table()->item(rowOf(QStringLiteral("Find Usages")), 1)->text(),
                 QKeySequence(ctrlShiftU).toString(QKeySequence::NativeText));

        // A function key is refused for the control, not for the window's command.
        e.editor.Table()->setCurrentCell(rowOf(QStringLiteral("Go to Definition")), 0);
        QVERIFY(e.editor.AssignKey(false, f12));
        QVERIFY(asker.questions.isEmpty());

        // Taking the window command's key back for upper case asks, and then moves it.
        e.select(Sci::SCI_UPPERCASE);
        asker.answers = {MsgResult::Yes};
        QVERIFY(e.editor.AssignKey(false, ctrlShiftU));
        QCOMPARE(asker.questions.size(), 1);
        QVERIFY(asker.questions[0].text.contains(QStringLiteral("<b>Find Usages</b>")));
        // The three entries are looked up one by one, so their order in the list doesn't matter.
        // Find Usages appears with 0 for both keys because it gave up its default.
        const QList<KeyBinding> bindings = e.editor.Bindings();
        QVERIFY(bindings.contains(KeyBinding{definition, f12, 0}));
        QVERIFY(bindings.contains(KeyBinding{findUsages, 0, 0}));
        QVERIFY(bindings.contains(KeyBinding{Sci::SCI_UPPERCASE, ctrlShiftU, 0}));

        // The defaults give the window its keys again; the key given up is no binding of the
        // user's.
        e.editor.ResetToDefaults();
        QCOMPARE(e.keyCell(Sci::SCI_UPPERCASE), QString());
        QVERIFY(e.editor.Bindings().isEmpty());
    }

    void okGivesTheEditedBindings()
    {
        ScriptedAsker asker;
        QWidget window;
        // The same value as combined() gives for Ctrl+J, since Qt's letter keys have the codes of
        // the capital letters.
        QList<KeyBinding> bindings = {{Sci::SCI_LINEDOWN, 'J' | int(Qt::CTRL), 0}};
        // Cancel has to run first: it must leave the list as it was, so that the second pass still
        // has a binding for OK to clear. In the other order the list would already be empty.
        for (bool ok : {false, true}) {
            // RunKeyBindingEditor returns only when the dialog closes, so the step that drives the
            // dialog is queued beforehand and runs inside the dialog's event loop.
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
