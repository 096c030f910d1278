/*
 * Checks that a project survives the way between disk and the TProject tree, including odd or
 * damaged input, very deep folders and saves that fail. The loading tests write bytes into a
 * shared temporary directory, call LoadProject and compare the tree, often flattened to one line
 * of text so that a table row can state the whole outcome. LoadProject yields something that tests
 * as false on failure and otherwise lists the entries to reopen. The saving tests set FileName,
 * call SaveToFile and then read the bytes or load them into a second project. Where a test builds
 * a project itself, the skeleton comes before the defaults, which fill in its nodes.
 */
#include "project/project.h"
#include "project/projectloader.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

namespace {

// Stands in for an open editor: the writer only asks whether an entry has one.
constexpr EditorId kSomeEditor = 1;

// Wraps two fragments in a minimal project named p, with CRLF line ends. Either fragment may be
// empty, so a case supplies just the part it is about and the rest stays at what loading gives by
// itself.
QByteArray projectText(const QByteArray &files, const QByteArray &settings)
{
    return "<?xml version=\"1.0\"?>\r\n<Project>p\r\n<Files>\r\n" + files +
           "\r\n</Files>\r\n<Settings>\r\n" + settings + "\r\n</Settings>\r\n</Project>\r\n";
}

// The Files subtree and any node that ended up beside it under the root, as text: folders as
// "name{...}", files by node label with "*" when reopened.
QString filesDump(const TProject &p, const QList<ProjectFileEntry *> &reopen)
{
    // A std::function instead of auto, because the lambda has to call itself by name. It recurses
    // once per folder level, so it suits the small trees of these tests only.
    std::function<QString(const ProjectNode *)> dump = [&](const ProjectNode *node) {
        QStringList parts;
        for (qsizetype row = 0; row < node->childCount(); ++row) {
            const ProjectNode *child = node->child(row);
            QString text = TProject::GetNodeLabel(child);
            // The braces are added even without children, so an empty folder prints as "empty{}"
            // and can't be taken for a file.
            if (child->ImageIndex == ImageTag::Folder)
                text += u'{' + dump(child) + u'}';
            else if (reopen.contains(child->Entry))
                text += u'*';
            parts << text;
        }
        return parts.join(u' ');
    };
    QString result = dump(p.FilesNode);
    // The first two rows under the root belong to a normally read project. Only what lies after
    // them has strayed out of the Files subtree.
    for (qsizetype row = 2; row < p.RootNode->childCount(); ++row)
        result += QStringLiteral(" | root: ") + TProject::GetNodeLabel(p.RootNode->child(row));
    return result;
}

// Reports captions, menus and boxes separately on purpose: a menu is a second copy of a caption's
// value, and some cases expect the two to differ. Takes the project by non-const reference, unlike
// filesDump.
QString settingsDump(TProject &p)
{
    QStringList parts;
    // The key serves twice, to find the node and then the anchor inside its caption. Anchor keys
    // are case-sensitive, so the spelling must match the caption's.
    for (const char *key : {"cpu", "clock", "optim", "schar", "printf", "OutFormat", "DbgFormat"}) {
        const QString k = QString::fromLatin1(key);
        parts << k + u'=' + TProject::GetAnchorValue(p.NodeForKey(k), k);
    }
    parts << QStringLiteral("menus=") + p.OptimMenu.checkedText() + u',' +
                 p.CharSignedMenu.checkedText() + u',' + p.OutFormatMenu.checkedText() + u',' +
                 p.DbgFormatMenu.checkedText();
    // Three digits in the order list, map, makefile: 1 for a cleared box and 2 for a ticked one. A
    // file with list 0, map 1 and makefile 0 gives "boxes=121".
    parts << QStringLiteral("boxes=%1%2%3")
                 .arg(p.ListNode->ImageIndex)
                 .arg(p.MapNode->ImageIndex)
                 .arg(p.MakefileNode->ImageIndex);
    // Adds up the flash, EEPROM and RAM lists, so the figure tells how many segments were taken in
    // but not which list holds them.
    int segments = 0;
    for (const ProjectNode *list : {p.FlashSegmentsNode, p.EepromSegmentsNode, p.RamSegmentsNode})
        segments += int(list->childCount());
    parts << QStringLiteral("segments=%1").arg(segments);
    return parts.join(u';');
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a test once per row of the slot
// with the same name plus _data.
class tst_ProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void newProjectIsByteExact();
    void readsEveryPart();
    void roundTripIsByteExact_data();
    void roundTripIsByteExact();
    void namesSurviveSaving_data();
    void namesSurviveSaving();
    void fileElements_data();
    void fileElements();
    void settingsElements_data();
    void settingsElements();
    void randomBytesAndTruncationsLoseNothing();
    void deeplyNestedFolders();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();

private:
    // Shared by the whole run and removed with its contents when the test object goes. Tests
    // therefore use file names of their own, while the rows of one test overwrite the same file.
    QTemporaryDir m_dir;
};

void tst_ProjectFile::newProjectIsByteExact()
{
    TProject project;
    project.BuildProjectSkeleton();
    project.ApplyNewProjectDefaults();
    // Sets the flags of a project that was never saved. Without this the last check would pass
    // even if saving cleared nothing.
    project.IsOpen = project.IsNew = true;
    project.MarkModified();
    project.FileName = m_dir.filePath("_NewProject.qlr");
    QString error;
    QVERIFY2(project.SaveToFile(&error), qPrintable(error));
    // Compares raw bytes, so a change in line ends, blanks or attribute order fails too.
    QCOMPARE(Test::readBytes(project.FileName),
             Test::readBytes(Test::dataPath("projectfile/new-project.qlr")));
    QVERIFY(!project.IsModified && !project.IsNew);
}

void tst_ProjectFile::readsEveryPart()
{
    // Two folders deep, because the project refers to a file by a relative path that climbs out of
    // both. It has to resolve to "elsewhere" beside "a", still inside the temporary directory.
    const QString path = m_dir.filePath("a/b/rich.qlr");
    Test::writeBytes(path, Test::readBytes(Test::dataPath("projectfile/rich.qlr")));
    TProject project;
    const auto reopen = LoadProject(project, path);
    QVERIFY(reopen);
    QCOMPARE(project.Name, "R&D <rich>");
    QCOMPARE(project.MakefileName, "R&D <rich>.qlm");
    QCOMPARE(filesDump(project, *reopen),
             "main.c* drivers{uart.c deep{spi.s* empty{}}} Tom & Jerry{common.h a&b <c\".c} lib.c");
    // Files are numbered in reading order across folders, and folders don't count: main.c is 0,
    // uart.c 1, spi.s 2, common.h 3, the quoted name 4 and lib.c 5.
    QCOMPARE(project.FileList[5]->Path, m_dir.filePath("elsewhere/lib.c"));
    QVERIFY(project.IsOpen && !project.IsModified);
    QCOMPARE(settingsDump(project),
             "cpu=atmega328p;clock=16000000;optim=Level II;schar=Signed;printf=Floating Point;"
             "OutFormat=srec;DbgFormat=AVR-COFF;menus=Level II,Signed,srec,AVR-COFF;boxes=121;"
             "segments=4");
    // The four menus that follow the captions are synced after the read.
    QCOMPARE(project.PrintfMenu.checkedText(), "Floating Point");
    QCOMPARE(project.ScanfMenu.checkedText(), "Minimalistic");
}

void tst_ProjectFile::roundTripIsByteExact_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("every kind of element") << Test::dataPath("projectfile/rich.qlr");
    QTest::newRow("the example project")
        << QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink/blink.qlr");
}

