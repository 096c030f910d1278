#pragma once

#include <QString>

namespace Quilor {

// A text that two paths share exactly when SameFileName holds for them: the path itself where
// file names keep letter case, its case-folded form where they ignore it.
QString FileKey(const QString &path);

} // namespace Quilor
