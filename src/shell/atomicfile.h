#pragma once

#include <QByteArray>
#include <QString>

namespace Quilor {

// Replaces the file at `path` with `bytes`, or leaves it untouched: the bytes go to a temporary
// file that is renamed over the old one only when every byte was written. On failure returns
// false and, when `error` is given, a message that names the cause.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// WriteFileAtomically for a file the program generates (makefile, cache, exported log): a path
// that is a symbolic link is refused, so a link planted in a project cannot make us overwrite its
// target; the link and the target stay as they are.
bool WriteGeneratedFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace Quilor
