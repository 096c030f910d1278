/*
 * Runs a debug session: an optional build, then the simulator, then avr-gdb connected to the port
 * the simulator names. start, afterBuild, startGdb and connectGdb follow one another through
 * callbacks, and finish ends the session from whichever step it has reached. Commands go to gdb
 * through a queue that hands each answer to its handler, and gdb's output comes back through
 * gdbOutput and record. The public methods check the state first, since gdb answers most questions
 * only while the firmware is halted.
 */
#include "debugger/debugsessionprivate.h"

namespace Quilor {

using namespace DebugSessionInternal;

DebugTarget DebugTargetOf(const TProject &project)
{
    const SimulatorRequest run = SimulatorRequestOf(project);
    return {run.Cpu, run.Clock, run.ElfPath, {}, {}};
}

// ---- Starting and ending

void TDebugSession::Private::setState(DebugState next)
{
    // Setting the same state again is silent, so stateChanged reports real changes alone.
    if (state == next)
        return;
    state = next;
    emit q.stateChanged(next);
}

QString TDebugSession::Private::refusal() const
{
    if (running.GdbProgram.isEmpty())
        return GdbMissingMessage();
    if (running.SimulatorProgram.isEmpty())
        return SimHostMissingMessage();
    if (!IsClockValue(running.Clock))
        return BadClockMessage(running.Clock);
    // An empty list means the simulator could not be asked for its processors; the start then goes
    // on without this check.
    if (!knownCores.isEmpty() && !knownCores.contains(running.Cpu))
        return UnknownProcessorMessage(running.Cpu);
    return {};
}

void TDebugSession::Private::start(std::optional<SourceLine> stopAt, bool atMain)
{
    if (state != DebugState::Idle)
        return;
    // The session works on a copy, so SetTarget during a session takes effect at the next start.
    // Programs found below are entered in the copy alone and looked up again each time.
    running = target;
    if (running.GdbProgram.isEmpty())
        running.GdbProgram = QStandardPaths::findExecutable(QStringLiteral("avr-gdb"));
    if (running.SimulatorProgram.isEmpty())
        running.SimulatorProgram = SimHostPath();
    firstStop = stopAt;
    firstStopAtMain = atMain;
    startedAt = Clock::now();
    // This comes before the checks because finish does nothing in Idle: a refusal could not be
    // reported through ended otherwise.
    setState(DebugState::Starting);

    // The processor is checked before anything is built, as a run does.
    if (knownCores.isEmpty() && !running.SimulatorProgram.isEmpty()) {
        // This blocks until the program ends or kAnswerTime has passed. The list is kept after the
        // session, so the wait is not repeated once it has given any cores; after a timeout it
        // stays empty and the QProcess destructor ends the child.
        QProcess list;
        const QStringList command = ListCoresCommand(running.SimulatorProgram);
        list.start(command.first(), command.mid(1));
        if (list.waitForFinished(int(std::chrono::milliseconds(kAnswerTime).count())))
            knownCores = ParseCoreList(QString::fromUtf8(list.readAllStandardOutput()));
    }
    if (const QString refused = refusal(); !refused.isEmpty()) {
        finish(refused);
        return;
    }
    if (!make) {
        afterBuild();
        return;
    }
    const bool built =
        make->Start([this] { afterBuild(); }, [this] { finish(BuildFailedMessage()); });
    if (!built)
        finish(
            QStringLiteral("A build is in progress: start the debug session when it has ended."));
}

void TDebugSession::Private::afterBuild()
{
    // The build can end after the user has stopped the session, and no simulator may be started
    // then.
    if (state != DebugState::Starting)
        return;
    if (!QFileInfo(running.ElfPath).isFile()) {
        finish(ImageMissingMessage(running.ElfPath));
        return;
    }

    // The time is taken anew, so a long build does not count towards the time the watchdog allows
    // the simulator for naming its port.
    startedAt = Clock::now();
    sim = new QProcess(&q);
    // Standard output carries the firmware's UART bytes, which are passed on as they come;
    // standard error carries the control lines read by simulatorLines.
    sim->setReadChannel(QProcess::StandardError);
    QObject::connect(sim, &QProcess::readyReadStandardOutput, &q,
                     [this] { emit q.uartOutput(sim->readAllStandardOutput()); });
    QObject::connect(sim, &QProcess::readyReadStandardError, &q, [this] { simulatorLines(); });
    QObject::connect(sim, &QProcess::finished, &q, [this](int code) { simulatorEnded(code); });
    // QProcess sends no finished signal for a program that failed to start, so that case is caught
    // here. Other errors are left to simulatorEnded.
    QObject::connect(sim, &QProcess::errorOccurred, &q, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(SimHostMissingMessage());
    });
    const QString elfPath = QFileInfo(running.ElfPath).absoluteFilePath();
    // The simulator gets 0 as its gdb port and names the actual one in a control line, which leads
    // to startGdb.
    sim->start(running.SimulatorProgram,
               {QStringLiteral("--mcu"), running.Cpu, QStringLiteral("--freq"), running.Clock,
                QStringLiteral("--gdb"), QStringLiteral("0"), elfPath});
    watch.start();
}

