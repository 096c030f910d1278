/*
 * Tests the text of the generated makefile, the check that keeps unfit project values out of it,
 * and the writing of the file together with its compilation database. Most tests start from a
 * saved project in memory, change one setting, segment or file, and look for whole lines in the
 * generated text. Two golden files pin that text byte for byte. The last two tests work in a
 * temporary folder, where time stamps show which files were rewritten and, in the final one, a
 * real make shows what gets built again.
 */
#include "make/compilecommands.h"
#include "make/makefilecheck.h"
#include "make/makegen.h"
#include "project/project.h"
#include "project/projectloader.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace Quilor;

namespace {

// Appends a segment as the list's last child. Its name and address sit in the anchors "name" and
// "addr", the keys under which valueRefusals() later changes and reads them.
void addSegment(TProject &project, ProjectNode *list, const QString &name, const QString &address)
{
    project.InsertNode(
        list, list->childCount(),
        std::make_unique<ProjectNode>(QStringLiteral("<IMG src=\"idx:19\"> <a href=\"name\">") +
                                      name + QStringLiteral("</A>  at  <a href=\"addr\">") +
                                      address + QStringLiteral("</A>")));
}

QDateTime modified(const QString &path)
{
    // A new QFileInfo for each call, since a kept one may answer from its cache and miss a
    // rewrite.
    return QFileInfo(path).lastModified();
}

// Moves a file's time stamp back, so that a rewrite shows however fast the test runs.
void age(const QString &path)
{
    QFile file(path);
    // setFileTime needs an open file. ReadWrite keeps the content, where WriteOnly alone would
    // empty it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                             QFileDevice::FileModificationTime));
}

// The makefile holds every line of `present` and none of `absent`.
void verifyLines(const TProject &project, const QStringList &present, const QStringList &absent)
{
    // Lines are compared whole, so leading tabs and double blanks in the expected text matter, and
    // a line that merely starts the same way does not count. Splitting at CR LF also means that a
    // line ended by a bare line feed would not be found.
    const QStringList lines =
        QString::fromUtf8(MakeGen::MakefileText(project)).split(QStringLiteral("\r\n"));
    for (const QString &line : present)
        QVERIFY2(lines.contains(line), qPrintable(line));
    for (const QString &line : absent)
        QVERIFY2(!lines.contains(line), qPrintable(line));
}

} // namespace

class tst_MakeGen : public QObject
{
    Q_OBJECT

private slots:
    void goldenMakefiles_data();
    void goldenMakefiles();
    void settings_data();
    void settings();
    void segments_data();
    void segments();
    void sources_data();
    void sources();
    void upperCaseRules_data();
    void upperCaseRules();
    void namesReachingOptions_data();
    void namesReachingOptions();
    void valueRefusals_data();
    void valueRefusals();
    void writeMakefile();
    void rebuildsWhatChanged();
};

void tst_MakeGen::goldenMakefiles_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("blink") << "makegen/blink";
    // Both folders name their files blink.qlr and blink.qlm; only the folder tells the cases
    // apart.
    QTest::newRow("AVR-COFF with an EEPROM segment") << "makegen/cal";
}

void tst_MakeGen::goldenMakefiles()
{
    QFETCH(QString, folder);
    TProject project;
    QVERIFY(LoadProject(project, Test::dataPath(folder + "/blink.qlr")));
    // Compared as bytes, line ends included, so any change to the generator's output has to be
    // matched in the golden files.
    QCOMPARE(MakeGen::MakefileText(project),
             Test::readBytes(Test::dataPath(folder + "/blink.qlm")));
}

