/*
 * Drives the project tree through real mouse, key and drag events, then checks node captions,
 * menus, dialogs and the project's modified state. Each test starts from a new workbench on a new
 * copy of the blink example, built in init() and torn down in cleanup(). Helpers turn a node or
 * link into a viewport point, and the tests send their clicks there. The value editor and the
 * segment dialog block the call that opens them, so their user actions are queued with whenShown()
 * beforehand; the menus do not block and are checked, triggered and hidden in line.
 */
#include "app/workbench.h"
#include "builder/knownprocessors.h"
#include "make/makegen.h"
#include "project/project.h"
#include "project/treeediting.h"
#include "project/ui/memorysegmentdialog.h"
#include "project/ui/projectcommands.h"
#include "project/ui/projecttreeeditor.h"
#include "project/ui/projecttreemodel.h"
#include "project/ui/projecttreeview.h"
#include "project/ui/valueeditor.h"
#include "shell/apppaths.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Quilor;

namespace {

// Runs `user` once a modal dialog has started its loop.
void whenShown(QDialog *dialog, std::function<void()> user)
{
    // A zero timer fires when an event loop next runs, which is the dialog's own loop once it is
    // executed. So this must be called before the click or trigger that opens the dialog, since
    // that call does not return until the dialog closes. Lambdas may capture locals by reference
    // for the same reason: the caller is still on the stack when they run.
    QTimer::singleShot(0, dialog, [dialog, user] {
        QVERIFY(dialog->isVisible());
        user();
    });
}

// Texts in menu order. Hidden actions and separators are skipped, so a comparison with the result
// also proves that no other item is offered.
QStringList visibleItems(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator())
            texts << action->text();
    }
    return texts;
}

} // namespace

// Tree editing on the real main window with the example project open.
class tst_ProjectTreeEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Answers the questions the program asks: a test fills `answers` before the command and reads
    // `questions` after it.
    Test::ScriptedAsker *m_asker = nullptr;
    Workbench *m_workbench = nullptr;

    TProject &project() { return Test::Probe(*m_workbench).Project(); }
    ProjectTreeView &tree() { return Test::Probe(*m_workbench).Tree(); }
    ProjectTreeEditor &editor() { return Test::Probe(*m_workbench).TreeEditor(); }
    const TreeMenus &menus() { return editor().Menus(); }
    QWidget *viewport() { return tree().viewport(); }

    // Finds a direct child by label, the first one if labels repeat, and gives null if there is
    // none. Without a parent it searches the top level of Files.
    ProjectNode *filesChild(const QString &label, ProjectNode *parent = nullptr)
    {
        parent = parent ? parent : project().FilesNode;
        for (qsizetype row = 0; row < parent->childCount(); ++row) {
            if (TProject::GetNodeLabel(parent->child(row)) == label)
                return parent->child(row);
        }
        return nullptr;
    }
    // A point of the viewport on the node's row, `x` pixels into its text.
    QPoint rowPoint(const ProjectNode *node, int x)
    {
        const QModelIndex index = tree().projectModel()->indexOf(node);
        // Scrolling comes first because visualRect() is in viewport coordinates and depends on the
        // scroll position. A point taken earlier may no longer fit once another row has been
        // scrolled to.
        tree().scrollTo(index);
        const QRect rect = tree().visualRect(index);
        return {rect.left() + x, rect.center().y()};
    }
    // A point on the node's link `key`, found with the tree's own hit test.
    QPoint linkPoint(const ProjectNode *node, const QString &key)
    {
        const QPoint start = rowPoint(node, 0);
        // Walks right from the row's left edge, one pixel at a time, until the hit test reports
        // this key on this node. The point returned lies two pixels further on, inside the link
        // rather than on its border.
        for (int x = 0; x < 600; ++x) {
            ProjectNode *hit = nullptr;
            if (editor().AnchorAt(start + QPoint(x, 0), &hit) == key && hit == node)
                return start + QPoint(x + 2, 0);
        }
        // A null point means the link was not found within 600 pixels; callers can test it with
        // isNull().
        return {};
    }
    void rightClick(const ProjectNode *node)
    {
        // 20 pixels in, on the row itself. The call returns with the menu still open, so the tests
        // hide it themselves.
        QTest::mouseClick(viewport(), Qt::RightButton, {}, rowPoint(node, 20));
    }

private slots:
    void init();
    void cleanup();
    void valueLinks_data();
    void valueLinks();
    void processorCompletions();
    void choiceLink();
    void checkBox();
    void filesMenu();
    void memoryMenuAndSegmentDialog();
    void dragAndDrop_data();
    void dragAndDrop();
};