void TDebugSession::Private::startGdb(int port)
{
    // A second port line must not start another gdb, nor may a line that is read after the start
    // is over.
    if (gdb || state != DebugState::Starting)
        return;
    gdb = new QProcess(&q);
    gdb->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(gdb, &QProcess::readyReadStandardOutput, &q, [this] { gdbOutput(); });
    // finish disconnects the process before killing it, so this runs when gdb has exited without
    // being told to.
    QObject::connect(gdb, &QProcess::finished, &q, [this] {
        if (state != DebugState::Idle)
            finish(GdbEndedMessage(gdbError));
    });
    QObject::connect(gdb, &QProcess::errorOccurred, &q, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(GdbMissingMessage());
    });
    gdb->start(running.GdbProgram,
               {QStringLiteral("-nx"), QStringLiteral("-q"), QStringLiteral("--interpreter=mi3")});

    // The commands are written without waiting for gdb to be up; QProcess holds them until it is.
    // With mi-async on, gdb takes commands while the firmware runs, which -exec-interrupt needs.
    send("-gdb-set mi-async on");
    send("-file-exec-and-symbols " + MiQuote(QFileInfo(running.ElfPath).absoluteFilePath()),
         [this](const MiRecord &r) {
             if (r.Class == u"error")
                 finish(GdbEndedMessage(r.Results["msg"].Text()));
         });
    // Without line information for main there is nothing to step through. gdb connects only
    // once that is known: quilor-sim holds the firmware at reset until gdb continues it, and an
    // image without it would otherwise run to its end before the answer is read here.
    send("-symbol-info-functions --name ^main$", [this, port](const MiRecord &r) {
        // gdb lists a function under debug only if the image describes it, so an empty list covers
        // a missing main as well as an image built without debug information.
        if (r.Results["symbols"]["debug"].Children().isEmpty())
            finish(NoDebugInformationMessage(running.ElfPath));
        else
            connectGdb(port);
    });
}

