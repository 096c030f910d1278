#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Quilor {

class TProject;
struct ProjectFileEntry;

// A project file larger than this is refused unread.
constexpr qint64 kMaxProjectFileBytes = qint64(64) * 1024 * 1024;

// Reads the project file at `path` into `project`: checks that it is a readable regular file
// within the size limit, builds the skeleton, sets FileName and Folder and reads the file.
// Returns the entries to reopen, or nothing (with a message in `error`) when the file cannot be
// opened, names no project or a name that is not a plain file name; the project is then closed.
std::optional<QList<ProjectFileEntry *>> LoadProject(TProject &project, const QString &path,
                                                     QString *error = nullptr);

} // namespace Quilor