// Runs before each test function and again before each data row, so no row sees the edits of
// another.
void tst_ProjectTreeEditor::init()
{
    QDir().mkpath(SettingsFolder());
    // Without the settings file, nothing stored by an earlier test can influence this one.
    QFile::remove(SettingsFilePath());
    QVERIFY(m_dir.isValid());
    const QString folder = m_dir.filePath(QStringLiteral("blink"));
    // The temporary directory lives as long as the test object, so files a previous test wrote
    // into the copy, such as spi.c, must go before the example is copied again.
    QDir(folder).removeRecursively();
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
    // Created before the workbench and deleted after it, so the asker is there for the workbench's
    // whole life.
    m_asker = new Test::ScriptedAsker;
    m_workbench = new Workbench;
    QVERIFY(Test::Probe(*m_workbench)
                .Commands()
                .LoadProjectFile(folder + QStringLiteral("/blink.qlr")));
    QVERIFY(project().IsOpen);
    TMainForm &window = m_workbench->Window();
    window.resize(1000, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Opens the folders too, so that nodes inside them, such as drivers/uart.c, have rows to
    // click.
    tree().expandAll();
}

void tst_ProjectTreeEditor::cleanup()
{
    delete m_workbench;
    delete m_asker;
}

void tst_ProjectTreeEditor::valueLinks_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("caption");
    // `typed` goes in key by key, so the input rule sees each character: "12MHz000000" loses M, H
    // and z and leaves 12000000.
    QTest::newRow("clock: digits only") << "clock"
                                        << "clock"
                                        << "12MHz000000"
                                        << "<IMG src=\"idx:31\"> <a href=\"clock\">12000000</A> Hz";
    // The hyphen is dropped, so "atmega-8" ends up as atmega8.
    QTest::newRow("cpu") << "cpu"
                         << "cpu"
                         << "atmega-8"
                         << "<IMG src=\"idx:30\"> <a href=\"cpu\">atmega8</A>";
    QTest::newRow("segment address in upper case")
        << "segment"
        << "addr"
        << "1fe0"
        << "<IMG src=\"idx:19\"> <a href=\"name\">boot</A>  at  <a href=\"addr\">1FE0</A>";
}

// A click on a value link opens the value editor beside the node with the link's input rule;
// OK puts the value into the caption and shows the modified marker.
void tst_ProjectTreeEditor::valueLinks()
{
    QFETCH(QString, node);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    ProjectNode *target = node == u"clock" ? project().ClockNode : project().CpuTypeNode;
    if (node == u"segment") {
        // The example's own nodes serve the other rows; this one needs a segment to edit. Adding
        // it counts as a change, so the modified flag is cleared before the spy is set up, and the
        // tree is expanded again to show the new row.
        target = AddNewSegment(project(), project().FlashSegmentsNode, "boot", "0");
        project().SetModified(false);
        tree().expandAll();
    }
    const QPoint at = linkPoint(target, key);
    QVERIFY(!at.isNull());
    QSignalSpy marker(&project(), &TProject::modifiedChanged);
    ValueEditor *valueEditor = editor().ValueEditorPopup;
    // Worked out before the click, because the new caption can change the node's text rectangle.
    // linkPoint() has already scrolled the row into place by now.
    const QPoint expectedAt =
        ValueEditorPosition(key, editor().NodeTextRect(target),
                            viewport()->mapToGlobal(QPoint(0, 0)), valueEditor->height());
    QPoint shownAt;
    whenShown(valueEditor, [&] {
        shownAt = valueEditor->pos();
        // Selecting the old value makes the first key replace it instead of adding to it.
        valueEditor->ValueEdit->selectAll();
        QTest::keyClicks(valueEditor->ValueEdit, typed);
        QTest::mouseClick(valueEditor->OkButton, Qt::LeftButton);
    });
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(editor().LastAnchor, key);
    QTEST(target->CaptionHtml, "caption");
    // One edit must signal the change exactly once.
    QCOMPARE(marker.count(), 1);
    QVERIFY(project().ModifiedMarkerShown());
    QCOMPARE(shownAt, expectedAt);
}

