#pragma once

#include "editor/ui/editorlist.h"

class QTabWidget;

namespace Quilor {

struct EditorOptions;

// What the editing aids need of the editor tabs: the editors their commands act on, the page
// control that carries the bookmark keys, the keys the editors leave to the window, and the
// editor options whose special-characters switch they show.
class AidedEditors : public virtual EditorList
{
public:
    virtual QTabWidget *PageControl() const = 0;
    // A key an action of the window owns: editors leave it alone, since a key bound inside the
    // editor would beat the window's shortcut while the editor has focus.
    virtual void ReserveWindowKey(int key) = 0;
    virtual const EditorOptions &Options() const = 0;
    // Every open editor takes the options at once, and new ones are set up from them.
    virtual void SetEditorOptions(const EditorOptions &options) = 0;

protected:
    ~AidedEditors() = default;
};

} // namespace Quilor
