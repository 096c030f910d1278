#pragma once

#include <QByteArrayView>
#include <QString>

namespace Quilor::MakeGen {

// Whether `text`, a dependency file the makefile includes, holds only what gcc's -MMD -MP
// writes: rules "targets: prerequisites" (a backslash at a line's end joins the next line) and
// empty "header:" rules. Everything else make would read as more makefile is refused: a "$", a
// variable ("="), a recipe (a line starting with a tab, or after ";"), a directive (include,
// define, load ...), a special target (.PHONY ...), a pattern, "::", a comment; so is a rule
// that would make make build an object as a prerequisite, or anything outside `folder` (the
// project folder, where make runs) that does not exist yet: an implicit rule would write it.
bool IsPlainDependencyText(QByteArrayView text, const QString &folder);

} // namespace Quilor::MakeGen