// A row names one setting by its key, the value it gets, and the lines that must and must not
// result. Settings that a row does not mention keep the defaults of the saved project.
void tst_MakeGen::settings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("optimisation none")
        << "optim"
        << "None" << QStringList{"COMMON_FLAGS += -O0"} << QStringList{"COMMON_FLAGS += -Os"};
    QTest::newRow("optimisation level II")
        << "optim"
        << "Level II" << QStringList{"COMMON_FLAGS += -O2"} << QStringList{};
    // A value that is not in the menu falls back to no optimisation instead of reaching the
    // compiler.
    QTest::newRow("unknown optimisation is O0")
        << "optim"
        << "Fastest" << QStringList{"COMMON_FLAGS += -O0"} << QStringList{};
    // The char and the bit-field setting each control one flag. This row and the next check that
    // switching one to signed leaves the other's flag in place.
    QTest::newRow("signed char") << "schar"
                                 << "Signed" << QStringList{"COMMON_FLAGS += -funsigned-bitfields"}
                                 << QStringList{"COMMON_FLAGS += -funsigned-char"};
    QTest::newRow("signed bit-fields") << "sbitf"
                                       << "Signed" << QStringList{"COMMON_FLAGS += -funsigned-char"}
                                       << QStringList{"COMMON_FLAGS += -funsigned-bitfields"};
    // Floating point needs the larger printf library, and -lm has to stay beside it.
    QTest::newRow("printf floating point")
        << "printf"
        << "Floating Point"
        << QStringList{"ELF_FLAGS += -Wl,-u,vfprintf -lprintf_flt", "ELF_FLAGS += -lm"}
        << QStringList{};
    QTest::newRow("scanf minimalistic")
        << "scanf"
        << "Minimalistic" << QStringList{"ELF_FLAGS += -Wl,-u,vfscanf -lscanf_min"}
        << QStringList{};
    // Only the format passed to the tool changes. The file names stay, so whatever expects a .hex
    // file still finds it.
    QTest::newRow("binary output keeps .hex names")
        << "OutFormat"
        << "binary"
        << QStringList{"\t$(ROMIZER) $(FLASH_FLAGS) -O binary $(PROJECT).elf $(PROJECT).hex",
                       "\t$(ROMIZER) $(EEPROM_FLAGS) -O binary $(PROJECT).elf "
                       "$(PROJECT)_eeprom.hex"}
        << QStringList{};
    // Debug data in the ELF file itself needs no conversion, so the COFF tool line and the coff
    // target must be gone.
    QTest::newRow("ELF/stabs") << "DbgFormat"
                               << "ELF/stabs"
                               << QStringList{"LINK_FLAGS  = $(COMMON_FLAGS) -gstabs",
                                              "all: elf flash eep list"}
                               << QStringList{"COFFCONVERT  = $(ROMIZER) --debugging",
                                              "coff:    $(PROJECT).cof"};
    // The COFF formats add a target to "all" and a conversion step, and the ELF debug flag is not
    // used.
    QTest::newRow("AVR-ext-COFF")
        << "DbgFormat"
        << "AVR-ext-COFF"
        << QStringList{"all: elf flash eep list extcoff", "extcoff: $(PROJECT).cof",
                       "\t$(COFFCONVERT) -O coff-ext-avr $< $(PROJECT).cof",
                       "COFFCONVERT += --change-section-address .eeprom-0x810000"}
        << QStringList{"LINK_FLAGS  = $(COMMON_FLAGS) -ggdb"};
    // Without a listing three things go together: the target in "all", its rule and the
    // assembler's listing option. For this key and for map the value column is not read;
    // settings() just clears the check box.
    QTest::newRow("no list") << "list"
                             << "0" << QStringList{"all: elf flash eep"}
                             << QStringList{"COMPILE_FLAGS += -Wa,-acdhlmns=$(<:.c=.lst)",
                                            "list:    $(PROJECT).lst",
                                            "$(PROJECT).lst: $(PROJECT).elf"};
    // The first ELF_FLAGS line assigns with "=" and the later ones append. Without the map option
    // the cross-reference option has to take over that first place.
    QTest::newRow("no map: the two fixed linker options")
        << "map"
        << "0" << QStringList{"ELF_FLAGS  = -Wl,--cref", "ELF_FLAGS += -lm"}
        << QStringList{"ELF_FLAGS  = -Wl,-Map=$(PROJECT).map"};
    // The blank after the equals sign belongs to the expected line.
    QTest::newRow("empty cpu") << "cpu"
                               << "" << QStringList{"CPU = "} << QStringList{};
}

