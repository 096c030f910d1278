#pragma once

#include "backup/restoretarget.h"

#include <QObject>

class QWidget;

namespace Quilor {

class ProjectCommands;
class RestoreArchive;
struct RestoreOutcome;
class SavingEditors;
class TProject;
class TRestPrjFrm;

// The Project menu's "Backup Project" and "Restore Project". A backup packs the project as it is
// on disk into a dated archive below the project folder; a restore unpacks a chosen archive over
// the project, after an optional backup of the current state, and opens the project again.
class BackupCommands : public QObject
{
    Q_OBJECT

public:
    // `window` is the main window: the progress window's parent, repainted once the project is
    // unloaded.
    BackupCommands(TProject &project, ProjectCommands &projects, SavingEditors &editors,
                   QWidget *window);

    void BackupExecute();
    void RestoreExecute();

    TRestPrjFrm &ProgressWindow() const { return *m_progress; }

private:
    // Writes the backup and shows its message; false when no archive was written.
    bool backUp();
    // Runs the extraction on a worker thread, the bar fed and Cancel offered meanwhile.
    RestoreOutcome extractOffThread(RestoreArchive &archive);

    TProject &m_project;
    ProjectCommands &m_projects;
    SavingEditors &m_editors;
    QWidget *m_window;
    TRestPrjFrm *m_progress;
    OutsideFileTrust m_trust;
};

} // namespace Quilor
