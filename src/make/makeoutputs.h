#pragma once

#include <QStringList>

namespace Quilor {

class TProject;

namespace MakeGen {

// Every file the generated makefile of `project` can write, relative to the project folder: per
// compiled source (in list order) its object, dependency file and listing, then the image, the
// flash and EEPROM hex files, the map, the disassembly listing and the COFF file, whatever the
// output boxes say (a box ticked later must not find a link waiting).
QStringList MakefileOutputs(const TProject &project);

// The dependency files the makefile includes ("-include $(OBJ:.o=.d)"), relative to the project
// folder, in list order.
QStringList DependencyFiles(const TProject &project);

} // namespace MakeGen
} // namespace Quilor