// Each row changes one setting the way the tree does: anchors by value, choice menus by click,
// check boxes by their image tag.
void tst_MakeGen::settings()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    TProject project;
    Test::MakeSavedProject(project);
    if (key == u"list" || key == u"map") {
        project.SetImageIndex(key == u"list" ? project.ListNode : project.MapNode,
                              ImageTag::Unchecked);
    } else {
        ProjectNode *node = project.NodeForKey(key);
        project.SetAnchorValue(node, key, value);
        // The menu's check mark has to follow the anchor's value. For a value outside the menu,
        // such as "Fastest", indexOf gives -1, which max turns into 0, the first item.
        if (ChoiceMenu *menu = project.MenuForKey(key))
            project.CheckMenuItem(*menu, std::max(0, menu->indexOf(value)));
    }
    verifyLines(project, present, absent);
}

// The linker sees RAM at 0x800000 and EEPROM at 0x810000, so those addresses are added to an
// offset, while flash addresses are used as they stand.
void tst_MakeGen::segments_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // The address is read as hexadecimal: 0x800000 plus 0x60 gives 0x800060.
    QTest::newRow("RAM 60") << "ram"
                            << "ext"
                            << "60" << QStringList{"ELF_FLAGS += -Wl,-section-start=.ext=0x800060"}
                            << QStringList{};
    QTest::newRow("EEPROM 0") << "eeprom"
                              << "cal"
                              << "0"
                              << QStringList{"EEPROM_FLAGS += -j .cal",
                                             "EEPROM_FLAGS += --change-section-lma .cal=0x0",
                                             "ELF_FLAGS += -Wl,-section-start=.cal=0x810000"}
                              << QStringList{};
    // The two lines treat the address differently. The load address copies the typed "ff", while
    // the start is calculated, 0x810000 plus 0xFF, and printed in upper case as 0x8100FF.
    QTest::newRow("EEPROM ff: upper-case start, address as typed")
        << "eeprom"
        << "cal"
        << "ff"
        << QStringList{"EEPROM_FLAGS += --change-section-lma .cal=0xff",
                       "ELF_FLAGS += -Wl,-section-start=.cal=0x8100FF"}
        << QStringList{};
    // "0x1G" is not a hexadecimal number, so there is no start to calculate. It must not count as
    // 0 either, which would put the segment at the beginning of the EEPROM.
    QTest::newRow("EEPROM address not hexadecimal")
        << "eeprom"
        << "cal"
        << "0x1G"
        << QStringList{"EEPROM_FLAGS += -j .cal",
                       "EEPROM_FLAGS += --change-section-lma .cal=0x0x1G"}
        << QStringList{"ELF_FLAGS += -Wl,-section-start=.cal=0x810000"};
    QTest::newRow("RAM address not hexadecimal")
        << "ram"
        << "ext"
        << "xyz" << QStringList{} << QStringList{"ELF_FLAGS += -Wl,-section-start=.ext=0x800000"};
    // The text segment gets its start address like any other, but no -j line of its own.
    QTest::newRow("flash text segment: no extra section")
        << "flash"
        << "text"
        << "100" << QStringList{"ELF_FLAGS += -Wl,-section-start=.text=0x100"}
        << QStringList{"FLASH_FLAGS += -j .text"};
    QTest::newRow("flash address copied unconverted")
        << "flash"
        << "boot"
        << "1e000"
        << QStringList{"FLASH_FLAGS += -j .boot", "ELF_FLAGS += -Wl,-section-start=.boot=0x1e000"}
        << QStringList{};
}

void tst_MakeGen::segments()
{
    QFETCH(QString, list);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    TProject project;
    Test::MakeSavedProject(project);
    // Any list name other than ram and eeprom means flash.
    ProjectNode *node = list == u"ram"      ? project.RamSegmentsNode
                        : list == u"eeprom" ? project.EepromSegmentsNode
                                            : project.FlashSegmentsNode;
    addSegment(project, node, name, address);
    verifyLines(project, present, absent);
}

