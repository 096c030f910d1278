/*
 * Turns gdb's stop records into the typed stop, call stack, variables and registers that the
 * session's signals report, and keeps gdb's breakpoints in line with the wanted list. A stop
 * passes from stoppedRecord to refresh, which queues its queries in one batch; their handlers fill
 * the shared state, and reportStop emits it once the last is answered. Because commands are
 * answered in order, a handler may rely on what an earlier one stored. Variable rows are tied to
 * gdb's variable objects by id, so they survive from stop to stop.
 */
#include "debugger/debugsessionprivate.h"

namespace Quilor {

using namespace DebugSessionInternal;

// ---- A stop and what it shows

void TDebugSession::Private::stoppedRecord(const MiValue &results)
{
    // The halt at reset, before the session's first Continue, is not the user's.
    if (!executing)
        return;
    // Cleared before the exits below, so a further stop record is ignored until another exec
    // command has been sent.
    executing = false;
    stopAwaitedSince.reset();
    if (results["reason"].Text().startsWith(u"exited"))
        return; // the simulator's end says how
    // This halt served just to let gdb change its breakpoints, so it returns before pendingStop is
    // touched and no stop is reported. pauseAsked is cleared too, or the next real stop would be
    // taken for a user's pause.
    if (quietPause) {
        quietPause = pauseAsked = false;
        applyBreakpoints();
        execute("-exec-continue");
        return;
    }
    const MiValue &frame = results["frame"];
    pendingStop = {};
    // pauseAsked goes in as well as gdb's record, so it must be read here before the next line
    // clears it.
    pendingStop.Reason = StopReasonOf(results, pauseAsked);
    pauseAsked = false;
    pendingStop.Place =
        Cleaned({frame["fullname"].Text(), int(frame["line"].Number().value_or(0))});
    pendingStop.Pc = std::uint32_t(frame["addr"].Number().value_or(0));
    frameLevel = 0;
    refresh();
}

// Done is set after the commands are queued; the variable handlers keep the batch open by adding
// their own commands to it.
void TDebugSession::Private::refresh()
{
    auto batch = std::make_shared<Batch>();
    changed.clear();
    sendIn(batch, "-stack-list-frames", [this](const MiRecord &r) {
        frames = StackFramesOf(r.Results["stack"]);
        for (StackFrame &frame : frames)
            frame.Place = Cleaned(frame.Place);
    });
    QByteArray numbers;
    for (int i = 0; i < kRegisterCount; ++i)
        numbers += ' ' + QByteArray::number(i);
    sendIn(batch, "-data-list-register-values x" + numbers,
           [this](const MiRecord &r) { registers = RegistersOf(r.Results["register-values"]); });
    // Comes after the frame list, because the answer to listLocals looks up its function and depth
    // in frames.
    refreshVariables(batch);
    batch->Done = [this] {
        reportStop();
    };
}

void TDebugSession::Private::refreshVariables(const BatchPtr &batch)
{
    // The update is answered before the child lists it asks for, so changed is already filled when
    // listChildren marks its rows.
    sendIn(batch, "-var-update --all-values *", [this, batch](const MiRecord &r) {
        applyChanges(r.Results["changelist"]);
        for (const QString &id : std::as_const(expanded))
            listChildren(batch, id);
    });
    listLocals(batch, frameLevel);
    // An empty id also covers expressions gdb refused earlier, so these are tried again at each
    // refresh and can succeed once their names are in scope.
    for (int i = 0; i < watches.size(); ++i)
        if (watches[i].Node.Id.isEmpty())
            createWatch(batch, i);
}

void TDebugSession::Private::listLocals(const BatchPtr &batch, int level)
{
    const QByteArray frame = " --thread 1 --frame " + QByteArray::number(level);
    sendIn(batch, "-stack-list-variables" + frame + " --no-values",
           [this, batch, frame, level](const MiRecord &r) {
               QStringList names;
               for (const MiValue &variable : r.Results["variables"].Children())
                   names << variable["name"].Text();
               // The key tells whether the existing variable objects still fit. Depth is counted
               // from the outermost frame: level 0 of 3 frames gives 3, and a recursive call makes
               // it 4, so the same function with the same names still gets new objects.
               const QString function = level < frames.size() ? frames[level].Function : QString();
               const QString key = QStringLiteral("%1:%2:%3")
                                       .arg(function)
                                       .arg(frames.size() - level)
                                       .arg(names.join(u','));
               if (key == localsKey)
                   return;
               localsKey = key;
               for (const VariableNode &node : std::as_const(locals))
                   send("-var-delete " + MiQuote(node.Id));
               locals.clear();
               // Sized before the answers arrive, so each handler can fill its own row by index
               // and the order gdb listed is kept.
               locals.resize(names.size());
               for (int i = 0; i < names.size(); ++i)
                   sendIn(batch, "-var-create" + frame + " - * " + MiQuote(names[i]),
                          [this, i, name = names[i]](const MiRecord &created) {
                              // The list may have been replaced by a shorter one while this
                              // command waited.
                              if (i >= locals.size())
                                  return;
                              locals[i] = VariableNodeOf(created.Results, name);
                              // A refused variable keeps its row, with gdb's message in place of a
                              // value.
                              if (created.Class == u"error") {
                                  locals[i].Name = name;
                                  locals[i].Error = created.Results["msg"].Text();
                              }
                          });
           });
}

void TDebugSession::Private::createWatch(const BatchPtr &batch, int index)
{
    const QString expression = watches[index].Expression;
    // A floating object: gdb evaluates it again in whatever frame the firmware stops.
    sendIn(batch, "-var-create - @ " + MiQuote(expression),
           [this, index, expression](const MiRecord &r) {
               // The watch list can change while the command is queued; index and expression must
               // both still match, or the result would land on another watch.
               if (index >= watches.size() || watches[index].Expression != expression)
                   return;
               if (r.Class == u"error") {
                   watches[index].Node = {};
                   watches[index].Node.Name = expression;
                   watches[index].Node.Error = r.Results["msg"].Text();
               } else {
                   watches[index].Node = VariableNodeOf(r.Results, expression);
               }
           });
}

void TDebugSession::Private::listChildren(const BatchPtr &batch, const QString &id)
{
    sendIn(batch, "-var-list-children --all-values " + MiQuote(id), [this, id](const MiRecord &r) {
        // gdb no longer knows this object, for instance after listLocals deleted it, so the row is
        // forgotten and not asked for again at the next stop.
        if (r.Class == u"error") {
            expanded.remove(id);
            children.remove(id);
            return;
        }
        // The parent may be a local, a watch or itself a child of another row, so all three places
        // are searched. Its type decides whether the children are treated as array elements.
        QString parentType;
        for (const VariableNode &node : std::as_const(locals))
            if (node.Id == id)
                parentType = node.Type;
        for (const Watch &w : std::as_const(watches))
            if (w.Node.Id == id)
                parentType = w.Node.Type;
        for (const QList<VariableNode> &list : std::as_const(children))
            for (const VariableNode &node : list)
                if (node.Id == id)
                    parentType = node.Type;
        QList<VariableNode> list;
        for (const MiValue &child : r.Results["children"].Children()) {
            VariableNode node = VariableNodeOf(child, child["exp"].Text(), IsArrayType(parentType));
            node.Changed = changed.contains(node.Id);
            list.append(node);
        }
        children.insert(id, list);
    });
}

void TDebugSession::Private::applyChanges(const MiValue &changelist)
{
    QHash<QString, QString> values;
    for (const MiValue &change : changelist.Children()) {
        const QString id = change["name"].Text();
        // A variable out of scope keeps its last value and is not marked as changed.
        if (change["in_scope"].Text() != u"true")
            continue;
        changed.insert(id);
        values.insert(id, change["value"].Text());
    }
    auto update = [&](VariableNode &node) {
        node.Changed = changed.contains(node.Id);
        if (node.Changed)
            node.Value = values.value(node.Id);
    };
    for (VariableNode &node : locals)
        update(node);
    for (Watch &w : watches)
        update(w.Node);
}

void TDebugSession::Private::reportStop()
{
    // The simulator's halt line and gdb's stop come on two pipes: wait briefly for the line.
    const auto deadline = Clock::now() + std::chrono::milliseconds(500);
    // Ends early when a new halt is counted, or when the simulator is gone. After 500 ms the stop
    // is reported with the last halt time known.
    while (sim && halts == haltsReported && Clock::now() < deadline)
        if (!sim->waitForReadyRead(50))
            simulatorLines();
    // Waiting on the process can run other handlers, and one of them may have ended the session.
    if (state == DebugState::Idle)
        return;
    haltsReported = halts;
    pendingStop.Time = lastHalt;
    // Measured from the last reported stop, so a quiet pause in between does not split the span:
    // 1000 cycles then, 1250 now, gives 250.
    pendingStop.SinceLast = {lastHalt.Cycles - lastReported.Cycles,
                             lastHalt.Nanoseconds - lastReported.Nanoseconds};
    lastReported = lastHalt;
    lastStop = pendingStop;
    setState(DebugState::Stopped);
    emit q.stopped(lastStop);
    emit q.callStackChanged(frames);
    reportVariables();
    emit q.registersChanged(registers);
}

void TDebugSession::Private::reportVariables()
{
    emit q.localsChanged(locals);
    emit q.watchesChanged(q.Watches());
    for (auto it = children.cbegin(); it != children.cend(); ++it)
        if (expanded.contains(it.key()))
            emit q.childrenListed(it.key(), it.value());
}

// Forgets the rows without telling gdb. The watch expressions stay, and their empty ids make the
// next refreshVariables create them again; localsKey must go too, or an equal key would leave
// locals empty.
void TDebugSession::Private::clearVariables()
{
    locals.clear();
    localsKey.clear();
    for (Watch &w : watches)
        w.Node = {};
    expanded.clear();
    children.clear();
    changed.clear();
}

// ---- Breakpoints

void TDebugSession::Private::applyBreakpoints()
{
    if (!gdb)
        return;
    // A breakpoint counts under both its lines: asked for at 10 and moved to 12, it is kept while
    // either is wanted, and neither leads to a second insert.
    auto wanted = [this](const PlacedBreakpoint &p) {
        return wantedBreakpoints.contains(p.Asked) || wantedBreakpoints.contains(p.At);
    };
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (qsizetype i = placed.size() - 1; i >= 0; --i)
        if (!wanted(placed[i])) {
            send("-break-delete " + placed[i].Number);
            placed.removeAt(i);
        }
    for (const SourceLine &line : std::as_const(wantedBreakpoints)) {
        const bool there =
            std::any_of(placed.cbegin(), placed.cend(),
                        [&](const PlacedBreakpoint &p) { return p.Asked == line || p.At == line; });
        if (there)
            continue;
        // Recorded before gdb answers, so another call in the meantime finds the line and does not
        // insert it twice.
        placed.append({line, {}, {}});
        send("-break-insert " + LocationArguments(line), [this, line](const MiRecord &r) {
            const auto it =
                std::find_if(placed.begin(), placed.end(),
                             [&](const PlacedBreakpoint &p) { return p.Asked == line; });
            if (it == placed.end())
                return;
            if (r.Class == u"error") {
                // With the entry gone, a line that is still wanted is tried again on the next
                // call.
                placed.erase(it);
                emit q.breakpointFailed(line, r.Results["msg"].Text());
                return;
            }
            const MiValue &bkpt = r.Results["bkpt"];
            it->Number = bkpt["number"].Text().toLatin1();
            it->At = Cleaned(BreakpointPlaceOf(bkpt));
            if (it->At.IsKnown() && it->At != line)
                emit q.breakpointMoved(line, it->At);
        });
    }
}

} // namespace Quilor
