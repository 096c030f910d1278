/*
 * Checks the project model in memory, without reading or writing project files. A caption is a
 * line of markup that also stores data: a picture tag, then a label or values held in anchors that
 * are found by their href key. The first tests feed plain strings to the functions that read and
 * change captions or take paths apart. The later ones work on a TProject, building the skeleton
 * first where nodes are needed, and cover defaults, menus, file lookup and the change signal.
 */
#include "project/captions.h"
#include "project/project.h"

#include <QSignalSpy>
#include <QTest>

using namespace Quilor;

namespace {

// Has text after the anchor, so a change of value can be seen to leave the unit alone.
const QString kClock = QStringLiteral("<IMG src=\"idx:31\"> <a href=\"clock\">8000000</A> Hz");
// The blank in front of "Standard" lies inside the anchor. Reading drops it, and writing a new
// value replaces it along with the old one.
const QString kPrintf =
    QStringLiteral("<IMG src=\"idx:75\"> printf: <a href=\"printf\"> Standard</A><BR>");
const QString kOutFormat =
    QStringLiteral("<IMG src=\"idx:79\"> Output Format: <a href=\"OutFormat\"> ihex</A><BR>");
// Two anchors in one caption, to show that a key reaches its own value and leaves the other as it
// was.
const QString kSegment = QStringLiteral(
    "<IMG src=\"idx:19\"> <a href=\"name\">boot</A>  at  <a href=\"addr\">1E000</A>");

} // namespace

class tst_ProjectModel : public QObject
{
    Q_OBJECT

private slots:
    void anchorValue_data();
    void anchorValue();
    void setAnchorValue_data();
    void setAnchorValue();
    void nodeLabel_data();
    void nodeLabel();
    void fileBaseName_data();
    void fileBaseName();
    void fileIconPrefix_data();
    void fileIconPrefix();
    void newProjectDefaults();
    void syncChoiceMenu_data();
    void syncChoiceMenu();
    void fileLookup();
    void modifiedSignal();
};

void tst_ProjectModel::anchorValue_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cpu") << "<IMG src=\"idx:30\"> <a href=\"cpu\">atmega128</A>"
                         << "cpu"
                         << "atmega128";
    QTest::newRow("clock before unit") << kClock << "clock"
                                       << "8000000";
    QTest::newRow("blank inside anchor dropped") << kPrintf << "printf"
                                                 << "Standard";
    QTest::newRow("segment name") << kSegment << "name"
                                  << "boot";
    QTest::newRow("segment address") << kSegment << "addr"
                                     << "1E000";
    // Without a closing tag the value runs to the end of the caption, and blanks are trimmed at
    // both ends.
    QTest::newRow("no closing tag") << "<a href=\"cpu\">  atmega8  "
                                    << "cpu"
                                    << "atmega8";
    // The skeleton leaves its anchor open and without a value, which reads as empty, not as an
    // error.
    QTest::newRow("skeleton caption") << "<IMG src=\"idx:30\"> <a href=\"cpu\">"
                                      << "cpu"
                                      << "";
    // The value ends at the first closing tag, so whatever was added behind it is never seen.
    QTest::newRow("same element twice reads first")
        << "<IMG src=\"idx:30\"> <a href=\"cpu\">atmega8</A>atmega16</A>"
        << "cpu"
        << "atmega8";
    // A missing key also gives an empty string, so the result alone can't tell "no such anchor"
    // from "no value yet".
    QTest::newRow("missing key") << kClock << "cpu"
                                 << "";
    QTest::newRow("key is case-sensitive") << kOutFormat << "outformat"
                                           << "";
}

void tst_ProjectModel::anchorValue()
{
    QFETCH(QString, caption);
    QFETCH(QString, key);
    QTEST(AnchorValue(caption, key), "expected");
}

// A row gives both the exact caption after the change and the value read back from it, because the
// two differ when the value has to be escaped.
void tst_ProjectModel::setAnchorValue_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("clock keeps unit") << kClock << "clock"
                                      << "16000000"
                                      << "<IMG src=\"idx:31\"> <a href=\"clock\">16000000</A> Hz"
                                      << "16000000";
    // The whole text between the tags is replaced, so the leading blank doesn't come back.
    QTest::newRow("printf loses its blank")
        << kPrintf << "printf"
        << "Minimalistic"
        << "<IMG src=\"idx:75\"> printf: <a href=\"printf\">Minimalistic</A><BR>"
        << "Minimalistic";
    QTest::newRow("output format") << kOutFormat << "OutFormat"
                                   << "srec"
                                   << "<IMG src=\"idx:79\"> Output Format: <a "
                                      "href=\"OutFormat\">srec</A><BR>"
                                   << "srec";
    QTest::newRow("address keeps name anchor")
        << kSegment << "addr"
        << "1F000"
        << "<IMG src=\"idx:19\"> <a href=\"name\">boot</A>  at  <a href=\"addr\">1F000</A>"
        << "1F000";
    // The value is put at the end and no closing tag is added. Reading still works, since an open
    // anchor runs to the end of the caption.
    QTest::newRow("skeleton gets value") << "<IMG src=\"idx:30\"> <a href=\"cpu\">"
                                         << "cpu"
                                         << "atmega8"
                                         << "<IMG src=\"idx:30\"> <a href=\"cpu\">atmega8"
                                         << "atmega8";
    // Stored escaped, so it adds no markup and reads back whole.
    QTest::newRow("value with < is kept whole")
        << kClock << "clock"
        << "12<3"
        << "<IMG src=\"idx:31\"> <a href=\"clock\">12&lt;3</A> Hz"
        << "12<3";
    // A key that isn't there changes nothing and adds no anchor, so the value is silently dropped
    // and reads back as empty.
    QTest::newRow("missing anchor leaves caption") << kClock << "cpu"
                                                   << "x" << kClock << "";
}