void tst_MakeGen::sources_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected"); // the SOURCES section, "" when there is none
    // The five banner lines have 80 characters each and end in CR LF, which makes 82 bytes a line.
    // sources() counts on that length.
    const QString banner =
        "################################################################################\r\n"
        "###         ####################################################################\r\n"
        "### SOURCES ####################################################################\r\n"
        "###         ####################################################################\r\n"
        "################################################################################\r\n"
        "\r\n";
    QTest::newRow("no files: no section") << QStringList{} << "";
    // Headers bring in the banner but give no object, so just the closing blank line follows it.
    QTest::newRow("headers only: banner, no OBJ")
        << QStringList{"/work/p/blink.h", "/work/p/io.inc"} << banner + "\r\n";
    // Extensions are recognised in either case, and the rest of the name keeps its own. The first
    // object is assigned with "=", the following ones are appended.
    QTest::newRow("upper-case extension") << QStringList{"/work/p/MAIN.C", "/work/p/start.S"}
                                          << banner + "OBJ  = MAIN.o\r\nOBJ += start.o\r\n\r\n";
    // Paths are written relative to the project folder /work/p: one step up reaches /work/lib, and
    // two steps up reach the root and from there /usr.
    QTest::newRow("sub-folder and outside the project folder")
        << QStringList{"/work/p/drivers/uart.c", "/work/lib/util.c", "/usr/share/avr/x.c"}
        << banner + "OBJ  = drivers/uart.o\r\nOBJ += ../lib/util.o\r\nOBJ += "
                    "../../usr/share/avr/x.o\r\n\r\n";
}

void tst_MakeGen::sources()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    TProject project;
    Test::MakeSavedProject(project);
    for (const QString &file : files)
        project.FileList.push_back(std::make_unique<ProjectFileEntry>(ProjectFileEntry{file}));
    const QString text = QString::fromUtf8(MakeGen::MakefileText(project));
    const qsizetype sources = text.indexOf("### SOURCES");
    const qsizetype tools = text.indexOf("## TOOLS");
    // The tools section is written in any case. Checking it first makes sure that a missing
    // SOURCES section is not just the sign of an empty makefile.
    QVERIFY(tools > 0);
    if (expected.isEmpty()) {
        QCOMPARE(sources, -1);
        return;
    }
    // The title is the third line of its banner, so two lines of 82 bytes lie before it. The
    // section ends where the banner of the tools section starts, found in the same way.
    const qsizetype start = sources - 82 * 2; // back over the banner's first two lines
    const qsizetype end = tools - 82 * 2;
    QCOMPARE(text.mid(start, end - start), expected);
}

void tst_MakeGen::upperCaseRules_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QString cRule = "%.o : %.C";
    const QString sRule = "%.o : %.S";
    // The listing name comes from the object here and not from the source. Make's substitution is
    // case-sensitive: $(<:.c=.lst) would leave MAIN.C unchanged, and the listing would be written
    // over the source.
    const QString cListing = "COMPILE_FLAGS += -Wa,-acdhlmns=$(@:.o=.lst)";
    const QString sListing = "ASSEMBLE_FLAGS += -Wa,-gstabs,-acdhlmns=$(@:.o=.lst)";
    QTest::newRow("lower case only") << QStringList{"main.c", "start.s"} << QStringList{}
                                     << QStringList{cRule, sRule, cListing, sListing};
    // Only the assembler side changes; the C listing option keeps its lower-case form, as the
    // project has no .C file.
    QTest::newRow("start.S") << QStringList{"main.c", "start.S"}
                             << QStringList{sRule, "\t$(ASSEMBLE) $< -o $@", sListing,
                                            "COMPILE_FLAGS += -Wa,-acdhlmns=$(<:.c=.lst)"}
                             << QStringList{cRule, cListing};
    // gcc takes the extension .C for C++, so the rule has to name the language with -x c.
    QTest::newRow("MAIN.C") << QStringList{"MAIN.C"}
                            << QStringList{cRule, "\t$(COMPILE) -x c $< -o $@", cListing,
                                           "ASSEMBLE_FLAGS += -Wa,-gstabs,-acdhlmns=$(<:.s=.lst)"}
                            << QStringList{sRule, sListing};
    // An upper-case header is not compiled, so it must not bring in either rule.
    QTest::newRow("a header in upper case")
        << QStringList{"main.c", "IO.H"} << QStringList{} << QStringList{cRule, sRule};
}

