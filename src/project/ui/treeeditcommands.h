#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Quilor {

class ProjectNode;
class TProject;

// The tree edits that ask the user first; the questions go through asker().

// The project services Add File needs from the project commands.
struct AddFileServices
{
    // Asks a never-saved project to be saved; true means stop. Null: the project has a file.
    std::function<bool(const QString &savedMessage)> ensureProjectSaved;
    // Hands one added file to the parser. May be null.
    std::function<void(const QString &path)> updateParserForFile;
    // An added file that is open already: its editor becomes the entry's. May be null.
    std::function<void(const QString &path)> attachOpenEditor;
    // Opens a file the command created. May be null.
    std::function<void(const QString &path)> openFile;
};

// The source-file open dialog's filter, in the asker's form.
QString SourceFileFilter();

// Add File on the node the Files menu was opened for: saves a new project first, lets the user
// choose files, offers to create a chosen file that does not exist yet (empty; it opens once
// added), and adds them. Returns the paths added.
QStringList AddFileCommand(TProject &project, ProjectNode *target, const AddFileServices &services);
// Adds files once they are chosen: a name clash is reported as an error and ends the command;
// each file added is handed to the parser and to its open editor. Returns the paths added.
QStringList AddChosenFiles(TProject &project, ProjectNode *target, const QStringList &paths,
                           const AddFileServices &services);

// Asks whether to remove the file or empty folder and removes it on Yes.
bool RemoveFromFilesCommand(TProject &project, ProjectNode *node);
// Asks whether to remove the segment and removes it on Yes.
bool RemoveSegmentCommand(TProject &project, ProjectNode *segment);

} // namespace Quilor
