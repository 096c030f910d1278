#pragma once

#include <QByteArray>
#include <QString>

namespace Quilor {

// Replaces the file at `path` with `bytes`, or leaves it untouched: the bytes go to a temporary
// file that is renamed over the old one only when every byte was written. On failure returns
// false and, when `error` is given, a message that names the cause.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace Quilor
