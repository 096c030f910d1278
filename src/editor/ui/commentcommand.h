#pragma once

class QString;

namespace Quilor {

class EditControl;

// Toggle Comment on the lines the selection touches, with the marker the file's language uses;
// one undo step, the selection kept on the same text. False when there was nothing to change
// (a read-only text, or only blank lines).
bool ToggleComment(EditControl &edit, const QString &fileName);

} // namespace Quilor