void TDebugSession::Private::connectGdb(int port)
{
    // The server's memory map leaves the EEPROM out, and gdb reads nothing outside a map. Regions
    // of its own replace the server's map whole, and gdb splits and refuses reads at their ends.
    if (spaces) {
        const auto region = [this](MemorySpace space, std::uint32_t size) {
            // For gdb's mem command an upper bound of 0 means the end of memory, so an empty space
            // beginning at 0 would claim every address.
            if (size == 0)
                return;
            // The upper bound is exclusive: a space of 0x900 bytes that begins at 0x800000 gives
            // mem 0x800000 0x800900.
            const quint32 begin = GdbAddress(space, 0);
            send("-interpreter-exec console " + MiQuote(QStringLiteral("mem 0x%1 0x%2 rw nocache")
                                                            .arg(begin, 0, 16)
                                                            .arg(begin + size, 0, 16)));
        };
        region(MemorySpace::Flash, spaces->FlashBytes);
        region(MemorySpace::Sram, spaces->DataBytes);
        region(MemorySpace::Eeprom, spaces->EepromBytes);
    }
    send("-target-select remote 127.0.0.1:" + QByteArray::number(port), [this](const MiRecord &r) {
        if (r.Class == u"error")
            finish(GdbEndedMessage(r.Results["msg"].Text()));
    });
    // Breakpoints are set after connecting and before continuing, or the firmware could run past
    // the first of them. The stop asked for at the start is temporary (-t): gdb deletes it when it
    // is reached.
    applyBreakpoints();
    if (firstStop)
        send("-break-insert -t " + LocationArguments(*firstStop));
    else if (firstStopAtMain)
        send("-break-insert -t main");
    execute("-exec-continue");
}

void TDebugSession::Private::finish(const QString &message)
{
    // One end can be noticed in several ways, such as by a process exiting and by the watchdog.
    // The first caller's message is reported and later calls return here.
    if (state == DebugState::Idle)
        return;
    watch.stop();
    for (QProcess *process : {gdb, sim}) {
        if (!process)
            continue;
        // Without this, finished would arrive during waitForFinished and call finish again, while
        // the state is not yet Idle and the members are half reset.
        process->disconnect(&q);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(2000);
        }
        // Maybe the sender of the signal that ends the session.
        process->deleteLater();
    }
    // gdbOutput and simulatorLines test these pointers to notice that the session ended while they
    // were working through their lines.
    gdb = sim = nullptr;
    queue.Clear();
    consoleText.clear();
    gdbLines = {};
    simPending.clear();
    stopAwaitedSince.reset();
    simEnd.reset();
    spaces.reset();
    simError.clear();
    gdbError.clear();
    executing = pauseAsked = quietPause = false;
    halts = haltsReported = 0;
    lastHalt = lastReported = {};
    placed.clear();
    clearVariables();
    frames.clear();
    // Reported last, so a slot that asks the session finds it Idle, with an empty call stack.
    setState(DebugState::Idle);
    emit q.ended(message);
}

void TDebugSession::Private::simulatorEnded(int exitCode)
{
    if (state == DebugState::Idle)
        return;
    // The last output may be unread or lack its line break. The added break makes simulatorLines
    // take such a rest as a line, so that simEnd is known before it is tested.
    simPending += sim->readAllStandardError() + '\n';
    simulatorLines();
    // The reason the simulator announced comes first; the exit code and last error text serve when
    // it gave none, or one not handled here.
    if (simEnd && simEnd->Reason == u"crashed") {
        reportCrash(simEnd->Pc);
    } else if (simEnd && simEnd->Reason == u"done") {
        finish(FirmwareEndedMessage());
    } else {
        finish(SimulatorEndedMessage(exitCode, simError));
    }
}

// gdb still has the image's line table once the simulator is gone: the session ends when gdb has
// named the crash's line (or could not).
void TDebugSession::Private::reportCrash(std::uint32_t pc)
{
    if (!gdb || gdb->state() != QProcess::Running) {
        finish(FirmwareCrashedMessage(pc, {}));
        return;
    }
    const QByteArray at = "0x" + QByteArray::number(pc, 16);
    // For a PC of 0x1a the range is 0x1a to 0x1a+2, one AVR instruction word, and mode 4 has gdb
    // add the source line. An error answer gives an empty list and an unknown place, and the crash
    // is then reported by its PC alone.
    send("-data-disassemble -s " + at + " -e " + at + "+2 -- 4", [this, pc](const MiRecord &r) {
        SourceLine place;
        const QList<MiValue> &lines = r.Results["asm_insns"].Children();
        if (!lines.isEmpty())
            place = Cleaned({lines.first()["fullname"].Text(),
                             int(lines.first()["line"].Number().value_or(0))});
        finish(FirmwareCrashedMessage(pc, place));
    });
}