// Only a project that holds such a file gets the rule, so every other makefile stays as it was.
void tst_MakeGen::upperCaseRules()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    TProject project;
    Test::MakeSavedProject(project);
    for (const QString &file : files)
        project.FileList.push_back(
            std::make_unique<ProjectFileEntry>(ProjectFileEntry{"/work/p/" + file}));
    verifyLines(project, present, absent);
}

void tst_MakeGen::namesReachingOptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("listAndMap");
    QTest::addColumn<QString>("refusal"); // empty: the makefile can be written
    // The listing option is passed through -Wa, whose parts are separated by commas. Without a
    // listing the file name does not get into that option, and the comma does no harm.
    QTest::newRow("comma without a listing") << "p"
                                             << "a,b.c" << false << "";
    QTest::newRow("comma with a listing")
        << "p"
        << "a,b.c" << true
        << "The project cannot be built: the file a,b.c holds \",\", which would split the "
           "assembler's listing option.";
    // The project name is part of the map file option, which is passed through -Wl and split at
    // commas too. With the map off it is accepted.
    QTest::newRow("comma in the name without a map") << "p,q"
                                                     << "main.c" << false << "";
    // These characters have a special meaning only at the start of a name, so inside one they must
    // pass, even with listing and map on.
    QTest::newRow("@, ~ and - inside names") << "p@-~"
                                             << "lib/x@y/a~-b.s" << true << "";
    // Each part of the path is checked, not just its beginning.
    QTest::newRow("~ starting a folder inside the path")
        << "p"
        << "lib/~/x.c" << false
        << "The project cannot be built: the file lib/~/x.c holds a name starting with \"~\", "
           "which the shell would read as a home folder.";
    QTest::newRow("@ starting a file outside the folder")
        << "p"
        << "../@x.c" << false
        << "The project cannot be built: the file ../@x.c holds a name starting with \"@\", "
           "which the tools would read as a file of options.";
    // The leading dash and the comma would both be refused in a source file, but a header is not
    // passed to the tools by the makefile.
    QTest::newRow("a header is not checked") << "p"
                                             << "-x,@y.h" << true << "";
}

void tst_MakeGen::namesReachingOptions()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(bool, listAndMap);
    QFETCH(QString, refusal);
    TProject project;
    Test::MakeSavedProject(project);
    project.Name = name;
    project.FileList.push_back(
        std::make_unique<ProjectFileEntry>(ProjectFileEntry{"/work/p/" + file}));
    // Listing and map are switched together, since each brings one more option into which a name
    // is built.
    const int box = listAndMap ? ImageTag::Checked : ImageTag::Unchecked;
    project.SetImageIndex(project.ListNode, box);
    project.SetImageIndex(project.MapNode, box);
    const std::optional<MakefileRefusal> found = CheckMakefileValues(project);
    QCOMPARE(found ? found->Message() : QString(), refusal);
}

