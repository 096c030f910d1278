#pragma once

#include "editor/ui/editorlist.h"

class QString;

namespace Quilor {

// What the project commands need of the editor tabs: opening the project's files, closing every
// editor with the project, and saving a new text from the "Save Modified Items" list.
class ProjectEditors : public virtual EditorList
{
public:
    // Opens a project file in a new tab; null when it cannot be read (the user has been told).
    virtual TEditor *OpenProjectFile(const QString &path) = 0;
    // Brings the file's tab forward; opens project files that are not open yet, never others.
    virtual bool ShowFile(const QString &path) = 0;
    // Closes every editor, the last tab first, without asking.
    virtual void CloseAll() = 0;
    // Brings the editor's page to the front, with the keyboard focus in its text.
    virtual void SetActive(TEditor *editor) = 0;
    // Save File As on the active editor; false when nothing was written (cancelled or failed).
    virtual bool SaveFileAs() = 0;

protected:
    ~ProjectEditors() = default;
};

} // namespace Quilor
