/*
 * Drives backup and restore from the GUI thread, handing only the extraction to a worker. A
 * restore fixes its targets and checks the archive first, then offers a backup, unloads the
 * project, extracts, and opens the project file again. The progress window is shared by both
 * commands and painted by hand, as most steps block the event loop. The record of trusted outside
 * files lives as long as this object, so one restore limits the next.
 */
#include "backup/ui/backupcommands.h"

#include "backup/backupplan.h"
#include "backup/restorearchive.h"
#include "backup/ui/restoreprogresswindow.h"
#include "editor/ui/savingeditors.h"
#include "project/project.h"
#include "project/ui/projectcommands.h"
#include "shell/ui/asker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>

namespace Quilor {

BackupCommands::BackupCommands(TProject &project, ProjectCommands &projects, SavingEditors &editors,
                               QWidget *window)
    : QObject(window), m_project(project), m_projects(projects), m_editors(editors),
      m_window(window), m_progress(new TRestPrjFrm(window))
{}

void BackupCommands::BackupExecute()
{
    // A true result from EnsureProjectSaved ends the command; only false lets it go on.
    if (!m_project.IsOpen || m_projects.EnsureProjectSaved(QStringLiteral(
                                 "The project has been saved\r\nPress <b>OK</b> to back it up")))
        return;
    backUp();
}

bool BackupCommands::backUp()
{
    // Feeds the same bar for both commands, but only RestoreExecute has the progress window on
    // screen, so a plain backup shows just the message box.
    const BackupResult result =
        RunBackup(m_project, QDateTime::currentDateTime(),
                  [this](int percent) { m_progress->SetProgress(percent); });
    asker().ShowBox(result.MessageHtml, result.Ok ? MsgKind::Information : MsgKind::Error,
                    MsgButton::Ok);
    return result.Ok;
}

void BackupCommands::RestoreExecute()
{
    if (!m_project.IsOpen ||
        m_projects.EnsureProjectSaved(QStringLiteral(
            "The project has been saved\r\nPress <b>OK</b> to choose the archive to restore")))
        return;
    // Copied now because the path is needed to open the project again after Unload.
    const QString projectFile = m_project.FileName;
    const QString folder = QFileInfo(projectFile).absolutePath();

    FileDialogRequest request;
    request.title = tr("Restore Project");
    request.filter = QStringLiteral("Zip files (*.zip)");
    request.defaultSuffix = QStringLiteral("zip");
    const QString backups = BackupFolderPath(folder);
    request.folder = QFileInfo(backups).isDir() ? backups : folder;
    const QStringList chosen = asker().OpenFiles(request);
    if (chosen.isEmpty())
        return;

    // The archive is checked whole before anything is asked or changed, and where it may write
    // is fixed now: after the unload the project no longer knows its files.
    const RestoreTargets targets = m_trust.TargetsOf(m_project);
    RestoreOpenResult opened = RestoreArchive::Open(chosen.constFirst(), targets);
    if (!opened.Archive) {
        asker().ShowBox(opened.Error, MsgKind::Error, MsgButton::Ok);
        return;
    }
    const MsgResult answer =
        asker().ShowBox(QStringLiteral("All project files will be replaced.\r\n"
                                       "Do you want to backup the current project first?"),
                        MsgKind::Warning, MsgButton::Yes | MsgButton::No);

    TRestPrjFrm &progress = *m_progress;
    progress.Begin();
    if (answer == MsgResult::Yes) {
        // The backup packs the files on disk, so the project and the editors' text have to be
        // written before it runs.
        m_projects.SaveProjectExecute();
        m_editors.SaveAllExecute();
        progress.SetLook(RestoreStep::Save, StepLook::Finished);
        progress.SetLook(RestoreStep::Backup, StepLook::Running);
        progress.ShowStatus(RestoreStep::Save, QStringLiteral("Done"));
        progress.ShowBarAt(RestoreStep::Backup);
        progress.Repaint();
        // The current state was to be kept: without its backup nothing is replaced.
        if (!backUp()) {
            progress.hide();
            return;
        }
        // The backup's message box has just closed over both windows; the work below keeps the
        // event loop from painting what it uncovered.
        m_window->repaint();
        progress.SetLook(RestoreStep::Backup, StepLook::Finished);
        progress.ShowStatus(RestoreStep::Backup, QStringLiteral("Done"));
    } else {
        for (RestoreStep step : {RestoreStep::Save, RestoreStep::Backup}) {
            progress.SetLook(step, StepLook::Finished);
            progress.ShowStatus(step, QStringLiteral("Skipped"));
        }
        progress.Repaint();
    }

    progress.SetLook(RestoreStep::Close, StepLook::Running);
    progress.HideBar();
    // Unload blocks this thread, so the new look has to be painted before the call or it would not
    // be seen in time.
    progress.Repaint();
    m_projects.Unload();
    m_window->repaint();
    progress.SetLook(RestoreStep::Close, StepLook::Finished);
    progress.SetLook(RestoreStep::Restore, StepLook::Running);
    progress.ShowStatus(RestoreStep::Close, QStringLiteral("Done"));
    progress.ShowBarAt(RestoreStep::Restore);
    progress.Repaint();

    const RestoreOutcome outcome = extractOffThread(*opened.Archive);
    // Needed after a cancelled restore as well: what counts is whether the project file is among
    // the files written, not whether the restore got to its end.
    m_trust.Restored(targets, outcome.Written);

    progress.SetLook(RestoreStep::Restore, StepLook::Finished);
    // Goes by the entries left out, not by the button: a cancel that comes after the last entry
    // was written still reads "Done".
    progress.ShowStatus(RestoreStep::Restore, outcome.NotReached > 0 ? QStringLiteral("Cancelled")
                                                                     : QStringLiteral("Done"));
    progress.HideBar();
    progress.Repaint();

    // Opens whatever now stands at the old path, be it the restored project file or the previous
    // one if the archive did not replace it.
    m_projects.OpenProjectFile(projectFile, ProjectParse::Later);
    progress.hide();
    // As at the start, the files are parsed once the window shows the project again.
    m_window->repaint();
    QTimer::singleShot(0, &m_projects, [this] { m_projects.ParseProjectFiles(); });
    // Closes the archive file before the report waits for the user; the outcome is a separate
    // object and stays valid.
    opened.Archive.reset();
    const QString report = RestoreReportHtml(outcome);
    if (!report.isEmpty())
        asker().ShowBox(report, MsgKind::Warning, MsgButton::Ok);
}

RestoreOutcome BackupCommands::extractOffThread(RestoreArchive &archive)
{
    std::atomic_bool cancelled = false;
    RestoreOutcome outcome;
    // The worker uses this function's locals by reference. That holds because the function does
    // not return before wait(), and `outcome` is not read here until then.
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        outcome = archive.Extract(
            [this](int percent) {
                // This callback runs on the worker, and widgets may be touched only from the GUI
                // thread, so each step is posted there.
                QMetaObject::invokeMethod(
                    m_progress, [this, percent] { m_progress->SetProgress(percent); },
                    Qt::QueuedConnection);
            },
            &cancelled);
    }));
    QEventLoop loop;
    // Connected before the start so the signal cannot be missed. It is emitted on the worker and
    // therefore queued, so a worker that finishes before exec() still ends the loop.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    const QMetaObject::Connection cancel =
        connect(m_progress, &TRestPrjFrm::CancelRequested, &loop, [&] {
            // Only sets the flag; the worker notices it by itself and the loop runs on until it
            // has finished. The button goes grey to show that the request was taken, and
            // SetCancellable enables it again for the next restore.
            cancelled = true;
            m_progress->CancelButton()->setEnabled(false);
        });
    m_progress->SetCancellable(true);
    worker->start();
    // Keeps the window painting and Cancel working during the extraction. The progress window is
    // application modal, so the user cannot reach the main window meanwhile.
    loop.exec();
    // Makes sure the thread has really ended: only then is `outcome` complete, and a QThread must
    // not be destroyed while it runs.
    worker->wait();
    disconnect(cancel);
    // The bar's last steps were queued before the worker finished; show them before moving on.
    QCoreApplication::sendPostedEvents(m_progress);
    m_progress->SetCancellable(false);
    return outcome;
}

} // namespace Quilor