// ---- Talking to gdb

void TDebugSession::Private::send(const QByteArray &command, MiCommandQueue::Handler handler)
{
    // Without gdb the command is dropped and its handler does not run, so nothing may depend on an
    // answer unless a session is up.
    if (gdb)
        gdb->write(queue.Add(command, std::move(handler)));
}

void TDebugSession::Private::sendIn(const BatchPtr &batch, const QByteArray &command,
                                    MiCommandQueue::Handler handler)
{
    // Open counts the commands not yet answered, and Done runs when the last answer brings it to
    // 0. Answers come from the event loop, so Done may be set after sending. A handler may send
    // more in the same batch: its command is counted before the current one is taken off, which
    // keeps the batch open.
    ++batch->Open;
    send(command, [batch, handler = std::move(handler)](const MiRecord &r) {
        if (handler)
            handler(r);
        if (--batch->Open == 0 && batch->Done)
            batch->Done();
    });
}

void TDebugSession::Private::execute(const QByteArray &command)
{
    // The state follows gdb's answer and not the sending, so a refused step leaves the session
    // Stopped. During the start a refusal ends the session, since the firmware is not running.
    send(command, [this](const MiRecord &r) {
        if (r.Class == u"running") {
            // Commands go out in a row: a stop that came before this answer is not of this one.
            executing = true;
            setState(DebugState::Running);
        } else if (r.Class == u"error") {
            const QString message = r.Results["msg"].Text();
            if (state == DebugState::Starting)
                finish(GdbEndedMessage(message));
            else
                emit q.commandFailed(message);
        }
    });
}

void TDebugSession::Private::gdbOutput()
{
    // A record may end the session, and with it this process.
    QPointer<QProcess> reading = gdb;
    const QList<QByteArray> lines = gdbLines.Feed(gdb->readAllStandardOutput());
    for (const QByteArray &line : lines) {
        // Comparing with gdb is needed besides the guard: finish uses deleteLater, so the old
        // process still exists for a while after the session has ended.
        if (!reading || gdb != reading)
            return;
        if (const std::optional<MiRecord> parsed = ParseMiRecord(line))
            record(*parsed);
    }
}

void TDebugSession::Private::record(const MiRecord &r)
{
    switch (r.Kind) {
    case MiRecord::Type::Result:
        // gdb prints a command's console text before its result, so the handler can read
        // consoleText, as ReadMemory's does. It is cleared afterwards to keep it from the next
        // command.
        queue.Deliver(r);
        consoleText.clear();
        break;
    case MiRecord::Type::ConsoleStream:
        consoleText += r.Text;
        break;
    case MiRecord::Type::ExecAsync:
        if (r.Class == u"stopped")
            stoppedRecord(r.Results);
        break;
    case MiRecord::Type::LogStream:
        // The last log text that is not blank is kept, to be shown if gdb exits unexpectedly.
        if (!r.Text.trimmed().isEmpty())
            gdbError = r.Text.trimmed();
        break;
    default:
        break;
    }
}

void TDebugSession::Private::simulatorLines()
{
    if (!sim)
        return;
    simPending += sim->readAllStandardError();
    qsizetype start = 0;
    for (qsizetype end; (end = simPending.indexOf('\n', start)) >= 0; start = end + 1) {
        // libsimavr's own lines (and anything else) read as none.
        const std::optional<SimHostControl> line =
            ParseSimHostControl(QByteArrayView(simPending).sliced(start, end - start));
        // A line that is no control line is sent to the Error case, where the test of `line`
        // ignores it.
        switch (line ? line->kind : SimHostControl::Kind::Error) {
        case SimHostControl::Kind::Memory:
            spaces = line;
            break;
        case SimHostControl::Kind::GdbPort:
            startGdb(line->Port);
            break;
        case SimHostControl::Kind::Halt:
            ++halts;
            lastHalt = {line->Cycles, line->Ns};
            break;
        case SimHostControl::Kind::End:
            simEnd = line;
            break;
        case SimHostControl::Kind::Error:
            if (line)
                simError = line->Text;
            break;
        }
        // If a line ended the session, finish has cleared simPending, and the positions held here
        // no longer fit it.
        if (!sim)
            return;
    }
    // An unfinished line waits for its rest: of "ab\ncd" the loop handles "ab", start becomes 3,
    // and "cd" stays.
    simPending.remove(0, start);
}

