/*
 * Tests the edits a user makes in the project tree by calling the editing functions directly, with
 * no window. Most tests build a project in memory, often with richProject, find nodes through
 * nodeByName, run one edit and then compare captions, the outline of the Files subtree, the file
 * list or the modified state. The fixture ends with a clear modified flag, so a flag seen later
 * comes from the edit under test. A slot whose name ends in _data fills the rows that the slot of
 * the same name fetches by column name.
 */
#include "make/makegen.h"
#include "project/captions.h"
#include "project/project.h"
#include "project/treeediting.h"
#include "project/valueinput.h"
#include "shell/filenames.h"

#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Quilor;

// Both types are used as test data columns, and addColumn and QFETCH carry values through the
// meta-type system. The macro has to stand at global scope, so the names are qualified in spite of
// the using directive.
Q_DECLARE_METATYPE(Quilor::InputRule)
Q_DECLARE_METATYPE(Quilor::TreeMenu)

namespace {

// Looks at direct children only and compares labels, not caption markup. The first match wins: of
// two folders that are both called New_Folder, the second can't be reached this way.
ProjectNode *childNamed(const ProjectNode *parent, const QString &label)
{
    for (qsizetype row = 0; row < parent->childCount(); ++row) {
        if (TProject::GetNodeLabel(parent->child(row)) == label)
            return parent->child(row);
    }
    return nullptr;
}

// Files: Include[inc.h] src[main.c uart.c] spare[] notes.txt; a flash segment "boot" at 1E000 and
// a RAM segment "buf" at 100.
void richProject(TProject &project)
{
    // The saved project already has the folder Include as first child of Files, so the next line
    // takes it by position and doesn't create it.
    Test::MakeSavedProject(project);
    ProjectNode *include = project.FilesNode->child(0);
    AddFiles(project, include, {QStringLiteral("/work/p/inc.h")});
    // Nodes are appended in the order of the calls, which gives the outline above. The file list
    // gets the same order, inc.h, main.c, uart.c, notes.txt, and drop() compares against it.
    ProjectNode *src = NewFolder(project, project.FilesNode);
    RenameFolder(project, src, QStringLiteral("src"));
    AddFiles(project, src, {QStringLiteral("/work/p/main.c"), QStringLiteral("/work/p/uart.c")});
    // Stays empty on purpose of the tests: an empty folder can be removed, while Include and src
    // can't as long as they have children.
    RenameFolder(project, NewFolder(project, project.FilesNode), QStringLiteral("spare"));
    AddFiles(project, project.FilesNode, {QStringLiteral("/work/p/notes.txt")});
    AddNewSegment(project, project.FlashSegmentsNode, QStringLiteral("boot"),
                  QStringLiteral("1E000"));
    AddNewSegment(project, project.RamSegmentsNode, QStringLiteral("buf"), QStringLiteral("100"));
    // The calls above have marked the project modified. Without this reset no test could tell its
    // own edit from the building of the fixture.
    project.SetModified(false);
}

// "Files", "Memory", "Flash", "EEPROM", "RAM", "Clock", "Root", "boot", "buf", a name of the Files
// subtree as "src/main.c", or "" for none.
ProjectNode *nodeByName(const TProject &project, const QString &name)
{
    // The whole table is built on each call, so child(0) of the flash and RAM lists is read even
    // when another name is wanted. The callers use projects filled by richProject, where both
    // lists have a segment.
    const std::pair<const char *, ProjectNode *> fixed[] = {
        {"Files", project.FilesNode},
        {"Memory", project.MemoryNode},
        {"Flash", project.FlashSegmentsNode},
        {"EEPROM", project.EepromSegmentsNode},
        {"RAM", project.RamSegmentsNode},
        {"Clock", project.ClockNode},
        {"Root", project.RootNode},
        {"boot", project.FlashSegmentsNode->child(0)},
        {"buf", project.RamSegmentsNode->child(0)}};
    // Fixed names come first, so a file or folder directly below Files that had one of these
    // labels would not be found.
    for (const auto &[fixedName, node] : fixed) {
        if (name == QLatin1String(fixedName))
            return node;
    }
    // Splitting an empty string gives one empty part, so without this check the loop would search
    // Files for a child with an empty label.
    if (name.isEmpty())
        return nullptr;
    // Goes down one label for each part: "src/main.c" leads from Files to src and then to main.c.
    // Once a part has no match, node stays null for the rest of the path, so childNamed never gets
    // a null parent from here.
    ProjectNode *node = project.FilesNode;
    for (const QString &part : name.split(u'/'))
        node = node ? childNamed(node, part) : nullptr;
    return node;
}

// The Files subtree in one line: "Include[inc.h] src[main.c uart.c] spare[] notes.txt".
QString outline(const ProjectNode *node)
{
    // Rows are taken in tree order, so comparing outlines checks the position of a node among its
    // siblings as well as its parent.
    QStringList parts;
    for (qsizetype row = 0; row < node->childCount(); ++row) {
        const ProjectNode *child = node->child(row);
        QString part = TProject::GetNodeLabel(child);
        // Brackets are added for a folder even when it has no children. That keeps the empty
        // folder spare[] apart from a file with the same label.
        if (IsFolderNode(child))
            part += u'[' + outline(child) + u']';
        parts << part;
    }
    return parts.join(u' ');
}

// Follows the order of FileList, which is independent of the order in the tree. drop() uses this
// to show that a move leaves the list alone.
QStringList entryNames(const TProject &project)
{
    QStringList names;
    for (const auto &entry : project.FileList)
        names << FileNamePart(entry->Path);
    return names;
}

} // namespace