void tst_ProjectFile::roundTripIsByteExact()
{
    QFETCH(QString, source);
    // Original and copy share one folder, since file paths are stored relative to the project.
    // Saving the copy elsewhere would change them and break the byte comparison.
    const QString folder = m_dir.filePath("a/b");
    const QByteArray original = Test::readBytes(source);
    Test::writeBytes(folder + "/original.qlr", original);

    TProject project;
    const auto reopen = LoadProject(project, folder + "/original.qlr");
    QVERIFY(reopen);
    // Loading only reports which files were open. The writer looks at OpenEditor, so without this
    // loop the open marks would be lost in the copy.
    for (ProjectFileEntry *entry : *reopen)
        entry->OpenEditor = kSomeEditor;
    project.FileName = folder + "/copy.qlr";
    QVERIFY(project.SaveToFile());
    QCOMPARE(Test::readBytes(project.FileName), original);
}

void tst_ProjectFile::namesSurviveSaving_data()
{
    QTest::addColumn<QString>("projectName");
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QString>("folderReadBack");
    // Neither may end the file's readable part there: the rest of the project would be lost.
    QTest::newRow("]]> in a folder name") << "p"
                                          << "a]]>b"
                                          << "a]]>b";
    QTest::newRow("]]> in the project name") << "x]]>y"
                                             << "f"
                                             << "f";
    // XML 1.0 has no way to hold these characters, not even escaped, so they can only be dropped.
    // The blank after \x1b also ends the escape; a "b" right behind it would be read as another
    // hex digit.
    QTest::newRow("control character in a folder name: dropped")
        << "p" << QStringLiteral("a\x1b b\x01") << "a b";
}

