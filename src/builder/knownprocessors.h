#pragma once

#include <QString>
#include <QStringList>

namespace Quilor {

// The processors a tool chain knows by the names "-mmcu=" takes: one per "specs-NAME" file of its
// device-specs folder, in name order. Empty when the folder holds none.
QStringList ProcessorsInDeviceSpecs(const QString &folder);

// Whether `processor` is one of ProcessorsInDeviceSpecs(folder), looked up without listing it.
bool IsProcessorInDeviceSpecs(const QString &folder, const QString &processor);

// The device-specs folder of the avr-gcc found on the search path, as avr-gcc itself names it;
// empty when there is no avr-gcc or it has no such folder. The answer is kept in the cache folder
// for that avr-gcc (its path, the file behind it and GCC_EXEC_PREFIX), so avr-gcc is asked again
// only when one of them changes or the folder has gone.
QString DeviceSpecsFolder();

// The processors of the avr-gcc on the search path (ProcessorsInDeviceSpecs of its folder).
QStringList InstalledProcessors();

} // namespace Quilor
