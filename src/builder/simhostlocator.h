#pragma once

#include <QString>

namespace Quilor {

// Where quilor-sim, the simulator host, is: the environment's QUILOR_SIM when it names an
// executable file (tests and unusual installs), else beside this program's executable, else in
// ../libexec/quilor/ from it. Empty when none is there.
QString SimHostPath();

// Why SimHostPath() is empty: names the packages when this build was made without libsimavr.
QString SimHostMissingMessage();

} // namespace Quilor
