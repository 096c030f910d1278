#pragma once

#include "editor/ui/editorlist.h"

namespace Quilor {

// What the change monitor needs of the editor tabs: the editors to watch, the save actions for a
// text whose file changed, and the reload of one the user wants read again.
class MonitoredEditors : public virtual EditorList
{
public:
    virtual void EnableSaveActions(TEditor *editor) = 0;
    // Reads the editor's file again and brings the parser and the Globals page up to date.
    virtual void ReloadEditor(TEditor *editor) = 0;

protected:
    ~MonitoredEditors() = default;
};

} // namespace Quilor