// The class holds no data: what a test needs it builds itself, so the slots don't depend on each
// other or on their order. Qt Test runs the private slots and pairs those ending in _data with
// their tests.
class tst_TreeEditing : public QObject
{
    Q_OBJECT

private slots:
    void inputRules_data();
    void inputRules();
    void valueEdit_data();
    void valueEdit();
    void valueEditorClosedWithoutChange();
    void choiceMenu_data();
    void choiceMenu();
    void checkBox();
    void contextMenus_data();
    void contextMenus();
    void folders();
    void addFiles_data();
    void addFiles();
    void removeFromFiles();
    void segments();
    void drop_data();
    void drop();
    void everyChangeMarksModified();
    void placement();
};

// typed is the raw input, kept what remains after filtering and stored what goes into the project.
// kept and stored differ in one row only, where 1e0f is kept and 1E0F stored.
void tst_TreeEditing::inputRules_data()
{
    QTest::addColumn<InputRule>("rule");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("stored");
    // Under this rule 0x is no prefix: the 0 is a digit like the others and only the x goes. 16, 0
    // and 10 close up to 16010.
    QTest::newRow("decimal") << InputRule::Decimal << "16 MHz, 0x10"
                             << "16010"
                             << "16010";
    // The leading 0x goes as a whole, including its 0; G and the minus sign go because they aren't
    // hex digits.
    QTest::newRow("hex stored upper case, C prefix dropped") << InputRule::Hexadecimal << "0x1e0fG-"
                                                             << "1e0f"
                                                             << "1E0F";
    // The leading 0X is dropped, which leaves 70x01. The second x is an invalid character and no
    // prefix, so the 0 before it stays and the result is 7001.
    QTest::newRow("hex: upper-case prefix; a later x is no prefix")
        << InputRule::Hexadecimal << "0X70x01"
        << "7001"
        << "7001";
    // Here 0x stands inside the text and not at its start, so only the x goes and the 0 stays:
    // 105, not 15.
    QTest::newRow("hex: an x after other digits") << InputRule::Hexadecimal << "10x5"
                                                  << "105"
                                                  << "105";
    // The last character is an accented e. A test for Unicode letters would let it pass, so this
    // row pins the limit to ASCII; the blank and the underscore go as well.
    QTest::newRow("letters and digits, ASCII only")
        << InputRule::LettersAndDigits << "at mega_128\u00e9"
        << "atmega128"
        << "atmega128";
    // Outer blanks and markup must survive both steps unchanged, so this rule neither trims nor
    // escapes.
    QTest::newRow("any text") << InputRule::AnyText << " My <b>src</b> "
                              << " My <b>src</b> "
                              << " My <b>src</b> ";
}

void tst_TreeEditing::inputRules()
{
    QFETCH(InputRule, rule);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(FilteredInput(rule, typed), kept);
    // Filtered text has to satisfy the rule it was filtered by, otherwise the editor could hold a
    // value that is then refused.
    QVERIFY(IsAcceptedText(rule, kept));
    // A text is accepted exactly when filtering would leave it as it is. Of the rows above only
    // "any text" takes the accepted side; the others check that the raw input is refused.
    QCOMPARE(IsAcceptedText(rule, typed), typed == kept);
    // QTEST compares with the column of that name in the current row, so this column needs no
    // QFETCH.
    QTEST(StoredValue(rule, kept), "stored");
}

// shown is the value the editor must open with, typed is the raw input and caption the node's
// complete markup afterwards. The markup is compared whole, so the parts around the edited anchor
// must stay as they were.
void tst_TreeEditing::valueEdit_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("key");
    QTest::addColumn<InputRule>("rule");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("caption");
    // Letters and blank go and the digits close up: 16 and 000000 give 16000000. Hz stands outside
    // the anchor, so it isn't offered for editing.
    QTest::newRow("clock takes digits only")
        << "Clock"
        << "clock" << InputRule::Decimal << "8000000"
        << "16MHz000000 "
        << "<IMG src=\"idx:31\"> <a href=\"clock\">16000000</A> Hz";
    QTest::newRow("cpu letters and digits") << "cpu"
                                            << "cpu" << InputRule::LettersAndDigits << "atmega128"
                                            << " atmega-8 "
                                            << "<IMG src=\"idx:30\"> <a href=\"cpu\">atmega8</A>";
    // Filtering keeps 1e0ff in lower case, as inputRules shows, so the upper case has to come from
    // a later step of the edit.
    QTest::newRow("segment address lower case stored upper case")
        << "boot"
        << "addr" << InputRule::Hexadecimal << "1E000"
        << "1e0ff"
        << "<IMG src=\"idx:19\"> <a href=\"name\">boot</A>  at  <a href=\"addr\">1E0FF</A>";
    // A segment caption has two anchors. Editing name must leave addr at 100, and the underscore
    // in the typed text is filtered out.
    QTest::newRow("segment name")
        << "buf"
        << "name" << InputRule::LettersAndDigits << "buf"
        << "rx_buf2"
        << "<IMG src=\"idx:19\"> <a href=\"name\">rxbuf2</A>  at  <a href=\"addr\">100</A>";
}