void TDebugSession::Private::watchdog()
{
    const auto now = Clock::now();
    // gdb can answer an interrupt although the firmware has not halted yet, so the wait for the
    // stop is timed apart from the wait for answers.
    const bool silent = (queue.IsWaiting() && now - queue.OldestSent() > kAnswerTime) ||
                        (stopAwaitedSince && now - *stopAwaitedSince > kAnswerTime);
    if (silent) {
        finish(GdbSilentMessage());
    } else if (state == DebugState::Starting && !gdb && sim && now - startedAt > kAnswerTime) {
        finish(
            SimulatorEndedMessage(-1, QStringLiteral("It did not offer gdb a port within 5 s.")));
    }
}

// ---- The session's face

TDebugSession::TDebugSession(QObject *parent) : QObject(parent), d(std::make_unique<Private>(*this))
{
    // The timer runs from the simulator's start until finish, and silence is noticed about a
    // quarter of a second late at most.
    d->watch.setInterval(250);
    connect(&d->watch, &QTimer::timeout, this, [this] { d->watchdog(); });
}

TDebugSession::~TDebugSession()
{
    // finish still has to end the processes, but its signals must not reach slots while the
    // session is being destroyed.
    blockSignals(true);
    d->finish(QString());
}

void TDebugSession::SetBuildFirst(BuildFirst *make)
{
    d->make = make;
}
void TDebugSession::SetTarget(const DebugTarget &target)
{
    d->target = target;
}
DebugState TDebugSession::State() const
{
    return d->state;
}
DebugStop TDebugSession::LastStop() const
{
    return d->lastStop;
}
QList<StackFrame> TDebugSession::CallStack() const
{
    return d->frames;
}
QList<VariableNode> TDebugSession::Locals() const
{
    return d->locals;
}
CpuRegisters TDebugSession::Registers() const
{
    return d->registers;
}

QList<VariableNode> TDebugSession::Watches() const
{
    QList<VariableNode> nodes;
    for (const Watch &w : d->watches) {
        VariableNode node = w.Node;
        // The user's expression is shown as the name, also for a watch that has no gdb variable
        // yet.
        node.Name = w.Expression;
        nodes.append(node);
    }
    return nodes;
}

QList<SourceLine> TDebugSession::Breakpoints() const
{
    // Outside a session these are the lines asked for. In one they are those gdb has numbered, at
    // the line where it put them if known, which can differ from the line asked for.
    if (d->state == DebugState::Idle)
        return d->wantedBreakpoints;
    QList<SourceLine> lines;
    for (const PlacedBreakpoint &p : d->placed)
        if (!p.Number.isEmpty())
            lines.append(p.At.IsKnown() ? p.At : p.Asked);
    return lines;
}

void TDebugSession::Start()
{
    // One command both starts and resumes; while the session is starting or running, the inner
    // start returns without effect.
    if (d->state == DebugState::Stopped)
        Continue();
    else
        d->start(std::nullopt, false);
}

void TDebugSession::Continue()
{
    if (d->state == DebugState::Stopped)
        d->execute("-exec-continue");
}

void TDebugSession::Pause()
{
    if (d->state != DebugState::Running || d->pauseAsked)
        return;
    // This keeps a second interrupt from being sent while the first is under way; the time noted
    // next lets the watchdog end the session if no stop follows.
    d->pauseAsked = true;
    d->stopAwaitedSince = Clock::now();
    d->send("-exec-interrupt");
}

void TDebugSession::StepOver()
{
    if (d->state == DebugState::Stopped)
        d->execute("-exec-next");
}

