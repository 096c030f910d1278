#pragma once

#include "builder/filenamematcher.h"

#include <QString>

namespace Quilor {

// Tells which project file the compiler started last is compiling, from the processes running
// below a run: under make's output sync a compile's output, its echoed command line too, comes
// only once it has ended, so the output cannot tell. Reads /proc; elsewhere it sees nothing.
class CompileWatch
{
public:
    CompileWatch() = default;
    explicit CompileWatch(FileNameMatcher names) : m_names(std::move(names)) {}

    // Of the processes below `root` whose command line names a file of the list, the file whose
    // first such process started last: a compile's later helpers (the compiler proper, the
    // assembler) name its file too but do not make it newer. Empty when none names a file.
    QString LatestStarted(qint64 root) const;

private:
    FileNameMatcher m_names;
};

} // namespace Quilor