// The path of a link click: the editor opens with the anchor's value and the key's input rule,
// the typed text goes through that rule, OK stores it.
void tst_TreeEditing::valueEdit()
{
    QFETCH(QString, node);
    QFETCH(QString, key);
    QFETCH(InputRule, rule);
    QFETCH(QString, typed);
    TProject project;
    richProject(project);
    // nodeByName has no name for the CPU node, so this row is resolved here.
    ProjectNode *target = node == u"cpu" ? project.CpuTypeNode : nodeByName(project, node);
    // key is the href of the clicked anchor. The node alone isn't enough, because a segment has
    // both a name and an address to edit.
    const AnchorClick click = AnchorClickAction(project, target, key);
    // No menu means that the value is typed. choiceMenu() covers the keys whose value is picked
    // from a menu.
    QVERIFY(!click.menu);
    QCOMPARE(click.rule, rule);
    QTEST(click.text, "shown");

    // The order matters: filter the input, let FinishValueEdit compare it with the text shown at
    // opening and tidy it in place, then apply what is left.
    QString text = FilteredInput(click.rule, typed);
    FinishValueEdit(project, click.text, text);
    QVERIFY(ApplyValueEdit(project, target, key, text));
    QTEST(target->CaptionHtml, "caption");
    // The flag alone doesn't prove that the value was stored, since FinishValueEdit can set it for
    // an edit that is then cancelled. The marker on the next line is the stronger sign.
    QVERIFY(project.IsModified);
    QVERIFY(project.ModifiedMarkerShown());
}

void tst_TreeEditing::valueEditorClosedWithoutChange()
{
    TProject project;
    Test::MakeSavedProject(project);
    // Counts changes of the visible marker. It is separate from IsModified, which can become true
    // without this signal, as the cancelled edit below shows.
    QSignalSpy marker(&project, &TProject::modifiedChanged);
    const QString caption = project.ClockNode->CaptionHtml;

    // Blanks around the shown text are trimmed away: nothing was edited.
    QString text = QStringLiteral("  8000000 ");
    FinishValueEdit(project, QStringLiteral("8000000"), text);
    // The text is trimmed in place, through the argument, so the caller goes on with the trimmed
    // value.
    QCOMPARE(text, QStringLiteral("8000000"));
    QVERIFY(!project.IsModified);

    // Edited, then cancelled: the flag is set but no marker shows and no caption changes.
    text = QStringLiteral("123");
    FinishValueEdit(project, QStringLiteral("8000000"), text);
    QVERIFY(project.IsModified);
    QVERIFY(!project.ModifiedMarkerShown());
    QCOMPARE(marker.count(), 0);

    // Emptied and confirmed: the change is dropped.
    text = QStringLiteral("   ");
    FinishValueEdit(project, QStringLiteral("8000000"), text);
    // Blanks alone count as an empty value. ApplyValueEdit reports the refusal by returning false,
    // and the clock keeps its old caption.
    QVERIFY(!ApplyValueEdit(project, project.ClockNode, QStringLiteral("clock"), text));
    QCOMPARE(project.ClockNode->CaptionHtml, caption);
    QVERIFY(!project.ModifiedMarkerShown());

    // A later real change still shows the marker although the flag was already set.
    QVERIFY(ToggleCheckBox(project, project.MapNode));
    QVERIFY(project.ModifiedMarkerShown());
    // One signal for the whole test: none of the editors closed before it announced a change.
    QCOMPARE(marker.count(), 1);
}

