#pragma once

#include <QString>

#include <optional>

namespace Quilor {

class TProject;

// A project value that must not reach the makefile: make or the shell would read a character of
// it as syntax (a command, a variable, a second word), or a tool as an option or a file of
// options, so the project cannot be built as it is.
struct MakefileRefusal
{
    QString What;   // "the CPU type", "the file drivers/a b.c", ...
    QString Reason; // "is empty", "holds a blank, which ..."

    // One plain-text line for the user.
    QString Message() const;
};

// The first value of the project that the generated makefile cannot carry, in the order the
// makefile uses them: the project name, the CPU type, the clock, the optimisation level, the
// memory segments' names and addresses, then the sources' paths.
std::optional<MakefileRefusal> CheckMakefileValues(const TProject &project);

} // namespace Quilor
