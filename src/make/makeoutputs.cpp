/*
 * Turns the project's file list into the relative paths of what a build writes. Both public
 * functions start from the same stems, so objects, listings and dependency files follow one order.
 */
#include "make/makeoutputs.h"

#include "make/compilerules.h"
#include "project/project.h"
#include "shell/filenames.h"

#include <QFileInfo>

namespace Quilor::MakeGen {

namespace {

// The objects of the makefile's OBJ list, with their extension ".o" dropped.
QStringList objectStems(const TProject &project)
{
    const QString folder = QFileInfo(project.FileName).absolutePath();
    QStringList stems;
    for (const auto &entry : project.FileList) {
        // A file without a compile rule adds nothing. An object at src/main.o gives the stem
        // src/main, from which the callers form src/main.o, src/main.d and src/main.lst.
        if (CompileRuleFor(entry->Path))
            stems << RelativePath(folder, ObjectPathOf(entry->Path)).chopped(2);
    }
    return stems;
}

} // namespace

QStringList MakefileOutputs(const TProject &project)
{
    QStringList outputs;
    for (const QString &stem : objectStems(project))
        outputs << stem + QStringLiteral(".o") << stem + QStringLiteral(".d")
                << stem + QStringLiteral(".lst");
    for (const char *suffix : {".elf", ".hex", "_eeprom.hex", ".map", ".lst", ".cof"})
        outputs << project.Name + QLatin1String(suffix);
    return outputs;
}

QStringList DependencyFiles(const TProject &project)
{
    QStringList files;
    for (const QString &stem : objectStems(project))
        files << stem + QStringLiteral(".d");
    return files;
}

} // namespace Quilor::MakeGen