void tst_ProjectFile::namesSurviveSaving()
{
    QFETCH(QString, projectName);
    QFETCH(QString, folderName);
    TProject project;
    project.BuildProjectSkeleton();
    project.ApplyNewProjectDefaults();
    project.Name = projectName;
    // Replaces the caption of the one folder the defaults create. The picture tag has to stay in
    // front, because the label is taken from what follows it.
    project.SetCaption(project.FilesNode->child(0), "<IMG src=\"idx:26\"> " + folderName);
    project.FileName = m_dir.filePath("names.qlr");
    QVERIFY(project.SaveToFile());

    // Reads into a fresh project, so nothing left in the saved one can hide a loss.
    TProject read;
    QVERIFY(LoadProject(read, project.FileName));
    QCOMPARE(read.Name, projectName);
    QCOMPARE(read.FilesNode->childCount(), 1);
    QTEST(TProject::GetNodeLabel(read.FilesNode->child(0)), "folderReadBack");
    // The clock is a setting. Finding its default here shows that reading got past both names and
    // into the settings.
    QCOMPARE(TProject::GetAnchorValue(read.ClockNode, "clock"), "8000000");
}

// The attribute rows fit one rule: with attributes sorted by name, path has to come second. "open,
// path" and "lang, path" pass, "open, path, zone" passes too, but "mode, open, path" puts path
// third and path alone puts it first, so both add nothing.
void tst_ProjectFile::fileElements_data()
{
    QTest::addColumn<QByteArray>("files");
    QTest::addColumn<QString>("expected");
    QTest::newRow("open and path") << QByteArray("<File path=\"a.c\" open=\"1\"/>") << "a.c*";
    QTest::newRow("path only is ignored") << QByteArray("<File path=\"a.c\"/>") << "";
    QTest::newRow("third attribute sorting before path")
        << QByteArray("<File path=\"a.c\" open=\"1\" mode=\"x\"/>") << "";
    QTest::newRow("third attribute sorting after path")
        << QByteArray("<File zone=\"x\" path=\"a.c\" open=\"1\"/>") << "a.c*";
    QTest::newRow("other attribute before open: added, not reopened")
        << QByteArray("<File lang=\"c\" path=\"a.c\"/>") << "a.c";
    QTest::newRow("open 0") << QByteArray("<File path=\"a.c\" open=\"0\"/>") << "a.c";
    QTest::newRow("same path twice")
        << QByteArray("<File path=\"a.c\" open=\"0\"/><File path=\"a.c\" open=\"0\"/>")
        << "a.c a.c";
    QTest::newRow("windows separators")
        << QByteArray("<File path=\"drivers\\uart.c\" open=\"0\"/>") << "uart.c";
    QTest::newRow("start-end File form is no empty tag")
        << QByteArray("<File path=\"a.c\" open=\"1\"></File>") << "";
    // Inner runs of blanks, tabs and line ends become one blank, and those at the end go.
    QTest::newRow("folder blanks collapse")
        << QByteArray("<Folder>My \t  Folder\r\n</Folder>") << "My Folder{}";
    QTest::newRow("nested folders")
        << QByteArray("<Folder>x<Folder>y<File path=\"y/b.s\" open=\"0\"/></Folder></Folder>")
        << "x{y{b.s}}";
    // An empty name makes no folder node, yet the end tag still climbs one level, from Files to
    // the root. The next file therefore lands beside Files.
    QTest::newRow("nameless folder's end tag moves to root")
        << QByteArray("<Folder></Folder><File path=\"a.c\" open=\"0\"/>") << " | root: a.c";
}

void tst_ProjectFile::fileElements()
{
    QFETCH(QByteArray, files);
    const QString path = m_dir.filePath("files.qlr");
    Test::writeBytes(path, projectText(files, {}));
    TProject project;
    const auto reopen = LoadProject(project, path);
    QVERIFY(reopen);
    QTEST(filesDump(project, *reopen), "expected");
}