void TDebugSession::StepInto()
{
    if (d->state == DebugState::Idle)
        d->start(std::nullopt, true);
    else if (d->state == DebugState::Stopped)
        d->execute("-exec-step");
}

void TDebugSession::StepOut()
{
    // gdb refuses this in the outermost frame, and execute then passes its text on through
    // commandFailed.
    if (d->state == DebugState::Stopped)
        d->execute("-exec-finish");
}

void TDebugSession::RunToCursor(const SourceLine &line)
{
    if (!line.IsKnown())
        return;
    if (d->state == DebugState::Idle) {
        d->start(line, false);
    } else if (d->state == DebugState::Stopped) {
        d->send("-break-insert -t " + LocationArguments(line), [this](const MiRecord &r) {
            if (r.Class == u"error")
                emit commandFailed(r.Results["msg"].Text());
        });
        d->execute("-exec-continue");
    }
}

void TDebugSession::Stop()
{
    d->finish(QString());
}

void TDebugSession::SetBreakpoints(const QList<SourceLine> &lines)
{
    d->wantedBreakpoints.clear();
    for (const SourceLine &line : lines)
        if (line.IsKnown())
            d->wantedBreakpoints.append(Cleaned(line));
    if (d->state == DebugState::Stopped) {
        d->applyBreakpoints();
    } else if (d->state == DebugState::Running && !d->pauseAsked) {
        // gdb changes breakpoints only while the target is halted.
        d->pauseAsked = d->quietPause = true;
        d->stopAwaitedSince = Clock::now();
        d->send("-exec-interrupt");
    }
}

void TDebugSession::SetWatches(const QStringList &expressions)
{
    for (const Watch &w : std::as_const(d->watches))
        if (!w.Node.Id.isEmpty()) {
            // The variable lives on in gdb until it is deleted there; what is remembered under its
            // id goes with it.
            d->send("-var-delete " + MiQuote(w.Node.Id));
            d->expanded.remove(w.Node.Id);
            d->children.remove(w.Node.Id);
        }
    d->watches.clear();
    for (const QString &expression : expressions)
        d->watches.append({expression, {}});
    // Outside Stopped the expressions are merely stored, without values.
    if (d->state != DebugState::Stopped)
        return;
    auto batch = std::make_shared<Batch>();
    for (int i = 0; i < d->watches.size(); ++i)
        d->createWatch(batch, i);
    batch->Done = [this] {
        emit watchesChanged(Watches());
    };
    // With no command sent no answer would ever run Done, so an empty watch list is reported at
    // once.
    if (batch->Open == 0)
        batch->Done();
}

void TDebugSession::ExpandVariable(const QString &id)
{
    if (d->state != DebugState::Stopped || id.isEmpty())
        return;
    d->expanded.insert(id);
    auto batch = std::make_shared<Batch>();
    d->listChildren(batch, id);
    // The variable may have been collapsed while gdb was answering, and its children are then not
    // reported.
    batch->Done = [this, id] {
        if (d->expanded.contains(id))
            emit childrenListed(id, d->children.value(id));
    };
}

void TDebugSession::CollapseVariable(const QString &id)
{
    // gdb builds a child's id from its parent's id, a dot and a name. Collapsing var1 therefore
    // drops var1.x too, while the added dot leaves var10 alone.
    const QString below = id + u'.';
    for (auto it = d->expanded.begin(); it != d->expanded.end();)
        it = (*it == id || it->startsWith(below)) ? d->expanded.erase(it) : std::next(it);
}

void TDebugSession::EditVariable(const QString &id, const QString &value)
{
    if (d->state != DebugState::Stopped)
        return;
    d->send("-var-assign " + MiQuote(id) + ' ' + MiQuote(value), [this, id](const MiRecord &r) {
        if (r.Class == u"error") {
            emit variableEditFailed(id, r.Results["msg"].Text());
            return;
        }
        // One assignment can change other values on show, such as a watch that uses the variable,
        // so all of them are refreshed and not just this one.
        auto batch = std::make_shared<Batch>();
        d->changed.clear();
        d->refreshVariables(batch);
        batch->Done = [this] {
            d->reportVariables();
        };
    });
}