// item is the zero-based position in the menu and itemName the name expected at that position, so
// a reordered menu makes the test fail. makefileLine is a complete line of the makefile.
void tst_TreeEditing::choiceMenu_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("itemName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("makefileLine");
    // The choice has to reach the linker flags: -u,vfprintf makes the linker ask for that symbol,
    // so that it is taken from the floating-point library named after it.
    QTest::newRow("printf floating point")
        << "printf" << 2 << "PrintfFloat"
        << "<IMG src=\"idx:75\"> printf: <a href=\"printf\">Floating Point</A><BR>"
        << "ELF_FLAGS += -Wl,-u,vfprintf -lprintf_flt";
    // Position and level are different numbers: the item at index 3 is Level II and gives -O2.
    QTest::newRow("optimisation level II")
        << "optim" << 3 << "LevelII1"
        << "<IMG src=\"idx:36\"> Optimization: <a href=\"optim\">Level II</A><BR>"
        << "COMMON_FLAGS += -O2";
    // Index 0 is a real choice and must not be taken for "nothing chosen". The makefile line is
    // compared exactly, so the two blanks before the equals sign count.
    QTest::newRow("debug format ELF/stabs")
        << "DbgFormat" << 0 << "DbgElfStabsMnu"
        << "<IMG src=\"idx:80\"> Debug Format: <a href=\"DbgFormat\">ELF/stabs</A><BR>"
        << "LINK_FLAGS  = $(COMMON_FLAGS) -gstabs";
}

void tst_TreeEditing::choiceMenu()
{
    QFETCH(QString, key);
    QFETCH(int, item);
    QFETCH(QString, makefileLine);
    TProject project;
    Test::MakeSavedProject(project);
    ProjectNode *node = project.NodeForKey(key);
    const AnchorClick click = AnchorClickAction(project, node, key);
    QVERIFY(click.menu);
    // Compares the menu objects themselves: the click hands out the project's own menu for the
    // key, so an item checked through it is the project's setting.
    QCOMPARE(click.menu, project.MenuForKey(key));

    QSignalSpy choice(&project, &TProject::choiceChanged);
    ChooseMenuItem(project, node, key, *click.menu, item);
    QCOMPARE(click.menu->checkedIndex(), item);
    QTEST(click.menu->itemNames()[click.menu->checkedIndex()], "itemName");
    QCOMPARE(choice.count(), 1);
    QTEST(node->CaptionHtml, "caption");
    QVERIFY(project.ModifiedMarkerShown());
    // The makefile ends its lines with CR LF. Searching the list of lines asks for a whole line,
    // where a search in the text would also accept the flag as part of a longer one.
    QVERIFY(QString::fromUtf8(MakeGen::MakefileText(project))
                .split(QStringLiteral("\r\n"))
                .contains(makefileLine));
}

// In a saved project the box for the list file starts checked, so the first toggle clears it and
// the second restores it.
void tst_TreeEditing::checkBox()
{
    TProject project;
    Test::MakeSavedProject(project);
    QVERIFY(ToggleCheckBox(project, project.ListNode));
    QCOMPARE(project.ListNode->ImageIndex, ImageTag::Unchecked);
    QVERIFY(project.ModifiedMarkerShown());
    // Clearing the box must also remove the list rule from the makefile, not only change the
    // picture in the tree.
    QVERIFY(
        !QString::fromUtf8(MakeGen::MakefileText(project)).contains(u"list:    $(PROJECT).lst"));
    QVERIFY(ToggleCheckBox(project, project.ListNode));
    QCOMPARE(project.ListNode->ImageIndex, ImageTag::Checked);
    // A node without a check box is left alone, and the false result says so.
    QVERIFY(!ToggleCheckBox(project, project.ClockNode));
    QVERIFY(!ToggleCheckBox(project, project.FilesNode->child(0))); // a folder
}

// rename and remove hold the full caption, with an empty string for a hidden item, so one column
// checks both visibility and text. picture belongs to the remove item: 53 for a folder, 52 for a
// file and 0 where the item is hidden.
void tst_TreeEditing::contextMenus_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<TreeMenu>("menu");
    QTest::addColumn<QString>("rename"); // "" hidden
    QTest::addColumn<QString>("remove"); // "" hidden
    QTest::addColumn<int>("picture");
    QTest::addColumn<QString>("adds"); // F, E, R: the new-segment items shown
    QTest::addColumn<QString>("removeSegment");
    QTest::newRow("Files") << "Files" << TreeMenu::AddRem << ""
                           << "" << 0 << ""
                           << "";
    // Include holds inc.h. The menu leaves out Remove here just as RemoveFromFiles refuses the
    // folder, so the two have to be changed together.
    QTest::newRow("folder with children is not removable")
        << "Include" << TreeMenu::AddRem << "Rename \"Include\""
        << "" << 0 << ""
        << "";
    QTest::newRow("empty folder") << "spare" << TreeMenu::AddRem << "Rename \"spare\""
                                  << "Remove \"spare\" from Project" << 53 << ""
                                  << "";
    // Rename is offered for folders only, in line with RenameFolder, which refuses a file.
    QTest::newRow("file") << "src/main.c" << TreeMenu::AddRem << ""
                          << "Remove \"main.c\" from Project" << 52 << ""
                          << "";
    // Memory is above all three lists and so offers all three kinds. Each list below it offers its
    // own kind only.
    QTest::newRow("Memory") << "Memory" << TreeMenu::MemSegment << ""
                            << "" << 0 << "FER"
                            << "";
    QTest::newRow("flash list") << "Flash" << TreeMenu::MemSegment << ""
                                << "" << 0 << "F"
                                << "";
    QTest::newRow("EEPROM list") << "EEPROM" << TreeMenu::MemSegment << ""
                                 << "" << 0 << "E"
                                 << "";
    // A segment offers the same new item as the list it is in, and its own removal as well.
    QTest::newRow("RAM segment") << "buf" << TreeMenu::MemSegment << ""
                                 << "" << 0 << "R"
                                 << "Remove buf";
    QTest::newRow("setting outside Files and Memory") << "Clock" << TreeMenu::None << ""
                                                      << "" << 0 << ""
                                                      << "";
    QTest::newRow("root") << "Root" << TreeMenu::None << ""
                          << "" << 0 << ""
                          << "";
    // The empty name makes nodeByName return null, so this row asks for the plan when no node was
    // hit.
    QTest::newRow("no node") << "" << TreeMenu::None << ""
                             << "" << 0 << ""
                             << "";
}

