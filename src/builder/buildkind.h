#pragma once

namespace Quilor {

// The four build commands, as the main window's actions start them.
enum class BuildKind
{
    Compile, // the active file: make -f NAME.qlm FILE.o
    Make,    // make -f NAME.qlm -j N --output-sync=target all
    Build,   // the same with clean, then with all: two runs, one build
    Clean,   // make -f NAME.qlm -j N --output-sync=target clean
};

// What a run is expected to produce, which decides whether a size report follows.
enum class BuildMode
{
    Clean,
    Compile,
    Link
};

} // namespace Quilor
