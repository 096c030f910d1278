/*
 * Turns a project and the programmer settings into an avrdude command, then runs it on a worker
 * and reports to an observer. ProgrammingRefusal gives the reason a run can't start, PlanProgram
 * builds on it to produce either an error or a command with its folder, and TProgrammer::Start
 * takes that plan. While the worker runs, its output passes through PieceArrived; Terminated then
 * forms the log and the outcome. One TProgrammer has at most one run at a time, and m_stop is the
 * flag through which cancelling, a silent device and destruction all end it.
 */
#include "builder/programmer.h"

#include "builder/devrun.h"
#include "project/project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Quilor {

namespace {

const QString kChooseProgrammer = QStringLiteral("choose one in Options \u2192 Programmer\u2026.");

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

} // namespace

// Returns the first obstacle found, or an empty text when programming can go ahead. The catalog's
// own error comes first because the checks after it look things up in the catalog's lists.
QString ProgrammingRefusal(const TProject &project, const ProgrammerSettings &programmer,
                           const AvrdudeCatalog &catalog)
{
    if (!catalog.Error.isEmpty())
        return catalog.Error;
    const QString processor = TProject::GetAnchorValue(project.CpuTypeNode, QStringLiteral("cpu"));
    if (processor.trimmed().isEmpty())
        return QStringLiteral("The project names no processor.");
    if (AvrdudePartFor(processor, catalog.Parts).isEmpty()) {
        return QStringLiteral("avrdude does not know the processor ") + quoted(processor) +
               QStringLiteral(", so it cannot program it.");
    }
    if (programmer.Id.trimmed().isEmpty())
        return QStringLiteral("No programmer is chosen: ") + kChooseProgrammer;
    if (!FindAvrdudeEntry(programmer.Id, catalog.Programmers)) {
        return QStringLiteral("avrdude does not know the programmer ") + quoted(programmer.Id) +
               QStringLiteral(": ") + kChooseProgrammer;
    }
    if (PortMissing(programmer, catalog))
        return QStringLiteral(
            "Choose the port the programmer is on: Options \u2192 Programmer\u2026");
    return CheckProgrammerOptions(programmer.Options);
}

ProgramPlan PlanProgram(const TProject &project, const ProgrammerSettings &programmer,
                        const AvrdudeCatalog &catalog, bool withEeprom)
{
    ProgramPlan plan;
    plan.Error = ProgrammingRefusal(project, programmer, catalog);
    if (!plan.Error.isEmpty())
        return plan;

    // The image names stay relative to the project's folder. They are checked against it here, and
    // the same folder becomes the command's directory, so both must change together.
    const QDir folder = QFileInfo(project.FileName).absoluteDir();
    ProgramImages images;
    images.FlashFile = project.Name + QStringLiteral(".hex");
    if (withEeprom)
        images.EepromFile = project.Name + QStringLiteral("_eeprom.hex");
    images.Format = AvrdudeFormatLetter(project.OutFormatMenu.checkedText());
    // EepromFile is empty unless withEeprom is set, and an empty name is skipped rather than
    // reported as missing.
    for (const QString &file : {images.FlashFile, images.EepromFile}) {
        if (!file.isEmpty() && !QFileInfo(folder.filePath(file)).isFile()) {
            plan.Error = file + QStringLiteral(" is missing: build the project first.");
            return plan;
        }
    }
    const QString processor = TProject::GetAnchorValue(project.CpuTypeNode, QStringLiteral("cpu"));
    // Works on a copy, so the caller's settings don't gain the extra options, which go ahead of
    // the user's own.
    ProgrammerSettings quickFailing = programmer;
    quickFailing.Options = QuickFailOptions(programmer) + programmer.Options;
    plan.Command = AvrdudeCommand(quickFailing, AvrdudePartFor(processor, catalog.Parts), images);
    plan.Directory = folder.absolutePath();
    return plan;
}

