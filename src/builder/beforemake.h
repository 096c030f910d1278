#pragma once

#include "builder/outputgrammar.h"

#include <QList>
#include <QString>

#include <optional>

namespace Quilor {

class TProject;

// What the build driver makes sure of after the makefile was written and before make runs.
struct BeforeMake
{
    std::optional<QString> Refusal; // make must not run; the reason, for the user
    QList<BuildMessage> Warnings;   // rows for the message grid, ahead of make's own
};

// The project's processor must be one the device-specs folder of the installed avr-gcc holds
// (an empty folder name is not checked: a clean, the user's own makefile, no avr-gcc). Whatever
// the run, no output of the makefile may be a symbolic link or other than a regular file, and a
// dependency file that holds more than the compiler writes is deleted, with a warning row.
BeforeMake CheckBeforeMake(const TProject &project, const QString &deviceSpecsFolder);

} // namespace Quilor
