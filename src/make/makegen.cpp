#include "make/makegen.h"

#include "make/makefilecheck.h"

#include "project/project.h"
#include "shell/atomicfile.h"
#include "shell/filenames.h"

#include <QDir>
#include <QFileInfo>

#include <limits>
#include <optional>

namespace Quilor::MakeGen {

namespace {

constexpr int kWidth = 80;

std::optional<quint64> hexValue(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text) {
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                         (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
    }
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 16);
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

bool boxWanted(const TProject &p, QStringView name)
{
    for (qsizetype row = 2; row < p.OutputFilesNode->childCount(); ++row) {
        const ProjectNode *box = p.OutputFilesNode->child(row);
        if (box->ImageIndex == ImageTag::Checked && box->Caption.trimmed() == name)
            return true;
    }
    return false;
}

class MakefileWriter
{
public:
    explicit MakefileWriter(const TProject &project)
        : m_p(project),
          m_dbg(project.DbgFormatMenu.checkedText()),
          m_coff(m_dbg == u"AVR-COFF"),
          m_extCoff(m_dbg == u"AVR-ext-COFF"),
          m_list(boxWanted(project, u"list")),
          m_map(boxWanted(project, u"map"))
    {
    }

    QByteArray write()
    {
        header();
        banner(3, "PROJECT NAME");
        line(QStringLiteral("PROJECT = ") + m_p.Name);
        line();
        banner(2, "CPU");
        line(QStringLiteral("CPU = ") + value(m_p.CpuTypeNode, "cpu"));
        line();
        sources();
        tools();
        flags();
        build();
        link();
        compile();
        return m_text.toUtf8();
    }

private:
    static QString value(const ProjectNode *node, const char *key)
    {
        return TProject::GetAnchorValue(node, QString::fromLatin1(key));
    }

    void line(const QString &text = {}) { m_text += text + QStringLiteral("\r\n"); }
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
        const QString frame = QStringLiteral("##") + QString(kWidth - 4, u' ') + QStringLiteral("##");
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
        bool first = true;
        for (const auto &entry : m_p.FileList) {
            const QString &path = entry->Path;
            if (!HasExtension(path, u".c") && !HasExtension(path, u".s"))
                continue;
            const QString object = path.left(path.lastIndexOf(u'.')) + QStringLiteral(".o");
            line((first ? QStringLiteral("OBJ  = ") : QStringLiteral("OBJ += ")) +
                 RelativePath(folder, object));
            first = false;
        }
        line();
    }

    void tools()
    {
        banner(2, "TOOLS");
        lines({"COMPILER  = avr-gcc", "ASSEMBLER = avr-gcc", "LINKER    = avr-gcc",
               "ROMIZER   = avr-objcopy", "DUMPER    = avr-objdump"});
        line();
    }

