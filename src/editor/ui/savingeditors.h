#pragma once

#include "editor/ui/editorlist.h"

namespace Quilor {

// What a build and a backup need of the editor tabs: the texts on disk before the tools read
// them, the active one alone for a single file's compile.
class SavingEditors : public virtual EditorList
{
public:
    // Save All: every modified text written, a new one through Save File As.
    virtual void SaveAllExecute() = 0;

protected:
    ~SavingEditors() = default;
};

} // namespace Quilor