// The processor's editor offers what the installed avr-gcc knows, read from it once; other
// names are taken, shown in red with a hint.
void tst_ProjectTreeEditor::processorCompletions()
{
    int reads = 0;
    // Wraps the real lookup to count its calls; the count is checked after two edits of the
    // processor.
    editor().KnownProcessors = [&reads] {
        ++reads;
        return InstalledProcessors();
    };
    ValueEditor *valueEditor = editor().ValueEditorPopup;
    // Opens the processor's editor, types, lets `look` check the state while the dialog is open,
    // then accepts. A failed QVERIFY inside `look` returns from `look` alone, so OK is still
    // clicked and the dialog closes. The link point is searched anew each time, since the caption
    // changes between edits.
    const auto edit = [&](const QString &typed, const std::function<void()> &look) {
        whenShown(valueEditor, [&] {
            valueEditor->ValueEdit->selectAll();
            QTest::keyClicks(valueEditor->ValueEdit, typed);
            look();
            // The completion list is a popup of its own, so it is closed before the click on OK.
            valueEditor->ValueEdit->completer()->popup()->hide();
            QTest::mouseClick(valueEditor->OkButton, Qt::LeftButton);
        });
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, linkPoint(project().CpuTypeNode, "cpu"));
    };
    const auto red = [&] {
        return valueEditor->ValueEdit->palette().color(QPalette::Text) == QColor(Qt::red);
    };

    edit(QStringLiteral("attiny8"), [&] {
        QCompleter *completer = valueEditor->ValueEdit->completer();
        QVERIFY(completer && completer->popup()->isVisible());
        QStringList offered;
        // setCurrentRow() returns false past the last match, which ends the loop.
        for (int row = 0; completer->setCurrentRow(row); ++row)
            offered << completer->currentCompletion();
        QVERIFY(offered.contains(QStringLiteral("attiny85")));
        QVERIFY(!offered.contains(QStringLiteral("atmega328p")));
        // Every offer must contain the typed text: filtering by it may not shorten the list.
        QVERIFY(offered.filter(QStringLiteral("attiny8")).size() == offered.size());
        // Not a name until it is whole.
        QVERIFY(red() && valueEditor->HintLabel->isVisible());
        QTest::keyClicks(valueEditor->ValueEdit, QStringLiteral("5"));
        QVERIFY(!red() && !valueEditor->HintLabel->isVisible());
    });
    QCOMPARE(TProject::GetAnchorValue(project().CpuTypeNode, "cpu"), QStringLiteral("attiny85"));

    edit(QStringLiteral("atmega9999"), [&] {
        QVERIFY(red());
        QVERIFY(valueEditor->HintLabel->isVisible());
        QCOMPARE(valueEditor->HintLabel->text(),
                 QStringLiteral("Not a processor the installed avr-gcc knows"));
    });
    QCOMPARE(TProject::GetAnchorValue(project().CpuTypeNode, "cpu"), QStringLiteral("atmega9999"));
    QCOMPARE(reads, 1);

    // Other values have no completions.
    whenShown(valueEditor, [&] {
        // The same dialog object served the processor just before, so this also proves that its
        // completer, red text and hint were taken away again.
        QVERIFY(!valueEditor->ValueEdit->completer());
        QVERIFY(!red() && !valueEditor->HintLabel->isVisible());
        // Escape leaves the dialog without accepting a value.
        QTest::keyClick(valueEditor->ValueEdit, Qt::Key_Escape);
    });
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, linkPoint(project().ClockNode, "clock"));
}

void tst_ProjectTreeEditor::choiceLink()
{
    // The menus for choice links are looked up by the address of the project's own menu object.
    QMenu *printfMenu = menus().choice.value(&project().PrintfMenu);
    QVERIFY(!printfMenu->isVisible());
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, linkPoint(project().PrintfNode, "printf"));
    QVERIFY(printfMenu->isVisible());
    QCOMPARE(editor().LastAnchor, "printf");

    QAction *floating = printfMenu->findChild<QAction *>("PrintfFloat");
    QVERIFY(floating);
    floating->trigger();
    // trigger() runs the action but does not close the menu.
    printfMenu->hide();
    QVERIFY(floating->isChecked());
    // Counted from zero, so 2 is the third choice.
    QCOMPARE(project().PrintfMenu.checkedIndex(), 2);
    QCOMPARE(project().PrintfNode->CaptionHtml,
             "<IMG src=\"idx:75\"> printf: <a href=\"printf\">Floating Point</A><BR>");
    // The choice must reach the generated makefile, not just the caption; the makefile's lines end
    // in CR LF.
    QVERIFY(MakeGen::MakefileText(project()).contains("-Wl,-u,vfprintf -lprintf_flt\r\n"));
    QVERIFY(project().ModifiedMarkerShown());
}

