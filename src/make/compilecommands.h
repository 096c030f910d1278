#pragma once

#include <QByteArray>
#include <QString>

namespace Quilor {

class MakeVariables;
class TProject;

namespace MakeGen {

inline const QString kCompileCommandsName = QStringLiteral("compile_commands.json");

// The JSON compilation database of the project (what clangd and clang-tidy read): one entry per
// source a compile rule of the makefile builds, in list order, whose "arguments" are the words
// of that rule's recipe as make expands them with `variables` (the makefile's own), run from the
// project folder, followed by -I`libcInclude` when it is not empty: the cross compiler finds
// its headers by itself, other tools do not.
QByteArray CompileCommandsText(const TProject &project, const MakeVariables &variables,
                               const QString &libcInclude);

// The avr-libc include folder of the avr-gcc on PATH, without a trailing '/'; empty when there
// is none.
QString AvrLibcIncludeFolder();

} // namespace MakeGen
} // namespace Quilor
