/*
 * Applies the edit worked out by ToggleLineComments to the control as a single range replacement.
 */
#include "editor/ui/commentcommand.h"

#include "editor/commenttoggle.h"
#include "editor/ui/editcontrol.h"

namespace Quilor {

bool ToggleComment(EditControl &edit, const QString &fileName)
{
    if (edit.ReadOnly())
        return false;
    const auto [anchor, caret] = edit.SelectionIndices();
    const std::optional<CommentEdit> change =
        ToggleLineComments(edit.Text(), anchor, caret, LineCommentMarker(fileName));
    if (!change)
        return false;
    edit.ReplaceIndexRange(change->start, change->end, change->replacement);
    // Set after the replacement, since these indices count in the changed text.
    edit.SetSelectionIndices(change->anchor, change->caret);
    return true;
}

} // namespace Quilor
