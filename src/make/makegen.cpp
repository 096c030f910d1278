/*
 * Turns a project into a GNU makefile and writes it, with a compilation database beside it, into
 * the project folder. WriteMakefile checks the values first, then a MakefileWriter emits the
 * sections in a fixed order. Each variable defined through its helpers goes both into the text and
 * into a MakeVariables object, from which the database's commands are later expanded, so the two
 * agree. Files whose bytes are unchanged are left alone to keep their time stamps.
 * GenerateMakefile and MakefileText only produce the result and do not run the value check.
 */
#include "make/makegen.h"

#include "make/compilecommands.h"
#include "make/compilerules.h"
#include "make/makefilecheck.h"

#include "project/project.h"
#include "shell/atomicfile.h"
#include "shell/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <limits>
#include <optional>

namespace Quilor::MakeGen {

namespace {

constexpr int kWidth = 80;

std::optional<quint64> hexValue(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Tested by hand because toULongLong() would also take a "0x" prefix or surrounding blanks,
    // while callers write the text behind a "0x" of their own.
    for (QChar c : text) {
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
    }
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 16);
    // 0x810000 is the largest offset added to a result later, so this limit keeps the sum from
    // wrapping round.
    if (!ok || value > std::numeric_limits<quint64>::max() - 0x810000)
        return std::nullopt;
    return value;
}

QString upperHex(quint64 value)
{
    return QString::number(value, 16).toUpper();
}

struct Segment
{
    QString name;
    QString address;
};

// Where the linker puts the project's own segments: the ELF_FLAGS options so far, and the COFF
// conversion's section addresses (each without its "--change-section-address .").
struct SegmentPlacement
{
    QStringList linkerOptions;
    QStringList coffSections;
};

QList<Segment> segments(const ProjectNode *list)
{
    QList<Segment> result;
    for (qsizetype row = 0; row < list->childCount(); ++row) {
        const ProjectNode *node = list->child(row);
        result.append({TProject::GetAnchorValue(node, QStringLiteral("name")),
                       TProject::GetAnchorValue(node, QStringLiteral("addr"))});
    }
    return result;
}

// Meant for one write() per object: the text and the variables only grow, so a second call would
// append another makefile to the first. The project is held by reference and must outlive the
// writer.
class MakefileWriter
{
public:
    explicit MakefileWriter(const TProject &project)
        : m_p(project), m_dbg(project.DbgFormatMenu.checkedText()), m_coff(m_dbg == u"AVR-COFF"),
          m_extCoff(m_dbg == u"AVR-ext-COFF"), m_list(OutputBoxTicked(project, u"list")),
          m_map(OutputBoxTicked(project, u"map"))
    {
        // Remembers which rules the sources need, by address in the static table; written() looks
        // them up the same way.
        for (const auto &entry : project.FileList) {
            if (const CompileRule *rule = CompileRuleFor(entry->Path))
                m_usedRules.insert(rule);
        }
    }

    // Variables come before the rules because make expands targets and prerequisites as it reads
    // them: an OBJ defined after "$(PROJECT).elf: $(OBJ)" would count as empty there. Recipes are
    // expanded only when they run.
    GeneratedMakefile write()
    {
        header();
        banner(3, "PROJECT NAME");
        define(QStringLiteral("PROJECT"), m_p.Name);
        // The makefile's own name, read before any include: a changed makefile rebuilds all.
        line(QStringLiteral("MAKEFILE := $(lastword $(MAKEFILE_LIST))"));
        line();
        banner(2, "CPU");
        define(QStringLiteral("CPU"), value(m_p.CpuTypeNode, "cpu"));
        line();
        sources();
        tools();
        flags();
        build();
        link();
        compile();
        return {m_text.toUtf8(), m_variables};
    }

private:
    static QString value(const ProjectNode *node, const char *key)
    {
        return TProject::GetAnchorValue(node, QString::fromLatin1(key));
    }

    void line(const QString &text = {}) { m_text += text + QStringLiteral("\r\n"); }