void tst_MakeGen::valueRefusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal"); // after "The project cannot be built: "; empty: none
    // The shared end of the messages about single characters; the rows put the field and the
    // character in front of it.
    const QString command = QStringLiteral(", which make or the shell would read as part of a "
                                           "command.");
    // An empty field name changes nothing, so this row shows that the saved project with its boot
    // segment passes the check as it stands.
    QTest::newRow("the defaults") << ""
                                  << ""
                                  << "";
    QTest::newRow("no project name") << "name"
                                     << ""
                                     << "the project name is empty.";
    QTest::newRow("no CPU type") << "cpu"
                                 << ""
                                 << "the CPU type is empty.";
    QTest::newRow("no clock") << "clock"
                              << ""
                              << "the clock is empty.";
    QTest::newRow("no segment name") << "segment name"
                                     << ""
                                     << "the memory segment name \"\" is empty.";
    QTest::newRow("no segment address") << "segment address"
                                        << ""
                                        << "the address of memory segment boot is empty.";
    // The one field here that may be empty, unlike the name, CPU type, clock and segment values.
    QTest::newRow("no optimisation level: built without") << "optim"
                                                          << ""
                                                          << "";
    QTest::newRow("an optimisation level of the menu") << "optim"
                                                       << "Level III"
                                                       << "";
    // The level is compared with the menu's entries and not searched for bad characters, so the
    // message quotes the whole value.
    QTest::newRow("an optimisation level outside the menu")
        << "optim"
        << "s -fplugin=evil.so"
        << "the optimisation level \"s -fplugin=evil.so\" is none of the levels the menu offers.";
    QTest::newRow("blank in the CPU type") << "cpu"
                                           << "atmega 328p"
                                           << "the CPU type holds a blank" + command;
    QTest::newRow("tab in the clock") << "clock"
                                      << "16\t000000"
                                      << "the clock holds a tab" + command;
    QTest::newRow("line feed in the project name")
        << "name"
        << "p\nall:"
        << "the project name holds a line break" + command;
    // A carriage return is reported as a line break, just like a line feed.
    QTest::newRow("carriage return in a file") << "file"
                                               << "a\rb.c"
                                               << "the file a\rb.c holds a line break" + command;
    QTest::newRow("control character in a segment name")
        << "segment name"
        << "bo\x01ot"
        << "the memory segment name \"bo\x01ot\" holds the control character U+0001" + command;
    QTest::newRow("DEL in a segment address")
        << "segment address"
        << "70\x7f"
           "0" // split, so that the escape ends at 7f
        << "the address of memory segment boot holds the control character U+007F" + command;
    QTest::newRow("escape in a file")
        << "file"
        << "a\x1b[2Jb.c"
        << "the file a\x1b[2Jb.c holds the control character U+001B" + command;
    // A clock may hold digits only. The check stops at the first character that does not fit, so
    // the message names M and not H.
    QTest::newRow("letter in the clock") << "clock"
                                         << "16MHz"
                                         << "the clock holds \"M\"" + command;
    QTest::newRow("letter beyond F in an address")
        << "segment address"
        << "70g0"
        << "the address of memory segment boot holds \"g\"" + command;
    // Only ASCII letters are accepted, so a character that counts as a letter in Unicode is
    // refused all the same.
    QTest::newRow("non-ASCII letter in the CPU type")
        << "cpu" << QStringLiteral("atmeg\u00e4")
        << QStringLiteral("the CPU type holds \"\u00e4\"") + command;
    QTest::newRow("$ in the project name") << "name"
                                           << "p$(x)"
                                           << "the project name holds \"$\"" + command;
    // A leading dash gets its own message, as the character is allowed further on in a name.
    QTest::newRow("file starting with -")
        << "file"
        << "-o.c"
        << "the file -o.c starts with \"-\", which the tools would read as an "
           "option.";
    QTest::newRow("project name starting with @")
        << "name"
        << "@x"
        << "the project name starts with \"@\", which the tools would read as "
           "a file of options.";
    QTest::newRow("file starting with ~")
        << "file"
        << "~x.c"
        << "the file ~x.c starts with \"~\", which the shell would read as a "
           "home folder.";
}