void tst_ProjectModel::setAnchorValue()
{
    QFETCH(QString, caption);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // The function returns a new caption and leaves storing it to the caller. Reading the result
    // back checks that writer and reader agree: "12<3" is stored as "12&lt;3" and comes out as
    // "12<3" again.
    const QString changed = WithAnchorValue(caption, key, value);
    QCOMPARE(changed, expected);
    QTEST(AnchorValue(changed, key), "readBack");
}

void tst_ProjectModel::nodeLabel_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder") << "<IMG src=\"idx:26\"> New_Folder"
                            << "New_Folder";
    QTest::newRow("file") << "<IMG src=\"idx:4\"> main.c"
                          << "main.c";
    // The first character goes even when there is no picture tag, so a caption must begin with one
    // for its label to come out whole.
    QTest::newRow("no picture loses first character") << "main.c"
                                                      << "ain.c";
}

void tst_ProjectModel::nodeLabel()
{
    QFETCH(QString, caption);
    QTEST(CaptionLabel(caption), "expected");
}

void tst_ProjectModel::fileBaseName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("project") << "/home/u/blink.qlr"
                             << "blink";
    QTest::newRow("source") << "main.c"
                            << "main";
    // The name is cut at the first place where the extension occurs, not at the last: the result
    // is "a" and not "a.c.b".
    QTest::newRow("extension repeated") << "a.c.b.c"
                                        << "a";
    // A name without an extension gives an empty string, not the name itself. Callers can't use
    // the result as a name without checking it.
    QTest::newRow("no extension") << "/src/Makefile"
                                  << "";
    // The dot in the folder name must not be taken for the start of the extension.
    QTest::newRow("dotted folder") << "/my.dir/uart.h"
                                   << "uart";
}

void tst_ProjectModel::fileBaseName()
{
    QFETCH(QString, path);
    QTEST(FileBaseName(path), "expected");
}

// The extension picks the icon, ignoring case. The expected strings end in a blank, so a file name
// can be appended directly to form a caption.
void tst_ProjectModel::fileIconPrefix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("c") << "/p/main.c"
                       << "<IMG src=\"idx:4\"> ";
    QTest::newRow("upper-case C") << "/p/MAIN.C"
                                  << "<IMG src=\"idx:4\"> ";
    QTest::newRow("header") << "blink.h"
                            << "<IMG src=\"idx:5\"> ";
    QTest::newRow("assembler") << "start.S"
                               << "<IMG src=\"idx:6\"> ";
    QTest::newRow("include") << "m128def.inc"
                             << "<IMG src=\"idx:7\"> ";
    QTest::newRow("other") << "notes.txt"
                           << "<IMG src=\"idx:8\"> ";
    // No extension is treated like an unknown one and gets the same icon.
    QTest::newRow("none") << "README"
                          << "<IMG src=\"idx:8\"> ";
}

void tst_ProjectModel::fileIconPrefix()
{
    QFETCH(QString, path);
    QTEST(FileIconPrefix(path), "expected");
}

void tst_ProjectModel::newProjectDefaults()
{
    TProject project;
    project.BuildProjectSkeleton();
    project.ApplyNewProjectDefaults();
    // Here the blank stands inside the bold tag instead of after the picture tag, unlike in file
    // and folder captions.
    QCOMPARE(project.RootNode->CaptionHtml, "<IMG src=\"idx:0\"><b> _NewProject</b>");
    QCOMPARE(project.MakefileName, "_NewProject.qlm");
    QCOMPARE(project.FilesNode->childCount(), 1);
    QCOMPARE(project.FilesNode->child(0)->ImageIndex, ImageTag::Folder);
    QCOMPARE(TProject::GetAnchorValue(project.CpuTypeNode, "cpu"), "atmega128");
    QCOMPARE(TProject::GetAnchorValue(project.ClockNode, "clock"), "8000000");
    // The checked items are compared apart from the captions, because setting a caption doesn't by
    // itself move the menu's check mark.
    QCOMPARE(project.OptimMenu.checkedText(), "Size");
    QCOMPARE(project.CharSignedMenu.checkedText(), "Unsigned");
    QCOMPARE(project.BitfSignedMenu.checkedText(), "Unsigned");
    QCOMPARE(project.PrintfMenu.checkedText(), "Standard");
    QCOMPARE(project.ScanfMenu.checkedText(), "Standard");
    QCOMPARE(project.OutFormatMenu.checkedText(), "ihex");
    QCOMPARE(project.DbgFormatMenu.checkedText(), "ELF/DWARF-2");
    // The three boxes start ticked, so a new project produces the list, map and makefile unless
    // they are turned off.
    for (const ProjectNode *box : {project.ListNode, project.MapNode, project.MakefileNode})
        QCOMPARE(box->ImageIndex, ImageTag::Checked);
    QVERIFY(project.MakefileNode->Expanded && project.RootNode->Expanded);
    QCOMPARE(project.OutputFilesNode->childCount(), 5);
}

