/*
 * Drives the value editor, the memory segment form and the tree's context menus through their real
 * widgets. The dialogs run modally, so the simulated user's actions are queued with a zero timer
 * first and run inside the loop that Execute starts; Execute then returns whether the dialog was
 * confirmed. The tests type and paste into the fields, which drop what their input rule forbids,
 * and then check the text, the cursor and the project's modified flag. The menu test opens no
 * dialog: it plans a menu for a node, applies the plan and reads which items are visible.
 */
#include "project/project.h"
#include "project/treeediting.h"
#include "project/ui/memorysegmentdialog.h"
#include "project/ui/treemenus.h"
#include "project/ui/valueeditor.h"
#include "support/ui/scriptedasker.h"

#include "support/testsupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace Quilor;

// Lets a test data column hold the enum. The macro has to stand outside any namespace and ahead of
// the first use of the type in a column.
Q_DECLARE_METATYPE(Quilor::InputRule)

namespace {

// Runs `user` once the dialog's modal loop has started.
void whenShown(QDialog *dialog, std::function<void()> user)
{
    // Must be called before Execute, which blocks until the dialog closes. The dialog is also the
    // timer's context object, so the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, dialog, [dialog, user] {
        QVERIFY(dialog->isVisible());
        user();
    });
}

} // namespace

class tst_TreeEditWidgets : public QObject
{
    Q_OBJECT

private slots:
    void valueEditorInput_data();
    void valueEditorInput();
    void valueEditorCancelAfterEdit();
    void valueEditorReturnInTheList_data();
    void valueEditorReturnInTheList();
    void segmentForm();
    void segmentAddressPrefix_data();
    void segmentAddressPrefix();
    void contextMenuItems();
};

void tst_TreeEditWidgets::valueEditorInput_data()
{
    QTest::addColumn<InputRule>("rule");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("result");
    // Typed and pasted text are filtered alike: "12ab3" leaves 123, "4 MHz" leaves 4, together
    // 1234.
    QTest::newRow("clock: digits only") << InputRule::Decimal << "12ab3"
                                        << "4 MHz"
                                        << "1234";
    // The x is no hex digit and goes, while the 0 before it stays: 1e and 0F give 1e0F. The
    // segment form's address field treats a 0x prefix differently.
    QTest::newRow("address: hex digits") << InputRule::Hexadecimal << "1eg"
                                         << "0xF"
                                         << "1e0F";
    QTest::newRow("cpu: letters and digits") << InputRule::LettersAndDigits << "at-mega"
                                             << "8_x"
                                             << "atmega8x";
    // Spaces inside the text are kept; only those at the two ends go.
    QTest::newRow("folder: any text, trimmed") << InputRule::AnyText << "  my src"
                                               << " & lib "
                                               << "my src & lib";
}

void tst_TreeEditWidgets::valueEditorInput()
{
    QFETCH(InputRule, rule);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    TProject project;
    Test::MakeSavedProject(project);
    ValueEditor editor(project);
    whenShown(&editor, [&] {
        editor.ValueEdit->clear();
        QTest::keyClicks(editor.ValueEdit, typed);
        // insert() brings the text in as one piece at the cursor, as a paste does, without key
        // presses.
        editor.ValueEdit->insert(pasted);
        QTest::mouseClick(editor.OkButton, Qt::LeftButton);
    });
    // The old value passed in does not show in the result because the queued steps clear the field
    // first.
    QVERIFY(editor.Execute(rule, QStringLiteral("old"), QPoint(40, 50)));
    QTEST(editor.text(), "result");
    QCOMPARE(editor.pos(), QPoint(40, 50));
    // The editor's own check sets the flag alone; the caller's change shows the marker.
    QVERIFY(project.IsModified);
    QVERIFY(!project.ModifiedMarkerShown());
}

void tst_TreeEditWidgets::valueEditorCancelAfterEdit()
{
    TProject project;
    Test::MakeSavedProject(project);
    ValueEditor editor(project);
    whenShown(&editor, [&] {
        QTest::keyClicks(editor.ValueEdit, "9");
        QTest::keyClick(editor.ValueEdit, Qt::Key_Escape);
    });
    QVERIFY(!editor.Execute(InputRule::Decimal, "8000000", QPoint()));
    // Cancelling drops the value but does not take back the modified flag that the typing set.
    QVERIFY(project.IsModified);
    QVERIFY(!project.ModifiedMarkerShown());

    // Shown and confirmed unchanged: nothing is modified.
    project.SetModified(false);
    // The flag was reset above because the cancelled edit left it set; otherwise this half could
    // not tell whether a plain Return touches it.
    whenShown(&editor, [&] { QTest::keyClick(editor.ValueEdit, Qt::Key_Return); });
    QVERIFY(editor.Execute(InputRule::Decimal, "8000000", QPoint()));
    QCOMPARE(editor.text(), "8000000");
    QVERIFY(!project.IsModified);
}

