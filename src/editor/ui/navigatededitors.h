#pragma once

#include "editor/ui/editorlist.h"

class QString;

namespace Quilor {

// What the navigation commands need of the editor tabs: the file a jump leads to, in front.
class NavigatedEditors : public virtual EditorList
{
public:
    // Brings the file's tab forward, opening the file when no tab holds it: a project file as
    // the project's, any other file in a tab of its own, read-only when `readOnly` asks for it
    // (a library header). Null when it cannot be read (the user has been told).
    virtual TEditor *OpenForNavigation(const QString &path, bool readOnly) = 0;

protected:
    ~NavigatedEditors() = default;
};

} // namespace Quilor
