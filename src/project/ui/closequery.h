#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace Quilor {

class TProject;

// What the close question needs of one modified editor; the editor tabs supply these.
struct ModifiedEditor
{
    QString fileName;
    QString caption;
    bool isNew = false;
    std::function<bool()> save;   // saves under fileName
    std::function<bool()> saveAs; // brings the tab to front and runs Save File As
};

// The commands the close question borrows from the project and editor subsystems.
struct CloseQueryHooks
{
    // The open editors whose text is modified, in tab order.
    std::function<QList<ModifiedEditor>()> modifiedEditors;
    // First save of a never-saved project; true when it was saved.
    std::function<bool()> saveNewProject;
    // Whether the file may be written (may offer to clear a read-only flag).
    std::function<bool(const QString &path)> checkWritable;
};

// The lines of "Save Modified Items".
QString ProjectItemHtml(const QString &projectName);
QString EditorItemHtml(const QString &fileName, const QString &caption);

// Asks "Save Modified Items" for the modified project and editors and saves what the user ticks.
// True when the window (or the project) may close: nothing was modified, the user said No, or
// every ticked item was saved.
bool QueryCloseModified(TProject &project, const CloseQueryHooks &hooks);

} // namespace Quilor