void tst_TreeEditWidgets::valueEditorReturnInTheList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("result");
    QTest::newRow("name typed whole") << "atmega16" << 0 << "atmega16";
    QTest::newRow("first completion highlighted") << "atmega16" << 1 << "atmega16";
    // Three steps down pass atmega16 and atmega161 and stop at atmega162, which replaces the typed
    // text.
    QTest::newRow("third completion highlighted") << "atmega16" << 3 << "atmega162";
    // With nothing highlighted, Return takes the text as typed, even if it is no known name.
    QTest::newRow("unknown start, nothing highlighted") << "atm" << 0 << "atm";
}

// One Return in the open completion list closes the editor with the value: a second press used
// to be needed, and the digits typed for the clock meanwhile went on into the processor.
void tst_TreeEditWidgets::valueEditorReturnInTheList()
{
    QFETCH(QString, typed);
    QFETCH(int, downs);
    TProject project;
    Test::MakeSavedProject(project);
    ValueEditor editor(project);
    const QStringList known{"atmega16", "atmega161", "atmega162", "atmega328p"};
    bool closedByOnePress = false;
    whenShown(&editor, [&] {
        editor.ValueEdit->clear();
        QTest::keyClicks(editor.ValueEdit, typed);
        QAbstractItemView *list = editor.ValueEdit->completer()->popup();
        QVERIFY(list->isVisible());
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        // The key goes to the list, not to the field, because the open popup is what receives the
        // keyboard.
        QTest::keyClick(list, Qt::Key_Return);
        closedByOnePress = !editor.isVisible();
        // If one press was not enough, these keys play the user who goes on to type the clock. The
        // second Return is there to end the modal loop, so that the check after Execute can report
        // the failure.
        if (!closedByOnePress) {
            QTest::keyClicks(editor.ValueEdit, "8000000");
            QTest::keyClick(editor.ValueEdit, Qt::Key_Return);
        }
    });
    QVERIFY(
        editor.Execute(InputRule::LettersAndDigits, QStringLiteral("atmega328p"), QPoint(), known));
    QVERIFY(closedByOnePress);
    QTEST(editor.text(), "result");
    // The list is a window of its own, so it is checked separately from the editor.
    QVERIFY(!editor.ValueEdit->completer()->popup()->isVisible());
}

void tst_TreeEditWidgets::segmentForm()
{
    TMemSegmentForm form;
    QCOMPARE(form.windowTitle(), "New Memory Segment");
    form.NameEdit->setText("stale");
    // Prepare resets a form that is used again: the stale name goes and the address returns to 0.
    form.Prepare("New RAM Segment");
    QCOMPARE(form.TitleLabel->text(), "  New RAM Segment");
    QCOMPARE(form.NameEdit->text(), "");
    QCOMPARE(form.AddrEdit->text(), "0");
    QCOMPARE(form.AddrEdit->alignment(), Qt::AlignCenter);
    whenShown(&form, [&] {
        QTest::keyClicks(form.NameEdit, "rx_buf");
        // Puts the cursor behind the shown 0, so the typed digits follow it.
        form.AddrEdit->setCursorPosition(1);
        QTest::keyClicks(form.AddrEdit, "1fx0");
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
    });
    QVERIFY(form.Execute(QPoint(10, 20)));
    // The underscore is not accepted in a name.
    QCOMPARE(form.NameEdit->text(), "rxbuf");
    // The 0 stays as a leading digit, and the x is dropped because it comes after 01f and so forms
    // no 0x prefix.
    QCOMPARE(form.AddrEdit->text(), "01f0");

    // The casts give both buttons one type, which the braced list needs for the loop.
    for (QAbstractButton *cancel : {static_cast<QAbstractButton *>(form.CancelButton),
                                    static_cast<QAbstractButton *>(form.CornerCancelButton)}) {
        whenShown(&form, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
        QVERIFY(!form.Execute(QPoint()));
    }
}

void tst_TreeEditWidgets::segmentAddressPrefix_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("resultCursor");
    // The shown 0 and the typed x form the prefix and vanish together; 7000 then goes into an
    // empty field.
    QTest::newRow("x typed after the shown 0") << "0" << 1 << "x7000"
                                               << ""
                                               << "7000" << 4;
    QTest::newRow("pasted into the emptied field") << "" << 0 << ""
                                                   << "0x7000"
                                                   << "7000" << 4;
    QTest::newRow("upper-case X typed") << "" << 0 << "0X1f"
                                        << ""
                                        << "1f" << 2;
    // The field passes through 07000 to 0x7000, then loses the prefix, which puts the cursor back
    // at 0.
    QTest::newRow("typed in front of digits") << "7000" << 0 << "0x"
                                              << ""
                                              << "7000" << 0;
    // The field briefly holds 0x1F20 with the cursor at 4. Removing two characters before it
    // leaves 1F20 and cursor 2, between the pasted and the old digits.
    QTest::newRow("pasted in front of digits") << "20" << 0 << ""
                                               << "0x1F"
                                               << "1F20" << 2;
}