void TDebugSession::SelectFrame(int level)
{
    if (d->state != DebugState::Stopped || level < 0 || level >= d->frames.size())
        return;
    d->frameLevel = level;
    auto batch = std::make_shared<Batch>();
    d->listLocals(batch, level);
    batch->Done = [this, level] {
        // The call stack may have changed before the answers came, so the level is checked again.
        if (level < d->frames.size())
            emit frameSelected(d->frames[level]);
        emit localsChanged(d->locals);
    };
}

int TDebugSession::ReadMemory(MemorySpace space, const QString &where, int length)
{
    if (d->state != DebugState::Stopped)
        return 0;
    // The number returns in memoryRead or memoryFailed and tells the caller which request is
    // answered. The 0 returned above means that no signal will follow.
    const int request = d->nextMemoryRequest++;
    const QString text = where.trimmed();
    bool isNumber = false;
    // With the prefix the digits are hexadecimal, without it decimal: 0x10 is 16, while 10 and 010
    // are both ten.
    const uint address = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                             ? text.mid(2).toUInt(&isNumber, 16)
                             : text.toUInt(&isNumber, 10);
    // Only a plain identifier counts as a symbol, so an expression such as a+1 is refused and not
    // passed to gdb.
    static const QRegularExpression symbol(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QString expression;
    if (isNumber)
        expression = QString::number(GdbAddress(space, address));
    else if (symbol.match(text).hasMatch())
        expression = u'&' + text;
    if (expression.isEmpty() || length <= 0 || length > 65536) {
        const QString message =
            expression.isEmpty()
                ? QStringLiteral("\"%1\" is neither an address nor a symbol.").arg(text)
                : QStringLiteral("A memory read is 1 to 65536 bytes long.");
        // Queued so that the failure arrives after the caller has received the request number it
        // must match.
        QMetaObject::invokeMethod(
            this, [this, request, message] { emit memoryFailed(request, message); },
            Qt::QueuedConnection);
        return request;
    }
    if (isNumber) {
        d->readMemory(request, expression, length);
        return request;
    }
    // gdb's AVR pointers are 16 bits: &name of a variable in the EEPROM or in flash comes out as
    // a data address. The symbol table's own address holds the space; a local has none there.
    d->send("-interpreter-exec console " + MiQuote(u"info address " + text),
            [this, request, expression, length](const MiRecord &) {
                static const QRegularExpression at(
                    QStringLiteral("is static storage at address (0x[0-9a-fA-F]+)\\.|"
                                   "is a function at address (0x[0-9a-fA-F]+)\\."));
                const QRegularExpressionMatch found = at.match(d->consoleText);
                // Each alternative of the pattern has its own group: a variable's address is in
                // the first, a function's in the second.
                const QString stored =
                    found.captured(1).isEmpty() ? found.captured(2) : found.captured(1);
                // A local has no fixed address in gdb's answer, so the pattern does not match and
                // &name is read.
                d->readMemory(request, found.hasMatch() ? stored : expression, length);
            });
    return request;
}

void TDebugSession::Private::readMemory(int request, const QString &expression, int length)
{
    send("-data-read-memory-bytes " + MiQuote(expression) + ' ' + QByteArray::number(length),
         [this, request](const MiRecord &r) {
             const std::optional<MemoryBlock> block = MemoryBlockOf(r.Results["memory"]);
             // A done answer that holds no usable block counts as a failure too, so the request is
             // still answered.
             if (r.Class == u"done" && block)
                 emit q.memoryRead(request, *block);
             else
                 emit q.memoryFailed(request, r.Results["msg"].Text());
         });
}

void TDebugSession::SendUart(const QByteArray &bytes)
{
    // The bytes go to the simulator's standard input; without a simulator they are dropped.
    if (d->sim)
        d->sim->write(bytes);
}

} // namespace Quilor