void tst_TreeEditing::contextMenus()
{
    QFETCH(QString, node);
    QFETCH(QString, rename);
    QFETCH(QString, remove);
    QFETCH(QString, removeSegment);
    TProject project;
    richProject(project);
    // The plan is plain data: visibility, captions and picture can be compared without showing a
    // menu.
    const TreeMenuPlan plan = PlanTreeMenu(project, nodeByName(project, node));
    QTEST(plan.menu, "menu");
    // A hidden item must also have an empty caption, because both checks read the same column.
    QCOMPARE(plan.renameFolderVisible, !rename.isEmpty());
    QCOMPARE(plan.renameFolderCaption, rename);
    QCOMPARE(plan.removeFileVisible, !remove.isEmpty());
    QCOMPARE(plan.removeFileCaption, remove);
    QTEST(plan.removeFilePicture, "picture");
    // The letters are added in the fixed order F, E, R, so comparing the text compares the set of
    // visible items.
    QString adds;
    if (plan.newFlashSegmentVisible)
        adds += u'F';
    if (plan.newEepromSegmentVisible)
        adds += u'E';
    if (plan.newRamSegmentVisible)
        adds += u'R';
    QTEST(adds, "adds");
    QCOMPARE(plan.removeSegmentVisible, !removeSegment.isEmpty());
    QCOMPARE(plan.removeSegmentCaption, removeSegment);
}

void tst_TreeEditing::folders()
{
    TProject project;
    richProject(project);
    ProjectNode *src = nodeByName(project, "src");
    // Collapsed first, so that adding a folder has to open src and announce it. Were src already
    // expanded, the checks below would say nothing.
    src->Expanded = false;
    QSignalSpy expanded(&project, &TProject::nodeExpanded);

    QVERIFY(NewFolder(project, src));
    QVERIFY(src->Expanded);
    QCOMPARE(expanded.count(), 1);
    // On a file the folder goes to the file's parent; names repeat.
    QVERIFY(NewFolder(project, nodeByName(project, "src/uart.c")));
    // The clock is outside the Files subtree, so there is no place for a folder and the result is
    // null.
    QVERIFY(!NewFolder(project, project.ClockNode));
    QCOMPARE(outline(project.FilesNode),
             "Include[inc.h] src[main.c uart.c New_Folder[] New_Folder[]] spare[] notes.txt");
    // src now has main.c, uart.c and two folders in rows 0 to 3, so row 2 is the folder that was
    // added first.
    ProjectNode *added = src->child(2);
    QCOMPARE(added->CaptionHtml, "<IMG src=\"idx:26\"> New_Folder");
    QCOMPARE(added->ImageIndex, ImageTag::Folder);

    QVERIFY(RenameFolder(project, added, "drivers"));
    QCOMPARE(added->CaptionHtml, "<IMG src=\"idx:26\"> drivers");
    QVERIFY(!RenameFolder(project, added, ""));
    QVERIFY(!RenameFolder(project, nodeByName(project, "src/main.c"), "x"));
    // The empty name and the attempt on a file must not have changed the label from the last
    // accepted rename.
    QCOMPARE(TProject::GetNodeLabel(added), "drivers");
}

