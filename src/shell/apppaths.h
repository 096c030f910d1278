#pragma once

#include <QString>

namespace Quilor {

// Where the program keeps its files. QUILOR_HOME, when set, holds everything (tests point it at a
// temporary folder). Otherwise a "Quilor.xml" beside the executable marks a portable install whose
// folder holds everything; else the settings go to the user's configuration folder and the parser
// cache to the user's data folder.
QString SettingsFolder();
QString CacheFolder();

// The window runs as a program of its own, which `quilor` starts with the folder it was itself
// started from in this environment variable: the folder a portable install keeps beside `quilor`.
inline constexpr char kProgramFolderVariable[] = "QUILOR_PROGRAM_FOLDER";
// Where a portable install's "Quilor.xml" is looked for instead of the executable's folder.
void SetProgramFolder(const QString &folder);

// The full name of the settings file, "Quilor.xml" in SettingsFolder().
QString SettingsFilePath();

// The journal of unsaved edits, offered back after a crash: "recovery" in CacheFolder().
QString RecoveryFolder();

} // namespace Quilor
