#include "builder/compiler.h"

#include "builder/beforemake.h"
#include "builder/devrun.h"
#include "builder/elfreader.h"
#include "builder/knownprocessors.h"
#include "builder/memoryreport.h"
#include "make/compilerules.h"
#include "make/makegen.h"
#include "project/project.h"
#include "shell/filenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <utility>

namespace Quilor {

QString LinkedImagePath(const TProject &project)
{
    return QDir(project.Folder).filePath(project.Name + QStringLiteral(".elf"));
}

int BuildJobCount(int setting)
{
    const int jobs = setting > 0 ? setting : QThread::idealThreadCount();
    return qBound(1, jobs, kMostBuildJobs);
}

namespace {

// While make runs, the processes below it are looked at this often for the file being compiled.
constexpr int kCurrentFilePollMs = 50;

// Compile builds one object the makefile knows: that of a C or assembler source of the project.
// `file` is that source, or (from the command line's target) its object.
bool isCompiledSource(const TProject &project, const QString &file)
{
    for (const auto &entry : project.FileList) {
        if (CompileRuleFor(entry->Path) &&
            (SameFileName(entry->Path, file) || SameFileName(ObjectPathOf(entry->Path), file)))
            return true;
    }
    return false;
}

} // namespace

TCompiler::TCompiler(TProject &project, BuildObserver *observer, QObject *parent)
    : QObject(parent), m_project(project), m_observer(observer)
{
    m_currentFilePoll.setInterval(kCurrentFilePollMs);
    connect(&m_currentFilePoll, &QTimer::timeout, this, [this] { ShowCurrentFile(); });
}

TCompiler::~TCompiler()
{
    Abandon();
}

void TCompiler::Abandon()
{
    if (!Worker)
        return;
    // The worker may be waiting for the UI thread to take a piece: let it through (the handlers
    // see m_closing) until the child has been ended.
    m_closing = true;
    AbortRequested = true;
    m_currentFilePoll.stop();
    m_nextRuns.clear();
    TDevRun *worker = std::exchange(Worker, nullptr);
    worker->disconnect(this);
    while (!worker->wait(10))
        QCoreApplication::sendPostedEvents(worker, QEvent::MetaCall);
    delete worker;
    m_digested = {};
    m_closing = false;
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
    // make would find no rule for the object of a header or of a file outside the project.
    if (kind == BuildKind::Compile && !isCompiledSource(m_project, active)) {
        observer().ShowError(
            active.isEmpty()
                ? QStringLiteral("Compile needs an open C or assembler source of the project.")
                : CurrentFile + QStringLiteral(" cannot be compiled on its own: it is not a C or "
                                               "assembler source of the project."));
        return false;
    }
    // A makefile that cannot be written is never replaced by an older one, nor by whatever a
    // link in its place points at: the build stops with the reason.
    const bool generated = MakeGen::MakefileWanted(m_project);
    if (generated) {
        QString error;
        if (!MakeGen::WriteMakefile(m_project, m_project.MakefileName, &error)) {
            observer().ShowError(error);
            return false;
        }
    }
    // The user's own makefile names its processor itself; a clean compiles nothing.
    const bool compiles = generated && kind != BuildKind::Clean;
    BeforeMake checked = CheckBeforeMake(m_project, compiles ? DeviceSpecsFolder() : QString());
    if (checked.Refusal) {
        observer().ShowError(*checked.Refusal);
        return false;
    }
    m_rowsBeforeMake = std::move(checked.Warnings);

    QStringList names;
    for (const auto &entry : m_project.FileList)
        names.append(FileNamePart(entry->Path));
    m_compiles = CompileWatch(FileNameMatcher(names));

    OpenProgress(kind == BuildKind::Clean ? QStringLiteral("Cleaning...")
                                          : QStringLiteral("Compiling..."));

    Mode = kind == BuildKind::Clean     ? BuildMode::Clean
           : kind == BuildKind::Compile ? BuildMode::Compile
                                        : BuildMode::Link;
    m_mapBefore = QFileInfo(MapFilePath()).lastModified();
    m_nextRuns = BuildCommands(kind);
    Run(m_nextRuns.takeFirst(), m_project.Folder);
    return true;
}

QList<QStringList> TCompiler::BuildCommands(BuildKind kind) const
{
    const QStringList make{QStringLiteral("make"), QStringLiteral("-f"), m_project.MakefileName};
    if (kind == BuildKind::Compile) {
        QString target = ObjectPathOf(CurrentFile);
        // A file name starting with '-' would reach make as an option; make drops the "./".
        if (target.startsWith(u'-'))
            target.prepend(QStringLiteral("./"));
        return {make + QStringList{target}};
    }
    // Output sync hands on each target's output whole, so a compiler's "In function" line stays
    // with its messages although several compilers run at once.
    const QStringList parallel =
        make + QStringList{QStringLiteral("-j"), QString::number(BuildJobCount(Jobs)),
                           QStringLiteral("--output-sync=target")};
    const QString all = QStringLiteral("all");
    const QString clean = QStringLiteral("clean");
    switch (kind) {
    case BuildKind::Make:
        return {parallel + QStringList{all}};
    case BuildKind::Build:
        // Not the makefile's "rebuild: clean all": under -j make runs clean and all at once.
        return {parallel + QStringList{clean}, parallel + QStringList{all}};
    default:
        return {parallel + QStringList{clean}};
    }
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
    // The second run of a rebuild adds to what the first left in m_digested.
    startWorker(command, directory, true, &TCompiler::BuildTerminated,
                [this, folder = m_project.Folder](CapturedRun &run) {
                    ParsedOutput parsed =
                        ParseBuildOutput(run, folder, std::exchange(m_leftOut, {}));
                    DigestedRun &digested = m_digested;
                    digested.Parsed.Messages += std::move(parsed.Messages);
                    digested.Parsed.ErrorCount += parsed.ErrorCount;
                    digested.Parsed.WarningCount += parsed.WarningCount;
                    digested.Parsed.ExitCode = parsed.ExitCode;
                    const qsizetype outputChars = run.Output.size();
                    digested.OutputChars = digested.Log.size() + outputChars;
                    digested.Log += std::move(run).TextWithExitCode();
                    digested.LogLines = CountOutputLines(digested.Log);
                });
}

void TCompiler::RunSizeReport(const QString &elfPath)
{
    m_elfPath = elfPath;
    startWorker({QStringLiteral("avr-objdump"), QStringLiteral("-h"), elfPath},
                QFileInfo(elfPath).absolutePath(), false, &TCompiler::SizeReportTerminated);
}

void TCompiler::startWorker(const QStringList &command, const QString &directory,
                            bool watchCompiles, void (TCompiler::*terminated)(TDevRun *),
                            std::function<void(CapturedRun &)> onRunEnded)
{
    if (Worker)
        return;
    AbortRequested = false;
    auto *worker = new TDevRun;
    worker->CommandLine = command;
    worker->Directory = directory;
    if (watchCompiles) {
        worker->OnLeftOutLine = [this](QByteArrayView line) {
            m_leftOut.AddLine(line);
        };
    }
    worker->CheckAbort = [this] {
        return QueryAbort();
    };
    worker->OnError = [this](const QString &text) {
        if (!m_closing)
            observer().ShowError(text);
    };
    worker->OnRunEnded = std::move(onRunEnded);
    connect(worker, &TDevRun::Terminated, this, terminated);
    Worker = worker;
    worker->start();
    if (watchCompiles)
        m_currentFilePoll.start();
}

bool TCompiler::QueryAbort() const
{
    return AbortRequested.load(std::memory_order_relaxed);
}

void TCompiler::ShowCurrentFile()
{
    const qint64 root = Worker ? Worker->RunRoot.load() : -1;
    if (root < 0)
        return;
    const QString name = m_compiles.LatestStarted(root);
    if (m_shownFile == name)
        return;
    m_shownFile = name;
    observer().ShowCurrentFile(
        name.isEmpty() ? QStringLiteral("...") : QStringLiteral("Compiling..."), name);
}

void TCompiler::takeDigestedRun()
{
    DigestedRun run = std::exchange(m_digested, {});
    ErrorCount = run.Parsed.ErrorCount;
    ExitCode = run.Parsed.ExitCode;
    // The checks before make found warnings only.
    Messages = std::exchange(m_rowsBeforeMake, {});
    WarningCount = run.Parsed.WarningCount + int(Messages.size());
    Messages += std::move(run.Parsed.Messages);
    // The log is handed over whole, so whatever is needed of it later is read now.
    m_logLines = int(run.LogLines);
    m_overflows.clear();
    if (ErrorCount > 0 && !AbortRequested && Mode == BuildMode::Link) {
        // No image was linked, so the device's sizes come from the tool chain's start-up object.
        const QString cpu = TProject::GetAnchorValue(m_project.CpuTypeNode, QStringLiteral("cpu"));
        m_overflows =
            LinkOverflows(run.Log, DeviceInfoOfProcessor(ToolChainFolder, cpu), FreshMapText());
    }
    observer().MessagesReady(Messages, std::move(run.Log));
}

void TCompiler::BuildTerminated(TDevRun *)
{
    m_currentFilePoll.stop();
    Worker = nullptr;
    if (!m_nextRuns.isEmpty()) {
        // The next run follows only a run that went through, as make itself goes on only then.
        if (!AbortRequested && m_digested.Parsed.ExitCode == 0) {
            m_digested.Log.truncate(m_digested.OutputChars);
            Run(m_nextRuns.takeFirst(), m_project.Folder);
            return;
        }
        m_nextRuns.clear();
    }
    takeDigestedRun();
    ShowResult();
    if (ErrorCount == 0 && !AbortRequested && Mode == BuildMode::Link) {
        const QString elf = LinkedImagePath(m_project);
        if (QFileInfo::exists(elf)) {
            RunSizeReport(elf);
            return;
        }
    }
    if (!m_overflows.isEmpty())
        observer().ShowLinkOverflows(m_overflows);
    EndBuild();
}

QString TCompiler::MapFilePath() const
{
    return QDir(m_project.Folder).filePath(m_project.Name + QStringLiteral(".map"));
}

QString TCompiler::FreshMapText() const
{
    // A map left by an earlier link describes another image: only one this build wrote counts.
    const QFileInfo map(MapFilePath());
    const QDateTime written = map.lastModified();
    if (!written.isValid() || (m_mapBefore.isValid() && written <= m_mapBefore))
        return {};
    constexpr qint64 kMaxMapBytes = 32 * 1024 * 1024;
    QFile file(map.filePath());
    if (map.size() > kMaxMapBytes || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.read(kMaxMapBytes));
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
    const ElfContents elf = ReadElfFile(m_elfPath);
    if (elf.Ok)
        observer().ShowMemoryReport(MemoryReportOf(elf));
    Worker = nullptr;
    EndBuild();
}

void TCompiler::EndBuild()
{
    observer().BuildEnded();
    emit buildEnded();
}

void TCompiler::OpenProgress(const QString &status)
{
    ErrorCount = 0;
    WarningCount = 0;
    m_shownFile.reset();
    observer().OpenProgress(status);
}

void TCompiler::ShowResult()
{
    Outcome = OutcomeOf(AbortRequested, ErrorCount, WarningCount, ExitCode, m_logLines);
    observer().ShowResult(Outcome);
}

void TCompiler::CloseProgress()
{
    observer().CloseProgress();
}

} // namespace Quilor