void tst_ProjectTreeEditor::checkBox()
{
    ProjectNode *list = project().ListNode;
    // The same row reacts by position: 30 pixels in is the text and changes nothing, 4 pixels in
    // is the box and toggles it. The project must still be unmodified after the first click.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowPoint(list, 30)); // on the text
    QCOMPARE(list->ImageIndex, ImageTag::Checked);
    QVERIFY(!project().IsModified);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowPoint(list, 4)); // on the box
    QCOMPARE(list->ImageIndex, ImageTag::Unchecked);
    QVERIFY(project().ModifiedMarkerShown());
}

void tst_ProjectTreeEditor::filesMenu()
{
    QMenu *menu = menus().AddRemMenu;
    ProjectNode *drivers = filesChild("drivers");
    rightClick(drivers);
    QVERIFY(menu->isVisible());
    QCOMPARE(tree().SelectedNode(), drivers);
    QCOMPARE(visibleItems(menu),
             QStringList({"Rename \"drivers\"", "New Folder", "Add File to Project"}));

    // A new folder goes into the folder, which opens to show it.
    tree().collapse(tree().projectModel()->indexOf(drivers));
    // The folder was collapsed just before, so finding it expanded afterwards proves that the
    // command opened it.
    menus().NewFolderMnu->trigger();
    menu->hide();
    // Rows 0 and 1 are uart.c and uart.h, so the new folder comes third.
    QCOMPARE(TProject::GetNodeLabel(drivers->child(2)), "New_Folder");
    QVERIFY(tree().isExpanded(tree().projectModel()->indexOf(drivers)));

    // Renamed through the value editor, which takes any text.
    rightClick(drivers->child(2));
    QVERIFY(menu->isVisible());
    whenShown(editor().ValueEditorPopup, [this] {
        QCOMPARE(editor().ValueEditorPopup->text(), "New_Folder");
        // The spaces at both ends are trimmed and the inner one stays, giving "low level".
        editor().ValueEditorPopup->ValueEdit->setText(" low level ");
        QTest::keyClick(editor().ValueEditorPopup->ValueEdit, Qt::Key_Return);
    });
    menus().RenameFolderMnu->trigger();
    menu->hide();
    QCOMPARE(drivers->child(2)->CaptionHtml, "<IMG src=\"idx:26\"> low level");

    // A file of the folder: removable after a question; the folder is not while it has files.
    rightClick(filesChild("uart.c", drivers));
    QCOMPARE(visibleItems(menu),
             QStringList({"New Folder", "Add File to Project", "Remove \"uart.c\" from Project"}));
    m_asker->answers = {MsgResult::Yes};
    menus().RemoveFileMnu->trigger();
    menu->hide();
    QVERIFY(!filesChild("uart.c", drivers));
    // The file must leave the project's file list as well as the tree.
    QCOMPARE(project().IndexOfFile(m_dir.filePath("blink/drivers/uart.c")), -1);
    QCOMPARE(m_asker->questions.last().text, "Do you want to remove \"uart.c\" from the Project?");

    // Add File into the folder: a source whose base name is taken stops the command.
    rightClick(drivers);
    Test::writeBytes(m_dir.filePath("blink/spi.c"), "");
    Test::writeBytes(m_dir.filePath("blink/main.s"), "");
    // The first answer is the file selection, the second closes the message about the taken name.
    // spi.c comes first and is added; main.s then clashes with main.c, as both have the base name
    // main.
    m_asker->answers = {QStringList{m_dir.filePath("blink/spi.c"), m_dir.filePath("blink/main.s")},
                        MsgResult::Ok};
    menus().AddFileMnu->trigger();
    menu->hide();
    QVERIFY(filesChild("spi.c", drivers));
    QCOMPARE(m_asker->questions.last().text, "Name: main\n\ris already used by the project");

    // No menu for a setting outside Files and Memory.
    rightClick(project().ClockNode);
    QVERIFY(!menu->isVisible() && !menus().MemSegmentMnu->isVisible());
}