    void flags()
    {
        QStringList linkerOptions;
        QStringList coffSections;
        if (m_map)
            linkerOptions << QStringLiteral("-Wl,-Map=$(PROJECT).map");

        banner(2, "FLAGS");
        line(QStringLiteral("COMMON_FLAGS  = -mmcu=$(CPU)"));
        const QString optim = value(m_p.OptimNode, "optim");
        QChar level = u'0';
        if (optim == u"Size")
            level = u's';
        else if (optim == u"Level I")
            level = u'1';
        else if (optim == u"Level II")
            level = u'2';
        else if (optim == u"Level III")
            level = u'3';
        line(QStringLiteral("COMMON_FLAGS += -O") + level);
        line(QStringLiteral("COMMON_FLAGS += -mno-interrupts"));
        if (value(m_p.CharNode, "schar") != u"Signed")
            line(QStringLiteral("COMMON_FLAGS += -funsigned-char"));
        if (value(m_p.BitfieldsNode, "sbitf") != u"Signed")
            line(QStringLiteral("COMMON_FLAGS += -funsigned-bitfields"));
        lines({"COMMON_FLAGS += -Wall", "COMMON_FLAGS += -Wstrict-prototypes", ""});

        line(QStringLiteral("LINK_FLAGS  = $(COMMON_FLAGS) ") +
             (m_dbg == u"ELF/DWARF-2" ? QStringLiteral("-ggdb") : QStringLiteral("-gstabs")));
        line();

        line(QStringLiteral("COMPILE_FLAGS  = $(LINK_FLAGS) -c -DF_CPU=") +
             value(m_p.ClockNode, "clock") + QStringLiteral("UL"));
        if (m_list)
            line(QStringLiteral("COMPILE_FLAGS += -Wa,-acdhlmns=$(<:.c=.lst)"));
        line();

        line(QStringLiteral("ASSEMBLE_FLAGS  = $(COMMON_FLAGS) -c -I. -x assembler-with-cpp"));
        if (m_list)
            line(QStringLiteral("ASSEMBLE_FLAGS += -Wa,-gstabs,-acdhlmns=$(<:.s=.lst)"));
        line();

        lines({"EEPROM_FLAGS  = -j .eeprom", "EEPROM_FLAGS += --change-section-lma .eeprom=0"});
        for (const Segment &s : segments(m_p.EepromSegmentsNode)) {
            line(QStringLiteral("EEPROM_FLAGS += -j .") + s.name);
            line(QStringLiteral("EEPROM_FLAGS += --change-section-lma .") + s.name +
                 QStringLiteral("=0x") + s.address);
            if (const auto address = hexValue(s.address)) {
                const QString start = upperHex(*address + 0x810000);
                linkerOptions << QStringLiteral("-Wl,-section-start=.") + s.name +
                                     QStringLiteral("=0x") + start;
                coffSections << s.name + QStringLiteral("-0x") + start;
            }
        }
        line();

        lines({"FLASH_FLAGS  = -j .text", "FLASH_FLAGS += -j .data"});
        for (const Segment &s : segments(m_p.FlashSegmentsNode)) {
            if (s.name != u"text" && s.name != u"data")
                line(QStringLiteral("FLASH_FLAGS += -j .") + s.name);
            linkerOptions << QStringLiteral("-Wl,-section-start=.") + s.name +
                                 QStringLiteral("=0x") + s.address;
        }
        line();

        for (const Segment &s : segments(m_p.RamSegmentsNode)) {
            if (const auto address = hexValue(s.address)) {
                const QString start = upperHex(*address + 0x800000);
                linkerOptions << QStringLiteral("-Wl,-section-start=.") + s.name +
                                     QStringLiteral("=0x") + start;
                coffSections << s.name + QStringLiteral("-0x") + start;
            }
        }

        // avr-gcc 5.4 refuses a bare --cref; handed to the linker it still fills the map.
        linkerOptions << QStringLiteral("-Wl,--cref");
        const QString printf = m_p.PrintfMenu.checkedText();
        if (printf == u"Minimalistic")
            linkerOptions << QStringLiteral("-Wl,-u,vfprintf -lprintf_min");
        else if (printf == u"Floating Point")
            linkerOptions << QStringLiteral("-Wl,-u,vfprintf -lprintf_flt");
        const QString scanf = m_p.ScanfMenu.checkedText();
        if (scanf == u"Minimalistic")
            linkerOptions << QStringLiteral("-Wl,-u,vfscanf -lscanf_min");
        else if (scanf == u"Floating Point")
            linkerOptions << QStringLiteral("-Wl,-u,vfscanf -lscanf_flt");
        linkerOptions << QStringLiteral("-lm");

        for (qsizetype i = 0; i < linkerOptions.size(); ++i)
            line((i == 0 ? QStringLiteral("ELF_FLAGS  = ") : QStringLiteral("ELF_FLAGS += ")) +
                 linkerOptions[i]);
        line();

        banner(2, "ACTIONS");
        lines({"COMPILE      = $(COMPILER) $(COMPILE_FLAGS)",
               "ASSEMBLE     = $(ASSEMBLER) $(ASSEMBLE_FLAGS)",
               "LINK         = $(LINKER) $(LINK_FLAGS)", "REMOVE       = rm -f"});
        if (m_coff || m_extCoff) {
            lines({"COFFCONVERT  = $(ROMIZER) --debugging",
                   "COFFCONVERT += --change-section-address .data-0x800000",
                   "COFFCONVERT += --change-section-address .bss-0x800000",
                   "COFFCONVERT += --change-section-address .noinit-0x800000",
                   "COFFCONVERT += --change-section-address .eeprom-0x810000"});
            for (const QString &section : coffSections)
                line(QStringLiteral("COFFCONVERT += --change-section-address .") + section);
        }
        line();
    }

    void build()
    {
        banner(2, "BUILD");
        QString all = QStringLiteral("all: elf flash eep");
        if (m_list)
            all += QStringLiteral(" list");
        if (m_coff)
            all += QStringLiteral(" coff");
        else if (m_extCoff)
            all += QStringLiteral(" extcoff");
        line(all);
        line();
        lines({"rebuild: clean all", "", "clean:", "\t$(REMOVE) $(PROJECT).hex",
               "\t$(REMOVE) $(PROJECT)_eeprom.hex", "\t$(REMOVE) $(PROJECT).elf",
               "\t$(REMOVE) $(PROJECT).map", "\t$(REMOVE) $(PROJECT).cof",
               "\t$(REMOVE) $(PROJECT).lst", "\t$(REMOVE) $(OBJ:.o=.lst)", "\t$(REMOVE) $(OBJ)", "",
               "eep:     $(PROJECT)_eeprom.hex", "flash:   $(PROJECT).hex",
               "elf:     $(PROJECT).elf"});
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
        if (m_list) {
            lines({"$(PROJECT).lst: $(PROJECT).elf",
                   "\t$(DUMPER) -d -S $(PROJECT).elf > $(PROJECT).lst", ""});
        }
        lines({"$(PROJECT).elf: $(OBJ)", "\t$(LINK) $(OBJ) -o $(PROJECT).elf $(ELF_FLAGS)", ""});
    }

    void compile()
    {
        banner(2, "COMPILE");
        lines({"%.o : %.c", "\t$(COMPILE) $< -o $@", "", "%.o : %.s", "\t$(ASSEMBLE) $< -o $@", ""});
    }

    const TProject &m_p;
    const QString m_dbg;
    const bool m_coff;
    const bool m_extCoff;
    const bool m_list;
    const bool m_map;
    QString m_text;
};

} // namespace

QByteArray MakefileText(const TProject &project)
{
    return MakefileWriter(project).write();
}

bool WriteMakefile(const TProject &project, const QString &makefileName, QString *error)
{
    if (const std::optional<MakefileRefusal> refusal = CheckMakefileValues(project)) {
        if (error)
            *error = refusal->Message();
        return false;
    }
    const QString folder = QFileInfo(project.FileName).absolutePath();
    return WriteGeneratedFile(QDir(folder).filePath(makefileName), MakefileText(project), error);
}

bool MakefileWanted(const TProject &project)
{
    const bool ticked =
        project.MakefileNode && project.MakefileNode->ImageIndex == ImageTag::Checked;
    const QString folder = QFileInfo(project.FileName).absolutePath();
    return ticked || !QFileInfo::exists(QDir(folder).filePath(project.MakefileName));
}

} // namespace Quilor::MakeGen