    // "NAME = value" with the '=' at `column` (one blank after the name when 0), kept for
    // expansion; lists write "NAME  = " so that their "NAME += " lines align.
    void define(const QString &name, const QString &text, int column = 0)
    {
        line(name.leftJustified(std::max<qsizetype>(column, name.size() + 1)) +
             QStringLiteral("= ") + text);
        // Keep this in step with the written line: a variable put out with line() alone, as
        // MAKEFILE is, stays unknown when the database expands the recipes.
        m_variables.Set(name, text);
    }
    void listStart(const QString &name, const QString &text)
    {
        // Two more than the name: "OBJ" is padded to five, giving "OBJ  = a.o" above "OBJ += b.o".
        define(name, text, int(name.size()) + 2);
    }
    void append(const QString &name, const QString &text)
    {
        line(name + QStringLiteral(" += ") + text);
        m_variables.Append(name, text);
    }
    // The first item with listStart, every further one with append.
    void list(const QString &name, const QStringList &items)
    {
        // With no items nothing is written and the variable stays undefined, which make expands to
        // nothing.
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i == 0)
                listStart(name, items[i]);
            else
                append(name, items[i]);
        }
    }
    void lines(std::initializer_list<const char *> texts)
    {
        for (const char *text : texts)
            line(QString::fromLatin1(text));
    }

    static QString padded(const QString &text)
    {
        return text + QString(kWidth - text.size(), u'#');
    }

    void banner(int hashes, const char *title)
    {
        // For two hashes and "CPU" the title line is "## CPU " and 73 more '#', 80 in all; the
        // lines above and below leave the same five columns blank.
        const QString prefix(hashes, u'#');
        const QString words = u' ' + QString::fromLatin1(title) + u' ';
        const QString blank = padded(prefix + QString(words.size(), u' '));
        line(QString(kWidth, u'#'));
        line(blank);
        line(padded(prefix + words));
        line(blank);
        line(QString(kWidth, u'#'));
        line();
    }

    void header()
    {
        const QString frame =
            QStringLiteral("##") + QString(kWidth - 4, u' ') + QStringLiteral("##");
        line(QString(kWidth, u'#'));
        line(QString(kWidth, u'#'));
        line(frame);
        lines({"## NOTE:  This makefile uses GNU make syntax.                                 ##",
               "## =====  It may not work when called by other make utilities                 ##"});
        line(frame);
        line(QString(kWidth, u'#'));
        line(QString(kWidth, u'#'));
        line();
    }

    void sources()
    {
        if (m_p.FileList.empty())
            return;
        banner(3, "SOURCES");
        const QString folder = QFileInfo(m_p.FileName).absolutePath();
        QStringList objects;
        // Objects keep the order of the file list, which is also their order on the link line.
        // Each lies beside its source, and files without a compile rule are left out.
        for (const auto &entry : m_p.FileList) {
            if (CompileRuleFor(entry->Path))
                objects << RelativePath(folder, ObjectPathOf(entry->Path));
        }
        list(QStringLiteral("OBJ"), objects);
        line();
    }

    void tools()
    {
        banner(2, "TOOLS");
        // The longest name, ASSEMBLER, has nine letters, so ten leaves one blank before the '='.
        constexpr int column = 10;
        define(QStringLiteral("COMPILER"), QStringLiteral("avr-gcc"), column);
        define(QStringLiteral("ASSEMBLER"), QStringLiteral("avr-gcc"), column);
        define(QStringLiteral("LINKER"), QStringLiteral("avr-gcc"), column);
        define(QStringLiteral("ROMIZER"), QStringLiteral("avr-objcopy"), column);
        define(QStringLiteral("DUMPER"), QStringLiteral("avr-objdump"), column);
        line();
    }

    void flags()
    {
        banner(2, "FLAGS");
        compilerFlags();
        // Collects across the steps below: the three segment methods add to it, then linkerFlags()
        // and actions() use it up. Both must therefore come after the segments.
        SegmentPlacement placement;
        if (m_map)
            placement.linkerOptions << QStringLiteral("-Wl,-Map=$(PROJECT).map");
        eepromSegments(placement);
        flashSegments(placement);
        ramSegments(placement);
        linkerFlags(placement.linkerOptions);
        actions(placement.coffSections);
    }

    QChar optimisationLevel() const
    {
        // Any other text, an empty one included, ends as -O0; "Size" gives -Os.
        const QString optim = value(m_p.OptimNode, "optim");
        if (optim == u"Size")
            return u's';
        if (optim == u"Level I")
            return u'1';
        if (optim == u"Level II")
            return u'2';
        if (optim == u"Level III")
            return u'3';
        return u'0';
    }

    void compilerFlags()
    {
        // These flags reach every compiler call: LINK_FLAGS and ASSEMBLE_FLAGS start with
        // COMMON_FLAGS, and COMPILE_FLAGS starts with LINK_FLAGS.
        QStringList common{QStringLiteral("-mmcu=$(CPU)"),
                           QStringLiteral("-O") + optimisationLevel()};
        // Only the exact word "Signed" leaves the option out; an empty value counts as unsigned.
        // The bit-field setting below works alike.
        if (value(m_p.CharNode, "schar") != u"Signed")
            common << QStringLiteral("-funsigned-char");
        if (value(m_p.BitfieldsNode, "sbitf") != u"Signed")
            common << QStringLiteral("-funsigned-bitfields");
        common << QStringLiteral("-Wall") << QStringLiteral("-Wstrict-prototypes");
        list(QStringLiteral("COMMON_FLAGS"), common);
        line();

        // Every format but ELF/DWARF-2 gets stabs, both COFF ones included: their file is
        // converted from the ELF file afterwards.
        listStart(QStringLiteral("LINK_FLAGS"),
                  QStringLiteral("$(COMMON_FLAGS) ") + (m_dbg == u"ELF/DWARF-2"
                                                            ? QStringLiteral("-ggdb")
                                                            : QStringLiteral("-gstabs")));
        line();

        // -MMD -MP: each object's header list goes into a .d file beside it, read at the end.
        const QString dependencies = QStringLiteral("-MMD -MP");
        // A clock of 8000000 gives -DF_CPU=8000000UL, an unsigned long constant for the sources.
        listStart(QStringLiteral("COMPILE_FLAGS"), QStringLiteral("$(LINK_FLAGS) -c -DF_CPU=") +
                                                       value(m_p.ClockNode, "clock") +
                                                       QStringLiteral("UL"));
        if (m_list)
            append(QStringLiteral("COMPILE_FLAGS"),
                   QStringLiteral("-Wa,-acdhlmns=") +
                       listingOf(QStringLiteral(".C"), "$(<:.c=.lst)"));
        append(QStringLiteral("COMPILE_FLAGS"), dependencies);
        line();

        // Naming the language makes gcc run the preprocessor on ".s" as well, which it does by
        // itself only for ".S". LINK_FLAGS is not used here, so the debug option is missing unless
        // the listing adds -gstabs.
        listStart(QStringLiteral("ASSEMBLE_FLAGS"),
                  QStringLiteral("$(COMMON_FLAGS) -c -I. -x assembler-with-cpp"));
        if (m_list)
            append(QStringLiteral("ASSEMBLE_FLAGS"),
                   QStringLiteral("-Wa,-gstabs,-acdhlmns=") +
                       listingOf(QStringLiteral(".S"), "$(<:.s=.lst)"));
        append(QStringLiteral("ASSEMBLE_FLAGS"), dependencies);
        line();
    }

    // EEPROM segments are copied into the EEPROM image; a segment whose address reads as hex
    // is also placed, at that offset in the linker's EEPROM space.
    void eepromSegments(SegmentPlacement &placement)
    {
        // Load address 0 makes the image start at the first EEPROM byte instead of at the linker's
        // address for that space.
        QStringList eeprom{QStringLiteral("-j .eeprom"),
                           QStringLiteral("--change-section-lma .eeprom=0")};
        for (const Segment &s : segments(m_p.EepromSegmentsNode)) {
            // Address "10" gives load address 0x10 in the image and start 0x810010 for the linker.
            // Both lines are written even when the address is not hex; only the placing depends on
            // that.
            eeprom << QStringLiteral("-j .") + s.name;
            eeprom << QStringLiteral("--change-section-lma .") + s.name + QStringLiteral("=0x") +
                          s.address;
            if (const auto address = hexValue(s.address))
                place(placement, s.name, upperHex(*address + 0x810000));
        }
        list(QStringLiteral("EEPROM_FLAGS"), eeprom);
        line();
    }

    // Flash segments go into the flash image and start where the project says, as written.
    void flashSegments(SegmentPlacement &placement)
    {
        QStringList flash{QStringLiteral("-j .text"), QStringLiteral("-j .data")};
        for (const Segment &s : segments(m_p.FlashSegmentsNode)) {
            // .text and .data are in the list already, so only their start is added. A segment
            // "boot" at "1C00" gives "-j .boot" and "-Wl,-section-start=.boot=0x1C00".
            if (s.name != u"text" && s.name != u"data")
                flash << QStringLiteral("-j .") + s.name;
            placement.linkerOptions << sectionStart(s.name, s.address);
        }
        list(QStringLiteral("FLASH_FLAGS"), flash);
        line();
    }

    // RAM segments are in no image; a segment whose address reads as hex is placed in the
    // linker's RAM space.
    void ramSegments(SegmentPlacement &placement) const
    {
        // Address "100" becomes start 0x800100, for the linker and for the COFF conversion.
        for (const Segment &s : segments(m_p.RamSegmentsNode)) {
            if (const auto address = hexValue(s.address))
                place(placement, s.name, upperHex(*address + 0x800000));
        }
    }

    static QString sectionStart(const QString &name, const QString &address)
    {
        return QStringLiteral("-Wl,-section-start=.") + name + QStringLiteral("=0x") + address;
    }

    // Only EEPROM and RAM segments come through here. Flash segments call sectionStart() directly,
    // because their addresses carry no offset that the COFF conversion would have to deal with.
    static void place(SegmentPlacement &placement, const QString &name, const QString &start)
    {
        placement.linkerOptions << sectionStart(name, start);
        placement.coffSections << name + QStringLiteral("-0x") + start;
    }

    void linkerFlags(QStringList linkerOptions)
    {
        // avr-gcc 5.4 refuses a bare --cref; handed to the linker it still fills the map.
        linkerOptions << QStringLiteral("-Wl,--cref");
        // Order matters, as the linker searches libraries from left to right: the printf and scanf
        // ones come first so that -lm, behind them, can supply the maths functions they call.
        linkerOptions << standardIoLibraries();
        linkerOptions << QStringLiteral("-lm");
        list(QStringLiteral("ELF_FLAGS"), linkerOptions);
        line();
    }

    // The printf and scanf flavours the project chose; the standard ones need no library.
    QStringList standardIoLibraries() const
    {
        // "-u,vfprintf" makes the symbol undefined from the start, so the linker takes it from the
        // library named next to it and not later from the C library. The scanf options do the same
        // with vfscanf.
        QStringList libraries;
        const QString printf = m_p.PrintfMenu.checkedText();
        if (printf == u"Minimalistic")
            libraries << QStringLiteral("-Wl,-u,vfprintf -lprintf_min");
        else if (printf == u"Floating Point")
            libraries << QStringLiteral("-Wl,-u,vfprintf -lprintf_flt");
        const QString scanf = m_p.ScanfMenu.checkedText();
        if (scanf == u"Minimalistic")
            libraries << QStringLiteral("-Wl,-u,vfscanf -lscanf_min");
        else if (scanf == u"Floating Point")
            libraries << QStringLiteral("-Wl,-u,vfscanf -lscanf_flt");
        return libraries;
    }

    void actions(const QStringList &coffSections)
    {
        banner(2, "ACTIONS");
        // Thirteen is also the column list() gives COFFCONVERT, eleven letters plus two, so all
        // names of this section align.
        constexpr int column = 13;
        define(QStringLiteral("COMPILE"), QStringLiteral("$(COMPILER) $(COMPILE_FLAGS)"), column);
        define(QStringLiteral("ASSEMBLE"), QStringLiteral("$(ASSEMBLER) $(ASSEMBLE_FLAGS)"),
               column);
        define(QStringLiteral("LINK"), QStringLiteral("$(LINKER) $(LINK_FLAGS)"), column);
        define(QStringLiteral("REMOVE"), QStringLiteral("rm -f"), column);
        if (m_coff || m_extCoff) {
            QStringList convert{QStringLiteral("$(ROMIZER) --debugging")};
            // objcopy subtracts these numbers, the offsets at which the linker keeps RAM and
            // EEPROM apart from flash: .data at 0x800060 goes to 0x60.
            for (const char *section :
                 {"data-0x800000", "bss-0x800000", "noinit-0x800000", "eeprom-0x810000"})
                convert << QStringLiteral("--change-section-address .") +
                               QString::fromLatin1(section);
            for (const QString &section : coffSections)
                convert << QStringLiteral("--change-section-address .") + section;
            list(QStringLiteral("COFFCONVERT"), convert);
        }
        line();
    }

    void build()
    {
        banner(2, "BUILD");
        // The first target of the makefile, and so what a plain "make" builds; only variables are
        // written before it. The optional names added here need their own rules below and in
        // link(), under the same conditions.
        QString all = QStringLiteral("all: elf flash eep");
        if (m_list)
            all += QStringLiteral(" list");
        if (m_coff)
            all += QStringLiteral(" coff");
        else if (m_extCoff)
            all += QStringLiteral(" extcoff");
        line(all);
        line();
        // Clean also names files this project may not produce, such as the map or the COFF file;
        // "rm -f" does not mind missing ones. $(OBJ:.o=.lst) turns "src/a.o" into "src/a.lst".
        lines({"rebuild: clean all", "", "clean:", "\t$(REMOVE) $(PROJECT).hex",
               "\t$(REMOVE) $(PROJECT)_eeprom.hex", "\t$(REMOVE) $(PROJECT).elf",
               "\t$(REMOVE) $(PROJECT).map", "\t$(REMOVE) $(PROJECT).cof",
               "\t$(REMOVE) $(PROJECT).lst", "\t$(REMOVE) $(OBJ:.o=.lst)", "\t$(REMOVE) $(OBJ)",
               "\t$(REMOVE) $(OBJ:.o=.d)", "", "eep:     $(PROJECT)_eeprom.hex",
               "flash:   $(PROJECT).hex", "elf:     $(PROJECT).elf"});
        if (m_list)
            line(QStringLiteral("list:    $(PROJECT).lst"));
        if (m_coff)
            line(QStringLiteral("coff:    $(PROJECT).cof"));
        else if (m_extCoff)
            line(QStringLiteral("extcoff: $(PROJECT).cof"));
        line();
    }

    void link()
    {
        // Any choice other than srec or binary, an empty one included, means Intel hex. The output
        // files are called .hex in each case, since the other targets refer to them by that name.
        const QString out = m_p.OutFormatMenu.checkedText();
        const QString format = out == u"srec" || out == u"binary" ? out : QStringLiteral("ihex");
        banner(2, "LINK");
        line(QStringLiteral("$(PROJECT)_eeprom.hex: $(PROJECT).elf"));
        line(QStringLiteral("\t$(ROMIZER) $(EEPROM_FLAGS) -O ") + format +
             QStringLiteral(" $(PROJECT).elf $(PROJECT)_eeprom.hex"));
        line();
        line(QStringLiteral("$(PROJECT).hex: $(PROJECT).elf"));
        line(QStringLiteral("\t$(ROMIZER) $(FLASH_FLAGS) -O ") + format +
             QStringLiteral(" $(PROJECT).elf $(PROJECT).hex"));
        line();
        if (m_coff || m_extCoff) {
            line(QStringLiteral("$(PROJECT).cof: $(PROJECT).elf"));
            line(m_coff ? QStringLiteral("\t$(COFFCONVERT) -O coff-avr $< $(PROJECT).cof")
                        : QStringLiteral("\t$(COFFCONVERT) -O coff-ext-avr $< $(PROJECT).cof"));
            line();
        }
        // The listing of the whole program is disassembled from the ELF file; the listings of
        // single sources come from the assembler option in the flags.
        if (m_list) {
            lines({"$(PROJECT).lst: $(PROJECT).elf",
                   "\t$(DUMPER) -d -S $(PROJECT).elf > $(PROJECT).lst", ""});
        }
        // The makefile is a prerequisite so that changed options link again. The recipe names
        // $(OBJ) and not $^, which would hand the makefile to the linker too.
        lines({"$(PROJECT).elf: $(OBJ) $(MAKEFILE)",
               "\t$(LINK) $(OBJ) -o $(PROJECT).elf $(ELF_FLAGS)", ""});
    }

    bool written(const CompileRule &rule) const
    {
        return rule.Always || m_usedRules.contains(&rule);
    }

    // The listing's name, worked out from the source's: `fromSource` only knows the lower-case
    // extension and would name the source itself for `upperCase`, so such a project takes it
    // from the object.
    QString listingOf(const QString &upperCase, const char *fromSource) const
    {
        // For "main.C", $(<:.c=.lst) stays "main.C", whereas $(@:.o=.lst) gives "main.lst". The
        // pointer is used unchecked, so ".C" and ".S" must stay in the rule table.
        const bool held = written(*CompileRuleFor(upperCase));
        return held ? QStringLiteral("$(@:.o=.lst)") : QString::fromLatin1(fromSource);
    }

    void compile()
    {
        banner(2, "COMPILE");
        // Rules for ".c" and ".s" appear even in a project without such sources; those for ".C"
        // and ".S" only when one is held.
        for (const CompileRule &rule : CompileRules()) {
            if (!written(rule))
                continue;
            line(QStringLiteral("%.o : %") + rule.SourceExtension);
            line(u'\t' + rule.Recipe);
            line();
        }
        // The first line only adds a prerequisite, so the pattern rules still supply the recipe
        // and $< stays the source. The leading '-' lets the first build run before any .d file
        // exists, and including them last keeps "all" the default target.
        lines({"$(OBJ): $(MAKEFILE)", "", "-include $(OBJ:.o=.d)", ""});
    }

    const TProject &m_p;
    const QString m_dbg;
    // At most one of these two is true, as both compare the same text; with neither, no COFF
    // variable, rule or target is written.
    const bool m_coff;
    const bool m_extCoff;
    const bool m_list;
    const bool m_map;
    QSet<const CompileRule *> m_usedRules;
    QString m_text;
    MakeVariables m_variables;
};