void tst_ProjectFile::settingsElements_data()
{
    // The dump of a bare skeleton. Captions without a value read as empty while their menus
    // already have an item checked, and the three boxes are ticked. Rows below repeat these values
    // for whatever their input leaves alone.
    const QString defaults = "cpu=;clock=;optim=;schar=;printf=Standard;OutFormat=ihex;"
                             "DbgFormat=ELF/DWARF-2;menus=None,Unsigned,ihex,ELF/DWARF-2;"
                             "boxes=222;segments=0";
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing elements keep the skeleton") << QByteArray() << defaults;
    // Some values are translated on the way in: optim 3 becomes "Level III" and unsign_char 0
    // becomes "Signed". The others are kept as text.
    QTest::newRow("every setting")
        << QByteArray("<CPU><type>atmega8</type><clock>1000000</clock></CPU>"
                      "<Flags><optim>3</optim><unsign_char>0</unsign_char>"
                      "<printf>Minimalistic</printf></Flags>"
                      "<gen_files><OutFormat>binary</OutFormat><DbgFormat>AVR-ext-COFF</DbgFormat>"
                      "<list>0</list><map>1</map><makefile>0</makefile></gen_files>")
        << "cpu=atmega8;clock=1000000;optim=Level III;schar=Signed;printf=Minimalistic;"
           "OutFormat=binary;DbgFormat=AVR-ext-COFF;menus=Level III,Signed,binary,AVR-ext-COFF;"
           "boxes=121;segments=0";
    // The lower-case cpu element is ignored, so cpu stays empty, while outformat and LIST are
    // accepted and turn the first box to 1.
    QTest::newRow("lower-case names count in gen_files only")
        << QByteArray("<cpu><type>atmega8</type></cpu><gen_files><outformat>srec</outformat>"
                      "<LIST>0</LIST></gen_files>")
        << "cpu=;clock=;optim=;schar=;printf=Standard;OutFormat=srec;DbgFormat=ELF/DWARF-2;"
           "menus=None,Unsigned,srec,ELF/DWARF-2;boxes=122;segments=0";
    // Caption and menu part here: the caption keeps the text from the file, and only the menu
    // falls back.
    QTest::newRow("unknown debug format checks the first item")
        << QByteArray("<gen_files><DbgFormat>DWARF-9</DbgFormat></gen_files>")
        << "cpu=;clock=;optim=;schar=;printf=Standard;OutFormat=ihex;DbgFormat=DWARF-9;"
           "menus=None,Unsigned,ihex,ELF/stabs;boxes=222;segments=0";
    QTest::newRow("same element twice reads as the first")
        << QByteArray("<CPU><type>atmega8</type><type>atmega16</type></CPU>")
        << "cpu=atmega8;clock=;optim=;schar=;printf=Standard;OutFormat=ihex;"
           "DbgFormat=ELF/DWARF-2;menus=None,Unsigned,ihex,ELF/DWARF-2;boxes=222;segments=0";
    // Of three segments only the one inside RAM counts. Its address stands before its name, so the
    // order of attributes doesn't matter here.
    QTest::newRow("segments only inside their lists")
        << QByteArray("<Memory><Segment name=\"a\" address=\"1\"/><RAM><Segment address=\"2\" "
                      "name=\"b\"/></RAM></Memory><Segment name=\"c\" address=\"3\"/>")
        << "cpu=;clock=;optim=;schar=;printf=Standard;OutFormat=ihex;DbgFormat=ELF/DWARF-2;"
           "menus=None,Unsigned,ihex,ELF/DWARF-2;boxes=222;segments=1";
}

void tst_ProjectFile::settingsElements()
{
    QFETCH(QByteArray, settings);
    const QString path = m_dir.filePath("settings.qlr");
    Test::writeBytes(path, projectText({}, settings));
    TProject project;
    QVERIFY(LoadProject(project, path));
    QTEST(settingsDump(project), "expected");
}

