#include "builder/compiler.h"

#include "builder/devrun.h"
#include "make/makegen.h"
#include "project/project.h"
#include "shell/filenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Quilor {

TCompiler::TCompiler(TProject &project, BuildObserver *observer, QObject *parent)
    : QObject(parent), m_project(project), m_observer(observer)
{}

TCompiler::~TCompiler()
{
    if (!Worker)
        return;
    // The worker may be waiting for the UI thread to take a piece: let it through (the handlers
    // see m_closing) until the child has been ended.
    m_closing = true;
    AbortRequested = true;
    TDevRun *worker = Worker;
    worker->disconnect(this);
    while (!worker->wait(10))
        QCoreApplication::sendPostedEvents(worker, QEvent::MetaCall);
    delete worker;
}

bool TCompiler::StartBuild(BuildKind kind)
{
    if (Worker)
        return false;
    if (!observer().PrepareBuild(kind))
        return false;
    CloseProgress();

    m_project.Folder = QFileInfo(m_project.FileName).absolutePath();
    const QString active = observer().ActiveFileName();
    CurrentFile = active.isEmpty() ? QString() : RelativePath(m_project.Folder, active);
    // make reads a command-line word with '=' as a variable setting, whatever its place: such a
    // file's object can never be named as a target, and the word would change the makefile.
    if (kind == BuildKind::Compile && CurrentFile.contains(u'=')) {
        observer().ShowError(FileNamePart(CurrentFile) +
                             QStringLiteral(" cannot be compiled on its own: its path holds "
                                            "\"=\", which make reads as a variable setting."));
        return false;
    }
    // A makefile that cannot be written is never replaced by an older one, nor by whatever a
    // link in its place points at: the build stops with the reason.
    if (MakeGen::MakefileWanted(m_project)) {
        QString error;
        if (!MakeGen::WriteMakefile(m_project, m_project.MakefileName, &error)) {
            observer().ShowError(error);
            return false;
        }
    }

    QStringList names;
    for (const auto &entry : m_project.FileList)
        names.append(FileNamePart(entry->Path));
    m_fileNames = FileNameMatcher(names);

    OpenProgress(kind == BuildKind::Clean ? QStringLiteral("Cleaning...")
                                          : QStringLiteral("Compiling..."));

    Mode = kind == BuildKind::Clean     ? BuildMode::Clean
           : kind == BuildKind::Compile ? BuildMode::Compile
                                        : BuildMode::Link;
    Run(BuildCommand(kind), m_project.Folder);
    return true;
}

QStringList TCompiler::BuildCommand(BuildKind kind) const
{
    QString target;
    switch (kind) {
    case BuildKind::Compile: {
        const qsizetype dot = CurrentFile.lastIndexOf(u'.');
        const bool hasExtension = dot > CurrentFile.lastIndexOf(u'/');
        target = (hasExtension ? CurrentFile.left(dot) : CurrentFile) + QStringLiteral(".o");
        // A file name starting with '-' would reach make as an option; make drops the "./".
        if (target.startsWith(u'-'))
            target.prepend(QStringLiteral("./"));
        break;
    }
    case BuildKind::Make:
        target = QStringLiteral("all");
        break;
    case BuildKind::Build:
        target = QStringLiteral("rebuild");
        break;
    default:
        target = QStringLiteral("clean");
        break;
    }
    return {QStringLiteral("make"), QStringLiteral("-f"), m_project.MakefileName, target};
}

void TCompiler::CancelClick()
{
    if (Worker)
        AbortRequested = true;
    else
        CloseProgress();
}

void TCompiler::Run(const QStringList &command, const QString &directory)
{
    startWorker(command, directory, true, &TCompiler::BuildTerminated);
}

void TCompiler::RunSizeReport(const QString &elfPath)
{
    startWorker({QStringLiteral("avr-objdump"), QStringLiteral("-h"), elfPath},
                QFileInfo(elfPath).absolutePath(), false, &TCompiler::SizeReportTerminated);
}

void TCompiler::startWorker(const QStringList &command, const QString &directory, bool withPieces,
                            void (TCompiler::*terminated)(TDevRun *))
{
    if (Worker)
        return;
    AbortRequested = false;
    auto *worker = new TDevRun;
    worker->CommandLine = command;
    worker->Directory = directory;
    if (withPieces) {
        worker->OnLine = [this](TDevRun *sender, const QString &text) {
            if (!m_closing)
                LineReceived(sender, text);
        };
    }
    worker->CheckAbort = [this](bool &abort) {
        QueryAbort(abort);
    };
    worker->OnError = [this](const QString &text) {
        if (!m_closing)
            observer().ShowError(text);
    };
    connect(worker, &TDevRun::Terminated, this, terminated);
    Worker = worker;
    worker->start();
}

void TCompiler::QueryAbort(bool &abort) const
{
    abort = AbortRequested.load(std::memory_order_relaxed);
}

void TCompiler::LineReceived(TDevRun *sender, const QString &text)
{
    Q_UNUSED(sender);
    ShowCurrentFile(text);
}

void TCompiler::ShowCurrentFile(const QString &text)
{
    const QString name = m_fileNames.FirstIn(text);
    if (!name.isEmpty())
        observer().ShowCurrentFile(QStringLiteral("Compiling..."), name);
    else
        observer().ShowCurrentFile(QStringLiteral("..."), QString());
}

void TCompiler::ParseOutput(CapturedRun run)
{
    ParsedOutput parsed = ParseBuildOutput(run);
    ErrorCount = parsed.ErrorCount;
    WarningCount = parsed.WarningCount;
    ExitCode = parsed.ExitCode;
    Messages = std::move(parsed.Messages);
    // The output is the largest thing a build holds: the log is made from it, not from a copy.
    LogText = std::move(run).TextWithExitCode();
    observer().MessagesReady(Messages, LogText);
}

void TCompiler::BuildTerminated(TDevRun *worker)
{
    ParseOutput(std::move(worker->Result));
    Worker = nullptr;
    ShowResult();
    if (ErrorCount == 0 && !AbortRequested && Mode == BuildMode::Link) {
        const QString elf =
            QDir(m_project.Folder).filePath(m_project.Name + QStringLiteral(".elf"));
        if (QFileInfo::exists(elf)) {
            RunSizeReport(elf);
            return;
        }
    }
    observer().BuildEnded();
}

QStringList TCompiler::FlashSegmentNames() const
{
    QStringList names;
    if (const ProjectNode *flash = m_project.FlashSegmentsNode) {
        for (qsizetype row = 0; row < flash->childCount(); ++row)
            names.append(TProject::GetAnchorValue(flash->child(row), QStringLiteral("name")));
    }
    return names;
}

void TCompiler::SizeReportTerminated(TDevRun *worker)
{
    const qint64 total =
        FlashSizeFromListing(worker->Result.Output, FlashSectionNames(FlashSegmentNames()));
    observer().ShowFlashSize(total);
    Worker = nullptr;
    observer().BuildEnded();
}

void TCompiler::OpenProgress(const QString &status)
{
    ErrorCount = 0;
    WarningCount = 0;
    observer().OpenProgress(status);
}

void TCompiler::ShowResult()
{
    const int logLines = int(CountOutputLines(LogText));
    observer().ShowResult(OutcomeOf(AbortRequested, ErrorCount, WarningCount, ExitCode, logLines));
}

void TCompiler::CloseProgress()
{
    observer().CloseProgress();
}

} // namespace Quilor