// An unchanged file keeps its time stamp: make then rebuilds nothing for it. The error names the
// file and the reason.
bool writeWhenChanged(const QString &path, const QByteArray &bytes, QString *error)
{
    // Sizes are compared first to spare reading a file that must differ anyway. A symbolic link
    // skips the comparison and goes to WriteGeneratedFile().
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink() && info.size() == bytes.size()) {
        // Asking for one byte more than expected notices a file that has grown since its size was
        // taken.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.read(bytes.size() + 1) == bytes)
            return true;
    }
    QString reason;
    if (WriteGeneratedFile(path, bytes, &reason))
        return true;
    if (error)
        *error = info.fileName() + QStringLiteral(" could not be written: ") + reason;
    return false;
}

} // namespace

GeneratedMakefile GenerateMakefile(const TProject &project)
{
    return MakefileWriter(project).write();
}

QByteArray MakefileText(const TProject &project)
{
    return GenerateMakefile(project).Text;
}

bool WriteMakefile(const TProject &project, const QString &makefileName, QString *error)
{
    // Comes before any writing, so a refused project leaves both files on disk as they were.
    if (const std::optional<MakefileRefusal> refusal = CheckMakefileValues(project)) {
        if (error)
            *error = refusal->Message();
        return false;
    }
    const QDir folder(QFileInfo(project.FileName).absolutePath());
    const GeneratedMakefile makefile = GenerateMakefile(project);
    // A failure here ends the call before the database is touched. If the database fails instead,
    // the new makefile stays in place although the result is false.
    if (!writeWhenChanged(folder.filePath(makefileName), makefile.Text, error))
        return false;
    // Uses the variables of the very makefile just written, so its commands match what make would
    // run.
    const QByteArray database =
        CompileCommandsText(project, makefile.Variables, AvrLibcIncludeFolder());
    return writeWhenChanged(folder.filePath(kCompileCommandsName), database, error);
}

bool OutputBoxTicked(const TProject &project, QStringView name)
{
    // The first two rows are not looked at, whatever their caption. Without the node no box counts
    // as ticked.
    for (qsizetype row = 2; project.OutputFilesNode && row < project.OutputFilesNode->childCount();
         ++row) {
        const ProjectNode *box = project.OutputFilesNode->child(row);
        if (box->ImageIndex == ImageTag::Checked && box->CaptionHtml.trimmed() == name)
            return true;
    }
    return false;
}

bool MakefileWanted(const TProject &project)
{
    // An unticked box protects only a makefile that exists; when there is none at the project's
    // chosen name, one is wanted all the same.
    const bool ticked =
        project.MakefileNode && project.MakefileNode->ImageIndex == ImageTag::Checked;
    const QString folder = QFileInfo(project.FileName).absolutePath();
    return ticked || !QFileInfo::exists(QDir(folder).filePath(project.MakefileName));
}

} // namespace Quilor::MakeGen
