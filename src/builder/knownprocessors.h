#pragma once

#include <QString>
#include <QStringList>

namespace Quilor {

// The processors a tool chain knows by the names "-mmcu=" takes: one per "specs-NAME" file of its
// device-specs folder, in name order. Empty when the folder holds none.
QStringList ProcessorsInDeviceSpecs(const QString &folder);

// The device-specs folder of the avr-gcc found on the search path, as avr-gcc itself names it;
// empty when there is no avr-gcc or it has no such folder.
QString DeviceSpecsFolder();

// The processors of the avr-gcc on the search path (ProcessorsInDeviceSpecs of its folder).
QStringList InstalledProcessors();

} // namespace Quilor