// The rows pin the clash rule: C and assembler files clash when their names without extension are
// equal, whatever their case or folder. Headers and names without an extension are let through.
// existing is in the project before the command, chosen is what the command gets.
void tst_TreeEditing::addFiles_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("entries"); // file names of FileList after the command
    QTest::addColumn<QString>("error");
    // The message gives the name without its extension. Its line break is \n followed by \r, in
    // that order, and the comparison is exact.
    const QString taken = QStringLiteral("Name: main\n\ris already used by the project");
    QTest::newRow("main.c beside main.s refused")
        << QStringList{"/p/main.s"} << QStringList{"/p/lib/main.c"} << "main.s" << taken;
    // The message takes the spelling of the refused file: the project holds MAIN.S, yet the text
    // says main.
    QTest::newRow("letter case of names and extensions ignored")
        << QStringList{"/p/MAIN.S"} << QStringList{"/p/main.c"} << "MAIN.S"
        << "Name: main\n\ris already used by the project";
    QTest::newRow("main.h beside main.c accepted")
        << QStringList{"/p/main.c"} << QStringList{"/p/main.h"} << "main.c main.h"
        << "";
    QTest::newRow("same header twice")
        << QStringList{"/p/io.h"} << QStringList{"/p/io.h"} << "io.h io.h"
        << "";
    // The command isn't all or nothing. uart.c goes in, main.s is refused and ends the command,
    // and spi.c is left out although it clashes with nothing.
    QTest::newRow("three files, second collides: only the first added")
        << QStringList{"/p/main.c"} << QStringList{"/p/uart.c", "/p/main.s", "/p/spi.c"}
        << "main.c uart.c" << taken;
    // Each file is checked against the list as it has grown so far: a/main.c goes in first and
    // then blocks b/main.c. x.h comes after the clash and is left out.
    QTest::newRow("clash with a file added by the same command")
        << QStringList{} << QStringList{"/p/a/main.c", "/p/b/main.c", "/p/x.h"} << "main.c"
        << taken;
    // Only the message is escaped; the file list keeps the name exactly as it is on disk.
    QTest::newRow("markup in the taken name is shown as text")
        << QStringList{"/p/a<b>&c.s"} << QStringList{"/p/a<b>&c.c"} << "a<b>&c.s"
        << "Name: a&lt;b&gt;&amp;c\n\ris already used by the project";
    // Makefile and makefile differ only in case, yet both are kept because neither has an
    // extension.
    QTest::newRow("names without extension never clash")
        << QStringList{"/p/Makefile"} << QStringList{"/p/makefile", "/p/README"}
        << "Makefile makefile README"
        << "";
}

void tst_TreeEditing::addFiles()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, chosen);
    QFETCH(QString, entries);
    QFETCH(QString, error);
    TProject project;
    Test::MakeSavedProject(project);
    ProjectNode *include = project.FilesNode->child(0);
    // The earlier files go below Files and the command adds to Include. So the children of Include
    // are just the new files, and each clash with an earlier file is one across folders.
    AddFiles(project, project.FilesNode, existing);
    project.SetModified(false);

    const AddFilesResult result = AddFiles(project, include, chosen);
    QCOMPARE(result.errorHtml, error);
    QCOMPARE(entryNames(project).join(u' '), entries);
    // Taken from the real growth of the list. In the row with three files the list ends with two
    // entries, one of them old, so one was added and result.added must be uart.c alone.
    const qsizetype addedCount = project.FileList.size() - existing.size();
    QCOMPARE(result.added, chosen.mid(0, addedCount));
    // A command refused at its first file must leave the project unmodified.
    QCOMPARE(project.IsModified, addedCount > 0);
    QCOMPARE(include->childCount(), addedCount);
    for (qsizetype i = 0; i < addedCount; ++i) {
        const ProjectNode *node = include->child(i);
        // New entries go to the end of the list, so child i belongs to entry existing.size() + i.
        // The node points to the entry that the list holds, not to a copy.
        QCOMPARE(node->Entry, project.FileList[size_t(existing.size() + i)].get());
        QCOMPARE(node->CaptionHtml, FileIconPrefix(chosen[i]) + FileNamePart(chosen[i]));
        QCOMPARE(node->Entry->Path, chosen[i]);
    }
}

void tst_TreeEditing::removeFromFiles()
{
    TProject project;
    richProject(project);
    // main is used only until its removal. After that the test looks nodes up by name again, since
    // this one has left the tree.
    ProjectNode *main = nodeByName(project, "src/main.c");
    QCOMPARE(RemoveFromFilesQuestionHtml(main),
             "Do you want to remove \"main.c\" from the Project?");

    QVERIFY(!RemoveFromFiles(project, nodeByName(project, "Include"))); // has children
    QVERIFY(!RemoveFromFiles(project, project.FilesNode));
    QVERIFY(!RemoveFromFiles(project, project.ClockNode));
    // Covers the three refusals above together: a folder with children, Files itself and a node
    // outside Files.
    QVERIFY(!project.IsModified);

    QVERIFY(RemoveFromFiles(project, main));
    QVERIFY(RemoveFromFiles(project, nodeByName(project, "spare")));
    QCOMPARE(outline(project.FilesNode), "Include[inc.h] src[uart.c] notes.txt");
    // Removing spare takes nothing from this list, since a folder has no entry; only main.c is
    // gone.
    QCOMPARE(entryNames(project), QStringList({"inc.h", "uart.c", "notes.txt"}));
    // With main.c gone, uart.c moves from index 2 to 1. Looking it up by path and then by index
    // shows that the tree and the shifted list still agree.
    QCOMPARE(project.FindFileNode(project.IndexOfFile("/work/p/uart.c")),
             nodeByName(project, "src/uart.c"));
    QVERIFY(project.ModifiedMarkerShown());

    // The question is HTML: a file name is shown as text, not read as markup.
    AddFiles(project, project.FilesNode, {"/work/p/a<b>&c.h"});
    QCOMPARE(RemoveFromFilesQuestionHtml(nodeByName(project, "a<b>&c.h")),
             "Do you want to remove \"a&lt;b&gt;&amp;c.h\" from the Project?");
}

