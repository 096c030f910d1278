#pragma once

class QString;

namespace Quilor {

// Existence and read-only check before opening: false when the file is missing (after telling the
// user); a read-only file is offered to be made writable and opens either way.
bool CheckOnOpen(const QString &path);
// Read-only check before writing: true when the file may be written.
bool CheckWritable(const QString &path);

} // namespace Quilor