void tst_ProjectFile::randomBytesAndTruncationsLoseNothing()
{
    const QByteArray rich = Test::readBytes(Test::dataPath("projectfile/rich.qlr"));
    const QString path = m_dir.filePath("bad.qlr");
    QList<QByteArray> inputs;
    // Takes the prefixes of the file from zero bytes up to the whole, so input ends once at each
    // possible place, inside tags and names too.
    for (qsizetype length = 0; length <= rich.size(); ++length)
        inputs << rich.left(length);
    // A fixed seed gives the same inputs on each run, so a failure can be repeated.
    QRandomGenerator random(20261222);
    // Each round adds two inputs: 1 to 599 bytes of pure noise, and the good file with at most
    // eight of those bytes pushed in somewhere before its last byte.
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes(random.bounded(1, 600), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        inputs << bytes;
        QByteArray spliced = rich;
        spliced.insert(random.bounded(rich.size()), bytes.left(8));
        inputs << spliced;
    }
    // One project takes the inputs in turn, so a load also has to cope with what the previous one
    // left behind, whether that succeeded or was refused.
    TProject project;
    for (const QByteArray &input : inputs) {
        Test::writeBytes(path, input);
        QString error;
        if (!LoadProject(project, path, &error)) {
            // What names no project, or no plain one, is refused with a reason and left closed.
            QVERIFY(error.startsWith(u"Not a usable project: "));
            QVERIFY(!project.IsOpen && project.FileList.empty());
            continue;
        }
        QVERIFY(project.IsOpen && !project.IsModified);
        // The undamaged file lists six files. Cutting or splicing it may lose some but must not
        // invent more.
        QVERIFY(project.FileList.size() <= 6);
        // Whatever was read must save back.
        project.FileName = m_dir.filePath("resaved.qlr");
        QVERIFY(project.SaveToFile());
    }
}

void tst_ProjectFile::deeplyNestedFolders()
{
    // Deep enough that code recursing once per level, while reading the tree or destroying it,
    // would risk running out of stack.
    constexpr int kDepth = 10000;
    QByteArray files;
    for (int i = 0; i < kDepth; ++i)
        files += "<Folder>f\r\n";
    files += "<File path=\"deep.c\" open=\"1\"/>\r\n";
    for (int i = 0; i < kDepth; ++i)
        files += "</Folder>\r\n";
    const QString path = m_dir.filePath("deep.qlr");
    Test::writeBytes(path, projectText(files, {}));

    TProject project;
    const auto reopen = LoadProject(project, path);
    QVERIFY(reopen);
    QCOMPARE(reopen->size(), 1);
    int depth = 0;
    // Climbs the parent links in a loop, because filesDump would recurse through the whole depth.
    for (const ProjectNode *node = project.FindFileNode(0); node != project.FilesNode;
         node = node->parent())
        ++depth;
    // The count includes the file node itself: 10000 folders plus one step make 10001.
    QCOMPARE(depth, kDepth + 1);
}

void tst_ProjectFile::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("full disk") << true;
    QTest::newRow("read-only folder") << false;
}

void tst_ProjectFile::failedSaveKeepsOldFile()
{
    QFETCH(bool, fullDisk);
    const QString folder = m_dir.filePath(fullDisk ? "full" : "readonly");
    const QString path = folder + "/p.qlr";
    const QByteArray old = "old project, longer than the limit allows to be rewritten\r\n";
    Test::writeBytes(path, old);
    // A temporary directory is open to its owner alone. The search right lets the other user of
    // the read-only case reach the folder inside.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther);
    // Without write permission on the folder, no file can be created, renamed or removed in it,
    // while p.qlr can still be reached.
    if (!fullDisk)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::ExeOther);

    // Runs in a child process, because a file size limit or a change of user would otherwise stay
    // with the remaining tests. The result is 0 for a save that failed properly, 1 for one that
    // went through, and 2 if the error text is missing or the project no longer counts as
    // modified.
    const int result = Test::runInChild(
        [&] {
            TProject project;
            project.BuildProjectSkeleton();
            project.ApplyNewProjectDefaults();
            project.FileName = path;
            project.MarkModified();
            QString error;
            if (project.SaveToFile(&error))
                return 1;
            return project.IsModified && !error.isEmpty() ? 0 : 2;
        },
        {.fileSizeLimit = fullDisk ? 100 : -1, .asNobody = !fullDisk});
    // Comes before the checks, since a failing QCOMPARE returns at once and the temporary
    // directory couldn't then empty this folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(result, 0);
    QCOMPARE(Test::readBytes(path), old);
    // The old file must also be alone: a failed save may not leave a partly written one beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"p.qlr"});
}

// Runs the tests without creating an application object. The moc include below is needed because a
// class with Q_OBJECT is defined in this .cpp file.
QTEST_APPLESS_MAIN(tst_ProjectFile)
#include "tst_projectfile.moc"