void tst_TreeEditing::segments()
{
    TProject project;
    Test::MakeSavedProject(project);
    QCOMPARE(NewSegmentTitle(project, project.EepromSegmentsNode), "New EEPROM Segment");
    // Memory contains the segment lists but isn't one itself, so there is no kind to name and the
    // title is empty.
    QCOMPARE(NewSegmentTitle(project, project.MemoryNode), "");

    // The address is given in lower case and has to appear as 1F0A in the caption, the same
    // treatment as for an edited address.
    ProjectNode *segment = AddNewSegment(project, project.EepromSegmentsNode, "cal", "1f0a");
    QVERIFY(segment);
    QCOMPARE(segment->CaptionHtml,
             "<IMG src=\"idx:19\"> <a href=\"name\">cal</A>  at  <a href=\"addr\">1F0A</A>");
    QVERIFY(project.EepromSegmentsNode->Expanded);
    QVERIFY(project.ModifiedMarkerShown());
    // Checks that the segment reaches the makefile under its name. The text stops at 0x, so the
    // address that follows isn't compared here.
    QVERIFY(QString::fromUtf8(MakeGen::MakefileText(project)).contains(u".cal=0x"));

    project.SetModified(false);
    // Refused in turn: no name, no address, a name with a character that is neither letter nor
    // digit, and a node that isn't a segment list. The unmodified flag afterwards covers all of
    // them.
    QVERIFY(!AddNewSegment(project, project.RamSegmentsNode, "", "100"));
    QVERIFY(!AddNewSegment(project, project.RamSegmentsNode, "buf", ""));
    QVERIFY(!AddNewSegment(project, project.RamSegmentsNode, "a<b", "100"));
    QVERIFY(!AddNewSegment(project, project.MemoryNode, "buf", "100"));
    QVERIFY(!project.IsModified);

    QCOMPARE(RemoveSegmentQuestionHtml(segment),
             "Do you want to remove segment \"cal\" from the Project?");
    // A name from a project file is shown as text.
    project.SetAnchorValue(segment, QStringLiteral("name"), QStringLiteral("c&d"));
    QCOMPARE(RemoveSegmentQuestionHtml(segment),
             "Do you want to remove segment \"c&amp;d\" from the Project?");
    // The list node isn't a segment and can't be removed; only its children can.
    QVERIFY(!RemoveSegment(project, project.EepromSegmentsNode));
    QVERIFY(RemoveSegment(project, segment));
    QCOMPARE(project.EepromSegmentsNode->childCount(), 0);
    QVERIFY(project.IsModified);
}

// accepted is what CanDropOn says about the target alone, moved is what DropNode returns. They
// differ where the target is fine but this dragged node can't go there.
void tst_TreeEditing::drop_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("outline");
    const QString unchanged = QStringLiteral("Include[inc.h] src[main.c uart.c] spare[] notes.txt");
    QTest::newRow("onto a file: placed before it")
        << "src/uart.c"
        << "notes.txt" << true << true << "Include[inc.h] src[main.c] spare[] uart.c notes.txt";
    QTest::newRow("onto the file before it")
        << "src/uart.c"
        << "src/main.c" << true << true << "Include[inc.h] src[uart.c main.c] spare[] notes.txt";
    // main.c is put before uart.c, where it already was. That still counts as a move, although the
    // outline doesn't change.
    QTest::newRow("onto the file after it") << "src/main.c"
                                            << "src/uart.c" << true << true << unchanged;
    QTest::newRow("onto a folder: its last child")
        << "notes.txt"
        << "Include" << true << true << "Include[inc.h notes.txt] src[main.c uart.c] spare[]";
    // Include is already a child of Files, so dropping it there takes it out of the first row and
    // puts it last.
    QTest::newRow("folder onto Files: last")
        << "Include"
        << "Files" << true << true << "src[main.c uart.c] spare[] notes.txt Include[inc.h]";
    // main.c lies inside src, so placing src before it would hang the folder below itself. The
    // target is still accepted, because CanDropOn isn't told what is dragged.
    QTest::newRow("folder into its own subtree") << "src"
                                                 << "src/main.c" << true << false << unchanged;
    QTest::newRow("onto itself") << "spare"
                                 << "spare" << true << false << unchanged;
    // Targets outside the Files subtree take no drop, so here the refusal comes from CanDropOn
    // already.
    QTest::newRow("onto a setting: refused") << "src/main.c"
                                             << "Clock" << false << false << unchanged;
    QTest::newRow("onto a segment list: refused") << "notes.txt"
                                                  << "Flash" << false << false << unchanged;
    QTest::newRow("Files is not dragged") << "Files"
                                          << "spare" << true << false << unchanged;
}