// Every reason a project value is kept out of the makefile, with the text the user reads.
void tst_MakeGen::valueRefusals()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    TProject project;
    Test::MakeSavedProject(project);
    // Added for every row, so that the segment rows have a node to change. It is the only flash
    // segment, which is why child(0) finds it.
    addSegment(project, project.FlashSegmentsNode, QStringLiteral("boot"), QStringLiteral("7000"));
    ProjectNode *segment = project.FlashSegmentsNode->child(0);
    if (field == u"name")
        project.Name = value;
    else if (field == u"cpu")
        project.SetAnchorValue(project.CpuTypeNode, "cpu", value);
    else if (field == u"clock")
        project.SetAnchorValue(project.ClockNode, "clock", value);
    else if (field == u"optim")
        project.SetAnchorValue(project.OptimNode, "optim", value);
    else if (field == u"segment name")
        project.SetAnchorValue(segment, "name", value);
    else if (field == u"segment address")
        project.SetAnchorValue(segment, "addr", value);
    else if (field == u"file")
        project.FileList.push_back(
            std::make_unique<ProjectFileEntry>(ProjectFileEntry{"/work/p/" + value}));
    // Makes sure that the odd value really got into the node's markup unchanged. Otherwise a row
    // could pass or fail because of the storing and not because of the check.
    if (field.startsWith(u"segment"))
        QCOMPARE(TProject::GetAnchorValue(segment, field == u"segment name" ? "name" : "addr"),
                 value);
    const std::optional<MakefileRefusal> found = CheckMakefileValues(project);
    QCOMPARE(found ? found->Message() : QString(),
             refusal.isEmpty() ? QString() : "The project cannot be built: " + refusal);
}

void tst_MakeGen::writeMakefile()
{
    QTemporaryDir dir;
    TProject project;
    Test::MakeSavedProject(project);
    // The folder of the project file decides where the makefile goes, as WriteMakefile gets a bare
    // file name.
    project.FileName = dir.filePath("p.qlr");
    project.FileList.push_back(
        std::make_unique<ProjectFileEntry>(ProjectFileEntry{dir.filePath("main.c")}));
    // Moved away from the temporary folder, so that a name resolved against the current directory
    // would not end up beside the project.
    QDir::setCurrent(QDir::rootPath());
    QVERIFY(MakeGen::WriteMakefile(project, "p.qlm"));
    // Written beside the project, whatever the current directory, with the compilation database.
    QCOMPARE(QDir::currentPath(), QDir::rootPath());
    const QString makefile = dir.filePath("p.qlm");
    const QString database = dir.filePath(MakeGen::kCompileCommandsName);
    QCOMPARE(Test::readBytes(makefile), MakeGen::MakefileText(project));
    QVERIFY(Test::readBytes(database).contains("\"main.c\""));

    // Unchanged, neither file is touched: make would otherwise rebuild every object.
    age(makefile);
    age(database);
    const QDateTime makefileTime = modified(makefile);
    const QDateTime databaseTime = modified(database);
    QVERIFY(MakeGen::WriteMakefile(project, "p.qlm"));
    QCOMPARE(modified(makefile), makefileTime);
    QCOMPARE(modified(database), databaseTime);
    // A changed setting rewrites both.
    project.SetAnchorValue(project.ClockNode, "clock", "16000000");
    QVERIFY(MakeGen::WriteMakefile(project, "p.qlm"));
    QVERIFY(Test::readBytes(makefile).contains("-DF_CPU=16000000UL"));
    QVERIFY(Test::readBytes(database).contains("-DF_CPU=16000000UL"));
    // Both files were set back by 60 seconds above, so a rewrite gives a later time even on a file
    // system with coarse time stamps.
    QVERIFY(modified(makefile) > makefileTime);
    QVERIFY(modified(database) > databaseTime);

    // A makefile that cannot be written leaves the old one whole, and the message names the file
    // and the system's reason.
    const QByteArray old = "old makefile\r\n";
    Test::writeBytes(dir.filePath("q.qlm"), old);
    // Runs in a child process, because the limit of 64 bytes per file would otherwise hold for
    // this test as well. The makefile is longer than that, so writing fails with EFBIG. The child
    // returns 0 for the expected message, 1 if the writing succeeded and 2 for another message.
    const int result = Test::runInChild(
        [&] {
            QString error;
            if (MakeGen::WriteMakefile(project, "q.qlm", &error))
                return 1;
            qWarning("%s", qPrintable(error));
            return error == "q.qlm could not be written: " + QString::fromLocal8Bit(strerror(EFBIG))
                       ? 0
                       : 2;
        },
        {.fileSizeLimit = 64});
    QCOMPARE(result, 0);
    QCOMPARE(Test::readBytes(dir.filePath("q.qlm")), old);
}

