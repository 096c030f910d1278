#pragma once

#include "builder/buildkind.h"
#include "builder/buildoutcome.h"
#include "builder/memoryreport.h"
#include "builder/outputgrammar.h"

#include <QList>
#include <QString>

namespace Quilor {

// What the build driver needs from, and tells to, whoever shows a build: the main window (its
// progress window, message grid, log pane and bottom panel) or the command line. All calls come
// on the UI thread. The defaults do nothing, so a listener overrides only what it shows.
class BuildObserver
{
public:
    virtual ~BuildObserver() = default;

    // Before anything else: ask a never-saved project to be saved and save the editors the
    // kind needs (Compile the active one, Make and Build all, Clean none). False stops the build.
    virtual bool PrepareBuild(BuildKind kind)
    {
        Q_UNUSED(kind);
        return true;
    }
    // The full path of the active editor's file; empty when no editor is open.
    virtual QString ActiveFileName() { return {}; }

    // The progress window: opened fresh for each build with "Compiling..." or "Cleaning...",
    // zero counts and a "Cancel" button wired to TCompiler::CancelClick.
    virtual void OpenProgress(const QString &status) { Q_UNUSED(status); }
    virtual void CloseProgress() {}
    // While the run goes on: "Compiling..." and the file seen in the output, or "..." and "".
    virtual void ShowCurrentFile(const QString &status, const QString &file)
    {
        Q_UNUSED(status);
        Q_UNUSED(file);
    }

    // The run has ended and its output was parsed: the grid's new rows (after ClearMessages)
    // and the log pane's whole text, handed over (the driver keeps no copy of it).
    virtual void MessagesReady(const QList<BuildMessage> &messages, QString log)
    {
        Q_UNUSED(messages);
        Q_UNUSED(log);
    }
    // The outcome in the progress window (button "Close") and the bottom panel page.
    virtual void ShowResult(const BuildOutcome &outcome) { Q_UNUSED(outcome); }
    // The size report: "Flash:" in bold and "N bytes" in navy.
    virtual void ShowFlashSize(qint64 bytes) { Q_UNUSED(bytes); }
    // Right after the flash size: how full the device's flash, RAM and EEPROM are.
    virtual void ShowMemoryReport(const MemoryReport &report) { Q_UNUSED(report); }
    // After the outcome of a link that failed because a memory region overflowed: which ones,
    // and by how much where that is known. Never called with an empty list.
    virtual void ShowLinkOverflows(const QList<MemoryOverflow> &overflows) { Q_UNUSED(overflows); }
    // A read error of the runner, shown in a box titled "Error"; the run waits until it returns.
    virtual void ShowError(const QString &text) { Q_UNUSED(text); }

    // The driver holds no worker any more: the build and any size report have ended.
    virtual void BuildEnded() {}
};

} // namespace Quilor
