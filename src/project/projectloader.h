#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Quilor {

class TProject;
struct ProjectFileEntry;

// Reads the project file at `path` into `project`: checks that it is a readable file, builds the
// skeleton, sets FileName and Folder, makes Folder the current directory and reads the file.
// Returns the entries to reopen, or nothing (with a message in `error`) when the file cannot be
// opened; the project is then left as it was.
std::optional<QList<ProjectFileEntry *>> LoadProject(TProject &project, const QString &path,
                                                      QString *error = nullptr);

} // namespace Quilor
