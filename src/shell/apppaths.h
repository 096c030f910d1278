#pragma once

#include <QString>

namespace Quilor {

// Where the program keeps its files. QUILOR_HOME, when set, holds everything (tests point it at a
// temporary folder). Otherwise a "Quilor.xml" beside the executable marks a portable install whose
// folder holds everything; else the settings go to the user's configuration folder and the parser
// cache to the user's data folder.
QString SettingsFolder();
QString CacheFolder();

// The full name of the settings file, "Quilor.xml" in SettingsFolder().
QString SettingsFilePath();

// The journal of unsaved edits, offered back after a crash: "recovery" in CacheFolder().
QString RecoveryFolder();

} // namespace Quilor