void tst_TreeEditing::drop()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    QFETCH(bool, moved);
    TProject project;
    richProject(project);
    ProjectNode *draggedNode = nodeByName(project, dragged);
    ProjectNode *targetNode = nodeByName(project, target);
    // A misspelt name in a data row gives null and ends the test here, before the nodes are used.
    QVERIFY(draggedNode && targetNode);
    QCOMPARE(CanDropOn(project, targetNode), accepted);
    // Needed for the modified check below. For Files onto spare the target is accepted but the
    // node isn't draggable, so the flag stays clear; for spare onto itself both are true and the
    // flag is set.
    const bool draggable = CanDrag(project, draggedNode);
    QCOMPARE(DropNode(project, draggedNode, targetNode), moved);
    QTEST(outline(project.FilesNode), "outline");
    // Every accepted drop counts as a change, even one that moves nothing.
    QCOMPARE(project.IsModified, accepted && draggable);
    // The file list keeps its order; only the tree moves.
    QCOMPARE(entryNames(project), QStringList({"inc.h", "main.c", "uart.c", "notes.txt"}));
}

// Every user edit marks the project modified and shows the marker; refused edits change nothing.
void tst_TreeEditing::everyChangeMarksModified()
{
    using Edit = std::function<void(TProject &)>;
    // The results of the calls are ignored in both tables; what counts is the modified state they
    // leave behind.
    const std::pair<const char *, Edit> changes[] = {
        {"value",
         [](TProject &p) {
             ApplyValueEdit(p, p.CpuTypeNode, "cpu", "atmega8");
         }},
        {"choice",
         [](TProject &p) {
             ChooseMenuItem(p, p.CharNode, "schar", p.CharSignedMenu, 1);
         }},
        {"check box",
         [](TProject &p) {
             ToggleCheckBox(p, p.MakefileNode);
         }},
        {"new folder",
         [](TProject &p) {
             NewFolder(p, p.FilesNode);
         }},
        {"rename",
         [](TProject &p) {
             RenameFolder(p, nodeByName(p, "spare"), "x");
         }},
        {"add file",
         [](TProject &p) {
             AddFiles(p, p.FilesNode, {"/work/p/x.h"});
         }},
        {"remove file",
         [](TProject &p) {
             RemoveFromFiles(p, nodeByName(p, "notes.txt"));
         }},
        {"add segment",
         [](TProject &p) {
             AddNewSegment(p, p.RamSegmentsNode, "b", "1");
         }},
        {"remove segment",
         [](TProject &p) {
             RemoveSegment(p, nodeByName(p, "boot"));
         }},
        {"drop",
         [](TProject &p) {
             DropNode(p, nodeByName(p, "notes.txt"), p.FilesNode);
         }},
    };
    // Each edit gets a fresh project, since a flag set by the edit before it would hide one that
    // fails to set it. The name is passed to QVERIFY2, so a failure tells which edit it was.
    for (const auto &[name, change] : changes) {
        TProject project;
        richProject(project);
        change(project);
        QVERIFY2(project.IsModified && project.ModifiedMarkerShown(), name);
    }
    // These calls are well formed but must be turned down: an empty value, an empty label, main.s
    // beside the main.c in src, and a drop onto a node outside Files.
    const std::pair<const char *, Edit> refused[] = {
        {"empty value",
         [](TProject &p) {
             ApplyValueEdit(p, p.CpuTypeNode, "cpu", "");
         }},
        {"empty rename",
         [](TProject &p) {
             RenameFolder(p, nodeByName(p, "spare"), "");
         }},
        {"name clash",
         [](TProject &p) {
             AddFiles(p, p.FilesNode, {"/work/p/main.s"});
         }},
        {"drop on setting",
         [](TProject &p) {
             DropNode(p, nodeByName(p, "notes.txt"), p.MapNode);
         }},
    };
    for (const auto &[name, change] : refused) {
        TProject project;
        richProject(project);
        change(project);
        QVERIFY2(!project.IsModified, name);
    }
}

// origin is added to the text's rectangle, so all three editors get y = 400 + 20. For clock, x is
// 8 beyond the right edge: 300 + 110 + 8 = 418; for name it is 50 from the left edge: 300 + 10 +
// 50 = 360. The right edge here is left plus width; QRect::right() would return 109, the last
// column inside.
void tst_TreeEditing::placement()
{
    const QRect text(10, 20, 100, 16); // right edge 110, bottom edge 36
    const QPoint origin(300, 400);
    QCOMPARE(ValueEditorPosition("clock", text, origin, 25), QPoint(418, 420));
    QCOMPARE(ValueEditorPosition("name", text, origin, 25), QPoint(360, 420));
    QCOMPARE(RenameEditorPosition(text, origin, 25), QPoint(398, 420));
    QCOMPARE(SegmentDialogPosition(text, origin, 120), QPoint(312, 304));
}

// Creates no application object, which is enough as no widget or event loop is used here. The moc
// file has to be included because the class with Q_OBJECT is defined in this source file.
QTEST_APPLESS_MAIN(tst_TreeEditing)
#include "tst_treeediting.moc"
