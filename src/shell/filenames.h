#pragma once

#include <QString>

namespace Quilor {

// File identity as this platform sees it: case-sensitive on Linux, case-insensitive on Windows
// and macOS. Every comparison of paths goes through here.
bool SameFileName(const QString &a, const QString &b);

// True when the file name's extension (from its last dot) is `extension` (".c"), ignoring case.
bool HasExtension(const QString &path, QStringView extension);

// The part after the last '/' (the whole text when there is none).
QString FileNamePart(const QString &path);

// `path` (absolute) written relative to `folder` (absolute): the shared leading folders dropped,
// one "../" per remaining folder of `folder`, then the rest of `path`. Separators are '/'.
QString RelativePath(const QString &folder, const QString &path);

// A relative or absolute path (either separator) made absolute against `folder` and cleaned.
QString ExpandPath(const QString &folder, const QString &path);

// A plain file name: not empty, no '/', not "." or "..", no control character. A project name
// must be one, or the makefile and the build outputs would land outside the project folder.
bool IsPlainFileName(const QString &name);

} // namespace Quilor
