#pragma once

#include "build/buildobserver.h"
#include "build/outputgrammar.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

namespace Quilor {

class TDevRun;
class TProject;

// The four build commands, as the main window's actions pass them to StartBuild.
namespace BuildKind {
constexpr int Compile = 0; // the active file: make -f NAME.qlm FILE.o
constexpr int Make = 1;    // make -f NAME.qlm all
constexpr int Build = 2;   // make -f NAME.qlm rebuild
constexpr int Clean = 3;   // make -f NAME.qlm clean
} // namespace BuildKind

// The build driver: runs make on the project's makefile on a worker, sorts the output into
// messages when the run has ended, reports the outcome and, after a link, the flash size.
// Idle -> build running -> (size report running ->) idle. At most one worker at a time.
class TCompiler : public QObject
{
    Q_OBJECT

public:
    // Build modes: what the run is expected to produce.
    static constexpr int ModeClean = 0;
    static constexpr int ModeCompile = 1;
    static constexpr int ModeLink = 2;

    explicit TCompiler(TProject &project, BuildObserver *observer = nullptr,
                       QObject *parent = nullptr);
    ~TCompiler() override;

    void SetObserver(BuildObserver *observer) { m_observer = observer; }

    // The whole build command: save, write the makefile when asked for or missing, start make.
    // False when nothing was started (the observer said stop, or a run is in progress).
    bool StartBuild(int kind);
    // The progress window's button: cancels the run in progress, else closes the window.
    void CancelClick();
    bool IsBusy() const { return Worker != nullptr; }

    // The make target and command line StartBuild runs for `kind`, CurrentFile set.
    QStringList BuildCommand(int kind) const;

    QString CurrentFile;
    int ErrorCount = 0;
    int WarningCount = 0;
    int BuildMode = ModeClean;
    TDevRun *Worker = nullptr; // the run in progress; it frees itself after its end was handled
    // The one datum shared with the worker thread: set here, read there before every read.
    std::atomic<bool> AbortRequested = false;
    int ExitCode = -1;

    // The last parsed run: the grid's rows and the log text.
    QList<BuildMessage> Messages;
    QString LogText;

    void Run(const QStringList &command, const QString &directory);
    void RunSizeReport(const QString &elfPath);
    void QueryAbort(bool &abort) const;
    void ParseOutput(const QString &output);

private:
    void startWorker(const QStringList &command, const QString &directory, bool withPieces,
                     void (TCompiler::*terminated)(TDevRun *));
    void BuildTerminated(TDevRun *worker);
    void LineReceived(TDevRun *sender, const QString &text);
    void SizeReportTerminated(TDevRun *worker);
    void OpenProgress(const QString &status);
    void ShowResult();
    void ShowCurrentFile(const QString &text);
    void CloseProgress();
    QStringList FlashSegmentNames() const;

    TProject &m_project;
    BuildObserver *m_observer;
    BuildObserver m_silent;
    bool m_closing = false;
    BuildObserver &observer() { return m_observer ? *m_observer : m_silent; }
};

} // namespace Quilor
