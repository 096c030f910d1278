#pragma once

#include "builder/buildobserver.h"
#include "builder/compilewatch.h"
#include "builder/outputgrammar.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>

namespace Quilor {

class TDevRun;
class TProject;

// The image a link of the project's makefile writes: <folder>/<name>.elf.
QString LinkedImagePath(const TProject &project);

// The most jobs a build runs at once, whatever the setting asks for.
constexpr int kMostBuildJobs = 256;
// How many jobs make runs at once for the BuildJobs setting (or the command line's --jobs): that
// many, one per processor core for 0 or less, at most kMostBuildJobs.
int BuildJobCount(int setting);

// The build driver: runs make on the project's makefile on a worker, several jobs at once, sorts
// the output into messages when the run has ended, reports the outcome and, after a link, the
// flash size and how full the device is, or which memory a failed link overflowed. A rebuild is
// two make runs, clean then all, that give one outcome.
// Idle -> build running (-> its second run) (-> size report running) -> idle. At most one worker
// at a time.
class TCompiler : public QObject
{
    Q_OBJECT

public:
    explicit TCompiler(TProject &project, BuildObserver *observer = nullptr,
                       QObject *parent = nullptr);
    ~TCompiler() override;

    void SetObserver(BuildObserver *observer) { m_observer = observer; }

    // The whole build command: save, write the makefile when asked for or missing, start make.
    // False when nothing was started (the observer said stop, or a run is in progress).
    bool StartBuild(BuildKind kind);
    // The progress window's button: cancels the run in progress, else closes the window.
    void CancelClick();
    bool IsBusy() const { return Worker != nullptr; }
    // Ends the run in progress for good: cancels it and returns once its whole process group
    // has ended (the runner ends it within a few seconds). Its end is not reported.
    void Abandon();

    // The make runs StartBuild runs for `kind`, one after the other, CurrentFile set.
    QList<QStringList> BuildCommands(BuildKind kind) const;

    QString CurrentFile;
    int ErrorCount = 0;
    int WarningCount = 0;
    BuildMode Mode = BuildMode::Clean;
    TDevRun *Worker = nullptr; // the run in progress; it frees itself after its end was handled
    // The one datum shared with the worker thread: set here, read there before every read.
    std::atomic<bool> AbortRequested = false;
    int ExitCode = -1;
    // The BuildJobs setting: how many jobs make runs at once (see BuildJobCount).
    int Jobs = 0;
    BuildOutcome Outcome; // the last run's, once it has ended
    // The tool chain's install prefix, where a failed link's device description is looked up;
    // empty while none was found.
    QString ToolChainFolder;

    // The last parsed run's rows; its log text went to the observer.
    QList<BuildMessage> Messages;

    void Run(const QStringList &command, const QString &directory);
    void RunSizeReport(const QString &elfPath);
    bool QueryAbort() const;

signals:
    // Right after the observer's BuildEnded: the driver is idle again and Outcome is the run's.
    void buildEnded();

private:
    // A build's output as the worker thread leaves it: parsed, and made into the log's text, so
    // that a flood of output is not walked on the UI thread.
    struct DigestedRun
    {
        ParsedOutput Parsed;
        QString Log;
        qsizetype LogLines = 0;
        qsizetype OutputChars = 0; // of Log, before the line with the exit code
    };
    // Rows in the output a build run leaves out; only its worker thread touches it.
    MessageTally m_leftOut;

    void startWorker(const QStringList &command, const QString &directory, bool watchCompiles,
                     void (TCompiler::*terminated)(TDevRun *),
                     std::function<void(CapturedRun &)> onRunEnded = {});
    void BuildTerminated(TDevRun *worker);
    void takeDigestedRun();
    void SizeReportTerminated(TDevRun *worker);
    QString MapFilePath() const;
    QString FreshMapText() const;
    void OpenProgress(const QString &status);
    void ShowResult();
    void ShowCurrentFile();
    void CloseProgress();
    QStringList FlashSegmentNames() const;
    void EndBuild();

    TProject &m_project;
    CompileWatch m_compiles; // the project's file names, for the progress window
    QTimer m_currentFilePoll;
    std::optional<QString> m_shownFile; // the current file last shown; none: nothing yet
    QList<QStringList> m_nextRuns;      // of a build of more than one make run
    BuildObserver *m_observer;
    BuildObserver m_silent;
    bool m_closing = false;
    QString m_elfPath;      // the image the size report describes
    QDateTime m_mapBefore;  // the link map's time stamp when the build started; invalid: none
    DigestedRun m_digested; // written by the build's worker, read once it has terminated
    // What the last run's log tells beyond its messages, taken before the log is handed over.
    int m_logLines = 0;
    QList<MemoryOverflow> m_overflows;    // of a failed link
    QList<BuildMessage> m_rowsBeforeMake; // what the checks before make found, ahead of its rows
    BuildObserver &observer() { return m_observer ? *m_observer : m_silent; }
};

} // namespace Quilor