// "0x7000" is the address 7000, not 07000: the prefix goes whole, the cursor stays in place.
void tst_TreeEditWidgets::segmentAddressPrefix()
{
    QFETCH(QString, shown);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    TMemSegmentForm form;
    // The form is not executed here; the field cleans its text without the dialog being shown.
    form.Prepare("New Flash Segment");
    form.AddrEdit->setText(shown);
    form.AddrEdit->setCursorPosition(cursor);
    QTest::keyClicks(form.AddrEdit, typed);
    if (!pasted.isEmpty())
        form.AddrEdit->insert(pasted);
    QTEST(form.AddrEdit->text(), "result");
    QTEST(form.AddrEdit->cursorPosition(), "resultCursor");
}

void tst_TreeEditWidgets::contextMenuItems()
{
    Test::ScriptedAsker asker;
    QWidget owner;
    TProject project;
    Test::MakeSavedProject(project);
    const TreeMenus menus = CreateTreeMenus(project, &owner);
    // Collects what a user would see, in menu order; hidden items and separators are left out.
    const auto shown = [](QMenu *menu) {
        QStringList texts;
        for (const QAction *action : menu->actions()) {
            if (action->isVisible() && !action->isSeparator())
                texts << action->text();
        }
        return texts;
    };
    QVERIFY(shown(menus.MemSegmentMnu).isEmpty()); // all four start hidden

    ProjectNode *folder = project.FilesNode->child(0);
    RenameFolder(project, folder, "R&D");
    ApplyTreeMenuPlan(menus, PlanTreeMenu(project, folder));
    // Qt reads a single & in an action's text as a shortcut mark, so the folder's name has its &
    // doubled to be shown as R&D.
    QCOMPARE(shown(menus.AddRemMenu),
             QStringList({"Rename \"R&&D\"", "New Folder", "Add File to Project",
                          "Remove \"R&&D\" from Project"}));
    QCOMPARE(TreeMenuPicture(menus.RemoveFileMnu), 53);

    AddFiles(project, folder, {"/p/main.c"});
    // A plan describes the tree at the moment it is made, so it is made and applied again after
    // each change.
    ApplyTreeMenuPlan(menus, PlanTreeMenu(project, folder->child(0)));
    QCOMPARE(shown(menus.AddRemMenu),
             QStringList({"New Folder", "Add File to Project", "Remove \"main.c\" from Project"}));
    QCOMPARE(TreeMenuPicture(menus.RemoveFileMnu), 52);
    ApplyTreeMenuPlan(menus, PlanTreeMenu(project, folder));
    // The folder now holds main.c, and only an empty folder is offered for removal.
    QCOMPARE(shown(menus.AddRemMenu),
             QStringList({"Rename \"R&&D\"", "New Folder", "Add File to Project"}));

    ProjectNode *segment = AddNewSegment(project, project.EepromSegmentsNode, "cal", "10");
    ApplyTreeMenuPlan(menus, PlanTreeMenu(project, segment));
    QCOMPARE(shown(menus.MemSegmentMnu), QStringList({"New EEPROM Segment", "Remove cal"}));
    // The node above the three segment kinds offers a new segment of each, and applying its plan
    // also hides the Remove item left from the segment.
    ApplyTreeMenuPlan(menus, PlanTreeMenu(project, project.MemoryNode));
    QCOMPARE(shown(menus.MemSegmentMnu),
             QStringList({"New Flash Segment", "New EEPROM Segment", "New RAM Segment"}));
}

QTEST_MAIN(tst_TreeEditWidgets)
#include "tst_treeeditwidgets.moc"