// An image that can't be opened counts as having no data. Formats other than "binary" and "srec"
// are read as Intel HEX.
bool EepromImageHasData(const TProject &project)
{
    QFile file(QFileInfo(project.FileName)
                   .absoluteDir()
                   .filePath(project.Name + QStringLiteral("_eeprom.hex")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString format = project.OutFormatMenu.checkedText();
    if (format == u"binary")
        return file.size() > 0;
    while (!file.atEnd()) {
        // For example, ":0400000001020304F2" has count 04 and type 00, so it is data; the end
        // record ":00000001FF" has count 00 and is passed over. The length test ensures that the
        // type field is there to read.
        const QByteArray line = file.readLine().trimmed();
        // Intel HEX: a data record (type 00) with a byte count above 0; S-records: S1, S2, S3.
        if (format == u"srec"
                ? line.startsWith("S1") || line.startsWith("S2") || line.startsWith("S3")
                : line.size() >= 9 && line.startsWith(':') && line.mid(1, 2) != "00" &&
                      line.mid(7, 2) == "00")
            return true;
    }
    return false;
}

TProgrammer::TProgrammer(ProgramObserver *observer, QObject *parent)
    : QObject(parent), m_observer(observer)
{}

TProgrammer::~TProgrammer()
{
    if (!m_worker)
        return;
    // The worker may be waiting for the UI thread to take a piece: let it through (the handlers
    // see m_closing) until avrdude has been ended.
    m_closing = true;
    m_stop = true;
    TDevRun *worker = m_worker;
    // Terminated no longer reaches this object after this, so the worker is deleted here once its
    // thread has finished.
    worker->disconnect(this);
    while (!worker->wait(10))
        QCoreApplication::sendPostedEvents(worker, QEvent::MetaCall);
    delete worker;
}

bool TProgrammer::Start(const ProgramPlan &plan)
{
    if (m_worker)
        return false;
    if (!plan.Error.isEmpty() || plan.Command.isEmpty()) {
        observer().ShowError(plan.Error);
        return false;
    }
    // Reset before the worker starts, or a stop left from the previous run would end this one at
    // once.
    m_stop = false;
    m_cancelled = false;
    m_watch = AvrdudeOutputWatch();
    observer().OpenProgress(QStringLiteral("Programming..."));
    // The log starts with the command, as a terminal would show it.
    m_commandLine = plan.Command.join(u' ') + u'\n';
    observer().OutputArrived(m_commandLine);

    auto *worker = new TDevRun;
    worker->CommandLine = plan.Command;
    worker->Directory = plan.Directory;
    // avrdude grows its progress bars without ending the line: every read counts.
    worker->OnRead = [this](TDevRun *, const QString &text) {
        if (!m_closing)
            PieceArrived(text);
    };
    worker->CheckAbort = [this] {
        // The flag carries no other data with it, so relaxed ordering is enough.
        return m_stop.load(std::memory_order_relaxed);
    };
    worker->OnError = [this](const QString &text) {
        if (!m_closing)
            observer().ShowError(text);
    };
    connect(worker, &TDevRun::Terminated, this, &TProgrammer::Terminated);
    // Set before start() so that CancelClick and the destructor can find the worker from its first
    // moment.
    m_worker = worker;
    worker->start();
    return true;
}

// Only asks for the end: the worker sees m_stop through CheckAbort, and the result still arrives
// by way of Terminated. m_cancelled records that the user asked, since m_stop is also set for a
// silent device.
void TProgrammer::CancelClick()
{
    if (!m_worker)
        return;
    m_cancelled = true;
    m_stop = true;
}

void TProgrammer::PieceArrived(const QString &text)
{
    observer().OutputArrived(text);
    if (m_watch.Feed(text))
        observer().ShowProgress(m_watch.Phase(), m_watch.Percent());
    if (m_watch.DeviceSilent())
        m_stop = true;
}

void TProgrammer::Terminated(TDevRun *worker)
{
    LogText = m_commandLine + worker->Result.TextWithExitCode();
    // Cleared before the observer is called, so a new Start from ProgramEnded isn't turned away as
    // a second run.
    m_worker = nullptr;
    Outcome = ProgramOutcomeOf(worker->Result, m_cancelled, m_watch.DeviceSilent());
    if (Outcome.Outcome.LogLine > 0)
        ++Outcome.Outcome.LogLine;
    observer().ShowResult(Outcome, LogText);
    observer().ProgramEnded();
}

} // namespace Quilor