// None of the expected items is "ELF/DWARF-2", which the defaults check. A sync that did nothing
// would therefore fail in each row.
void tst_ProjectModel::syncChoiceMenu_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("checked");
    QTest::newRow("exact") << "AVR-COFF"
                           << "AVR-COFF";
    QTest::newRow("ignoring case") << "avr-ext-coff"
                                   << "AVR-ext-COFF";
    QTest::newRow("unknown checks first item") << "DWARF-9"
                                               << "ELF/stabs";
    QTest::newRow("empty checks first item") << ""
                                             << "ELF/stabs";
}

void tst_ProjectModel::syncChoiceMenu()
{
    QFETCH(QString, value);
    TProject project;
    project.BuildProjectSkeleton();
    project.ApplyNewProjectDefaults();
    // Changes the caption only. The menu follows when SyncChoiceMenu reads the value back out of
    // that caption.
    project.SetAnchorValue(project.DbgFormatNode, "DbgFormat", value);
    project.SyncChoiceMenu(project.DbgFormatMenu, project.DbgFormatNode, "DbgFormat");
    QTEST(project.DbgFormatMenu.checkedText(), "checked");
    // The sync goes one way. For "DWARF-9" the menu falls back to "ELF/stabs", but the caption
    // must still read "DWARF-9", or opening a project would alter a setting it doesn't know.
    QCOMPARE(TProject::GetAnchorValue(project.DbgFormatNode, "DbgFormat"), value);
}

void tst_ProjectModel::fileLookup()
{
    TProject project;
    // Asking before the skeleton exists must simply find nothing.
    QCOMPARE(project.IndexOfFile("/p/main.c"), -1);
    project.BuildProjectSkeleton();
    // Set by hand, since a closed project reports no files even when its list is filled.
    project.IsOpen = true;
    for (const char *path : {"/p/main.c", "/p/drivers/uart.c"}) {
        // The list owns the entries, and tree nodes only point at them. An entry therefore has to
        // outlive the nodes that refer to it.
        project.FileList.push_back(
            std::make_unique<ProjectFileEntry>(ProjectFileEntry{QString::fromLatin1(path)}));
    }
    ProjectNode *folder = project.FilesNode->appendChild(
        std::make_unique<ProjectNode>("<IMG src=\"idx:26\"> drivers", ImageTag::Folder));
    // Only the second entry gets a node. The first is in the list but not in the tree, so looking
    // for its node below gives null.
    ProjectNode *uart = folder->appendChild(
        std::make_unique<ProjectNode>("uart.c", ImageTag::Plain, project.FileList[1].get()));

    // The path is cleaned before comparing: "/p/drivers/../drivers/uart.c" matches the stored
    // "/p/drivers/uart.c" at index 1.
    QCOMPARE(project.IndexOfFile("/p/drivers/../drivers/uart.c"), 1);
    QCOMPARE(project.IndexOfFile("/p/other.c"), -1);
    QCOMPARE(project.FindFileNode(1), uart);
    QCOMPARE(project.FindFileNode(0), nullptr);
    QVERIFY(IsInSubtree(project.FilesNode, uart));
    QVERIFY(!IsInSubtree(project.SettingsNode, uart));
    // A null node belongs to no subtree, so it may be passed without a check beforehand.
    QVERIFY(!IsInSubtree(project.FilesNode, nullptr));
    // Once the node is out of the tree, the search must give null and not the old pointer. From
    // here on uart is no longer used.
    project.TakeNode(uart);
    QCOMPARE(project.FindFileNode(1), nullptr);

    // The entries are still in the list; clearing the flag alone is enough to hide them from the
    // lookup.
    project.IsOpen = false;
    QCOMPARE(project.IndexOfFile("/p/main.c"), -1);
}

void tst_ProjectModel::modifiedSignal()
{
    TProject project;
    // Connected before the first change, because a spy records only what is emitted after it was
    // created.
    QSignalSpy spy(&project, &TProject::modifiedChanged);
    project.MarkModified();
    project.MarkModified();
    project.ResetFlags();
    // Three calls but two signals: the first mark turns the flag on, the second changes nothing
    // and stays silent, and the reset turns it off.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

// No application object is created. The signal test works without one, because the spy is called
// directly and needs no event loop.
QTEST_APPLESS_MAIN(tst_ProjectModel)
#include "tst_projectmodel.moc"