void tst_ProjectTreeEditor::memoryMenuAndSegmentDialog()
{
    QMenu *menu = menus().MemSegmentMnu;
    rightClick(project().MemoryNode);
    QCOMPARE(visibleItems(menu),
             QStringList({"New Flash Segment", "New EEPROM Segment", "New RAM Segment"}));
    menu->hide();

    ProjectNode *ram = project().RamSegmentsNode;
    rightClick(ram);
    // Clicked on the RAM group, the menu narrows to that kind of segment, while Memory itself
    // offers all three.
    QCOMPARE(visibleItems(menu), QStringList({"New RAM Segment"}));
    TMemSegmentForm *dialog = editor().MemSegmentForm;
    QPoint shownAt;
    whenShown(dialog, [&] {
        shownAt = dialog->pos();
        QCOMPARE(dialog->TitleLabel->text(), "  New RAM Segment");
        QCOMPARE(dialog->AddrEdit->text(), "0");
        QTest::keyClicks(dialog->NameEdit, "rx_buf");
        // The field starts with "0", so it is emptied first; otherwise the typed digits would join
        // it.
        dialog->AddrEdit->setText("");
        QTest::keyClicks(dialog->AddrEdit, "1a0");
        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
    });
    // Does not return until the queued user has pressed OK, so the new segment can be checked
    // right after.
    menus().NewRamSegmentMnu->trigger();
    menu->hide();
    QCOMPARE(ram->childCount(), 1);
    // The input rules show in the result: "rx_buf" loses its underscore and "1a0" becomes 1A0.
    QCOMPARE(ram->child(0)->CaptionHtml,
             "<IMG src=\"idx:19\"> <a href=\"name\">rxbuf</A>  at  <a href=\"addr\">1A0</A>");
    QVERIFY(tree().isExpanded(tree().projectModel()->indexOf(ram)));
    // Calculated after the dialog has closed, which relies on the group's row staying where it
    // was: the new segment is added below it.
    QCOMPARE(shownAt,
             SegmentDialogPosition(editor().NodeTextRect(ram),
                                   viewport()->mapToGlobal(QPoint(0, 0)), dialog->height()));

    rightClick(ram->child(0));
    QCOMPARE(visibleItems(menu), QStringList({"New RAM Segment", "Remove rxbuf"}));
    m_asker->answers = {MsgResult::Yes};
    menus().RemoveSegmentMnu->trigger();
    menu->hide();
    QCOMPARE(ram->childCount(), 0);
}

void tst_ProjectTreeEditor::dragAndDrop_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("accepted");
    // The part before the bar lists the top level, the part after it the drivers folder. Moving
    // uart.h onto main.c therefore gives "uart.h main.c drivers Include|uart.c".
    QTest::addColumn<QString>("files"); // the labels under Files, then under drivers
    QTest::newRow("onto a file: before it")
        << "drivers/uart.h"
        << "main.c" << true << "uart.h main.c drivers Include|uart.c";
    QTest::newRow("onto a folder: last child")
        << "main.c"
        << "drivers" << true << "drivers Include|uart.c uart.h main.c";
    QTest::newRow("onto a setting: refused")
        << "main.c"
        << "Clock" << false << "main.c drivers Include|uart.c uart.h";
}

void tst_ProjectTreeEditor::dragAndDrop()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    // Walks a path such as "drivers/uart.h" one label at a time. The null start makes filesChild()
    // begin at Files, and each node found is the parent for the next label.
    const auto byName = [this](const QString &name) {
        if (name == u"Clock")
            return project().ClockNode;
        ProjectNode *node = nullptr;
        for (const QString &part : name.split(u'/'))
            node = filesChild(part, node);
        return node;
    };
    ProjectNode *draggedNode = byName(dragged);
    ProjectNode *drivers = filesChild("drivers");
    const QPoint at = rowPoint(byName(target), 20);
    // Tells the editor which node is being dragged. The mime data below carries only the format
    // with an empty payload, so it cannot identify the node.
    editor().ProjectTreeViewStartDrag(draggedNode);

    // Drag events reach the widget that accepted the drag's entry, as during a real drag.
    QMimeData data;
    data.setData(ProjectTreeEditor::DragFormat(), {});
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted) {
        // A few pixels further along the same row, so the move differs from the entry but keeps
        // its target.
        const QPoint over = rowPoint(byName(target), 24);
        QDragMoveEvent move(over, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(tree().SelectedNode(), byName(target)); // the selection follows the pointer
        QDropEvent drop(over, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &drop);
    }
    const auto labels = [](const ProjectNode *node) {
        QStringList names;
        for (qsizetype row = 0; row < node->childCount(); ++row)
            names << TProject::GetNodeLabel(node->child(row));
        return names.join(u' ');
    };
    QTEST(QString(labels(project().FilesNode) + u'|' + labels(drivers)), "files");
    // A refused drag must leave the project unmodified, and an accepted one must mark it.
    QCOMPARE(project().IsModified, accepted);
    if (accepted)
        QCOMPARE(tree().SelectedNode(), draggedNode);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included because
// the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(tst_ProjectTreeEditor)
#include "tst_projecttreeeditor.moc"