// The generated makefile with the real make: a header or a setting that changed rebuilds what it
// affects, and nothing else.
void tst_MakeGen::rebuildsWhatChanged()
{
    Test::requireToolChain();
    QTemporaryDir dir;
    // Works on a copy, as the test edits a header and builds in the folder.
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), dir.path());
    TProject project;
    QVERIFY(LoadProject(project, dir.filePath("blink.qlr")));
    // Returns what make printed, or the word "failed", which no comparison below accepts. On
    // failure the output goes to the test log, where the reason can be read.
    const auto make = [&](const char *target) {
        const Test::ProcessResult run =
            Test::runProgram({"make", "-f", "blink.qlm", target}, dir.path());
        if (run.exitCode != 0)
            qWarning("%s%s", run.out.constData(), run.err.constData());
        return run.exitCode == 0 ? QString::fromUtf8(run.out) : QStringLiteral("failed");
    };
    const auto compiled = [](const QString &log) {
        QStringList sources;
        for (const QString &line : log.split(u'\n')) {
            // Compiler calls end in the source, -o and the object, so the third word from the end
            // is the source: "-c main.c -o main.o" gives main.c. The link call has no -c and is
            // skipped.
            if (line.startsWith(u"avr-gcc") && line.contains(u" -c "))
                sources << line.section(u' ', -3, -3);
        }
        return sources;
    };

    QVERIFY(MakeGen::WriteMakefile(project, project.MakefileName));
    QCOMPARE(compiled(make("all")), QStringList({"main.c", "drivers/uart.c"}));
    // Kept to show later that the changed header reached the final output and not just the object.
    const QByteArray hex = Test::readBytes(dir.filePath("blink.hex"));

    QByteArray header = Test::readBytes(dir.filePath("blink.h"));
    header.replace("BLINK_PERIOD_MS 500", "BLINK_PERIOD_MS 125");
    Test::writeBytes(dir.filePath("blink.h"), header);
    // Only main.c depends on blink.h, which make knows from the dependency files of the first
    // build.
    QCOMPARE(compiled(make("all")), QStringList{"main.c"});
    QVERIFY(Test::readBytes(dir.filePath("blink.hex")) != hex);

    // Written again with nothing changed: the file must keep its time stamp, or make would find
    // the objects out of date.
    QVERIFY(MakeGen::WriteMakefile(project, project.MakefileName));
    const QString idle = make("all");
    QVERIFY2(idle.contains("Nothing to be done for 'all'"), qPrintable(idle));

    // No source changes here, only the flags in the makefile, so the objects have to depend on the
    // makefile itself to be built again.
    project.SetAnchorValue(project.ClockNode, "clock", "8000000");
    QVERIFY(MakeGen::WriteMakefile(project, project.MakefileName));
    const QString rebuilt = make("all");
    QCOMPARE(compiled(rebuilt), QStringList({"main.c", "drivers/uart.c"}));
    // Once for each of the two compiler calls.
    QCOMPARE(rebuilt.count("-DF_CPU=8000000UL"), 2);
    QVERIFY(rebuilt.contains("-o blink.elf"));

    // Checked before the cleaning, so that its absence afterwards shows that clean also reaches
    // into sub-folders.
    QVERIFY(QFileInfo::exists(dir.filePath("drivers/uart.d")));
    QVERIFY(make("clean") != u"failed");
    for (const char *gone : {"main.o", "main.d", "drivers/uart.d", "blink.hex"})
        QVERIFY2(!QFileInfo::exists(dir.filePath(gone)), gone);
}

QTEST_APPLESS_MAIN(tst_MakeGen)
#include "tst_makegen.moc"
